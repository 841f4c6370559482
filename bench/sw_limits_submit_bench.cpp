// The scrip-wise batch's submission through the real link: the batch window
// LOADSWLIMITS in this process (its records typed in, "Select&All",
// "&Submit", "Yes to &All"), the workstation's request path and reply
// dispatcher, the build's Zelm and Gaqd, and the test exchange's older host
// answering each 22006 of administrator 200.
//
// Every iteration times 1,000 records submitted through the window and,
// beside it on the same link, 1,000 bare 22006 requests each waiting for its
// reply, so the ratio shows what the window adds. Counters: window_ms,
// bare_ms, ratio.
//
//   build/bench/sw_limits_submit_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "bench/host_chain.h"
#include "platform/kernel/process_channel.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window_class.h"
#include "workstation/limits/batches/batch_load_window.h"
#include "workstation/limits/windows/scrip_limit_requests.h"
#include "workstation/limits/windows/scrip_wise_limits_window.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

namespace fs = std::filesystem;

// The log-on is made under this id, while the limits being set belong to benchchain::kTrader.
constexpr int32_t kAdministrator = 200;
constexpr int kRecords = 1000;
using benchchain::g_seen;

// The bare requests' and the log-on's answers are counted; the window's reach it.
platform::LResult CountBareAnswers(platform::Hwnd hwnd, uint32_t message, platform::WParam w, platform::LParam l) {
  // BareRoundTrips waits on this count, so it may rise only for messages sent to kCountedWindow;
  // counting a log-on or batch window answer would end a wait too early.
  if (hwnd == benchchain::kCountedWindow) ++g_seen.answers;
  benchchain::NoteLogonAnswer(hwnd, reinterpret_cast<const uint8_t*>(l));
  // The two bench handles stop here with 0. Any other handle is passed on, and without that the
  // batch window would not see its answers and its status line would not reach the final count.
  return hwnd == benchchain::kCountedWindow || hwnd == benchchain::kLogonWindow ? 0
                                                                               : platform::SendMessage(hwnd, message, w, l);
}

template <class Done>
bool Pump(Done done) {
  // Both callers take false to mean that their condition was not met.
  return benchchain::Pump(done, platform::seconds(60), platform::milliseconds(20));
}

