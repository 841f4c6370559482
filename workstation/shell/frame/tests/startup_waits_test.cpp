#include <gtest/gtest.h>

#include "workstation/shell/frame/startup.h"

namespace {

TEST(StartupWaits, GrowWithTheLoadPerProcessorUpToTheBound) {
  const platform::Duration base = platform::seconds(20);
  struct Case {
    double load;
    int processors;
    platform::Duration expected;
  } cases[] = {
      {0.3, 8, base},                     // an idle machine: the base wait
      {8.0, 8, base},                     // one task per processor
      {16.0, 8, platform::seconds(40)},   // twice as busy
      {20.0, 8, platform::seconds(50)},
      {400.0, 8, platform::seconds(80)},  // never past the bound
      {3.0, 0, platform::seconds(60)},    // processors unknown: the load alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadScaledWait(base, c.load, c.processors), c.expected) << c.load << " on " << c.processors;
  }
}

}  // namespace
