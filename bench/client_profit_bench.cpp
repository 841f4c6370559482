// The client-wise profit and loss refresh (every client's figures in one
// grouped pass) over a book of clients x trades, against one std::sort of the
// same number of trade rows in the same run (counter "ratio"): the ratio stays
// flat as clients x trades grows. Also the trade feed's cost per trade with 10
// and with 10,000 client-wise rows against a plain copy of the trade ("ratio").
//
//   build/bench/client_profit_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/client/client_position_stores.h"

namespace {

// Starts from an empty scrip master, so repeated calls leave the same four scrips and never eight.
void LoadScrips() {
  ResetScripMaster();
  for (const char* id : {"AEQ", "BEQ", "CEQ", "DEQ"}) {
    ScripMasterRecord r{};
    // Copies at most one byte less than the field; the record was zeroed above, so the last byte
    // stays zero and the id is terminated whatever its length.
    std::strncpy(r.ScripId, id, sizeof r.ScripId - 1);
    r.Segment = 'E';
    r.LotMultiplier = 1;
    ScripMaster().scripMaster.push_back(r);
  }
}

// Leaves clients x tradesPerClient trades booked, grouped by client. The resets come before the
// hooks and allocations of their own side, so nothing set here is wiped afterwards.
// RebuildClientSide is left to the caller, which runs it once the book is full.
void FillBook(int clients, int tradesPerClient) {
  ResetTrades();
  Trades().services.isAdministrator = [] { return false; };
  Trades().hooks.expandClientTradeData = ExpandClientTradeData;
  AllocTradeBook();
  Trades().lastTradeIndex = InitTradeRecords(0);
  ResetClientPositions();
  ClientPositions().lastTradedPrice = [](int32_t) { return 10000; };
  AllocClientTradeData();
  // The fixed seed makes the same arguments give the same book on every run, so ratios from
  // separate runs describe the same data.
  std::mt19937 random(5);
  for (int c = 0; c < clients; ++c)
    for (int t = 0; t < tradesPerClient; ++t) {
      // The trade is written straight into the book's own slot. The free record is assigned first,
      // so a field not set below holds its default, and the commit comes last, once the row is
      // complete.
      TradeRecord* r = TradeBeingBooked();
      *r = FreeTradeRecord();
      SetTradeText(r->ScripId, ScripMaster().scripMaster[random() % 4].ScripId);
      SetTradeText(r->ClientId, std::to_string(1000 + c));
      // Numbers are unique across the book: with 100 trades per client, client 2's trade 5 gets 2
      // * 100 + 5 = 205.
      r->TradeNumber = uint32_t(c * tradesPerClient + t);
      r->Side = random() % 2 ? 'B' : 'S';
      r->Kind = 'L';
      r->Quantity = 1 + int32_t(random() % 100);
      // Rates run from 9000 to 10999, on both sides of the fixed last traded price of 10000, so
      // the book mixes gains and losses.
      r->Rate = 9000 + int32_t(random() % 2000);
      r->ClientType = 30;
      CommitBookedTrade();
    }
}

// The rows are copied out before the clock starts, so only the sort is timed and the book keeps
// its order. The caller must not ask for more rows than are booked; clients * 100 matches the 100
// trades per client given to FillBook.
double SortSeconds(int rows) {
  std::vector<TradeRecord> copy;
  for (int i = 0; i < rows; ++i) copy.push_back(*Trades().book.At(i));
  const auto start = std::chrono::steady_clock::now();
  std::sort(copy.begin(), copy.end(), [](const TradeRecord& a, const TradeRecord& b) {
    return std::strcmp(a.ClientId, b.ClientId) < 0;
  });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProfitRefresh(benchmark::State& state) {
  LoadScrips();
  const int clients = int(state.range(0));
  FillBook(clients, 100);
  RebuildClientSide();
  double refresh = 0, baseline = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ComputeClientProfits();
    refresh += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Keeps the baseline sort out of the time the library reports; the ratio comes from the two
    // sums kept here, so it does not depend on the pause.
    state.PauseTiming();
    baseline += SortSeconds(clients * 100);
    state.ResumeTiming();
  }
  state.counters["ratio"] = baseline > 0 ? refresh / baseline : 0;
}
BENCHMARK(BM_ProfitRefresh)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FeedPerTrade(benchmark::State& state) {
  LoadScrips();
  // One trade per client makes the argument the number of clients as well as the number of trades.
  FillBook(int(state.range(0)), 1);
  RebuildClientSide();
  TradeRecord trade = *Trades().book.At(Trades().tradeCount.load() - 1);  // the last client's row
  double feed = 0, baseline = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 500; ++i) {
      // Puts the row count back to the book's count before each add, so all 500 calls start from
      // the same table size and the cost is not that of a growing table.
      ClientPositions().clientTrades.count.store(Trades().tradeCount.load());
      benchmark::DoNotOptimize(AddTradeToClientPositions(trade));
    }
    const auto middle = std::chrono::steady_clock::now();
    // The same 500 repeats as the feed loop, so the ratio of the sums is also the ratio per trade.
    for (int i = 0; i < 500; ++i) benchmark::DoNotOptimize(CopyTradeToClientRow(trade));
    const auto end = std::chrono::steady_clock::now();
    feed += std::chrono::duration<double>(middle - start).count();
    baseline += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = baseline > 0 ? feed / baseline : 0;
}
BENCHMARK(BM_FeedPerTrade)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
