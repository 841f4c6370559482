// libFuzzer target over the readers of downloaded files; see
// common/masterfiles/CMakeLists.txt for how to build and run it.
#include <cstddef>
#include <cstdint>

#include "common/masterfiles/fuzz/download_files_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return masterfilesfuzz::DownloadFilesOneInput(data, size);
}
