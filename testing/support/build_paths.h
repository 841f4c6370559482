// Where a test program finds the built suite and its sources. The folders are
// compiled into one small object of each build folder (build_paths.cpp), not
// into every test file: a test file's object then depends only on the sources,
// never on where its clone lives, and a compiler cache shares it between
// clones and worktrees.
#pragma once

namespace testsupport {

const char* BuildFolder();    // the build folder (CMake's binary folder)
const char* InstallFolder();  // the built installation inside it (programs, "Sub Systems", Resources)
const char* SourceFolder();   // the sources' root

}  // namespace testsupport

#define KDP_BUILD_DIR (::testsupport::BuildFolder())
#define KDP_INSTALL_DIR (::testsupport::InstallFolder())
#define KDP_SOURCE_DIR (::testsupport::SourceFolder())
