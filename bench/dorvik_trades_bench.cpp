// The trades report of 100,000 and 1,000,000 144-byte records sorted by
// "Client ID" into memory, against reading the same file and writing as many
// bytes as the report writes (the ratio should stay flat from 100k to 1M).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/dorvik_bench.h"
#include "dorvik/reports/trades_report.h"

namespace {

namespace fs = std::filesystem;

fs::path TradeFile(int64_t records) {
  const fs::path path = fs::temp_directory_path() / ("dorvik_bench_" + std::to_string(getpid()) + "_" +
                                                     std::to_string(records) + ".B01");
  if (fs::exists(path)) return path;
  protocol::ExportFileHeader h{};
  h.fileType = 'V';
  h.fileKind = 'T';
  h.memberId = 4321;
  h.traderId = 7;
  h.day = 16;
  h.month = 12;
  h.century = 20;
  h.year = 26;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  for (int64_t i = 0; i < records; ++i) {
    protocol::TradeFile r{};
    r.scripCode = 500000 + static_cast<int32_t>(i % 997);
    std::snprintf(r.scripId, sizeof r.scripId, "SCRIP%d", static_cast<int>(i % 997));
    r.tradeNumber = static_cast<uint32_t>(i);
    r.rate = 10000 + static_cast<int32_t>(i % 5000);
    r.quantity = 1 + static_cast<int32_t>(i % 100);
    std::snprintf(r.tradeTime, sizeof r.tradeTime, "%02d:%02d:%02d", 9 + static_cast<int>(i % 6),
                  static_cast<int>(i % 60), static_cast<int>((i / 60) % 60));
    std::snprintf(r.clientId, sizeof r.clientId, "C%07d", static_cast<int>((i * 7919) % 100003));
    r.side = i % 2 ? 'S' : 'B';
    r.kind = 'L';
    r.orderId = 4321LL * 100000000000000LL + i;
    std::memcpy(r.clientTypeName, "CLIENT", 6);
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return path;
}

void BM_TradesReportByClientAgainstReadAndWrite(benchmark::State& state) {
  const int64_t records = state.range(0);
  const fs::path path = TradeFile(records);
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
