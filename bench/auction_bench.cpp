// The auction data's two hot paths, each against a bare form of the same
// work in the same run (counter "ratio"):
// - UpdateOfferExecutedQuantities over 20,000 trades and 5,000 offers against
//   one pass of the trades through a hash map of the offers (linear in trades);
// - the lookups of 10,000 auction picture (4141) entries of 1,000 scrips through
//   FindAuctionScrip against bare lookups in its code map (near 1).
//
//   build/bench/auction_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>
#include <vector>

#include "workstation/auctions/auction_tables.h"
#include "workstation/auctions/offers_table.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_ExecutedQuantitiesAgainstOneHashPass(benchmark::State& state) {
  const int offers = 5000, trades = int(state.range(0));
  OffersTable t;
  AllocOffersTable(t);
  InitOfferSlots(t, 0);
  while (t.lastIndex < offers) GrowOffersTable(t);
  for (int i = 0; i < offers; ++i) {
    t.slots[size_t(i)].offerId = 5001 + i;
    t.slots[size_t(i)].scripCode = 500100 + i % 30;
    t.slots[size_t(i)].status = kOfferPending;
  }
  std::mt19937 random(7);
  std::vector<AuctionTradeRecord> book(static_cast<size_t>(trades));
  for (AuctionTradeRecord& r : book) {
    const int i = int(random() % offers);
    r.offerId = 5001 + i;
    r.scripCode = 500100 + i % 30;
    r.traderId = 101;
    r.auctionNumber = 12;
    r.executedQuantity = 1 + int(random() % 50);
  }
  double updateSeconds = 0, bareSeconds = 0;
  std::unordered_map<int32_t, int32_t> sums;
  for (auto _ : state) {
    const auto start = Clock::now();
    UpdateOfferExecutedQuantities(t, book, 12, 101);
    const auto middle = Clock::now();
    sums.clear();
    for (const AuctionTradeRecord& r : book) sums[r.offerId] += r.executedQuantity;
    benchmark::DoNotOptimize(sums.size());
    const auto end = Clock::now();
    updateSeconds += std::chrono::duration<double>(middle - start).count();
    bareSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = bareSeconds > 0 ? updateSeconds / bareSeconds : 0;
}
BENCHMARK(BM_ExecutedQuantitiesAgainstOneHashPass)->Arg(20'000)->Unit(benchmark::kMicrosecond);

void BM_FindAuctionScripAgainstBareCodeMap(benchmark::State& state) {
  AuctionTablesState a;
  a.scrips.resize(1000);
  for (int i = 0; i < 1000; ++i) a.scrips[size_t(i)].scripCode = 500100 + 3 * i;
  a.Index();
  std::vector<int32_t> pictures(10000);  // the scrip codes of 10,000 auction picture (4141) entries
  std::mt19937 random(3);
  for (int32_t& code : pictures) code = 500100 + 3 * int(random() % 1000);
  double findSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    int64_t found = 0;
    const auto start = Clock::now();
    for (int32_t code : pictures) found += FindAuctionScrip(a, code);
    const auto middle = Clock::now();
    for (int32_t code : pictures) {
      const auto it = std::lower_bound(a.codeMap.begin(), a.codeMap.end(), std::make_pair(code, INT32_MIN));
      found += it != a.codeMap.end() && it->first == code ? it->second : -1;
    }
    const auto end = Clock::now();
    benchmark::DoNotOptimize(found);
    findSeconds += std::chrono::duration<double>(middle - start).count();
    bareSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = bareSeconds > 0 ? findSeconds / bareSeconds : 0;
}
BENCHMARK(BM_FindAuctionScripAgainstBareCodeMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
