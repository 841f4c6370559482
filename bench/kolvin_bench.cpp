// The broadcast receiver's throughput and latency, on demand:
//
//   build/bench/kolvin_bench
//
// The test exchange's sender sends the sample market's datagrams on loopback
// multicast at a paced rate; the receiver's feed socket, queues, decoder
// threads and rings run in this process as in the program (socket notices on
// a thread of their own, records announced to a NARVWndClass window that
// empties the rings with the workstation's intake).
//
// - BareRecvmmsg/NoDropRate: the highest rate of a ladder at which a bare
//   recvmmsg loop on the same kind of socket (same group, same 32 KB receive
//   buffer) loses nothing; run with the 32 KB the system asks for and with
//   1 MiB (KDP_KOLVIN_RECEIVE_BUFFER), since that buffer bounds both roads.
// - Kolvin/NoDropRate: the same for the whole road into the rings, and its
//   ratio to the bare loop.
// - Kolvin/Latency: send time to the workstation's intake of the record, from
//   news datagrams that carry their send time in their text.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ipc/private_messages.h"
#include "kolvin/kolvin_link.h"
#include "kolvin/kolvin_state.h"
#include "kolvin/tests/broadcast_workstation.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/address.h"
#include "platform/net/udp.h"
#include "platform/window/message_loop.h"
#include "testing/exchange/feed_sender.h"

namespace {

constexpr uint32_t kGroup = (239u << 24) | (77u << 16) | (0u << 8) | 1u;
constexpr uint64_t kDatagramsPerRun = 20'000;
const double kLadder[] = {5'000, 10'000, 20'000, 40'000, 80'000, 160'000, 320'000};

uint16_t BenchPort() { return static_cast<uint16_t>(42000 + getpid() % 2000); }

testexchange::GeneratedMarket Market() {
  testexchange::MarketPlan plan;
  plan.date = {2024, 3, 15};
  plan.equities = 200;
  plan.derivativeFamilies = 4;
  plan.olderGenerations = 0;
  return testexchange::GenerateMarket(plan);
}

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

// Sends `stream` to the feed at `rate`, a probe every 100th datagram when asked.
uint64_t Send(const std::vector<testexchange::Datagram>& stream, double rate, bool probes) {
  testexchange::FeedSender sender;
  if (!sender.Open(platform::kInaddrLoopback)) return 0;
  testexchange::FeedTargets targets;
  targets.feeds[0] = {kGroup, BenchPort()};
  const auto start = platform::Now();
  uint64_t sent = 0;
  for (uint64_t i = 0; i < stream.size(); ++i) {
    const bool probe = probes && i % 100 == 50;
    if (sender.Send(targets, 1, probe ? Probe() : stream[i])) ++sent;
    const auto due = start + std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(i / rate));
    while (platform::Now() < due) {
    }
  }
  return sent;
}

// ---- The bare loop ---------------------------------------------------------------

uint64_t BareRun(double rate, const std::vector<testexchange::Datagram>& stream, int buffer) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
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
      if (n <= 0) break;  // 200 ms without a datagram: the run is over
      received += static_cast<uint64_t>(n);
    }
  });
  const uint64_t sent = Send(stream, rate, false);
  reader.join();
  close(fd);
  return sent - std::min(sent, received.load());
}

// ---- The receiver -------------------------------------------------------------------

struct Rig {
  kolvintest::BroadcastWorkstation workstation;
  kolvin::KolvinState state;
  std::thread socketThread;
  std::atomic<platform::ThreadId> socketThreadId{0};
  std::atomic<uint64_t> records{0};
  std::mutex latencyMutex;
  std::vector<double> latencies;  // microseconds
  std::filesystem::path folder;
  bool ok = false;

