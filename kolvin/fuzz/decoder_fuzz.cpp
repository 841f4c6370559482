// libFuzzer target over the broadcast datagram decoders; see
// kolvin/CMakeLists.txt for how to build and run it.
#include <cstddef>
#include <cstdint>

#include "kolvin/fuzz/decoder_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kolvinfuzz::DecodeOneInput(data, size);
}
