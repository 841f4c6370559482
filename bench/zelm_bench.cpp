// Zelm's link against a bare loopback TCP exchange, in the same run.
//
//   ZelmRequestReply/logging:0|1   a 128-byte request through the request
//       slot, over the link to an echoing gateway and back into the reply
//       slot, announced to the workstation; beside it the same frame
//       bounced by a plain client off the same kind of echoing peer.
//   ZelmUnsolicited/logging:0|1    a burst of 1,000 small unsolicited
//       frames read off the link into USHMQ, each announced to the
//       collector; beside it a plain client that cuts the same burst into
//       its frames and copies each into a ring entry.
//
//   ZelmProcessRequestReply/logging:0|1   the request through the real Zelm
//       program: the bench plays the workstation (its window gets 1130
//       across processes) and the gateway; beside it the same frame through
//       a two-hop relay of blocking threads (client -> relay -> echo and
//       back), as the request crosses Zelm and the gateway's link.
//   ZelmProcessUnsolicited/logging:0|1    the burst through the real Zelm
//       program to the collector thread (25028), beside the plain client.
//
// Counters: zelm_us and direct_us (relay_us) per request (per burst),
// ratio = zelm / baseline.
// The first two run Zelm's code in the bench's own process, its socket
// notices handed to it from this thread's queue as its window would get them;
// the workstation's posts are counted there, not delivered to another process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "ipc/shared_objects.h"
#include "ipc/ums_queue.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"
#include "platform/kernel/process.h"
#include "testing/peers/fake_gateway.h"
#include "testing/peers/fake_workstation.h"
#include "zelm/net_host_socket.h"
#include "zelm/zelm.h"
#include "bench/loopback_relay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr zelm::Hwnd kOwn = 0x1001;
constexpr zelm::Hwnd kKdp = 0x2002;

class BenchEnvironment final : public zelm::ZelmEnvironment {
 public:
  int replies = 0;
  int umsReady = 0;
  bool linkUp = false;
  zelm::Hwnd FindWorkstationWindow() override { return kKdp; }
  bool PostMessage(zelm::Hwnd window, uint32_t message, zelm::WParam w, zelm::LParam) override {
    if (window != kKdp) return true;
    if (message == ipc::AM_REPLY_READY || message == ipc::AM_REQUEST_FAILED) ++replies;
    if (message == ipc::AM_CONNECTION_STATUS && static_cast<intptr_t>(w) == 1) linkUp = true;
    return true;
  }
  bool PostThreadMessage(platform::ThreadId, uint32_t message, zelm::WParam, zelm::LParam) override {
    if (message == ipc::AM_UMS_READY) ++umsReady;
    return true;
  }
  int MessageBox(zelm::Hwnd, std::string_view, std::string_view, uint32_t) override { return 1; }
  void SetTimer(zelm::Hwnd, uintptr_t, uint32_t) override {}
  void KillTimer(zelm::Hwnd, uintptr_t) override {}
  void DestroyWindow(zelm::Hwnd) override {}
  void PostQuitMessage(int) override {}
  bool StartProgram(std::string_view) override { return false; }
  int StartSocketLibrary() override { return 0; }
  void ReleaseSocketLibrary() override {}
  std::unique_ptr<zelm::HostSocket> OpenSocket() override { return zelm::OpenNetHostSocket(); }
};

// The workstation's objects, an echoing gateway and a connected Zelm.
struct Rig {
  std::filesystem::path dir;
  std::vector<platform::SharedMemory> mappings;
  std::vector<platform::Semaphore> semaphores;
  testpeers::FakeGateway gateway;
  BenchEnvironment env;
  std::unique_ptr<zelm::Zelm> zelm;

