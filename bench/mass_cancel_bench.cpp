// The host's mass cancellation (1927) of 20,000 pending orders of one scrip,
// with 100, 1,000 and 5,000 of them spared over as many parts as the spared
// ids need (60 to a part, as one unsolicited message holds), against
// building an unordered_set of the same spared ids and probing it with every
// order's id, timed in the same loop (counter "ratio"). Both sides also put
// the orders back to pending before each run. The ratio stays flat as the
// spared count grows: the spared ids are looked up, never scanned per order.
//
//   build/bench/mass_cancel_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <unordered_set>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/masscancel/mass_cancel_store.h"
#include "workstation/orders/masscancel/mass_cancellation.h"
#include "workstation/orders/masscancel/tests/mass_cancel_test_parts.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kOrders = 20'000;
constexpr int32_t kScripCode = 500010;
constexpr int64_t kFirstOrderId = 1'000'000;

std::vector<uint8_t> Part(bool last, std::vector<int64_t> spared) {
  return masscanceltest::NoticeBytes({uint8_t(last ? 1 : 0), 3, kScripCode, 0, 1, std::move(spared)});
}

void SetUpBook() {
  masscanceltest::FreshBookOfOneScrip(kScripCode);
  while (OrderTableSize() < kOrders) GrowOrderTable();
  for (int32_t i = 0; i < kOrders; ++i) {
    OrderRecord& o = *OrderAt(i);
    o.ScripIndex = 0;
    o.Side = 'B';
    o.OrderType = 'L';
    o.Rate = 10000;
    o.PendingQty = o.TotalQty = 10;
    SetOrderKey(i, kScripCode, kFirstOrderId + i);
  }
}

void Repend() {
  for (int32_t i = 0; i < kOrders; ++i) OrderAt(i)->State = kOrderPending;
}

void BM_MassCancellationAgainstSetProbe(benchmark::State& state) {
  const auto sparedCount = size_t(state.range(0));
  SetUpBook();
  // Every twentieth order (and more when more are spared) stays.
  std::vector<int64_t> spared;
  for (size_t k = 0; k < sparedCount; ++k) spared.push_back(kFirstOrderId + int64_t(k * (kOrders / sparedCount)));
  std::vector<std::vector<uint8_t>> parts;
  for (size_t from = 0; from < spared.size(); from += kMaxSparedOrders) {
    const size_t to = std::min(spared.size(), from + kMaxSparedOrders);
    parts.push_back(Part(false, std::vector<int64_t>(spared.begin() + long(from), spared.begin() + long(to))));
  }
  parts.push_back(Part(true, {}));

  double mine = 0, raw = 0;
  int64_t cancelled = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    Repend();
    for (const std::vector<uint8_t>& p : parts) cancelled += ApplyOrderMassCancellation(p.data(), p.size());
    mine += std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    Repend();
    std::unordered_set<int64_t> set(spared.begin(), spared.end());
    int64_t kept = 0;
    for (int32_t i = 0; i < kOrders; ++i) kept += set.contains(OrderAt(i)->ExchangeOrderId);
    benchmark::DoNotOptimize(kept);
    raw += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  if (cancelled != int64_t(n) * (kOrders - int64_t(sparedCount))) state.SkipWithError("wrong orders cancelled");
  state.counters["cancel_us"] = mine / n * 1e6;
  state.counters["set_probe_us"] = raw / n * 1e6;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
  state.counters["parts"] = double(parts.size());
}
BENCHMARK(BM_MassCancellationAgainstSetProbe)->Arg(100)->Arg(1'000)->Arg(5'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
