// The workstation's host link end to end against a fake Zelm in a second
// process, each beside the kernel layer's raw hand-off between the same two
// processes, timed in the same loop, one of each per iteration (counter
// "ratio_to_raw"):
//   - one request: SendHostRequest -> Zelm reads the slot and echoes a reply
//     -> 1130 -> DispatchHostReply -> the receiver; raw: a thread message
//     there and one back with a 1,024-byte slot copied on each side;
//   - a burst of 10,000 unsolicited messages: USHMQ -> collector -> OUQ ->
//     monitor -> main window -> DispatchOtherUms -> the receiver, nothing
//     lost; raw: 10,000 thread messages posted from Zelm to the main thread.
//
//   build/bench/host_link_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/shared_memory.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

// Runs one executable as two processes: main becomes the fake Zelm when the role variable is set,
// and otherwise runs the benchmarks. The first benchmark to need it builds one Workstation, which
// sets up the host link and the shared objects, then forks and executes itself again as the fake.
// Both benchmarks reuse that pair. The host link's posts are turned into thread messages between
// the two main threads, and Pump runs this side's queue until a counter reaches its target. The
// shared objects must exist before the fork, since the fake opens them once and exits on failure.
constexpr uint32_t kRawPing = 0x7F01;       // to Zelm: answer with kRawPong
constexpr uint32_t kRawPong = 0x7F02;
constexpr uint32_t kUmsBurst = 0x7F03;      // to Zelm: push lParam messages into USHMQ
constexpr uint32_t kRawBurst = 0x7F04;      // to Zelm: post lParam kRawBurstItem messages
constexpr uint32_t kRawBurstItem = 0x7F05;
constexpr int kBurst = 10'000;
constexpr platform::Hwnd kMainWindow = 0x1001;
constexpr platform::Hwnd kZelmWindow = 0x1002;
constexpr const char* kRoleVariable = "HOST_LINK_BENCH_ZELM";

// ---- The fake Zelm process ---------------------------------------------------------

int RunZelm() {
  testpeers::FakeZelm zelm;
  if (!zelm.Open() || !testpeers::PublishFakeZelmThread()) return 1;
  platform::SharedMemory slot = platform::SharedMemory::Open("bench_raw_slot");
  if (!slot.Map()) return 2;
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  std::vector<uint8_t> notice(ipc::kUmsMessageSize, 0);
  protocol::StoreLe32(notice.data(), 1530);
  uint8_t copy[1024];
  // When the benchmark dies without posting a quit, this process gets a new parent and getppid
  // changes. The loop looks at it whenever the queue is empty and waits at most one second at a
  // time, so an idle fake does not outlive its parent for long.
  const pid_t parent = getppid();
  for (;;) {
    platform::Message m;
    if (!queue.Peek(m, {}, true)) {
      if (getppid() != parent) return 0;  // the benchmark has gone
      queue.Wait(platform::Now() + platform::seconds(1));
      continue;
    }
    if (m.message == platform::WM_QUIT) return 0;
    switch (m.message) {
      case ipc::AM_SEND_REQUEST: {
        const int slotNumber = static_cast<int>(m.lParam);
        // A slot that cannot be read gets no reply; the workstation then learns of it only when
        // its Pump runs out of time.
        if (auto request = zelm.ReadRequest(slotNumber)) zelm.WriteReply(slotNumber, *request, false);
        break;
      }
      case kRawPing:
        std::memcpy(copy, slot.Data(), sizeof copy);
        // Nothing reads the copy, so without this the compiler could drop the memcpy and the raw
        // figure would lose one of its two copies.
        benchmark::DoNotOptimize(copy);
        platform::PostThreadMessage(zelm.WorkstationThread(), kRawPong, 0, m.lParam);
        break;
      case kUmsBurst:
        for (int i = 0; i < m.lParam; ++i) zelm.PushUms(notice);
        break;
      case kRawBurst:
        for (int i = 0; i < m.lParam; ++i) {
          // A post that fails is tried again after 1 ms, because RawBurstSeconds waits for the
          // full count and a single dropped item would hold it until its deadline.
          while (!platform::PostThreadMessage(zelm.WorkstationThread(), kRawBurstItem, 0, i)) {
            platform::SleepFor(platform::milliseconds(1));
          }
        }
        break;
      case testpeers::kFakeZelmQuit:
        return 0;
      default:
        break;
    }
  }
}

// ---- The workstation side --------------------------------------------------------------

