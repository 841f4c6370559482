// The broadcast receiver's throughput and latency, on demand:
//
//   build/bench/kolvin_bench
//
// The real Kolvin program (from the build's "Sub Systems") joins the feed on
// loopback multicast and writes the rings of a fake workstation in this
// process, whose NARVWndClass window empties them with the workstation's
// intake on every notice. The test exchange's sender runs in a process of
// its own (this program started again as the sender), pacing the sample
// market's datagrams at the rate it is told, so the receiver and the sender
// never share a thread or a scheduler slot.
//
// - BareRecvmmsgNoDropRate: the highest rate at which a bare recvmmsg loop
//   (64 datagrams a call) on the same kind of socket (same group, same
//   receive buffer) loses nothing; run with the 32 KB the system asks for and
//   with 1 MiB (KDP_KOLVIN_RECEIVE_BUFFER), since that buffer bounds both.
// - KolvinNoDropRate: the same for the whole road into the rings and out of
//   them into the workstation, and its ratio to the bare loop.
// - KolvinLatency: send time to the workstation's intake of the record, from
//   news datagrams that carry their send time in their text.
//
// The highest rate is searched by bisection between 0 and the fastest the
// sender goes unpaced, to 3% of the upper bound: a rate is sustained when one
// of three runs loses nothing. A run is 20,000 datagrams, or half a second of
// them below 40,000 a second (at least 2,000), so a slow rate does not take
// minutes. When even the sender's top speed is sustained, the figure is the
// sender's ("sender_bound" = 1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "kolvin/tests/broadcast_workstation.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/address.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/exchange/feed_sender.h"

namespace {

constexpr uint32_t kGroup = (239u << 24) | (77u << 16) | (0u << 8) | 1u;
constexpr uint64_t kDatagramsPerRun = 20'000;

// The datagrams of one run at `rate` (0: unpaced).
uint64_t RunLength(double rate) {
  if (rate <= 0) return kDatagramsPerRun;
  return std::clamp<uint64_t>(static_cast<uint64_t>(rate / 2), 2'000, kDatagramsPerRun);
}
constexpr const char* kSenderRole = "KOLVIN_BENCH_SENDER_PORT";

testexchange::GeneratedMarket Market() {
  testexchange::MarketPlan plan;
  plan.date = {2024, 3, 15};
  plan.equities = 200;
  plan.derivativeFamilies = 4;
  plan.olderGenerations = 0;
  return testexchange::GenerateMarket(plan);
}

// ---- The sender's process -----------------------------------------------------------

// The sample feed's datagrams of feed 1, in their order.
std::vector<testexchange::Datagram> Stream(size_t n) {
  testexchange::SampleFeed feed(Market(), 7);
  std::vector<testexchange::Datagram> out;
  while (out.size() < n) {
    testexchange::FeedDatagram d = feed.Next();
    if (d.feed == 1) out.push_back(std::move(d.bytes));
  }
  return out;
}

// A news datagram whose first headline carries its send time.
testexchange::Datagram Probe() {
  ipc::NewsHeadlineRecord news{};
  news.code = 1902;
  const int64_t now = platform::Now().time_since_epoch().count();
  std::memcpy(news.entries[0].text, &now, sizeof now);
  return testexchange::EncodeInPlace(news);
}

// Reads "RATE COUNT PROBES" lines (rate 0: unpaced) from standard input,
// sends, and answers "SENT N SECONDS"; ends when the input ends.
int RunSender(uint16_t port) {
  const std::vector<testexchange::Datagram> stream = Stream(kDatagramsPerRun);
  testexchange::FeedSender sender;
  if (!sender.Open(platform::kInaddrLoopback)) return 1;
  testexchange::FeedTargets targets;
  targets.feeds[0] = {kGroup, port};
  double rate = 0;
  unsigned long long count = 0;
  int probes = 0;
  while (std::scanf("%lf %llu %d", &rate, &count, &probes) == 3) {
    const auto start = platform::Now();
    uint64_t sent = 0;
    for (uint64_t i = 0; i < count; ++i) {
      const bool probe = probes && i % 100 == 50;
      if (sender.Send(targets, 1, probe ? Probe() : stream[i % stream.size()])) ++sent;
      if (rate <= 0) continue;
      const auto due = start + std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(double(i + 1) / rate));
      while (platform::Now() < due) {
      }
    }
    const double seconds = std::chrono::duration<double>(platform::Now() - start).count();
    std::printf("SENT %llu %.9f\n", static_cast<unsigned long long>(sent), seconds);
    std::fflush(stdout);
  }
  return 0;
}

// The sender as this process sees it: a child started from this program,
// told by a pipe what to send.
class SenderProcess {
 public:
  struct Sent {
    uint64_t count = 0;
    double perSecond = 0;  // as achieved
  };

