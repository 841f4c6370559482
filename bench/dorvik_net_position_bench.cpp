// The net position report of 100,000 and 1,000,000 trades over 100,000
// clients: the file loaded with its selection lists and printed client-wise
// into memory, against building an unordered_set of the same client ids and
// sorting them (the ratio should stay flat from 100k to 1M trades).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/dorvik_bench.h"
#include "dorvik/reports/net_position_report.h"

namespace {

namespace fs = std::filesystem;

void BM_NetPositionClientWiseAgainstSetAndSort(benchmark::State& state) {
  const fs::path path = dorvikbench::TradeFile(state.range(0), 100000);
  dorvikbench::YesUi ui;
  dorvik::NetPositionOptions options;
  options.toFile = true;
  options.outName = "NP.TXT";
  options.outputFolder = fs::temp_directory_path();
  double reportSeconds = 0, baselineSeconds = 0;
  size_t clients = 0;
  for (auto _ : state) {
    std::string bytesOut;
    const auto a = std::chrono::steady_clock::now();
    dorvik::LoadedTradeFile file;
    if (!dorvik::LoadNetPositionFile(path, false, dorvik::NetPositionKind(), ui, &file)) {
      state.SkipWithError("the trade file did not load");
      return;
    }
    benchmark::DoNotOptimize(dorvik::RunNetPositionReport(
        &file, options, [&bytesOut](const std::string&) { return std::make_unique<dorvik::MemorySink>(bytesOut); },
        ui));
    const auto b = std::chrono::steady_clock::now();
    std::unordered_set<std::string> ids;
    for (const dorvik::Trade& t : file.trades) ids.insert(t.clientId);
    std::vector<std::string> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    benchmark::DoNotOptimize(sorted.data());
    const auto c = std::chrono::steady_clock::now();
    reportSeconds += std::chrono::duration<double>(b - a).count();
    baselineSeconds += std::chrono::duration<double>(c - b).count();
    clients = sorted.size();
  }
  state.counters["ratio"] = baselineSeconds > 0 ? reportSeconds / baselineSeconds : 0;
  state.counters["clients"] = static_cast<double>(clients);
}
BENCHMARK(BM_NetPositionClientWiseAgainstSetAndSort)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