struct Workstation {
  pid_t zelm = -1;
  platform::ThreadId zelmThread = 0;
  platform::ThreadId mainThread = 0;
  platform::SharedMemory rawSlot;
  uint64_t delivered = 0;
  uint64_t rawPongs = 0;
  uint64_t rawItems = 0;
  // Set only by the constructor's last step, so an early return leaves it false and both
  // benchmarks skip.
  bool ok = false;

  Workstation() {
    // The process id keeps runs at the same time apart. The variable is set before the channel
    // starts and before the fork, so the fake inherits the same namespace.
    const std::string ns = "hlbench" + std::to_string(getpid());
    setenv("KDP_NAMESPACE", ns.c_str(), 1);
    setenv("KDP_WAIT_UMS_QUEUE_FULL_MS", "1", 1);
    platform::ProcessChannel::Instance().Start();
    mainThread = platform::CurrentThreadId();
    platform::ThreadQueue::Current();
    ResetHostLink();
    HostLinkState& s = HostLink();
    s.mainWindow = kMainWindow;
    s.zelmWindow = kZelmWindow;
    s.services.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    s.services.log = [](std::string_view) {};
    // The two handles are plain numbers, mapped here to the threads that play those windows. The
    // lambda reads zelmThread at each call, so it may be set up before the fake has published its
    // id. It holds `this`, so the Workstation must stay where it was built.
    s.services.postMessage = [this](platform::Hwnd hwnd, uint32_t message, platform::WParam w, platform::LParam l) {
      if (hwnd == kMainWindow) return platform::PostThreadMessage(mainThread, message, w, l);
      if (hwnd == kZelmWindow) return platform::PostThreadMessage(zelmThread, message, w, l);
      return false;
    };
    // Stands in for every receiver and counts whatever the window is, so the burst benchmark
    // measures from a base taken just before each burst.
    s.services.sendMessage = [this](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) -> platform::LResult {
      ++delivered;
      return 0;
    };
    StartUmsThreads();
    if (CreateSharedObjects() != 1) return;
    InitRequestSlots();
    RegisterReceiver(kPendingOrdersReceiver, 0x2000);
    rawSlot = platform::SharedMemory::Create("bench_raw_slot", 1024);
    if (!rawSlot.Map()) return;
    const std::string self = std::to_string(mainThread);
    zelm = fork();
    if (zelm == 0) {
      setenv(kRoleVariable, "1", 1);
      setenv(testpeers::kWorkstationThreadVariable, self.c_str(), 1);
      // Executing the program afresh gives the fake a clean process: a fork alone copies only the
      // calling thread, not the threads started above. If this fails, _exit leaves without running
      // the parent's exit handlers in the child.
      execl("/proc/self/exe", "host_link_bench", static_cast<char*>(nullptr));
      _exit(127);
    }
    zelmThread = testpeers::WaitForFakeZelmThread(platform::seconds(10));
    ok = zelmThread != 0;
  }
  ~Workstation() {
    if (zelmThread) platform::PostThreadMessage(zelmThread, testpeers::kFakeZelmQuit, 0, 0);
    if (zelm > 0) waitpid(zelm, nullptr, 0);
    ResetHostLink();
  }

  // The main window's loop until `done`.
  // The main window's loop until `done`; false when 30 s pass first.
  template <class Done>
  bool Pump(Done done) {
    platform::ThreadQueue& queue = platform::ThreadQueue::Current();
    // The deadline is looked at only when the queue is empty; messages already waiting are handled
    // first.
    const platform::TimePoint deadline = platform::Now() + platform::seconds(30);
    while (!done()) {
      platform::Message m;
      if (!queue.Peek(m, {}, true)) {
        if (!queue.Wait(deadline)) return done();
        continue;
      }
      // Raw messages are counted here and do not enter the host link, so the raw figures hold no
      // dispatch work.
      if (m.message == kRawPong) {
        ++rawPongs;
      } else if (m.message == kRawBurstItem) {
        ++rawItems;
      } else {
        HandleHostLinkMessage(m.message, m.wParam, m.lParam);
      }
    }
    return true;
  }

  // Gives the mean seconds per round trip, or -1 when a pong stays away; `count` must be above 0,
  // as it divides the total. The slot is filled before the ping is posted, so the fake copies
  // finished bytes.
  double RawRoundTripSeconds(int count) {
    uint8_t message[1024];
    std::memset(message, 'R', sizeof message);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      std::memcpy(rawSlot.Data(), message, sizeof message);
      const uint64_t want = rawPongs + 1;
      platform::PostThreadMessage(zelmThread, kRawPing, 0, i);
      if (!Pump([&] { return rawPongs >= want; })) return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
  }

