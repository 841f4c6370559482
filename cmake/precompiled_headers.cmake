# Precompiled headers: the standard headers, GoogleTest and Qt are parsed
# once per build instead of once per file (about a third of a library file's
# compile, two of every test file's seconds, half a renderer file's).
#
# A precompiled header serves only compiles whose code-generation flags match
# the ones it was built with, so there is one per family of flags, each built
# by a small target of its own and reused by every target of its family:
#   kdp_pch_standard   libraries, programs and benchmarks
#   kdp_pch_qt         the same built with Qt's flags (-fPIC, the Qt macros)
#   kdp_pch_tests      test programs (kdp_test), built as they are (-O1)
#   kdp_pch_tests_qt   test programs built with Qt's flags
# kdp_precompile_headers(), called once after every folder is added, picks
# each target's family from what it links, so new folders and new files need
# nothing. A target linking only parts of Qt (other macros) keeps none.
#
# With GCC 12 the standard headers lose their system-header standing inside
# a precompiled header (their diagnostic pragmas too), and its -Warray-bounds
# and -Wstringop-overflow false alarms on `std::string + "text"` (GCC bug
# 105329) become errors under -Werror: those two are off where a precompiled
# header is used with GCC 12, and its other warnings of the optimiser's flow
# analysis, which can misfire the same way, are reported there but stop
# nothing (KDP_PRECOMPILED_HEADERS=OFF keeps every one an error). A
# precompiled header that does not fit a target's flags is skipped with a
# warning, the headers then read as text, never an error.
#
# KDP_PRECOMPILED_HEADERS=OFF builds without them: every file still includes
# what it uses. They are on by default unless compiles go through ccache: a
# precompiled header holds its build folder's paths, so with one no two clones
# or worktrees would share a cached object, and a warm cache saves more than
# the headers do; a first build without a cache (a new machine, CI) is where
# they pay. A build with them keeps GCC 12's warnings above loosened; one
# through ccache keeps every warning an error.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(kdp_pch_default OFF)
else()
  set(kdp_pch_default ON)
endif()
option(KDP_PRECOMPILED_HEADERS "Precompile the standard, GoogleTest and Qt headers" ${kdp_pch_default})
set(KDP_PCH_QUIET_WARNINGS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(KDP_PCH_QUIET_WARNINGS -Wno-array-bounds -Wno-stringop-overflow -Wno-error=stringop-overread
      -Wno-error=restrict -Wno-error=maybe-uninitialized -Wno-error=free-nonheap-object
      -Wno-error=dangling-pointer -Wno-error=use-after-free)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KDP_PCH_QUIET_WARNINGS -Wno-error=invalid-pch)
endif()

# ccache caches compiles that use a precompiled header only with these.
if(KDP_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_ctime,include_file_mtime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Every library `target` links, directly or through the libraries' interfaces.
function(_kdp_link_closure target out)
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(NOT todo)
    set(todo "")
  endif()
  set(seen "")
  while(todo)
    list(POP_FRONT todo lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib IN_LIST seen OR lib MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${lib})
    if(TARGET ${lib})
      get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND todo ${more})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_kdp_pch_owner name header)
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/owner.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
  if(name MATCHES "tests")
    target_compile_options(${name} PRIVATE ${KDP_TEST_CODE_OPTIONS})
  endif()
  if(KDP_UNITY_TESTS OR KDP_UNITY_LIBRARIES)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(kdp_precompile_headers)
  if(NOT KDP_PRECOMPILED_HEADERS)
    return()
  endif()
  _kdp_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(qt_available FALSE)
  if(TARGET platform_qt)
    set(qt_available TRUE)
  endif()
  set(owners "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options MATCHES "-fsanitize=fuzzer")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    _kdp_link_closure(${target} closure)
    set(family standard)
    if("platform_qt" IN_LIST closure OR target STREQUAL "platform_qt")
      set(family qt)
    elseif(closure MATCHES "(^|;)Qt6::")
      continue()
    endif()
    if(closure MATCHES "(^|;)GTest::")
      # Only test programs are built like the test header; the rest that
      # links GoogleTest (the test support, two benchmarks) reads it as text.
      get_target_property(test_program ${target} KDP_TEST_PROGRAM)
      if(NOT test_program)
        continue()
      endif()
      if(family STREQUAL "qt")
        set(family tests_qt)
      else()
        set(family tests)
      endif()
    endif()
    if(NOT family IN_LIST owners)
      list(APPEND owners ${family})
      if(family STREQUAL "standard")
        _kdp_pch_owner(kdp_pch_standard standard.h)
      elseif(family STREQUAL "qt")
        _kdp_pch_owner(kdp_pch_qt qt.h platform_qt)
      elseif(family STREQUAL "tests")
        _kdp_pch_owner(kdp_pch_tests tests.h GTest::gtest GTest::gmock)
      else()
        _kdp_pch_owner(kdp_pch_tests_qt tests.h platform_qt GTest::gtest GTest::gmock)
      endif()
      target_compile_options(kdp_pch_${family} PRIVATE ${KDP_PCH_QUIET_WARNINGS})
    endif()
    target_precompile_headers(${target} REUSE_FROM kdp_pch_${family})
    target_compile_options(${target} PRIVATE ${KDP_PCH_QUIET_WARNINGS})
  endforeach()
endfunction()
