// 1,000 custodian update pages (five records each) through the real "6A / 7A
// Entry" window on the headless window model, into stores of 1,000, 10,000
// and 100,000 downloaded records shown in its sorted owner-drawn list; against
// the same 5,000 lookups of the 6A7A numbers in a hash map of the store's
// numbers, in the same loop (counter "ratio"). Each update finds its record
// by number and its row by the list's own order, so the cost per update
// ("per_update_us") and the ratio stay flat as the store grows.
//
//   build/bench/sixaseven_updates_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/custodial.h"
#include "workstation/dormant/custodial6a7a/entry_6a7a_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform;

constexpr int kPages = 1000, kScrips = 50;

protocol::CustodialConfirmEntry Entry(int i, char flag) {
  SixASevenARecord r = EmptySixASevenRecord<SixASevenARecord>();
  r.scripCode = 500100 + i % kScrips;
  r.confirmationId = 100000 + i;
  r.counterpartyCode = 2001 + i % 7;
  r.quantity = 10 + i % 90;
  r.contractValue = 125000 + i;
  r.buySell = i % 2 ? 'S' : 'B';
  r.confirmFlag = flag;
  r.deliveryMethod = 'B';
  SetField(r.clientCode, "INST" + std::to_string(i % 1000));
  return EntryFromRecord(r);
}

protocol::CustodialAdminDownloadRecord Page(int32_t code, int first, int records, char flag, int step = 1) {
  protocol::CustodialAdminDownloadRecord page{};
  page.code = code;
  page.count = 0;
  for (int i = 0; i < 5 && first + i * step < records; ++i) page.entries[page.count++] = Entry(first + i * step, flag);
  return page;
}

void Wire() {
  SixASevenServices& v = SixASevenWindowServices();
  v.sendRequest = [](const void*, int, int, Hwnd) { return 0; };
  v.subTraderId = [] { return uint16_t(0); };
  v.memberId = [] { return int32_t(1001); };
  v.settlementNumber = [](int32_t) { return int16_t(245); };
  v.scrip = [](int32_t code) -> std::optional<Scrip6A7AFacts> {
    return Scrip6A7AFacts{1, "A", "SCRIP" + std::to_string(code - 500100)};
  };
  v.toolbarButton = [](bool, bool) {};
  v.toMessageScreen = [](uint32_t, const void*, size_t) {};
  v.workspaceStepDone = [] {};
  v.now = [] { return std::array<int, 5>{17, 12, 2026, 9, 30}; };
  v.firstTabShown = [](bool) {};
  v.log = [](const std::string&) {};
  v.destroyed = [](std::string_view) {};
}

void BM_CustodianUpdatesAgainstHashFinds(benchmark::State& state) {
  ScopedWindowSystem windows;
  Wire();
  ResetEntry6A7A();
  Alloc6A7ATable();
  const int records = int(state.range(0));
  std::vector<protocol::CustodialAdminDownloadRecord> download;
  for (int first = 0; first < records; first += 5) download.push_back(Page(21501, first, records, 'N'));
  // The updates spread over the whole store: page p updates records p, p + s, ... p + 4s.
  const int spread = records / 5;
  std::vector<protocol::CustodialAdminDownloadRecord> updates;
  for (int p = 0; p < kPages; ++p) updates.push_back(Page(21503, (p * 7919) % spread, records, 'Y', spread));
  std::unordered_map<int32_t, size_t> numbers;
  for (int i = 0; i < records; ++i) numbers.emplace(100000 + i, size_t(i));
  double windowSeconds = 0, bareSeconds = 0;
  int updated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetEntry6A7AWindow();
    Create6A7AEntryWindow(0);
    const Hwnd w = Entry6A7AWindow().window;
    SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
    for (const auto& p : download) SendMessage(w, kSixASevenPage, 0, LParam(&p));
    protocol::CustodialAdminEnd end{21502, records, {}};
    SendMessage(w, kSixASevenEnd, 0, LParam(&end));
    state.ResumeTiming();
    const auto start = Clock::now();
    for (const auto& p : updates) SendMessage(w, kSixASevenUpdate, 0, LParam(&p));
    const auto middle = Clock::now();
    size_t found = 0;
    for (const auto& p : updates)
      for (int i = 0; i < p.count; ++i) {
        const auto it = numbers.find(p.entries[i].confirmationId);
        if (it != numbers.end()) found += it->second;
      }
    benchmark::DoNotOptimize(found);
    const auto stop = Clock::now();
    updated = 0;
    for (int i = 0; i < records; ++i) updated += Entry6A7AWindow().store.At(size_t(i)).confirmFlag == 'Y';
    SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
    windowSeconds += std::chrono::duration<double>(middle - start).count();
    bareSeconds += std::chrono::duration<double>(stop - middle).count();
  }
  if (updated < kPages) state.SkipWithError(("updated " + std::to_string(updated)).c_str());
  state.counters["ratio"] = bareSeconds > 0 ? windowSeconds / bareSeconds : 0;
  state.counters["per_update_us"] =
      benchmark::Counter(windowSeconds * 1e6 / double(kPages * 5), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CustodianUpdatesAgainstHashFinds)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