  Rig() {
    setenv("KDP_NAMESPACE", ("bench" + std::to_string(getpid())).c_str(), 1);
    folder = std::filesystem::temp_directory_path() / ("kdp_kolvin_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "PROFILE");
    // Every key present (the other feeds switched off), so no box is shown.
    std::ofstream(folder / "NARV.INI") << "[RSC]\nEQTUDPPort=" << BenchPort() << "\nEQTMultiCastAdd="
                                       << platform::FormatIpv4(kGroup)
                                       << "\nQELUDPPort=1\nQELMultiCastAdd=239.0.0.2\nDERUDPPort=1\n"
                                          "DERMultiCastAdd=239.0.0.3\nEQTUDPPort2=1\nEQTMultiCastAdd2=239.0.0.4\n";
    std::ofstream(folder / "PROFILE" / "KDP.INI") << "[Login Settings]\nWITHNARVP=FALSE\nWITHDERV=FALSE\nWITHEQT=FALSE\n";
    const testexchange::GeneratedMarket market = Market();
    std::vector<ScripCodeMapEntry> detMap;
    int32_t index = 0;
    for (const auto& e : market.equities) detMap.push_back({e.code, index++});
    for (const auto& c : market.derivativeContracts) detMap.push_back({c.code, index++});
    std::sort(detMap.begin(), detMap.end(), [](auto& a, auto& b) { return a.ScripCode < b.ScripCode; });
    if (!workstation.Create(detMap, {}, {}) || !workstation.StartWindow()) return;
    for (int ring = 0; ring < 3; ++ring) {
      workstation.Intake().handlers[ring] = [this](int32_t code, std::span<const uint8_t> record, uint32_t) {
        records.fetch_add(1);
        if (code != 1902) return;
        int64_t sentAt = 0;
        std::memcpy(&sentAt, record.data() + 8 + 8, sizeof sentAt);
        const double micros = (platform::Now().time_since_epoch().count() - sentAt) / 1000.0;
        std::lock_guard lock(latencyMutex);
        latencies.push_back(micros);
      };
    }
    state.folder = folder;
    state.box = [](std::string_view text, std::string_view, uint32_t) {
      std::fprintf(stderr, "box: %.*s\n", static_cast<int>(text.size()), text.data());
    };
    const platform::Hwnd window = workstation.Window();
    state.notice = [window](platform::WParam ring, platform::LParam param) {
      platform::PostMessage(window, ipc::AM_BCAST_READY, ring, param);
    };
    const ipc::KolvinVerChkBlock block = workstation.VersionBlock();
    state.counts = {block.scripCount, block.qelScripMapCount, block.qelDervScripMapCount};
    // The main thread of the program: the socket notices and the routing.
    std::atomic<int> started{0};
    socketThread = std::thread([this, &started] {
      socketThreadId = platform::CurrentThreadId();
      kolvin::ReadFeedSettings(state.folder, state.settings, state.box);
      state.logs.Open(state.folder, state.box);
      started = kolvin::StartBroadcast(state) == kolvin::StartResult::kStarted ? 1 : 2;
      platform::ThreadQueue& queue = platform::ThreadQueue::Current();
      platform::Message m;
      while (queue.Get(m)) {
        if (m.message >= ipc::AM_FEED_EQT_SOCKET && m.message <= ipc::AM_FEED_EQT2_SOCKET) {
          kolvin::ReceiveDatagram(state, static_cast<platform::Socket>(m.wParam), m.lParam,
                                  static_cast<int>(m.message - ipc::AM_FEED_EQT_SOCKET) + 1);
        }
      }
      kolvin::StopBroadcast(state);
    });
    while (started == 0) platform::SleepFor(platform::milliseconds(1));
    ok = started == 1;
  }
  ~Rig() {
    if (auto queue = platform::ThreadQueue::Find(socketThreadId)) queue->PostQuit(0);
    if (socketThread.joinable()) socketThread.join();
    workstation.StopWindow();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  struct Result {
    uint64_t lost = 0;
  };
  Result Run(double rate, const std::vector<testexchange::Datagram>& stream, bool probes) {
    const uint64_t before = records.load();
    const uint64_t dropsBefore = state.counters.queueDropped + state.counters.ringLost + state.counters.malformed;
    const uint64_t sent = Send(stream, rate, probes);
    // Done when every datagram has come out of the rings, or nothing moved for 200 ms.
    uint64_t last = records.load();
    auto quietSince = platform::Now();
    while (records.load() - before < sent && platform::Now() - quietSince < platform::milliseconds(200)) {
      platform::SleepFor(platform::milliseconds(1));
      if (records.load() != last) {
        last = records.load();
        quietSince = platform::Now();
      }
    }
    const uint64_t drops = state.counters.queueDropped + state.counters.ringLost + state.counters.malformed - dropsBefore;
    const uint64_t got = records.load() - before;
    return {std::max<uint64_t>(sent - std::min(sent, got), drops)};
  }
};

std::map<int64_t, double> g_bareRate;  // by receive buffer

// A rate is sustained when one of three runs loses nothing: a loaded machine
// that deschedules the reader for a few milliseconds overflows the 32 KB
// receive buffer whatever reads it.
template <class Run>
bool Sustains(Run run) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (run() == 0) return true;
  }
  return false;
}

void BareRecvmmsgNoDropRate(benchmark::State& bench) {
  const auto stream = Stream(kDatagramsPerRun);
  const int buffer = static_cast<int>(bench.range(0));
  double best = 0;
  for (auto _ : bench) {
    best = 0;
    for (double rate : kLadder) {
      if (!Sustains([&] { return BareRun(rate, stream, buffer); })) break;
      best = rate;
    }
  }
  g_bareRate[bench.range(0)] = best;
  bench.counters["no_drop_datagrams_per_s"] = best;
}
// The receive buffer the system asks for, and a large one.
BENCHMARK(BareRecvmmsgNoDropRate)->Arg(32768)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

void KolvinNoDropRate(benchmark::State& bench) {
  const auto stream = Stream(kDatagramsPerRun);
  setenv("KDP_KOLVIN_RECEIVE_BUFFER", std::to_string(bench.range(0)).c_str(), 1);
  Rig rig;
  if (!rig.ok) {
    bench.SkipWithError("the receiver did not start");
    return;
  }
  double best = 0;
  for (auto _ : bench) {
    best = 0;
    for (double rate : kLadder) {
      if (!Sustains([&] { return rig.Run(rate, stream, false).lost; })) break;
      best = rate;
    }
  }
  bench.counters["no_drop_datagrams_per_s"] = best;
  if (g_bareRate[bench.range(0)] > 0) bench.counters["ratio_to_bare_recvmmsg"] = best / g_bareRate[bench.range(0)];
}
BENCHMARK(KolvinNoDropRate)->Arg(32768)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

void KolvinLatency(benchmark::State& bench) {
  const auto stream = Stream(kDatagramsPerRun / 4);
  Rig rig;
  if (!rig.ok) {
    bench.SkipWithError("the receiver did not start");
    return;
  }
  for (auto _ : bench) rig.Run(10'000, stream, true);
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
}
BENCHMARK(KolvinLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