  explicit SenderProcess(uint16_t port) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
    // The child's environment is made before the fork: only async-signal-safe
    // calls after it.
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) variables.emplace_back(*e);
    variables.push_back(std::string(kSenderRole) + "=" + std::to_string(port));
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      execle("/proc/self/exe", "kolvin_bench_sender", static_cast<char*>(nullptr), envp.data());
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    commands_ = fdopen(toChild[1], "w");
    answers_ = fdopen(fromChild[0], "r");
  }
  ~SenderProcess() {
    if (commands_) std::fclose(commands_);  // the sender ends at the end of its input
    if (answers_) std::fclose(answers_);
    if (pid_ > 0) {
      for (int i = 0; i < 500 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) platform::SleepFor(platform::milliseconds(10));
      if (waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
  }
  bool Ok() const { return pid_ > 0 && commands_ && answers_; }

  Sent Send(double rate, uint64_t count, bool probes) {
    Sent result;
    if (!Ok()) return result;
    std::fprintf(commands_, "%.3f %llu %d\n", rate, static_cast<unsigned long long>(count), probes ? 1 : 0);
    std::fflush(commands_);
    unsigned long long sent = 0;
    double seconds = 0;
    if (std::fscanf(answers_, " SENT %llu %lf", &sent, &seconds) != 2) return result;
    result.count = sent;
    result.perSecond = seconds > 0 ? double(sent) / seconds : 0;
    return result;
  }

 private:
  pid_t pid_ = -1;
  FILE* commands_ = nullptr;
  FILE* answers_ = nullptr;
};

uint16_t BenchPort() { return static_cast<uint16_t>(42000 + 4 * (getpid() % 500)); }

// ---- The bare loop ---------------------------------------------------------------

// Datagrams lost by a bare recvmmsg reader while the sender sends a run at `rate`.
uint64_t BareRun(SenderProcess& sender, double rate, int buffer, SenderProcess::Sent* achieved = nullptr) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(BenchPort());
  bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  ip_mreq join{};
  join.imr_multiaddr.s_addr = htonl(kGroup);
  join.imr_interface.s_addr = htonl(platform::kInaddrLoopback);
  setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join);
  timeval wait{0, 200'000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

  std::atomic<uint64_t> received{0};
  std::atomic<bool> sent{false};
  std::thread reader([&] {
    constexpr int kBatch = 64;
    static uint8_t buffers[kBatch][2048];
    mmsghdr headers[kBatch];
    iovec parts[kBatch];
    for (;;) {
      for (int i = 0; i < kBatch; ++i) {
        parts[i] = {buffers[i], sizeof buffers[i]};
        headers[i] = {};
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
      }
      const int n = recvmmsg(fd, headers, kBatch, MSG_WAITFORONE, nullptr);
      if (n > 0) {
        received += static_cast<uint64_t>(n);
        if (received.load() >= RunLength(rate)) break;
      } else if (sent.load()) {
        break;  // 200 ms without a datagram after the last was sent
      }
    }
  });
  const SenderProcess::Sent out = sender.Send(rate, RunLength(rate), false);
  sent = true;
  reader.join();
  close(fd);
  if (achieved) *achieved = out;
  if (out.count == 0) return RunLength(rate);
  return out.count - std::min(out.count, received.load());
}

// ---- The receiver -------------------------------------------------------------------

// The real program with the fake workstation's objects and window.
struct Rig {
  kolvintest::BroadcastWorkstation workstation;
  platform::Process kolvin;
  platform::Hwnd kolvinWindow = 0;
  std::atomic<uint64_t> records{0};
  std::mutex latencyMutex;
  std::vector<double> latencies;  // microseconds
  std::filesystem::path folder;
  std::filesystem::path previous = std::filesystem::current_path();
  std::string error;

