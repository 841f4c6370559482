// libFuzzer entry for the broadcast handlers (built with KDP_BUILD_FUZZ).
#include "workstation/market/broadcast/fuzz/handler_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  broadcast_fuzz::SetUpOnce();
  return broadcast_fuzz::ApplyOneInput(data, size);
}
