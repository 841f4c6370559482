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

fs::path OrderLogFile(int64_t records) {
  const fs::path path = fs::temp_directory_path() / ("dorvik_convert_bench_" + std::to_string(getpid()) + "_" +
                                                     std::to_string(records) + ".101");
  const protocol::ExportFileHeader h = dorvikbench::BenchHeader('N', 'O', 1001, 101, 15);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  for (int64_t i = 0; i < records; ++i) {
    protocol::OrderLogRecord r{};
    r.scripCode = 500000 + static_cast<int32_t>((i * 7919) % 997);
    std::snprintf(r.scripId, sizeof r.scripId, "SCRIP%d", static_cast<int>(r.scripCode % 997));
    r.quantity = 1 + static_cast<int32_t>(i % 100);
    r.limitRate = 10000 + static_cast<int32_t>(i % 5000);
    r.orderNumber = 1001LL * 100000000000000LL + i;
    r.retention = static_cast<uint16_t>(i % 5);
    r.orderType = 'L';
    r.side = i % 2 ? 'S' : 'B';
    r.time[0] = static_cast<uint8_t>(9 + i % 6), r.time[1] = static_cast<uint8_t>(i % 60);
    r.eventCode = static_cast<int16_t>(1 + i % 3);
    std::snprintf(r.clientId, sizeof r.clientId, "C%07d", static_cast<int>((i * 31) % 100003));
    std::snprintf(r.message, sizeof r.message, "ORDER %s", i % 3 ? "ACCEPTED" : "MODIFIED BY THE TRADER");
    r.recordKind = 'N';
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return path;
}

void BM_ConvertOrderLogAgainstOneWrite(benchmark::State& state) {
  const fs::path path = OrderLogFile(state.range(0));
  dorvikbench::YesUi ui;
  const dorvik::ConvertInput input{path, path.filename().string(), false};
  dorvik::ConvertOptions options;
  options.outName = "bench.dat";
  auto opener = [](std::string& bytes) {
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