  Rig() {
    static int run = 0;
    const std::string name = "kolvinbench" + std::to_string(getpid()) + "_" + std::to_string(run++);
    setenv("KDP_NAMESPACE", name.c_str(), 1);
    setenv("KDP_DISPLAY", "headless", 1);
    setenv("KDP_MULTICAST_INTERFACE", "127.0.0.1", 1);
    folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder / "PROFILE");
    setenv("KDP_MSGBOX_LOG", (folder / "boxes.txt").c_str(), 1);
    // Every key present (the other feeds on groups nobody sends to), so no box is shown.
    std::ofstream(folder / "NARV.INI") << "[RSC]\nEQTUDPPort=" << BenchPort() << "\nEQTMultiCastAdd="
                                       << platform::FormatIpv4(kGroup) << "\nQELUDPPort=" << BenchPort() + 1
                                       << "\nQELMultiCastAdd=239.77.0.2\nDERUDPPort=" << BenchPort() + 2
                                       << "\nDERMultiCastAdd=239.77.0.3\nEQTUDPPort2=" << BenchPort() + 3
                                       << "\nEQTMultiCastAdd2=239.77.0.4\n";
    std::ofstream(folder / "PROFILE" / "KDP.INI") << "[Login Settings]\n";
    if (chdir(folder.c_str()) != 0) {
      error = "no folder";
      return;
    }
    const testexchange::GeneratedMarket market = Market();
    std::vector<ScripCodeMapEntry> detMap;
    int32_t index = 0;
    for (const auto& e : market.equities) detMap.push_back({e.code, index++});
    for (const auto& c : market.derivativeContracts) detMap.push_back({c.code, index++});
    std::sort(detMap.begin(), detMap.end(), [](auto& a, auto& b) { return a.ScripCode < b.ScripCode; });
    if (!workstation.Create(detMap, {}, {})) {
      error = "workstation objects: " + workstation.Error();
      return;
    }
    for (int ring = 0; ring < 3; ++ring) {
      workstation.Intake().handlers[ring] = [this](int32_t code, std::span<const uint8_t> record, uint32_t) {
        records.fetch_add(1);
        if (code != 1902) return;
        int64_t sentAt = 0;
        std::memcpy(&sentAt, record.data() + 8 + 8, sizeof sentAt);
        const double micros = double(platform::Now().time_since_epoch().count() - sentAt) / 1000.0;
        std::lock_guard lock(latencyMutex);
        latencies.push_back(micros);
      };
    }
    if (!workstation.StartWindow()) {
      error = workstation.Error();
      return;
    }
    platform::StartOptions options;
    options.installFolder = KDP_INSTALL_DIR;
    platform::StartResult started = platform::StartProgram("Kolvin", {}, options);
    if (!started.Started()) {
      error = "Kolvin does not start: " + started.detail;
      return;
    }
    kolvin = std::move(started.process);
    const auto until = platform::Now() + platform::seconds(20);
    while (!kolvinWindow && platform::Now() < until && kolvin.Running()) {
      kolvinWindow = platform::FindWindow(ipc::kKolvinClass, ipc::kKolvinTitle);
      if (!kolvinWindow) platform::SleepFor(platform::milliseconds(10));
    }
    platform::LResult result = 0;
    if (!kolvinWindow || !platform::SendMessageTimeout(kolvinWindow, ipc::AM_KOLVINVERCHK, 0, 0, 0, 10000, &result) ||
        !platform::SendMessageTimeout(kolvinWindow, ipc::AM_START_LINK, 0, 0, 0, 10000, &result)) {
      error = "Kolvin does not answer its version check and start";
    }
  }
  ~Rig() {
    if (kolvinWindow) {
      platform::LResult result = 0;
      platform::SendMessageTimeout(kolvinWindow, platform::WM_DESTROY, 0, 0, 0, 10000, &result);
    }
    if (kolvin.Valid() && !kolvin.Wait(platform::seconds(10))) kolvin.End(platform::EndMode::kKill);
    workstation.StopWindow();
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    if (std::getenv("KDP_BENCH_KEEP")) {
      std::fprintf(stderr, "kolvin_bench: the receiver's folder is kept: %s\n", folder.c_str());
    } else {
      std::filesystem::remove_all(folder, ec);
    }
  }

  // Datagrams that did not come out of the rings in a run at `rate`.
  uint64_t Run(SenderProcess& sender, double rate, bool probes, SenderProcess::Sent* achieved = nullptr) {
    const uint64_t before = records.load();
    const SenderProcess::Sent sent = sender.Send(rate, probes ? kDatagramsPerRun : RunLength(rate), probes);
    if (achieved) *achieved = sent;
    // Done when every datagram has come out of the rings, or nothing moved for 200 ms.
    uint64_t last = records.load();
    auto quietSince = platform::Now();
    while (records.load() - before < sent.count && platform::Now() - quietSince < platform::milliseconds(200)) {
      platform::SleepFor(platform::milliseconds(1));
      if (records.load() != last) {
        last = records.load();
        quietSince = platform::Now();
      }
    }
    workstation.ClearRecords();
    if (sent.count == 0) return RunLength(rate);
    return sent.count - std::min(sent.count, records.load() - before);
  }
};

