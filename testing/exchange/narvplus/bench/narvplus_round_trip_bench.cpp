// The road of an order through the real gateway and the test exchange's
// NARVPlus host on loopback: a workstation frame (the fake communication
// process) -> Gaqd -> the host -> back, one order at a time; and a burst of
// 10,000 fills from the host's counterparty coming back through Gaqd as
// trade confirmations. The baselines, in the same run, are loopback TCP
// relays of blocking threads passing the same frames one by one: client ->
// relay -> echo and back for the order, host -> relay -> client for the
// burst. The client is blocking in both, so the ratio is the gateway's and
// the host's work over the sockets' alone. Run on demand:
// build/bench/narvplus_round_trip_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/kernel/process.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/narvplus/narvplus_host.h"
#include "bench/gateway_road.h"

namespace {

using testexchange::HostSegment;

constexpr int32_t kScrip = 500001;
constexpr int64_t kReference = 12345;
constexpr int kBurst = 10000;

using Link = benchnet::LinkClient;

// When the host last took an order's bytes and last began to send its
// answer (steady clock, ns), for the hops of one order.
std::atomic<int64_t> g_hostReceived{0};
std::atomic<int64_t> g_hostSending{0};

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One order's time split at the host: to it (the workstation's socket, Gaqd,
// the host's socket), in it, and back from it to the client.
struct Hops {
  double toHost = 0, inHost = 0, fromHost = 0;
  int64_t counted = 0;
  void Add(int64_t sent, int64_t replied) {
    const int64_t in = g_hostReceived.load(), out = g_hostSending.load();
    if (!(sent <= in && in <= out && out <= replied)) return;  // not this order's
    toHost += double(in - sent);
    inHost += double(out - in);
    fromHost += double(replied - out);
    ++counted;
  }
  void Report(benchmark::State& state) const {
    if (counted == 0) return;
    state.counters["to_host_us"] = toHost / double(counted) / 1e3;
    state.counters["host_us"] = inHost / double(counted) / 1e3;
    state.counters["from_host_us"] = fromHost / double(counted) / 1e3;
  }
};

// A day limit buy: below the counterparty's bids it rests, at the reference it trades.
std::vector<uint8_t> OrderRequest(int32_t quantity, int32_t rate) { return benchroad::DayLimitBuy(kScrip, quantity, rate); }

// One gateway and one host for every benchmark of the run, the trader logged on.
struct Road {
  std::filesystem::path folder;
  std::unique_ptr<testexchange::NarvPlusHost> host;
  platform::Process gateway;
  Link zelm;
  std::string error;

  Road() {
    folder = std::filesystem::temp_directory_path() / ("narvplus_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    testexchange::NarvPlusHostOptions options = benchroad::EquityHostOptions(kScrip, kReference);
    options.afterReceive = [] { g_hostReceived = SteadyNs(); };
    options.beforeSend = [] { g_hostSending = SteadyNs(); };
    host = std::make_unique<testexchange::NarvPlusHost>(options);
    if (!host->Start(error)) return;
    const std::string site = "[RSC]\nPrimary=0\nGAQPort=0\nEQTHOST1=127.0.0.1\nEQTPORT1=" +
                             std::to_string(host->GatewayPort(HostSegment::kEquity)) + "\n";
    if (!benchroad::WriteGatewayFolder(folder, site, error)) return;
    if (!benchroad::StartGateway("narvplus_bench_" + std::to_string(::getpid()), gateway, error)) return;
    const uint16_t port = benchroad::WaitGatewayPort(std::chrono::seconds(10));
    if (port == 0 || !zelm.Connect(port)) {
      error = "no gateway port";
      return;
    }
    error = benchroad::LogOn(zelm, 7, "Kdp@2026");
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

// ---- the baselines: blocking relays of the same frames -------------------

// Seconds per item of each baseline, for the road's ratios (the baselines
// are registered first, so they run first).
double g_relayRoundTrip = 0;
double g_relayBurst = 0;

double SecondsPerItem(std::chrono::steady_clock::time_point start, int64_t items) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(std::max<int64_t>(items, 1));
}

void BM_TwoHopRelayRoundTrip(benchmark::State& state) {
  benchnet::TwoHopRelay relay;
  if (!relay.Ok()) {
    state.SkipWithError("no loopback relay");
    return;
  }
  const std::vector<uint8_t> order = OrderRequest(1, int32_t(kReference - 1000));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!relay.Client().SendFrame(2, order) || !relay.Client().FrameWithCode(1025)) {
      state.SkipWithError("the relay broke");
      return;
    }
  }
  g_relayRoundTrip = SecondsPerItem(start, state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TwoHopRelayRoundTrip)->UseRealTime();

void BM_TwoHopRelayBurst(benchmark::State& state) {
  // 10,000 trade-confirmation-sized frames written one by one by the host's
  // side, passed on one by one by the relay, read one by one by the client:
  // the host's socket, then the gateway's, as the fills below travel.
  benchnet::OneWayRelay relay;
  if (!relay.Ok()) {
    state.SkipWithError("no loopback relay");
    return;
  }
  const std::vector<uint8_t> body = benchnet::TradeConfirmationSizedBody();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!benchnet::PassBurst(relay, body, kBurst)) {
      state.SkipWithError("the relay broke");
      return;
    }
  }
  g_relayBurst = SecondsPerItem(start, state.iterations() * kBurst);
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_TwoHopRelayBurst)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the real road ----------------------------------------------------------

