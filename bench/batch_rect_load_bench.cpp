// A batch rectification load against bare hash lookups, timed in the same
// loop (counter "ratio"): LoadRectificationLines of 1,000 lines against a
// trade book of 100,000 trades (parsing each line, indexing the book once,
// finding each line's first matching trade) against 1,000 lookups of the
// same keys in a hash map built beforehand. The lines name trades from the
// book's end, where a search of the book row by row would go furthest.
//
//   build/bench/batch_rect_load_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "workstation/admin/trade_log.h"
#include "workstation/trades/batchrect/batch_rect_load.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kTrades = 100'000;
constexpr int32_t kLines = 1'000;

void FreshBook() {
  ResetTrades();
  TradesState& s = Trades();
  s.services.loggedOn = [] { return false; };
  s.services.isAdministrator = [] { return false; };
  s.services.findWindow = [](std::string_view) { return platform::Hwnd{0}; };
  AllocTradeBook();
  s.lastTradeIndex = InitTradeRecords(0);
  for (int32_t i = 0; i < kTrades; ++i) {
    TradeRecord* t = TradeBeingBooked();
    *t = FreeTradeRecord();
    SetTradeText(t->ScripId, "BENCH");
    SetTradeText(t->ClientId, "CL01");
    t->TradeNumber = uint32_t(1'000'000 + i);
    t->Side = 'B';
    t->Quantity = 10;
    t->Rate = 12345;
    t->OrderId = 7000 + i;
    t->ClientType = 90;
    CommitBookedTrade();
  }
}

void BatchLoadAgainstHashLookups(benchmark::State& state) {
  FreshBook();
  ResetTradeLog();
  AllocTradeLog();
  RectificationContext context;
  context.traderId = 101;
  context.findScrip = [](int32_t) { return std::optional<RectificationScrip>({'E', false, "BENCH"}); };
  context.checkShortClient = [](std::string_view id, std::string& resolved) {
    resolved = std::string(id);
    return 0;
  };
  std::string text = "TraderId,B/S,Qty,ScripCode,Rate,TransactionId,Trade Id,ClientId,ClientType,New\n";
  std::vector<std::string> keys;
  for (int32_t k = 0; k < kLines; ++k) {
    const int32_t i = kTrades - kLines + k;
    text += "101,B,10,500010,12345," + std::to_string(7000 + i) + "," + std::to_string(1'000'000 + i) +
            ",CL01,INST,CL02\n";
    keys.push_back(TradeMatchIndex::KeyOf(*TradeAt(i)));
  }
  std::unordered_map<std::string, int32_t> map;
  for (int32_t i = 0; i < kTrades; ++i) map.try_emplace(TradeMatchIndex::KeyOf(*TradeAt(i)), i);

  double loadSeconds = 0, hashSeconds = 0;
  for (auto _ : state) {
    std::istringstream in(text);
    const auto t0 = Clock::now();
    const BatchLoadResult result = LoadRectificationLines(in, context);
    const auto t1 = Clock::now();
    int64_t found = 0;
    for (const std::string& key : keys) found += map.find(key)->second;
    const auto t2 = Clock::now();
    if (result.listed != kLines) state.SkipWithError("lines not matched");
    benchmark::DoNotOptimize(found);
    loadSeconds += std::chrono::duration<double>(t1 - t0).count();
    hashSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = hashSeconds > 0 ? loadSeconds / hashSeconds : 0;
}
BENCHMARK(BatchLoadAgainstHashLookups)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
