// The trades window's re-sort on its refresh (25040, timer 24014) of a list
// of 10,000 and 100,000 trades, by quantity, through the list view and the
// window's own comparison, against std::sort of the rows' keys (their trade
// book indexes) by the same comparison in the same run (counter "ratio").
//
//   build/bench/trades_resort_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/window/trades_list.h"
#include "workstation/trades/window/trades_window.h"

namespace {

constexpr int kQuantityColumn = 1;
using Clock = std::chrono::steady_clock;

void Book(int32_t trades) {
  ResetTrades();
  AllocTradeBook();
  Trades().lastTradeIndex = InitTradeRecords(0);
  std::mt19937 random(11);
  for (int32_t i = 0; i < trades; ++i) {
    TradeRecord* t = TradeBeingBooked();
    if (!t) return;
    *t = FreeTradeRecord();
    SetTradeText(t->ScripId, "BENCH");
    t->TradeNumber = uint32_t(i + 1);
    t->Side = (i % 2) ? 'S' : 'B';
    t->Quantity = int32_t(random() % 100000);
    CommitBookedTrade();
  }
}

void BM_TradesRefreshResortAgainstStdSort(benchmark::State& state) {
  platform::ScopedWindowSystem system;
  const int32_t rows = int32_t(state.range(0));
  Book(rows);
  ResetTradesWindow();
  TradesWindowState& w = TradesWindow();
  w.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  w.checkToolbarButton = [](int, bool) {};
  w.enableToolbarButton = [](int, bool) {};
  w.beep = [] {};
  Trades().hooks.insertTradeRow = InsertTradeRow;
  Trades().hooks.refillTradeList = RefillTradeRows;
  const platform::Hwnd window = CreateTradesInfoWindow(0);
  if (!window) {
    state.SkipWithError("no trades window");
    return;
  }
  RefillTradeRows();
  ClickTradesHeader(kQuantityColumn);
  std::vector<int32_t> keys;
  double refreshSeconds = 0, sortSeconds = 0;
  for (auto _ : state) {
    // The refresh re-sorts in the order the header click left (the list as it
    // stands); the keys start in that order too.
    state.PauseTiming();
    ClickTradesHeader(kQuantityColumn);
    // The keys in the order the list has them now.
    keys.resize(size_t(rows));
    for (int32_t i = 0; i < rows; ++i) keys[size_t(i)] = i;
    const bool shown = TradesWindow().sort.descending[kQuantityColumn];
    std::sort(keys.begin(), keys.end(), [shown](int32_t a, int32_t b) {
      return CompareTradesListRows(*TradeAt(a), *TradeAt(b), kQuantityColumn, shown) < 0;
    });
    state.ResumeTiming();
    const auto start = Clock::now();
    platform::SendMessage(window, ipc::AM_TRADESINFO_REFRESH, 0, 0);
    const auto middle = Clock::now();
    const bool descending = TradesWindow().sort.descending[kQuantityColumn];
    std::sort(keys.begin(), keys.end(), [descending](int32_t a, int32_t b) {
      return CompareTradesListRows(*TradeAt(a), *TradeAt(b), kQuantityColumn, descending) < 0;
    });
    benchmark::DoNotOptimize(keys.data());
    const auto end = Clock::now();
    refreshSeconds += std::chrono::duration<double>(middle - start).count();
    sortSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = sortSeconds > 0 ? refreshSeconds / sortSeconds : 0;
  platform::DestroyWindow(window);
  ResetTradesWindow();
  ResetTrades();
}
BENCHMARK(BM_TradesRefreshResortAgainstStdSort)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