void BM_OrderRoundTripThroughGaqd(benchmark::State& state) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  // Each iteration also sends the order once through a relay of its own, so
  // "ratio_in_loop" sets the two side by side at the same moment.
  benchnet::TwoHopRelay relay;
  if (!relay.Ok()) {
    state.SkipWithError("no loopback relay");
    return;
  }
  // Below the counterparty's bids: every order rests and is answered once.
  const std::vector<uint8_t> order = OrderRequest(1, int32_t(kReference - 1000));
  std::chrono::steady_clock::duration gaqdTime{}, relayTime{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!road.zelm.SendFrame(2, order)) {
      state.SkipWithError("the order cannot be sent");
      return;
    }
    auto reply = road.zelm.FrameWithCode(1025);
    if (!reply || protocol::LoadLe64(reply->data() + 24) == 0) {
      state.SkipWithError("no order reply with the host's order id");
      return;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!relay.Client().SendFrame(2, order) || !relay.Client().FrameWithCode(1025)) {
      state.SkipWithError("the relay broke");
      return;
    }
    gaqdTime += t1 - t0;
    relayTime += std::chrono::steady_clock::now() - t1;
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double mine = std::chrono::duration<double>(gaqdTime).count() / n;
  const double theirs = std::chrono::duration<double>(relayTime).count() / n;
  state.counters["us_per_order"] = mine * 1e6;
  state.counters["relay_us"] = theirs * 1e6;
  if (theirs > 0) state.counters["ratio_in_loop"] = mine / theirs;
  if (g_relayRoundTrip > 0) state.counters["ratio_to_relay"] = mine / g_relayRoundTrip;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderRoundTripThroughGaqd)->UseRealTime();

// The same orders back to back, nothing between them, as the relay's own
// loop passes its frames: "ratio_to_relay" sets two loops of one kind side
// by side (in the loop above each side waits while the other works, and
// wakes from a longer sleep).
void BM_OrderRoundTripThroughGaqdAlone(benchmark::State& state) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  const std::vector<uint8_t> order = OrderRequest(1, int32_t(kReference - 1000));
  Hops hops;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int64_t sent = SteadyNs();
    auto reply = road.zelm.SendFrame(2, order) ? road.zelm.FrameWithCode(1025) : std::nullopt;
    if (!reply || protocol::LoadLe64(reply->data() + 24) == 0) {
      state.SkipWithError("no order reply with the host's order id");
      return;
    }
    hops.Add(sent, SteadyNs());
  }
  const double mine = SecondsPerItem(start, state.iterations());
  state.counters["us_per_order"] = mine * 1e6;
  hops.Report(state);
  if (g_relayRoundTrip > 0) state.counters["ratio_to_relay"] = mine / g_relayRoundTrip;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderRoundTripThroughGaqdAlone)->UseRealTime();

void BM_FillBurstThroughGaqd(benchmark::State& state) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  std::chrono::steady_clock::duration timed{};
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
    const auto start = std::chrono::steady_clock::now();
    road.host->Run([orderId](testexchange::HostEngine& engine, testexchange::HostEngine::Effects& effects) {
      for (int i = 0; i < kBurst; ++i) engine.Cross(HostSegment::kEquity, orderId, 1, effects);
    });
    for (int i = 0; i < kBurst; ++i) {
      if (!road.zelm.FrameWithCode(1521)) {
        state.SkipWithError("a trade confirmation is missing");
        return;
      }
    }
    timed += std::chrono::steady_clock::now() - start;
  }
  const double mine = std::chrono::duration<double>(timed).count() / double(std::max<int64_t>(state.iterations() * kBurst, 1));
  state.counters["us_per_fill"] = mine * 1e6;
  if (g_relayBurst > 0) state.counters["ratio_to_relay"] = mine / g_relayBurst;
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_FillBurstThroughGaqd)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
