// The only object of a test build that holds its folders (CMakeLists.txt
// defines them for this file alone).
#include "testing/support/build_paths.h"

namespace testsupport {

const char* BuildFolder() { return KDP_BUILD_FOLDER; }
const char* InstallFolder() { return KDP_INSTALL_FOLDER; }
const char* SourceFolder() { return KDP_SOURCE_FOLDER; }

}  // namespace testsupport
