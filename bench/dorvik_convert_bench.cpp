// Converting 1,000,000 order log records to pipe lines in memory, against
// writing the same lines (made once, before the loop) to memory in one write
// in the same loop (counter "ratio").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/dorvik_bench.h"
#include "dorvik/reports/convert_report.h"
#include "protocol/order_log.h"

namespace {

namespace fs = std::filesystem;

// Sets the conversion of an order log against a single write of the finished text. A first,
// untimed RunConvert shows that the input is accepted and leaves its output in `lines`, which
// gives the size to reserve and the text the baseline writes. Each pass then converts into one
// fresh string and writes `lines` into another, and the input file is removed after the loop.
fs::path OrderLogFile(int64_t records) {
  return dorvikbench::OrderLogFile(
      "dorvik_convert_bench_" + std::to_string(getpid()) + "_" + std::to_string(records) + ".101", records,
      [](int64_t i) { return 1001LL * 100000000000000LL + i; });
}

void BM_ConvertOrderLogAgainstOneWrite(benchmark::State& state) {
  const fs::path path = OrderLogFile(state.range(0));
  dorvikbench::YesUi ui;
  const dorvik::ConvertInput input{path, path.filename().string(), false};
  dorvik::ConvertOptions options;
  options.outName = "bench.dat";
  auto opener = [](std::string& bytes) {
    // The captured reference is bound to the caller's string, not to the outer lambda's parameter,
    // so it stays valid after that lambda returns, for as long as the string lives.
    return [&bytes](const std::string&) { return std::make_unique<dorvik::MemorySink>(bytes); };
  };
  std::string lines;
  if (dorvik::RunConvert(&input, options, opener(lines), ui) != dorvik::ConvertEnd::kComplete) {
    state.SkipWithError("the bench's order file is refused");
    return;
  }
  double convertSeconds = 0, writeSeconds = 0;
  for (auto _ : state) {
    std::string bytes;
    // Reserved before the clock starts, so regrowing the string does not count against the
    // conversion.
    bytes.reserve(lines.size());
    const auto a = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(dorvik::RunConvert(&input, options, opener(bytes), ui));
    const auto b = std::chrono::steady_clock::now();
    std::string once;
    once.reserve(lines.size());
    dorvik::MemorySink sink(once);
    benchmark::DoNotOptimize(sink.Write(lines));
    const auto c = std::chrono::steady_clock::now();
    convertSeconds += std::chrono::duration<double>(b - a).count();
    writeSeconds += std::chrono::duration<double>(c - b).count();
  }
  state.counters["ratio"] = writeSeconds > 0 ? convertSeconds / writeSeconds : 0;
  fs::remove(path);
}
BENCHMARK(BM_ConvertOrderLogAgainstOneWrite)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
