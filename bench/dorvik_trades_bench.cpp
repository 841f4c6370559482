// The trades report of 100,000 and 1,000,000 144-byte records sorted by
// "Client ID" into memory, against reading the same file and writing as many
// bytes as the report writes (the ratio should stay flat from 100k to 1M).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/dorvik_bench.h"
#include "dorvik/reports/trades_report.h"

namespace {

namespace fs = std::filesystem;

void BM_TradesReportByClientAgainstReadAndWrite(benchmark::State& state) {
  const int64_t records = state.range(0);
  const fs::path path = dorvikbench::TradeFile(records, 100003);
  dorvikbench::YesUi ui;
  dorvik::TradesOptions options;
  options.sort = dorvik::TradeSort::kClientId;
  options.outputFolder = fs::temp_directory_path();
  dorvikbench::TimeAgainstReadAndWrite(state, path, [&](const dorvik::SinkOpener& open) {
    benchmark::DoNotOptimize(dorvik::RunTradesReport({path, path.filename().string(), false}, options, open, ui));
  });
}
BENCHMARK(BM_TradesReportByClientAgainstReadAndWrite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
