// The road of an order through the real gateway and the test exchange's
// NARVPlus host on loopback: a workstation frame (the fake communication
// process) -> Gaqd -> the host -> back, one order at a time; and a burst of
// 10,000 fills from the host's counterparty coming back through Gaqd as
// trade confirmations. The baseline, in the same run, is a two-hop loopback
// TCP relay of the same frames (client -> relay -> echo and back), the cost
// of the two sockets alone. Run on demand: build/bench/narvplus_round_trip_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "gaqd/messages/message_catalog.h"
#include "protocol/start_word.h"
#include "platform/files/profile.h"
#include "platform/kernel/process.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/narvplus/narvplus_host.h"

namespace {

using testexchange::HostSegment;

constexpr int32_t kScrip = 500001;
constexpr int64_t kReference = 12345;
constexpr int kBurst = 10000;

// A non-blocking loopback client of the workstation link; every wait bounded.
class Link {
 public:
  ~Link() { Close(); }
  bool Connect(uint16_t port) {
    s_ = platform::OpenTcpSocket();
    if (s_ == platform::INVALID_SOCKET || platform::Connect(s_, {platform::kInaddrLoopback, port}) != 0) return false;
    platform::SetNoDelay(s_, true);
    return platform::SetSocketNonBlocking(s_, true) == 0;
  }
  void Close() {
    if (s_ != platform::INVALID_SOCKET) platform::CloseSocket(s_);
    s_ = platform::INVALID_SOCKET;
  }
  bool Send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    const auto deadline = platform::Now() + std::chrono::seconds(10);
    while (sent < bytes.size() && platform::Now() < deadline) {
      const int n = platform::Send(s_, bytes.data() + sent, int(bytes.size() - sent));
      if (n > 0) sent += size_t(n);
    }
    return sent == bytes.size();
  }
  bool SendFrame(int32_t channel, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f(8 + body.size());
    protocol::StoreLe32(f.data(), uint32_t(channel));
    protocol::StoreLe32(f.data() + 4, uint32_t(body.size()));
    std::memcpy(f.data() + 8, body.data(), body.size());
    return Send(f);
  }
  // The next frame (header and body), or none within `limit`.
  std::optional<std::vector<uint8_t>> ReadFrame(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = platform::Now() + limit;
    for (;;) {
      if (buffer_.size() >= 8) {
        const size_t length = protocol::LoadLe32(buffer_.data() + 4);
        if (length > 16384) return std::nullopt;
        if (buffer_.size() >= 8 + length) {
          std::vector<uint8_t> frame(buffer_.begin(), buffer_.begin() + long(8 + length));
          buffer_.erase(buffer_.begin(), buffer_.begin() + long(8 + length));
          return frame;
        }
      }
      if (platform::Now() >= deadline) return std::nullopt;
      uint8_t chunk[65536];
      const int got = platform::Receive(s_, chunk, sizeof chunk);
      if (got > 0) {
        buffer_.insert(buffer_.end(), chunk, chunk + got);
      } else if (got == 0) {
        return std::nullopt;
      }
    }
  }
  std::optional<std::vector<uint8_t>> FrameWithCode(int32_t code) {
    for (;;) {
      auto frame = ReadFrame();
      if (!frame) return std::nullopt;
      if (static_cast<int32_t>(protocol::LoadLe32(frame->data() + 8)) == code) return frame;
    }
  }

 private:
  platform::Socket s_ = platform::INVALID_SOCKET;
  std::vector<uint8_t> buffer_;
};

std::vector<uint8_t> Body(int32_t code, size_t length) {
  std::vector<uint8_t> b(length, 0);
  protocol::StoreLe32(b.data(), uint32_t(code));
  return b;
}

// A day limit buy: below the counterparty's bids it rests, at the reference it trades.
std::vector<uint8_t> OrderRequest(int32_t quantity, int32_t rate) {
  std::vector<uint8_t> b = Body(1025, 128);
  protocol::StoreLe32(b.data() + 4, uint32_t(kScrip));
  protocol::StoreLe32(b.data() + 8, (10u << 16) | 1u);
  protocol::StoreLe32(b.data() + 12, uint32_t(quantity));
  protocol::StoreLe32(b.data() + 16, uint32_t(quantity));
  protocol::StoreLe32(b.data() + 20, uint32_t(rate));
  protocol::StoreLe16(b.data() + 70, 1);
  for (size_t at : {72u, 84u, 97u}) std::memcpy(b.data() + at, "CLIENT01", 8);
  b[116] = 'A';
  b[117] = 'B';
  b[118] = 'L';
  b[119] = 'B';
  protocol::StoreLe16(b.data() + 120, 20);
  protocol::StoreLe16(b.data() + 124, 2);
  return b;
}

