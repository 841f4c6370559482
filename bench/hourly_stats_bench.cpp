// The hourly statistics fetch (FetchHourlyStats: the GET, the split, the
// cleaning and the parse of a ten-row page) from the test exchange's report
// server on loopback, against a bare libcurl GET of the same page from the
// same server, one of each per iteration so a busy machine weighs on both
// alike. A ratio near 1 means the fetch adds little to the round trip.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>

#include "testing/exchange/reports/report_server.h"
#include "workstation/market/statistics/hourly_stats_fetch.h"

namespace {

size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_HourlyStatsAgainstBareGet(benchmark::State& state) {
  testreports::ReportServerOptions options;
  options.tradingDate = "2026-12-16";
  options.rows = 10;
  testreports::ReportServer server(options);
  std::string error;
  if (!server.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  HourlyStatsRequest request;
  request.scripCode = 500325;
  request.address = "127.0.0.1";
  request.port = server.Port();
  request.tradingDate = options.tradingDate;
  request.limits.maxBytes = kHourlyStatsAnswerCap;
  const std::string url =
      "http://127.0.0.1:" + std::to_string(server.Port()) + "/kdpreports/HourlyStat.aspx?scripcode=500325";
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  std::chrono::nanoseconds fetch{0}, bare{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const HourlyStatsResult result = FetchHourlyStats(request);
    if (result.table.count != 10) state.SkipWithError("the fetch listed no rows");
    const auto middle = std::chrono::steady_clock::now();
    std::string body;
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    benchmark::DoNotOptimize(body.size());
    const auto end = std::chrono::steady_clock::now();
    fetch += middle - start;
    bare += end - middle;
  }
  curl_easy_cleanup(curl);
  const double n = static_cast<double>(state.iterations());
  state.counters["fetch_us"] = std::chrono::duration<double, std::micro>(fetch).count() / n;
  state.counters["bare_us"] = std::chrono::duration<double, std::micro>(bare).count() / n;
  state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(fetch.count()) / static_cast<double>(bare.count()) : 0;
}
BENCHMARK(BM_HourlyStatsAgainstBareGet)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
