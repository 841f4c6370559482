// CheckOrderLimits of an equity buy with a net value limit set, over a book
// of 100,000 pending orders and 20,000 pending stop-loss orders, against the
// same check over empty books. The pending totals are kept as orders change,
// so the ratio of the two stays near 1 however big the books grow.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "workstation/limits/engine/limit_engine.h"

namespace {

struct Books {
  std::vector<ScripMasterRecord> scrips;
  std::vector<PendingLimitItem> orders, stopLosses;
  LimitEngine engine;

  explicit Books(int32_t orderCount, int32_t stopLossCount) {
    scrips.resize(100);
    for (int32_t i = 0; i < 100; ++i) {
      scrips[size_t(i)].ScripCode = 500000 + i;
      std::memcpy(scrips[size_t(i)].ScripId, "SCRIP", 5);
      scrips[size_t(i)].Segment = 'E';
      scrips[size_t(i)].Group[0] = 'A';
    }
    for (int32_t i = 0; i < orderCount; ++i)
      orders.push_back({i, 500000 + i % 100, i % 100, 'L', i % 2 ? 'B' : 'S', 1000 + i % 500, 0, 10});
    for (int32_t i = 0; i < stopLossCount; ++i)
      stopLosses.push_back({i, 500000 + i % 100, i % 100, 'P', 'B', 1000, 900, 5});
    engine.sources.scrips = [this] { return std::span<const ScripMasterRecord>(scrips); };
    engine.sources.findByCode = [](int32_t code) { return code - 500000; };
    engine.sources.forEachPendingOrder = [this](const auto& f) { for (auto& o : orders) f(o); };
    engine.sources.forEachPendingStopLoss = [this](const auto& f) { for (auto& o : stopLosses) f(o); };
    engine.LoadSelfLimitRows();
    engine.AllocGroupLimitData();
    engine.BuildGroupLimitTable();
    engine.StoreSegmentLimits(kSegmentEquityCode, 100000, 100000, 100000, -1, -1, -1, -1);
    engine.DecodeTraderRights(kSegmentEquityCode, 0x1FFFFFFF);
    engine.ApplyDefaultScripLimits();
    engine.RecalculateLimitUtilisation();
  }
};

void Check(benchmark::State& state, int32_t orders, int32_t stopLosses) {
  Books books(orders, stopLosses);
  OrderLimitCheck check;
  check.masterIndex = 7;
  check.quantity = 10;
  check.price = 100.0;
  for (auto _ : state) benchmark::DoNotOptimize(books.engine.CheckOrderLimits(check));
}

void BM_CheckOrderLimitsEmptyBooks(benchmark::State& state) { Check(state, 0, 0); }
void BM_CheckOrderLimitsFullBooks(benchmark::State& state) { Check(state, 100000, 20000); }

BENCHMARK(BM_CheckOrderLimitsEmptyBooks);
BENCHMARK(BM_CheckOrderLimitsFullBooks);

}  // namespace

BENCHMARK_MAIN();