// A rate is sustained when one of three runs loses nothing: a loaded machine
// that deschedules the reader for a few milliseconds overflows a small
// receive buffer whatever reads it.
template <class Run>
bool Sustains(Run run) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (run() == 0) return true;
  }
  return false;
}

struct Search {
  double rate = 0;        // the highest rate sustained
  double senderTop = 0;   // the sender's unpaced rate
  bool senderBound = false;
  int runs = 0;
};

// `lost(rate)` is the datagrams one run at `rate` loses (rate 0: unpaced,
// which also reports the sender's top speed through `top`).
template <class Lost>
Search HighestRateWithoutDrop(Lost lost) {
  Search s;
  SenderProcess::Sent top;
  const uint64_t unpacedLoss = lost(0.0, &top);
  ++s.runs;
  s.senderTop = top.perSecond;
  if (s.senderTop <= 0) return s;
  if (unpacedLoss == 0 || Sustains([&] { ++s.runs; return lost(s.senderTop, nullptr); })) {
    s.rate = s.senderTop;
    s.senderBound = true;
    return s;
  }
  // To 3% of the upper bound, or until even 500 a second loses datagrams.
  double low = 0, high = s.senderTop;
  while (high - low > 0.03 * high && high > 500) {
    const double middle = (low + high) / 2;
    if (Sustains([&] { ++s.runs; return lost(middle, nullptr); })) {
      low = middle;
    } else {
      high = middle;
    }
  }
  s.rate = low;
  return s;
}

void Report(benchmark::State& bench, const Search& s) {
  bench.counters["no_drop_datagrams_per_s"] = s.rate;
  bench.counters["sender_top_per_s"] = s.senderTop;
  bench.counters["sender_bound"] = s.senderBound ? 1 : 0;
  bench.counters["runs"] = s.runs;
}

std::map<int64_t, double> g_bareRate;  // by receive buffer

void BareRecvmmsgNoDropRate(benchmark::State& bench) {
  SenderProcess sender(BenchPort());
  if (!sender.Ok()) {
    bench.SkipWithError("the sender did not start");
    return;
  }
  const int buffer = static_cast<int>(bench.range(0));
  Search found;
  for (auto _ : bench) {
    found = HighestRateWithoutDrop([&](double rate, SenderProcess::Sent* achieved) {
      return BareRun(sender, rate, buffer, achieved);
    });
  }
  g_bareRate[bench.range(0)] = found.rate;
  Report(bench, found);
}
// The receive buffer the system asks for, and a large one.
BENCHMARK(BareRecvmmsgNoDropRate)->Arg(32768)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

void KolvinNoDropRate(benchmark::State& bench) {
  setenv("KDP_KOLVIN_RECEIVE_BUFFER", std::to_string(bench.range(0)).c_str(), 1);
  Rig rig;
  if (!rig.error.empty()) {
    bench.SkipWithError(rig.error.c_str());
    return;
  }
  SenderProcess sender(BenchPort());
  if (!sender.Ok()) {
    bench.SkipWithError("the sender did not start");
    return;
  }
  Search found;
  for (auto _ : bench) {
    found = HighestRateWithoutDrop([&](double rate, SenderProcess::Sent* achieved) {
      return rig.Run(sender, rate, false, achieved);
    });
  }
  Report(bench, found);
  if (g_bareRate[bench.range(0)] > 0) bench.counters["ratio_to_bare_recvmmsg"] = found.rate / g_bareRate[bench.range(0)];
}
BENCHMARK(KolvinNoDropRate)->Arg(32768)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

void KolvinLatency(benchmark::State& bench) {
  unsetenv("KDP_KOLVIN_RECEIVE_BUFFER");
  Rig rig;
  if (!rig.error.empty()) {
    bench.SkipWithError(rig.error.c_str());
    return;
  }
  SenderProcess sender(BenchPort());
  if (!sender.Ok()) {
    bench.SkipWithError("the sender did not start");
    return;
  }
  uint64_t lost = 0;
  for (auto _ : bench) lost += rig.Run(sender, 10'000, true);
  std::vector<double> samples;
  {
    std::lock_guard lock(rig.latencyMutex);
    samples = rig.latencies;
  }
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) {
    bench.SkipWithError("no probe came through");
    return;
  }
  bench.counters["p50_us"] = samples[samples.size() / 2];
  bench.counters["p99_us"] = samples[samples.size() * 99 / 100];
  bench.counters["probes"] = static_cast<double>(samples.size());
  bench.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(KolvinLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (const char* port = std::getenv(kSenderRole)) return RunSender(static_cast<uint16_t>(std::atoi(port)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
