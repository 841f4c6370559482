// libFuzzer target over the auction receiver; see gaqd/CMakeLists.txt for
// how to build and run it.
#include <cstddef>
#include <cstdint>

#include "gaqd/fuzz/auction_receive_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return auctionfuzz::ReceiveOneInput(data, size);
}