// Takes the port from the first line of exchange.ports that reads "ZUB" and then a number: "ZUB
// 7001" would give 7001. Lines with another first word, or without a number after it, are passed
// over; 0 means no such line was found.
uint16_t OlderHostPort(const fs::path& folder) {
  std::istringstream lines(benchchain::ReadText(folder / "exchange.ports"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    int port = 0;
    if (words >> word >> port && word == "ZUB") return uint16_t(port);
  }
  return 0;
}

struct Chain : benchchain::HostChain {
  platform::Hwnd batchWindow = 0;
  // Returns an empty string on success and otherwise the reason, stopping at the first step that
  // fails. The programs come first, then the workstation side, then the window that submits over
  // them.
  std::string Start() {
    if (std::string why = StartPrograms("swsubmitbench", OlderHostPort); !why.empty()) return why;
    benchchain::WorkstationSide side;
    side.benchName = "sw_limits_submit_bench";
    side.trader = kAdministrator;
    side.sendMessage = CountBareAnswers;
    if (std::string why = StartWorkstation(side); !why.empty()) return why;

    BatchLimitsServices& b = BatchLimitsServiceHooks();
    b.memberId = [] { return benchchain::kMember; };
    b.administrator = [] { return true; };
    b.traderIds = [] { return std::vector<int32_t>{benchchain::kTrader}; };
    // Any positive code passes, so the typed codes 500001 to 501000 need no scrip master behind
    // this check.
    b.knownScrip = [](int32_t code) { return code > 0; };
    b.registerReceiver = RegisterReceiver;
    // Answers the submit question without a user. The answer is posted, not sent, so it waits in
    // the queue until messages are pumped, after this hook has returned.
    b.ask = [](platform::Hwnd owner, const SubmitQuestion&) {
      platform::PostMessage(owner, kSubmitAnswerMessage, platform::WParam(SubmitAnswer::kYesToAll), 0);
      return int(SubmitAnswer::kYesToAll);
    };
    batchWindow = CreateBatchLimitsWindow();
    return batchWindow ? std::string() : "no batch window";
  }

  // Runs before the HostChain destructor, so the window goes while the base part still exists. The
  // handle is still 0 if Start failed earlier.
  ~Chain() {
    if (batchWindow) platform::DestroyWindow(batchWindow);
  }

  std::string Status() const { return platform::GetDlgItemText(batchWindow, kBatchStatusLine); }

  // Enters "A 101 500001 100 -1" up to "A 101 501000 100 -1" through the edit line and the add
  // button, the way a user would.
  void TypeRecords() {
    for (int i = 1; i <= kRecords; ++i) {
      platform::SetDlgItemText(batchWindow, kBatchLineEdit, "A 101 " + std::to_string(500000 + i) + " 100 -1");
      platform::SendMessage(batchWindow, platform::WM_COMMAND, kBatchAddLineButton, 0);
    }
  }

  // Submits every listed record through the window; false when not all went.
  bool SubmitThroughTheWindow() {
    // Both sides use this one receiver slot, and BareRoundTrips leaves it pointing at
    // kCountedWindow, so every submission has to claim it back first.
    RegisterReceiver(kLoadScripLimitsReceiver, batchWindow);
    platform::SendMessage(batchWindow, platform::WM_COMMAND, kBatchSelectAllButton, 0);
    platform::SendMessage(batchWindow, platform::WM_COMMAND, kBatchSubmitButton, 0);
    // Success is judged by this exact status text, "1000 items selected and 1000 items submitted";
    // if the window's wording changes, this must change with it.
    const std::string done =
        std::to_string(kRecords) + " items selected and " + std::to_string(kRecords) + " items submitted";
    // A host error also ends the wait, so a failed batch need not use up the time limit. The
    // second comparison then tells the full count from the error.
    return Pump([&] { return Status() == done || Status().find("Host Error") != std::string::npos; }) &&
           Status() == done;
  }

  // The same number of bare set requests, each waiting for its answer.
  bool BareRoundTrips() {
    RegisterReceiver(kLoadScripLimitsReceiver, benchchain::kCountedWindow);
    SetScripLimitBatchFlag(true);
    for (int i = 1; i <= kRecords; ++i) {
      // Carries the same scrip codes and values as the lines in TypeRecords, so both sides set
      // equal limits.
      const auto request = BuildScripLimitsSetRequest(benchchain::kTrader, 500000 + i, 100, -1, 'A', 0);
      // Fixed before the request goes out, so an answer that arrives before the pump starts still
      // counts: with 5 seen, the wait ends at 6.
      const uint64_t want = g_seen.answers + 1;
      if (SendHostRequest(request.data(), int(request.size()), 0, 0) < 0) return false;
      if (!Pump([want] { return g_seen.answers >= want; })) return false;
    }
    return true;
  }
};

void BM_ScripWiseBatchAgainstBareRoundTrips(benchmark::State& state) {
  Chain* started = benchchain::StartedChain<Chain>(state);
  if (!started) return;
  Chain& chain = *started;
  std::chrono::steady_clock::duration windowTime{}, bareTime{};
  for (auto _ : state) {
    // Typing the records is left out of both the library's time and the window's own t0 to t1
    // span.
    state.PauseTiming();
    chain.TypeRecords();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    if (!chain.SubmitThroughTheWindow()) {
      const std::string why = "the batch did not end: " + chain.Status();
      state.SkipWithError(why.c_str());
      break;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!chain.BareRoundTrips()) {
      state.SkipWithError("a bare round trip got no answer");
      break;
    }
    const auto t2 = std::chrono::steady_clock::now();
    // Added only once both halves have succeeded, so a broken iteration leaves neither total
    // lopsided.
    windowTime += t1 - t0;
    bareTime += t2 - t1;
  }
  // At least 1, so that a run skipped before finishing an iteration does not divide by zero.
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double windowMs = std::chrono::duration<double, std::milli>(windowTime).count() / n;
  const double bareMs = std::chrono::duration<double, std::milli>(bareTime).count() / n;
  state.counters["window_ms"] = windowMs;
  state.counters["bare_ms"] = bareMs;
  state.counters["ratio"] = bareMs > 0 ? windowMs / bareMs : 0;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
// Real time, because much of each round trip is spent waiting on other programs, which this
// thread's CPU time would not show.
BENCHMARK(BM_ScripWiseBatchAgainstBareRoundTrips)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchchain::RunBenchmarksThenEndChain<Chain>(argc, argv); }