  // Gives the seconds for the whole burst, not per item. The counter is never set back, so the
  // target is relative: with 10,000 items already counted, the next burst waits for 20,000.
  double RawBurstSeconds() {
    const uint64_t want = rawItems + kBurst;
    const auto start = std::chrono::steady_clock::now();
    platform::PostThreadMessage(zelmThread, kRawBurst, 0, kBurst);
    if (!Pump([&] { return rawItems >= want; })) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

std::unique_ptr<Workstation>& SharedSlot() {
  // The holder is never deleted, so no static destructor ends the Workstation at exit; main resets
  // it while everything it uses is still there.
  static auto* slot = new std::unique_ptr<Workstation>();
  return *slot;
}
Workstation& Shared() {
  // A Workstation that failed to start is kept too, so later calls skip at once instead of trying
  // again.
  if (!SharedSlot()) SharedSlot() = std::make_unique<Workstation>();
  return *SharedSlot();
}

// Each iteration times one raw hand-off and one request, one after the
// other, so both see the same machine.
void BM_RequestEchoDispatchRoundTrip(benchmark::State& state) {
  Workstation& w = Shared();
  if (!w.ok) {
    state.SkipWithError("cannot start the fake Zelm");
    return;
  }
  std::vector<uint8_t> request(128, 0);
  protocol::StoreLe32(request.data(), 1025);
  HostLinkState& s = HostLink();
  double raw = 0, mine = 0;
  for (auto _ : state) {
    const double once = w.RawRoundTripSeconds(1);
    if (once < 0) {
      state.SkipWithError("the raw hand-off did not come back");
      break;
    }
    raw += once;
    const auto start = std::chrono::steady_clock::now();
    // The target is taken before the request is sent: with 7 replies dispatched so far, the loop
    // waits for the eighth.
    const uint64_t want = s.repliesDispatched + 1;
    if (SendHostRequest(request.data(), 128, 0, 0) < 0) {
      state.SkipWithError("no free request slot");
      // SkipWithError does not leave the loop by itself, hence the break.
      break;
    }
    if (!w.Pump([&] { return s.repliesDispatched >= want; })) {
      state.SkipWithError("the answer did not come back");
      break;
    }
    mine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // At least 1, so the divisions below hold even when no iteration ran. For example, 0.002 s raw
  // and 0.003 s of requests over 100 iterations give 20 us, 30 us and a ratio of 1.5.
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["raw_us"] = raw / n * 1e6;
  state.counters["request_us"] = mine / n * 1e6;
  state.counters["ratio_to_raw"] = raw > 0 ? mine / raw : 0;
  state.SetItemsProcessed(state.iterations());
}

void BM_UnsolicitedBurstEndToEnd(benchmark::State& state) {
  Workstation& w = Shared();
  if (!w.ok) {
    state.SkipWithError("cannot start the fake Zelm");
    return;
  }
  double raw = 0, mine = 0;
  uint64_t lost = 0;
  for (auto _ : state) {
    const double once = w.RawBurstSeconds();
    if (once < 0) {
      state.SkipWithError("the raw burst did not come through");
      break;
    }
    raw += once;
    const uint64_t base = w.delivered;
    const auto start = std::chrono::steady_clock::now();
    // The clock is already running, so the figure includes the fake's pushing as well as the
    // delivery.
    platform::PostThreadMessage(w.zelmThread, kUmsBurst, 0, kBurst);
    if (!w.Pump([&] { return w.delivered >= base + kBurst; })) {
      state.SkipWithError("the burst did not come through");
      break;
    }
    mine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lost += base + kBurst - std::min<uint64_t>(w.delivered, base + kBurst);
  }
  if (lost) state.SkipWithError("messages lost");
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["raw_ms"] = raw / n * 1e3;
  state.counters["burst_ms"] = mine / n * 1e3;
  state.counters["ratio_to_raw"] = raw > 0 ? mine / raw : 0;
  // Counts messages rather than bursts, so the reported rate is messages per second.
  state.SetItemsProcessed(state.iterations() * kBurst);
}

// Wall time is used because this thread sleeps while the other process works, which its CPU time
// would not show. The library's own time covers the raw part and the measured part together; the
// counters tell them apart.
BENCHMARK(BM_RequestEchoDispatchRoundTrip)->UseRealTime();
BENCHMARK(BM_UnsolicitedBurstEndToEnd)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Checked before the library starts, so the child goes straight to its message loop and runs no
  // benchmark.
  if (std::getenv(kRoleVariable)) return RunZelm();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SharedSlot().reset();  // ends the fake Zelm
  return 0;
}
