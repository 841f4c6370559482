// The clearing house's batch: 10,000 trades submitted by "Clearing House
// Entry" one 5001 after another through the real request slots (a fake Zelm
// reads and frees each slot, the host's acceptance comes back as 1993),
// against SendHostRequest of the same 32 bytes alone (counter "ratio"); the
// first and the last thousand trades show the cost per trade stays flat.
// Then a 10,000-line ".SDT" load against splitting the same text at its
// line ends and bars (counter "ratio"; linear).
//
//   build/bench/clearing_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/order_desk.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/auctions/clearing/clearing_entry_window.h"
#include "workstation/auctions/clearing/clearing_services.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"

namespace {

// The batch drives itself: StartChBatchSubmission sends the first trade, and each acceptance
// passed to the entry window makes it send the next through the sendRequest service, which notes
// the slot in lastSlot. AnswerInFlight plays Zelm and host for that one slot. Chunks of answered
// trades alternate with chunks of bare sends, so both are timed under like conditions. The file
// benchmark uses the same window and table, clearing them before each load. kTrades must be a
// multiple of kChunk, or the last trades would go unanswered.
constexpr int kTrades = 10'000;
constexpr int kChunk = 1'000;
using Clock = std::chrono::steady_clock;

struct Workstation {
  testpeers::FakeZelm zelm;
  std::filesystem::path folder;
  std::string loadPath;
  int lastSlot = -1;
  bool ok = false;

