// 10,000 trade confirmations through TUQ, the real trade thread and PUQ
// (painted on this thread, as the trades window does) into a trade book that
// already holds 10,000 or 100,000 trades, against appending the same 10,000
// records to a std::vector in the same run (counter "ratio"). The ratio stays
// flat across the book sizes: the duplicate test and the order lookup are
// hash indexes, and a growth adds a block without moving the book.
//
//   build/bench/trade_pipeline_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/order_desk.h"
#include "ipc/private_messages.h"
#include "platform/kernel/thread_message.h"
#include "workstation/shell/hostlink/ums_threads.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/pipeline/trade_painting.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/trade_thread.h"

namespace {

constexpr int kConfirmations = 10'000;
constexpr int kBaselineRounds = 20;
constexpr int32_t kScripCode = 500010;
using Clock = std::chrono::steady_clock;

protocol::TradeConfirmMessage Confirmation(uint32_t number) {
  protocol::TradeConfirmMessage m{};
  m.code = 1521;
  m.count = 1;
  protocol::TradeConfirmEntry& e = m.entries[0];
  e.scripCode = kScripCode;
  e.tradeNumber = number;
  e.rate = 10000;
  e.quantity = 1;
  e.kind = 'L';
  e.side = 'B';
  e.tradeFlags = 16;  // a trade of no order of this workstation: booked, shown, valued
  return m;
}

void FreshBook(int32_t trades) {
  ResetTrades();
  ResetTradePipeline();
  TradesState& s = Trades();
  s.services.loggedOn = [] { return false; };
  s.services.isAdministrator = [] { return true; };
  s.services.findWindow = [](std::string_view) { return platform::Hwnd{0}; };
  AllocTradeBook();
  s.lastTradeIndex = InitTradeRecords(0);
  AllocTradeTicker();
  AllocNetPositionEntries(1);
  for (int32_t i = 0; i < trades; ++i) {
    TradeRecord* t = TradeBeingBooked();
    *t = FreeTradeRecord();
    SetTradeText(t->ScripId, "BENCH");
    t->TradeNumber = uint32_t(1'000'000 + i);
    t->Side = 'S';
    CommitBookedTrade();
  }
}

// Puts one confirmation into TUQ as the collector does and wakes the trade thread.
bool Enqueue(uint32_t number) {
  HostLinkState& s = HostLink();
  for (;;) {
    {
      if (!platform::Acquired(s.tuqSemaphore.Wait())) return false;
      ipc::UmsQueueEntry& entry = s.tuq[s.tuqWrite];
      const bool free = entry.full != ipc::kEntryFull;
      if (free) {
        const auto m = Confirmation(number);
        std::memset(&entry, 0, sizeof entry);
        std::memcpy(entry.message, &m, sizeof m);
        entry.full = ipc::kEntryFull;
        s.tuqWrite = ipc::NextPosition(s.tuqWrite, uint32_t(s.tuq.size()));
      }
      s.tuqSemaphore.Release();
      if (free) {
        platform::PostThreadMessage(s.g_TradeUMSProcessorThread.Id(), ipc::AM_TUQ_READY, 0, 0);
        return true;
      }
    }
    // TUQ full: the trade thread has its wake-up already; free PUQ for it meanwhile.
    if (DrainPaintQueue() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void BM_TradePipeline(benchmark::State& state) {
  if (!benchdesk::OpenHostLink("tpbench")) {
    state.SkipWithError("no shared objects");
    return;
  }
  ScripMasterRecord scrip{};
  scrip.ScripCode = kScripCode;
  scrip.Segment = 'E';
  std::strcpy(scrip.ScripId, "BENCH");
  benchdesk::OneScripMaster(scrip);
  HostLink().hooks.applyTrade = ProcessQueuedTrade;
  StartUmsThreads();
  const int32_t bookSize = int32_t(state.range(0));
  double pipelineSeconds = 0;
  double vectorSeconds = 0;
  uint32_t number = 1;
  for (auto _ : state) {
    state.PauseTiming();
    FreshBook(bookSize);
    state.ResumeTiming();
    const auto start = Clock::now();
    for (int i = 0; i < kConfirmations; ++i) Enqueue(number++);
    while (TradeCount() < bookSize + kConfirmations || TradePipeline().tradesShown < uint64_t(kConfirmations))
      if (DrainPaintQueue() == 0) std::this_thread::yield();
    const auto middle = Clock::now();
    // The baseline is short: several rounds, averaged, so one preemption weighs little.
    for (int round = 0; round < kBaselineRounds; ++round) {
      std::vector<TradeRecord> appended;
      for (int i = 0; i < kConfirmations; ++i) {
        TradeRecord t = FreeTradeRecord();
        SetTradeText(t.ScripId, "BENCH");
        t.TradeNumber = uint32_t(i);
        appended.push_back(t);
      }
      benchmark::DoNotOptimize(appended.data());
    }
    const auto end = Clock::now();
    pipelineSeconds += std::chrono::duration<double>(middle - start).count();
    vectorSeconds += std::chrono::duration<double>(end - middle).count() / kBaselineRounds;
  }
  state.counters["ratio"] = vectorSeconds > 0 ? pipelineSeconds / vectorSeconds : 0;
  state.counters["confirmations_per_s"] =
      benchmark::Counter(double(kConfirmations) * double(state.iterations()), benchmark::Counter::kIsRate);
  StopUmsThreads();
  ResetHostLink();
}
BENCHMARK(BM_TradePipeline)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
