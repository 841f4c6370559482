# Helpers every folder uses, so a folder's CMakeLists.txt stays a few lines.
#
#   kdp_library(NAME SOURCES a.cpp b.cpp LIBS other_lib ...)
#   kdp_test(NAME SOURCES t.cpp LIBS lib ... [LABELS x])   one gtest binary, each TEST a ctest case
#   kdp_program(NAME OUTPUT "file name" [SUBSYSTEM] SOURCES ... LIBS ...)

function(kdp_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    _kdp_mark_batched(${name} ${KDP_UNITY_LIBRARIES})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# A test program's own code is glue around the libraries it tests, which keep
# the build's optimisation and line tables: compiled at -O1 it builds in three
# quarters of the time it takes at -O2, and without line tables in a tenth
# less again (an assertion names its file and line all the same; the
# sanitized builds keep them for their reports). Its precompiled header is
# built the same way (one built at another optimisation level than its user
# crashes GCC 12).
set(KDP_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
if(KDP_SANITIZE STREQUAL "")
  list(APPEND KDP_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-g0>)
endif()

option(KDP_UNITY_TESTS "Compile each test program's files in batches (unity build)" ON)
option(KDP_UNITY_LIBRARIES "Compile each library's and program's files in batches (unity build)" ON)
set(KDP_UNITY_BATCH_SIZE 8 CACHE STRING "Files compiled together in one translation unit")

# Marks a target whose files kdp_batch_files() compiles in batches (a folder
# may turn it off again with the target's UNITY_BUILD property). Names local
# to a file share its batch, so two files of a target keep theirs apart. A
# class in a file's anonymous namespace is not "in a header" there, whatever
# the compiler makes of an included file.
function(_kdp_mark_batched name on)
  if(on)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(kdp_test name)
  if(NOT KDP_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kdp_test_support)
  target_compile_options(${name} PRIVATE ${KDP_TEST_CODE_OPTIONS})
  set_property(TARGET ${name} PROPERTY KDP_TEST_PROGRAM ON)
  # A test file spends most of its compile on GoogleTest, the standard
  # headers and the same templates as its neighbours: compiled a batch to a
  # translation unit, a test program costs a third of the time.
  _kdp_mark_batched(${name} ${KDP_UNITY_TESTS})
  # Test programs find the built suite through testing/support/build_paths.h.
  # Each case also carries its program's name as a label (ctest -L ipc_tests).
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${KDP_TEST_TIMEOUT} LABELS "${name};${ARG_LABELS}")
endfunction()

# The targets of `dir` and of every folder below it.
function(_kdp_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _kdp_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes the batches of every target still marked UNITY_BUILD (a folder may
# turn it off, a file may stay alone: kdp_compile_alone) and compiles those in
# place of its files. A library or program file spends most of its compile on
# the standard headers and the same templates as its neighbours, a test file
# on GoogleTest too: a batch to a translation unit costs a fraction of each
# file alone. CMake's own batches include each file by its absolute
# path, which lands in the object (every assertion's file name), so no two
# clones would share one in a compiler cache; these name each file from the
# sources' root, found through the include path, and are alike in every clone.
# Called once, after every folder is added.
function(kdp_batch_files)
  _kdp_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(sources ${target} SOURCES)
    set(kept "")
    set(batched "")
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
      get_source_file_property(alone ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(path MATCHES "\\.cpp$" AND NOT alone)
        file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${path})
        list(APPEND batched ${from_root})
      else()
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(index 0)
    while(batched)
      set(text "")
      foreach(unused RANGE 1 ${KDP_UNITY_BATCH_SIZE})
        if(batched)
          list(POP_FRONT batched from_root)
          string(APPEND text "#include \"${from_root}\"\n")
        endif()
      endforeach()
      set(file ${binary_dir}/${target}_batches/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
      list(APPEND kept ${file})
      math(EXPR index "${index} + 1")
    endwhile()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  endforeach()
endfunction()

# Files compiled on their own, outside their target's batches, because a name
# local to them is local to a neighbour too (a helper of the same name):
#   kdp_compile_alone(tests/a_test.cpp ...)
function(kdp_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(kdp_program name)
  cmake_parse_arguments(ARG "SUBSYSTEM" "OUTPUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  _kdp_mark_batched(${name} ${KDP_UNITY_LIBRARIES})
  if(ARG_SUBSYSTEM)
    set(dir "${KDP_SUBSYSTEMS_DIR}")
  else()
    set(dir "${KDP_INSTALL_DIR}")
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${dir}")
  if(ARG_OUTPUT)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME "${ARG_OUTPUT}")
  endif()
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(kdp_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The usual folder: a library of every .cpp in it, and one test program of
# every .cpp in its tests/ folder.
#   kdp_folder(NAME LIBS lib ... [TEST_LIBS lib ...])
function(kdp_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  kdp_library(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    kdp_test(${name}_tests SOURCES ${tests} LIBS ${name} ${ARG_TEST_LIBS})
  endif()
endfunction()

# A libFuzzer program (KDP_BUILD_FUZZ, clang only): the sources, include
# paths from the project's root, the libraries, and the fuzzer with the
# address and undefined-behaviour sanitizers.
function(kdp_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
