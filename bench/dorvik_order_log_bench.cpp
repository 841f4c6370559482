// The order log report of 100,000 and 1,000,000 order events sorted by
// "Scrip Code" into memory, against std::sort of the same records' keys alone
// (scrip code, time of day, order number) in the same loop (counter "ratio";
// it should stay flat from 100k to 1M).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench/dorvik_bench.h"
#include "dorvik/reports/order_log_report.h"
#include "protocol/order_log.h"

namespace {

namespace fs = std::filesystem;

using Key = std::tuple<int32_t, int, int64_t>;

fs::path OrderLogFile(int64_t records, std::vector<Key>* keys) {
  keys->clear();
  return dorvikbench::OrderLogFile(
      "dorvik_orderlog_bench_" + std::to_string(getpid()) + "_" + std::to_string(records) + ".101", records,
      [records](int64_t i) { return 1001LL * 100000000000000LL + (i * 104729) % records; },
      [keys](const protocol::OrderLogRecord& r) {
        const int32_t code = r.scripCode;
        const int64_t number = r.orderNumber;
        keys->emplace_back(code, r.time[0] * 10000 + r.time[1] * 100 + r.time[2], number);
      });
}

void BM_OrderLogByScripCodeAgainstSortingTheKeys(benchmark::State& state) {
  std::vector<Key> keys;
  const fs::path path = OrderLogFile(state.range(0), &keys);
  dorvikbench::YesUi ui;
  dorvik::OrderLogFile file;
  if (!dorvik::CheckOrderLogFile(path, path.filename().string(), false, ui, &file)) {
    state.SkipWithError("the bench's order file is refused");
    return;
  }
  dorvik::OrderLogOptions options;
  options.sort = dorvik::OrderLogSort::kScripCode;
  options.outputFolder = fs::temp_directory_path();
  auto opener = [](std::string& bytes) {
    return [&bytes](const std::string&) { return std::make_unique<dorvik::MemorySink>(bytes); };
  };
  // One print first: the memory output is reserved at its size, so the loop
  // times the report and not the growing of a string.
  std::string first;
  dorvik::RunOrderLogReport(&file, options, opener(first), ui);
  double reportSeconds = 0, baselineSeconds = 0;
  for (auto _ : state) {
    std::string bytes;
    bytes.reserve(first.size());
    const auto a = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(dorvik::RunOrderLogReport(&file, options, opener(bytes), ui));
    const auto b = std::chrono::steady_clock::now();
    std::vector<Key> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    benchmark::DoNotOptimize(sorted.data());
    const auto c = std::chrono::steady_clock::now();
    reportSeconds += std::chrono::duration<double>(b - a).count();
    baselineSeconds += std::chrono::duration<double>(c - b).count();
  }
  state.counters["ratio"] = baselineSeconds > 0 ? reportSeconds / baselineSeconds : 0;
  fs::remove(path);
}
BENCHMARK(BM_OrderLogByScripCodeAgainstSortingTheKeys)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
