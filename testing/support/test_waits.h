// How long a test waits for the programs it starts. A build with the address
// or thread sanitizer runs several times slower, and a machine that others
// share slower still: KDP_TEST_WAIT_SCALE (a whole number, default 1)
// stretches every such bound, and `./scripts/test --sanitize` sets it. The
// waits stay bounds on a condition, never a measure of speed.
#pragma once

#include <chrono>
#include <cstdlib>

namespace testsupport {

inline int TestWaitScale() {
  const char* value = std::getenv("KDP_TEST_WAIT_SCALE");
  const long scale = value ? std::strtol(value, nullptr, 10) : 0;
  return scale >= 1 && scale <= 20 ? int(scale) : 1;
}

inline std::chrono::milliseconds ScaledTestWait(std::chrono::milliseconds base) { return base * TestWaitScale(); }

}  // namespace testsupport