std::string Csv(const std::string& first) {
  std::string header = "COL", line = first;
  for (int i = 1; i < 30; ++i) {
    header += ",COL";
    line += ",0";
  }
  return header + "\n" + line + "\n";
}

// One gateway and one host for every benchmark of the run, the trader logged on.
struct Road {
  std::filesystem::path folder;
  std::unique_ptr<testexchange::NarvPlusHost> host;
  platform::Process gateway;
  Link zelm;
  std::string error;

  Road() {
    folder = std::filesystem::temp_directory_path() / ("narvplus_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Master files");
    std::filesystem::create_directories(folder / "PROFILE");
    std::filesystem::current_path(folder);
    testexchange::NarvPlusHostOptions options;
    options.enabled = {true, false, false};
    options.engine.liquidity.quantityPerLevel = 1 << 30;
    options.prepareMarket = [](testexchange::HostEngine& engine) {
      engine.SetReference(HostSegment::kEquity, kScrip, kReference, 5);
    };
    host = std::make_unique<testexchange::NarvPlusHost>(options);
    if (!host->Start(error)) return;
    if (!WriteDefinitionFiles(BuiltInMessageCatalog(), folder, error)) return;
    std::ofstream(folder / "Narv.ini") << "[RSC]\nPrimary=0\nGAQPort=0\nEQTHOST1=127.0.0.1\nEQTPORT1="
                                       << host->GatewayPort(HostSegment::kEquity) << "\n";
    std::ofstream(folder / "PROFILE/KDP.INI") << "[RSC]\nTermId=BBC\n";
    for (const char* name : {"EQD_CO150324.csv", "VFX_CO150324.csv"}) std::ofstream(folder / "Master files" / name) << Csv("900001");
    for (const char* name : {"EQD_SPD_CO150324.csv", "VFX_SPD_CO150324.csv"}) std::ofstream(folder / "Master files" / name) << Csv("0");
    platform::StartOptions start;
    start.installFolder = KDP_INSTALL_DIR;
    start.environment = {{"KDP_DISPLAY", "headless"}, {"KDP_NAMESPACE", "narvplus_bench_" + std::to_string(::getpid())}};
    platform::StartResult started = platform::StartProgram("Gaqd", {std::string(kDefaultGatewayStartWord)}, start);
    if (!started.Started()) {
      error = "Gaqd does not start: " + started.detail;
      return;
    }
    gateway = std::move(started.process);
    uint16_t port = 0;
    const auto deadline = platform::Now() + std::chrono::seconds(10);
    while (port == 0 && platform::Now() < deadline) {
      const int p = platform::GetPrivateProfileInt("RSC", "GAQPort", 0, ".\\narv.ini");
      if (p >= 6001 && p <= 19999) port = uint16_t(p);
      platform::SleepFor(std::chrono::milliseconds(5));
    }
    if (port == 0 || !zelm.Connect(port)) {
      error = "no gateway port";
      return;
    }
    std::vector<uint8_t> registration = Body(7, 16);
    protocol::StoreLe32(registration.data() + 8, 1001);
    std::vector<uint8_t> logon = Body(1131, 20);
    std::memcpy(logon.data() + 4, "Kdp@2026", 8);
    logon[15] = 'E';
    protocol::StoreLe32(logon.data() + 16, 101);
    if (!zelm.SendFrame(-1, registration) || !zelm.ReadFrame() || !zelm.SendFrame(1, logon)) {
      error = "the workstation link does not register";
      return;
    }
    auto reply = zelm.FrameWithCode(1131);
    if (!reply || protocol::LoadLe16(reply->data() + 12) != 0) error = "the log-on fails";
  }
  ~Road() {
    zelm.Close();
    if (gateway.Valid() && gateway.Running()) gateway.End(platform::EndMode::kAskThenKill);
    if (host) host->Stop();
    std::error_code ec;
    std::filesystem::current_path("/tmp", ec);
    std::filesystem::remove_all(folder, ec);
  }
};

Road& TheRoad() {
  static Road road;
  return road;
}

// ---- the baseline: client -> relay -> echo, and back ----------------------

struct Relay {
  platform::Socket client = platform::INVALID_SOCKET;  // the workstation's end
  platform::Socket echoSide = platform::INVALID_SOCKET;  // the host's end
  std::thread up, down, echo;
  platform::Socket relayIn = platform::INVALID_SOCKET, relayOut = platform::INVALID_SOCKET, echoIn = platform::INVALID_SOCKET;