  explicit Rig(bool logging) {
    setenv("KDP_NAMESPACE", ("bench" + std::to_string(getpid())).c_str(), 1);
    dir = std::filesystem::temp_directory_path() / ("zelm_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::pair<std::string_view, size_t> objects[] = {
        {ipc::kRequestMappingName, ipc::kRequestMappingSize},   {ipc::kReplyMappingName, ipc::kReplyMappingSize},
        {ipc::kUmsMappingName, ipc::kUmsMappingSize},           {ipc::kServerNameMappingName, ipc::kServerNameMappingSize},
        {ipc::kSocketAddressMappingName, ipc::kSocketAddressMappingSize},
        {ipc::kUmsHeaderMappingName, ipc::kUmsHeaderMappingSize}, {ipc::kUmsCollectorMappingName, ipc::kUmsCollectorMappingSize}};
    for (const auto& [name, size] : objects) {
      mappings.push_back(platform::SharedMemory::Create(name, size));
      mappings.back().Map();
    }
    for (std::string_view n : {ipc::kRequestSemaphoreName, ipc::kReplySemaphoreName, ipc::kUmsSemaphoreName,
                               ipc::kServerNameSemaphoreName, ipc::kSocketAddressSemaphoreName,
                               ipc::kUmsHeaderSemaphoreName})
      semaphores.push_back(platform::Semaphore::Create(n, 1, 1));
    gateway.Start();
    gateway.EchoRequests();
    std::ofstream(dir / "NARV.INI") << "[RSC]\nGAQPort=" << gateway.Port() << "\n";
    zelm::ZelmSettings s;
    s.siteIniPath = (dir / "NARV.INI").string();
    s.logBase = dir;
    zelm = std::make_unique<zelm::Zelm>(env, s);
    zelm->OnCreate(kOwn);
    zelm->OnConnectRequest(1234'005);
    Pump([&] { return env.linkUp; });
    if (logging) {
      std::vector<std::byte> logon(600);
      protocol::StoreLe32(logon.data(), 1131);
      logon[458] = logon[464] = std::byte{3};
      logon[459] = std::byte{15};
      zelm->Logs().OpenTrafficLog(logon, 1234, 5, 1234'005);
    }
  }
  ~Rig() {
    zelm.reset();
    gateway.Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  template <class Done>
  void Pump(Done done) {
    platform::ThreadQueue& queue = platform::ThreadQueue::Current();
    while (!done()) {
      queue.Wait(platform::Now() + std::chrono::milliseconds(50));
      platform::Message m;
      while (queue.Peek(m))
        if (m.message == ipc::AM_ZELM_SOCKET) zelm->OnSocket(m.wParam, m.lParam);
    }
  }
  ipc::RequestMapping& Requests() { return *reinterpret_cast<ipc::RequestMapping*>(mappings[0].Data()); }
  ipc::USHMQ& Ring() { return *reinterpret_cast<ipc::USHMQ*>(mappings[2].Data()); }
  volatile ipc::UshmqHeader& RingHeader() { return *reinterpret_cast<ipc::UshmqHeader*>(mappings[5].Data()); }
};

// A plain client of a second echoing gateway.
struct Direct {
  testpeers::FakeGateway peer{testpeers::FakeGateway::Options{false, 0, false, 1016}};
  platform::Socket s = platform::INVALID_SOCKET;
  Direct() {
    peer.Start();
    peer.EchoRequests();
    s = platform::OpenTcpSocket();
    platform::SetNoDelay(s, true);
    platform::Connect(s, platform::SocketAddress{platform::kInaddrLoopback, peer.Port()});
    peer.WaitForConnections(1, std::chrono::seconds(5));
  }
  ~Direct() {
    platform::CloseSocket(s);
    peer.Stop();
  }
  void Write(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) sent += static_cast<size_t>(platform::Send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent)));
  }
  void Read(size_t n) {
    std::vector<uint8_t> buffer(n);
    size_t got = 0;
    while (got < n) {
      const int r = platform::Receive(s, buffer.data() + got, static_cast<int>(n - got));
      if (r <= 0) return;
      got += static_cast<size_t>(r);
    }
  }
  // Reads `count` frames and handles each as Zelm does an unsolicited one at
  // its least: cut from what the socket gave, its body copied into the next
  // entry of a ring of USHMQ's entry size. False when the peer stops first.
  bool HandleFrames(int count) {
    uint8_t chunk[65536];
    int handled = 0;
    while (handled < count) {
      if (pending.size() >= benchnet::kFrameHeader) {
        const size_t length = protocol::LoadLe32(pending.data() + 4);
        if (length > ipc::kUmsMessageSize) return false;
        if (pending.size() >= benchnet::kFrameHeader + length) {
          ipc::UmsQueueEntry& entry = ring[next];
          std::memcpy(entry.message, pending.data() + benchnet::kFrameHeader, length);
          entry.full = ipc::kEntryFull;
          benchmark::DoNotOptimize(entry);
          next = (next + 1) % kRingEntries;
          pending.erase(pending.begin(), pending.begin() + static_cast<long>(benchnet::kFrameHeader + length));
          ++handled;
          continue;
        }
      }
      const int r = platform::Receive(s, chunk, sizeof chunk);
      if (r <= 0) return false;
      pending.insert(pending.end(), chunk, chunk + r);
    }
    return true;
  }
  static constexpr size_t kRingEntries = 1000;
  std::vector<uint8_t> pending;
  std::vector<ipc::UmsQueueEntry> ring = std::vector<ipc::UmsQueueEntry>(kRingEntries);
  size_t next = 0;
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void ZelmRequestReply(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  Direct direct;
  std::vector<std::byte> request(128);
  protocol::StoreLe32(request.data(), 1025);
  const std::vector<uint8_t> frame = testpeers::LinkFrame(1, std::span(reinterpret_cast<const uint8_t*>(request.data()), request.size()));
  Clock::duration zelmTime{}, directTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    ipc::WriteRequestMessage(rig.Requests().slots[0], request);
    const int before = rig.env.replies;
    rig.zelm->OnSendRequest(1);
    rig.Pump([&] { return rig.env.replies > before; });
    auto t1 = Clock::now();
    direct.Write(frame);
    direct.Read(frame.size());
    auto t2 = Clock::now();
    zelmTime += t1 - t0;
    directTime += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["zelm_us"] = Micros(zelmTime) / n;
  state.counters["direct_us"] = Micros(directTime) / n;
  state.counters["ratio"] = Micros(zelmTime) / std::max(Micros(directTime), 1e-9);
}
BENCHMARK(ZelmRequestReply)->ArgName("logging")->Arg(0)->Arg(1)->UseRealTime();

void ZelmUnsolicited(benchmark::State& state) {
  constexpr int kBurst = 1000;
  Rig rig(state.range(0) != 0);
  Direct direct;
  std::vector<uint8_t> burst;
  for (int i = 0; i < kBurst; ++i) {
    std::vector<uint8_t> body(64);
    protocol::StoreLe32(body.data(), 1524);
    const std::vector<uint8_t> f = testpeers::LinkFrame(0, body);
    burst.insert(burst.end(), f.begin(), f.end());
  }
  Clock::duration zelmTime{}, directTime{};
  int64_t wakes = 0;
  for (auto _ : state) {
    for (ipc::UmsQueueEntry& e : rig.Ring().entries) e.full = ipc::kEntryFree;  // the collector's part
    // Zelm wakes the collector once for each batch of frames it reads, so
    // the burst is counted in the ring's write position, not in the wakes.
    const uint32_t before = rig.RingHeader().nextWrite;
    const int wakesBefore = rig.env.umsReady;
    const auto stored = [&] { return (rig.RingHeader().nextWrite + ipc::kUshmqEntries - before) % ipc::kUshmqEntries; };
    auto t0 = Clock::now();
    rig.gateway.SendRaw(burst);
    rig.Pump([&] { return stored() >= static_cast<uint32_t>(kBurst) && rig.env.umsReady > wakesBefore; });
    wakes += rig.env.umsReady - wakesBefore;
    auto t1 = Clock::now();
    direct.peer.SendRaw(burst);
    if (!direct.HandleFrames(kBurst)) {
      state.SkipWithError("the plain client lost the burst");
      break;
    }
    auto t2 = Clock::now();
    zelmTime += t1 - t0;
    directTime += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.counters["zelm_us"] = Micros(zelmTime) / n;
  state.counters["direct_us"] = Micros(directTime) / n;
  state.counters["ratio"] = Micros(zelmTime) / std::max(Micros(directTime), 1e-9);
  state.counters["collector_wakes"] = static_cast<double>(wakes) / n;
}
BENCHMARK(ZelmUnsolicited)->ArgName("logging")->Arg(0)->Arg(1)->UseRealTime();

// ---- Through the program ---------------------------------------------------------

struct ProcessRig {
  std::filesystem::path dir;
  std::filesystem::path previous = std::filesystem::current_path();
  testpeers::FakeGateway gateway;
  testpeers::FakeWorkstation workstation;
  platform::Process zelm;
  bool ready = false;

  explicit ProcessRig(bool logging) {
    static int run = 0;
    const std::string ns = "bench" + std::to_string(getpid()) + "_" + std::to_string(run++);
    setenv("KDP_NAMESPACE", ns.c_str(), 1);
    dir = std::filesystem::temp_directory_path() / ("zelm_bench_" + ns);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    gateway.Start();
    gateway.EchoRequests();
    std::ofstream(dir / "NARV.INI") << "[RSC]\nGAQPort=" << gateway.Port() << "\n";
    if (!workstation.Start()) return;
    platform::StartOptions options;
    // KDP_BENCH_CHAIN_DIR names another build's install folder, to run two Zelms in turns.
    const char* other = std::getenv("KDP_BENCH_CHAIN_DIR");
    options.installFolder = other && *other ? other : KDP_INSTALL_DIR;
    platform::StartResult started = platform::StartProgram("Zelm", {}, options);
    if (!started.Started()) return;
    zelm = std::move(started.process);
    if (!workstation.WaitForZelm(std::chrono::seconds(10))) return;
    workstation.ConnectRequest(1234, 5);
    if (!workstation.WaitForStatus(ipc::kLinkUp, 0, std::chrono::seconds(10))) return;
    if (logging) {
      // The echoed log-on request is an accepted log-on reply: the log opens.
      std::vector<uint8_t> logon(600);
      protocol::StoreLe32(logon.data(), 1131);
      logon[458] = logon[464] = 3;
      logon[459] = 15;
      workstation.SendHostRequest(logon);
      if (!workstation.WaitForReplies(1, std::chrono::seconds(10))) return;
    }
    workstation.ClearRecords();
    ready = true;
  }
  ~ProcessRig() {
    if (zelm.Valid()) {
      workstation.DestroyZelm();
      if (!zelm.Wait(std::chrono::seconds(5))) zelm.End(platform::EndMode::kKill);
    }
    workstation.Stop();
    gateway.Stop();
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void ZelmProcessRequestReply(benchmark::State& state) {
  ProcessRig rig(state.range(0) != 0);
  if (!rig.ready) {
    state.SkipWithError("the Zelm program did not come up");
    return;
  }
  benchnet::TwoHopRelay relay;
  if (!relay.Ok()) {
    state.SkipWithError("no loopback relay");
    return;
  }
  std::vector<uint8_t> request(128);
  protocol::StoreLe32(request.data(), 1025);
  const std::vector<uint8_t> frame = testpeers::LinkFrame(1, request);
  Clock::duration zelmTime{}, directTime{};
  size_t replies = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    rig.workstation.SendHostRequest(request);
    if (!rig.workstation.WaitForReplies(++replies, std::chrono::seconds(10))) {
      state.SkipWithError("no reply");
      break;
    }
    auto t1 = Clock::now();
    if (!relay.Client().Send(frame) || !relay.Client().ReadFrame()) {
      state.SkipWithError("the relay broke");
      break;
    }
    auto t2 = Clock::now();
    zelmTime += t1 - t0;
    directTime += t2 - t1;
    if (replies >= 1000) {
      rig.workstation.ClearRecords();
      replies = 0;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["zelm_us"] = Micros(zelmTime) / n;
  state.counters["relay_us"] = Micros(directTime) / n;
  state.counters["ratio"] = Micros(zelmTime) / std::max(Micros(directTime), 1e-9);
}
BENCHMARK(ZelmProcessRequestReply)->ArgName("logging")->Arg(0)->Arg(1)->UseRealTime();

void ZelmProcessUnsolicited(benchmark::State& state) {
  constexpr int kBurst = 1000;
  ProcessRig rig(state.range(0) != 0);
  if (!rig.ready) {
    state.SkipWithError("the Zelm program did not come up");
    return;
  }
  Direct direct;
  std::vector<uint8_t> burst;
  for (int i = 0; i < kBurst; ++i) {
    std::vector<uint8_t> body(64);
    protocol::StoreLe32(body.data(), 1524);
    const std::vector<uint8_t> f = testpeers::LinkFrame(0, body);
    burst.insert(burst.end(), f.begin(), f.end());
  }
  Clock::duration zelmTime{}, directTime{};
  for (auto _ : state) {
    rig.workstation.ClearRecords();
    auto t0 = Clock::now();
    rig.gateway.SendRaw(burst);
    if (!rig.workstation.WaitForCollected(kBurst, std::chrono::seconds(30))) {
      state.SkipWithError("the burst did not arrive");
      break;
    }
    auto t1 = Clock::now();
    direct.peer.SendRaw(burst);
    if (!direct.HandleFrames(kBurst)) {
      state.SkipWithError("the plain client lost the burst");
      break;
    }
    auto t2 = Clock::now();
    zelmTime += t1 - t0;
    directTime += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.counters["zelm_us"] = Micros(zelmTime) / n;
  state.counters["direct_us"] = Micros(directTime) / n;
  state.counters["ratio"] = Micros(zelmTime) / std::max(Micros(directTime), 1e-9);
}
BENCHMARK(ZelmProcessUnsolicited)->ArgName("logging")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