  Workstation() {
    if (!benchdesk::OpenHostLink("chbench")) return;
    ClearingServices& v = Clearing();
    // This service and chooseBatchLoadFile keep a pointer to this object, so it has to stay at one
    // address for as long as they may be called; Shared keeps it on the heap for that.
    v.sendRequest = [this](const void* request, int length, int kind, platform::Hwnd owner) {
      // A failed send stores a negative slot, which AnswerInFlight reports as a trade not sent.
      lastSlot = SendHostRequest(request, length, kind, owner);
      return lastSlot;
    };
    v.subTraderId = [] { return uint16_t(0); };
    v.toMessageScreen = [](int32_t, const void*, size_t) {};
    v.chooseBatchLoadFile = [this](platform::Hwnd) { return loadPath; };
    v.createWindow = [](std::string_view name) -> platform::Hwnd {
      return name == "CHENTRY" ? CreateClearingHouseEntryWindow(0) : platform::Hwnd{0};
    };
    v.forgetWindow = [](std::string_view) {};
    v.log = [](const std::string&) {};
    folder = std::filesystem::temp_directory_path() / ("clearing-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The services are in place before the window is created, as createWindow is one of them. If
    // Zelm does not open, no window is made.
    ok = zelm.Open() && Clearing().createWindow("CHENTRY") != 0;
  }
  ~Workstation() {
    ResetHostLink();
    std::filesystem::remove_all(folder);
  }
};

Workstation& Shared() {
  static auto* workstation = new Workstation();
  return *workstation;
}

// The handle is looked up through ChEntry on each call, so nothing here holds a stale one.
platform::Hwnd List() { return platform::GetDlgItem(ChEntry().window, kChList); }

// 10,000 trades listed and selected.
void ListTrades() {
  auto& table = ChEntry().table;
  platform::SendMessage(List(), platform::LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < kTrades; ++i) {
    // Needs a table of at least kTrades rows. Row 120 gets scrip 500132 (120 % 50 = 20) and 220 as
    // its fourth value.
    ClearingHouseBatchRecord& r = table[size_t(i)];
    FreeChBatchRecord(r);
    StoreChTrade(r, ChTrade{1001, 245, 500112 + i % 50, 100 + i, "CL01"});
    r.state = kChSlotListed;
    // The item's value is the table index, not a pointer to text; it ties the list entry to its
    // record.
    platform::SendMessage(List(), platform::LB_ADDSTRING, 0, platform::LParam(i));
  }
  // An index of -1 applies the selection to every item.
  platform::SendMessage(List(), platform::LB_SETSEL, 1, platform::LParam(-1));
}

bool AnswerInFlight(Workstation& w, protocol::ClearingHouseTradeEntryReply& reply) {
  if (w.lastSlot < 0) return false;
  benchmark::DoNotOptimize(w.zelm.ReadRequest(w.lastSlot + 1));
  FreeRequestSlot(w.lastSlot);
  // Cleared before the reply is delivered, not after: SendMessage returns only once the window has
  // handled the answer, and by then the next trade's slot is already in lastSlot. After the last
  // trade it stays -1.
  w.lastSlot = -1;
  platform::SendMessage(ChEntry().window, kChEntryReplyMessage, 1130, platform::LParam(&reply));
  return true;
}

void BM_BatchOfTenThousandTradesAgainstSendHostRequest(benchmark::State& state) {
  Workstation& w = Shared();
  if (!w.ok) {
    state.SkipWithError("cannot open the shared objects or the window");
    return;
  }
  protocol::ClearingHouseTradeEntryReply reply{};
  reply.code = 5001;
  std::strcpy(reply.text, "SD/EP Trade Accepted");
  double mine = 0, raw = 0, first = 0, last = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ListTrades();
    state.ResumeTiming();
    // The first trade goes out here, before the chunk clock starts, and the last answer sends
    // nothing, so the chunks time 10,000 answers but 9,999 sends.
    StartChBatchSubmission();
    for (int chunk = 0; chunk < kTrades / kChunk; ++chunk) {
      auto start = Clock::now();
      for (int i = 0; i < kChunk; ++i) {
        if (!AnswerInFlight(w, reply)) {
          state.SkipWithError("a trade was not sent");
          return;
        }
      }
      const double spent = std::chrono::duration<double>(Clock::now() - start).count();
      mine += spent;
      if (chunk == 0) first += spent;
      if (chunk == kTrades / kChunk - 1) last += spent;
      // The next clearing trade is still in flight during the bare sends and keeps its slot. They
      // call SendHostRequest directly, so lastSlot is left alone and the next chunk can pick that
      // trade up.
      start = Clock::now();
      uint8_t bytes[32] = {};
      const int32_t code = 5001;
      std::memcpy(bytes, &code, 4);
      for (int i = 0; i < kChunk; ++i) {
        bytes[16] = uint8_t(i);
        const int slot = SendHostRequest(bytes, sizeof bytes, 5001, 0);
        if (slot < 0) {
          state.SkipWithError("no free request slot");
          return;
        }
        benchmark::DoNotOptimize(w.zelm.ReadRequest(slot + 1));
        FreeRequestSlot(slot);
      }
      raw += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Accepted trades leave the list, so anything still listed means that the batch did not run to
    // its end.
    if (platform::SendMessage(List(), platform::LB_GETCOUNT, 0, 0) != 0) state.SkipWithError("trades left listed");
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * kTrades;
  state.counters["trade_ns"] = mine / n * 1e9;
  state.counters["send_ns"] = raw / n * 1e9;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
  // n / kTrades is the number of iterations: with two, n is 20,000 and this divides by 2,000
  // trades.
  state.counters["first_1000_trade_ns"] = first / (n / kTrades * kChunk) * 1e9;
  state.counters["last_1000_trade_ns"] = last / (n / kTrades * kChunk) * 1e9;
}

void BM_TenThousandLineFileAgainstSplittingIt(benchmark::State& state) {
  Workstation& w = Shared();
  if (!w.ok) {
    state.SkipWithError("cannot open the shared objects or the window");
    return;
  }
  const int lines = int(state.range(0));
  std::string text;
  // Each line has five fields, each closed by a bar: i = 120 gives 1001|245|500132|220|CL23| and a
  // line end.
  for (int i = 0; i < lines; ++i)
    text += "1001|245|" + std::to_string(500112 + i % 50) + "|" + std::to_string(100 + i) + "|CL" + std::to_string(i % 97) + "|\r\n";
  // The file chooser service hands out this path, so it has to be set before the load.
  w.loadPath = (w.folder / "trades.SDT").string();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // anything reads it.
  std::ofstream(w.loadPath, std::ios::binary) << text;
  double mine = 0, raw = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::SendMessage(List(), platform::LB_RESETCONTENT, 0, 0);
    // Frees the whole table and not just the first lines rows, since an earlier run may have
    // filled more. It is done with the library's timer paused and before start is taken, so
    // neither figure includes it.
    for (ClearingHouseBatchRecord& r : ChEntry().table) FreeChBatchRecord(r);
    state.ResumeTiming();
    auto start = Clock::now();
    if (LoadChBatchFile() != 1) {
      state.SkipWithError("the file did not load");
      return;
    }
    mine += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    // The baseline reads the file again from disk, so both sides pay for the reading. It only
    // counts the bars, 50,000 for 10,000 lines, and stores no fields.
    std::ifstream in(w.loadPath, std::ios::binary);
    size_t fields = 0;
    for (std::string line; std::getline(in, line);) fields += size_t(std::count(line.begin(), line.end(), '|'));
    benchmark::DoNotOptimize(fields);
    raw += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * lines;
  state.counters["line_ns"] = mine / n * 1e9;
  state.counters["split_ns"] = raw / n * 1e9;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
}

BENCHMARK(BM_BatchOfTenThousandTradesAgainstSendHostRequest)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two sizes, so that line_ns can be compared: if the load is linear, the cost per line is about
// the same at 1,000 and 10,000 lines.
BENCHMARK(BM_TenThousandLineFileAgainstSplittingIt)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