  static std::pair<platform::Socket, platform::Socket> Pair() {
    const platform::Socket listener = platform::OpenTcpSocket();
    platform::Bind(listener, {platform::kInaddrLoopback, 0});
    platform::Listen(listener, 1);
    platform::SocketAddress address;
    platform::GetLocalAddress(listener, address);
    const platform::Socket a = platform::OpenTcpSocket();
    platform::Connect(a, address);
    const platform::Socket b = platform::Accept(listener, nullptr);
    platform::CloseSocket(listener);
    platform::SetNoDelay(a, true);
    platform::SetNoDelay(b, true);
    return {a, b};
  }
  static void Pump(platform::Socket from, platform::Socket to) {
    uint8_t chunk[65536];
    for (;;) {
      const int n = platform::Receive(from, chunk, sizeof chunk);
      if (n <= 0) return;
      int sent = 0;
      while (sent < n) {
        const int m = platform::Send(to, chunk + sent, n - sent);
        if (m <= 0) return;
        sent += m;
      }
    }
  }
  Relay() {
    std::tie(client, relayIn) = Pair();
    std::tie(relayOut, echoIn) = Pair();
    up = std::thread([this] { Pump(relayIn, relayOut); });
    down = std::thread([this] { Pump(relayOut, relayIn); });
    echo = std::thread([this] { Pump(echoIn, echoIn); });
  }
  ~Relay() {
    for (platform::Socket s : {client, relayIn, relayOut, echoIn}) platform::ShutdownSocket(s, platform::SD_BOTH);
    up.join();
    down.join();
    echo.join();
    for (platform::Socket s : {client, relayIn, relayOut, echoIn}) platform::CloseSocket(s);
  }
  bool ReceiveAll(std::vector<uint8_t>& buffer) {
    size_t got = 0;
    while (got < buffer.size()) {
      const int n = platform::Receive(client, buffer.data() + got, int(buffer.size() - got));
      if (n <= 0) return false;
      got += size_t(n);
    }
    return true;
  }
};

void BM_TwoHopRelayRoundTrip(benchmark::State& state) {
  Relay relay;
  std::vector<uint8_t> frame(8 + 128, 7), back(frame.size());
  for (auto _ : state) {
    platform::Send(relay.client, frame.data(), int(frame.size()));
    if (!relay.ReceiveAll(back)) {
      state.SkipWithError("the relay broke");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TwoHopRelayRoundTrip)->UseRealTime();

void BM_TwoHopRelayBurst(benchmark::State& state) {
  // 10,000 host-sized messages through both hops (sent by the client side,
  // echoed back: each crosses the relay twice, as the host's fills cross the
  // gateway once after the host's own socket).
  Relay relay;
  std::vector<uint8_t> burst(size_t(kBurst) * 264, 1), back(burst.size());
  for (auto _ : state) {
    std::thread writer([&] {
      size_t sent = 0;
      while (sent < burst.size()) {
        const int n = platform::Send(relay.client, burst.data() + sent, int(std::min<size_t>(burst.size() - sent, 1 << 16)));
        if (n <= 0) return;
        sent += size_t(n);
      }
    });
    const bool ok = relay.ReceiveAll(back);
    writer.join();
    if (!ok) {
      state.SkipWithError("the relay broke");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_TwoHopRelayBurst)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- the real road ----------------------------------------------------------

void BM_OrderRoundTripThroughGaqd(benchmark::State& state) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  // Below the counterparty's bids: every order rests and is answered once.
  const std::vector<uint8_t> order = OrderRequest(1, int32_t(kReference - 1000));
  for (auto _ : state) {
    if (!road.zelm.SendFrame(2, order) || !road.zelm.FrameWithCode(1025)) {
      state.SkipWithError("no order reply");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderRoundTripThroughGaqd)->UseRealTime();

void BM_FillBurstThroughGaqd(benchmark::State& state) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // One resting order of 10,000, filled one by one by the counterparty.
    if (!road.zelm.SendFrame(3, OrderRequest(kBurst, int32_t(kReference - 2000)))) break;
    auto reply = road.zelm.FrameWithCode(1025);
    if (!reply) {
      state.SkipWithError("no order reply");
      return;
    }
    const int64_t orderId = int64_t(protocol::LoadLe64(reply->data() + 24));
    state.ResumeTiming();
    road.host->Run([orderId](testexchange::HostEngine& engine, testexchange::HostEngine::Effects& effects) {
      for (int i = 0; i < kBurst; ++i) engine.Cross(HostSegment::kEquity, orderId, 1, effects);
    });
    for (int i = 0; i < kBurst; ++i) {
      if (!road.zelm.FrameWithCode(1521)) {
        state.SkipWithError("a trade confirmation is missing");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_FillBurstThroughGaqd)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
