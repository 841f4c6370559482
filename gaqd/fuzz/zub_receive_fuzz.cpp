// libFuzzer target over the older host receiver; see gaqd/CMakeLists.txt for
// how to build and run it.
#include <cstddef>
#include <cstdint>

#include "gaqd/fuzz/zub_receive_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return zubfuzz::ReceiveOneInput(data, size); }
