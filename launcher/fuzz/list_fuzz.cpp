// libFuzzer target of the launcher's list readers (built with KDP_BUILD_FUZZ):
//   build-fuzz/launcher/launcher_list_fuzz launcher/fuzz/corpus
#include <cstddef>
#include <cstdint>

#include "launcher/fuzz/list_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return launcher_fuzz::ReadOneListInput(data, size);
}
