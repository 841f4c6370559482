#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "workstation/limits/engine/tests/limit_fixture.h"

namespace {

// The trade thread's updates and the main thread's checks and rebuilds meet
// only under the engine's lock: every update lands, and the row stays whole.
TEST(LimitThreads, TradeThreadUpdatesWhileMainThreadChecksAndRebuilds) {
  LimitWorld w;
  w.engine.SetScripLimit(500001, 1'000'000'000, 1'000'000'000, 'E');
  w.engine.SetGroupLimit("A", 101, 1e6, 1e6);
  w.engine.RecalculateGroupLimitUtilisation();
  constexpr int kTrades = 100000;
  std::atomic<bool> done{false};
  std::thread trades([&] {
    for (int i = 0; i < kTrades; ++i) {
      w.engine.UpdateAvailableScripLimit(500001, 1, 'B');
      w.engine.UpdateGroupLimitUsage(500001, 1.0, 'B');
      w.tradedEquity.store(w.tradedEquity.load() + 100.0);
    }
    done = true;
  });
  int checks = 0;
  while (!done && checks < 1'000'000) {
    w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'B', 1, 1.0));
    if (checks % 100 == 0) w.engine.RecalculateScripLimitUsage(999999);  // a rebuild that finds nothing
    ++checks;
  }
  trades.join();
  const ScripWiseLimitRecord row = w.engine.SelfRow(kEq);
  EXPECT_EQ(row.usedBuyQty, kTrades);
  EXPECT_EQ(row.availBuyQty, 1'000'000'000 - kTrades);
  EXPECT_DOUBLE_EQ(w.engine.GroupRows()[size_t(w.engine.FindGroupRow("A"))].availBuyValue, 1e11 - kTrades);
  EXPECT_DOUBLE_EQ(w.engine.State().equity.tradedNetValue, 100.0 * kTrades);
}

}  // namespace
