// Requests per second through the real gateway to the test exchange's older
// host (ZUB) with its window of 5 keys, against the NARVPlus path in the
// same run: the fake communication process keeps 5 requests in flight on
// each road (99999 echoed by the older host; resting day orders 1025
// answered by the NARVPlus host) and reads every answer. The counter
// "zub_to_narvplus" is the older host's requests per second over NARVPlus's.
// Run on demand: build/bench/zub_requests_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "bench/gateway_road.h"
#include "platform/kernel/process.h"
#include "testing/exchange/narvplus/narvplus_host.h"
#include "testing/exchange/older/older_host.h"

namespace {

using testexchange::HostSegment;
constexpr int32_t kScrip = 500001;
constexpr int64_t kReference = 12345;
constexpr int kInFlight = 5;
constexpr int kRequests = 2000;

struct Road {
  std::filesystem::path folder;
  std::unique_ptr<testexchange::NarvPlusHost> host;
  testexchange::OlderHost older;
  platform::Process gateway;
  benchnet::LinkClient zelm;
  std::string error;

  Road() {
    folder = std::filesystem::temp_directory_path() / ("zub_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    host = std::make_unique<testexchange::NarvPlusHost>(benchroad::EquityHostOptions(kScrip, kReference));
    if (!host->Start(error) || !older.Start(error)) return;
    std::ostringstream site;
    site << "[RSC]\nPrimary=127.0.0.1\nSecondary=127.0.0.1\nPortNo1=" << older.Port() << "\nPortNo2=" << older.Port()
         << "\nGAQPort=0\nEQTHOST1=127.0.0.1\nEQTPORT1=" << host->GatewayPort(HostSegment::kEquity) << "\n";
    if (!benchroad::WriteGatewayFolder(folder, site.str(), error)) return;
    if (!benchroad::StartGateway("zub_bench_" + std::to_string(::getpid()), gateway, error)) return;
    const uint16_t port = benchroad::WaitGatewayPort(std::chrono::seconds(10));
    if (port == 0 || !zelm.Connect(port)) {
      error = "no gateway port";
      return;
    }
    error = benchroad::LogOn(zelm, 0, testexchange::kOlderHostPassword);
    if (!error.empty()) return;
    if (older.Counters().logons != 1) error = "the log-on did not reach the older host";
  }
  ~Road() {
    zelm.Close();
    if (gateway.Valid() && gateway.Running()) gateway.End(platform::EndMode::kAskThenKill);
    older.Stop();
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

double g_narvPlusPerSecond = 0;

// `count` requests, `kInFlight` at a time, each answered by a frame with `answer`.
bool Pipeline(Road& road, const std::vector<uint8_t>& request, int32_t answer, int count) {
  int sent = 0, answered = 0;
  while (answered < count) {
    while (sent < count && sent - answered < kInFlight) {
      if (!road.zelm.SendFrame(1 + sent % kInFlight, request)) return false;
      ++sent;
    }
    if (!road.zelm.FrameWithCode(answer)) return false;
    ++answered;
  }
  return true;
}

void BM_NarvPlusOrdersFiveInFlight(benchmark::State& state) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  // A day limit buy below the counterparty's bids: it rests and is answered once.
  const std::vector<uint8_t> order = benchroad::DayLimitBuy(kScrip, 1, int32_t(kReference - 1000));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!Pipeline(road, order, 1025, kRequests)) {
      state.SkipWithError("an order was not answered");
      return;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  g_narvPlusPerSecond = double(state.iterations() * kRequests) / seconds;
  state.counters["requests_per_s"] = g_narvPlusPerSecond;
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_NarvPlusOrdersFiveInFlight)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OlderHostRequestsWindowFive(benchmark::State& state) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  std::vector<uint8_t> echo = benchroad::Body(99999, 8);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!Pipeline(road, echo, 99999, kRequests)) {
      state.SkipWithError("a request to the older host was not answered");
      return;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double perSecond = double(state.iterations() * kRequests) / seconds;
  state.counters["requests_per_s"] = perSecond;
  if (g_narvPlusPerSecond > 0) state.counters["zub_to_narvplus"] = perSecond / g_narvPlusPerSecond;
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_OlderHostRequestsWindowFive)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
