// The broker query report's 160-byte list of 100,000 and 1,000,000 records
// sorted by "Trader" into memory, against reading the same file and writing
// as many bytes as the report writes (the ratio should stay flat from 100k
// to 1M).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/dorvik_bench.h"
#include "dorvik/reports/broker_query_report.h"

namespace {

namespace fs = std::filesystem;

// Fills a temp file with broker query records and times the report's trader sort over it.
// BrokerQueryFile writes a size once per process and afterwards returns the same path, and it runs
// before the timed loop, so making the input is never measured. The benchmark wraps
// RunBrokerQueryReport in a callback, and TimeAgainstReadAndWrite calls it with an opener on
// memory; only bytes written through that opener set the size of the baseline.
fs::path BrokerQueryFile(int64_t records) {
  const fs::path path = fs::temp_directory_path() / ("dorvik_brkqry_bench_" + std::to_string(getpid()) + "_" +
                                                     std::to_string(records) + ".BIN");
  if (fs::exists(path)) return path;
  const protocol::ExportFileHeader h = dorvikbench::BenchHeader('V', 'B', 1001, 101, 12);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  for (int64_t i = 0; i < records; ++i) {
    protocol::BrokerQueryFileRecord r{};
    // Only 37 values, 100 to 136, so records tie heavily on this field: about 2,700 to a value at
    // 100,000 records.
    r.secondWord = 100 + static_cast<uint32_t>(i % 37);
    r.scripCode = 500000 + static_cast<int32_t>(i % 997);
    std::snprintf(r.scripId, sizeof r.scripId, "SCRIP%d", static_cast<int>(i % 997));
    r.rate = 10000 + static_cast<int32_t>(i % 5000);
    r.quantity = 1 + static_cast<int32_t>(i % 100);
    std::snprintf(r.time, sizeof r.time, "%02d:%02d:%02d", 9 + static_cast<int>(i % 6), static_cast<int>(i % 60),
                  static_cast<int>((i / 60) % 60));
    // Exactly 19 characters, copied without a terminator; the day and month agree with the
    // header's.
    std::memcpy(r.orderTime, "2026-12-12:09:14:59", 19);
    std::snprintf(r.clientId, sizeof r.clientId, "C%07d", static_cast<int>((i * 7919) % 100003));
    r.orderNumber = 1001LL * 100000000000000LL + i;
    // Picks one letter of the literal, so record 6 gets 'G'. As the side follows i % 2, L and G
    // are always buys ('B'), O and C always 'S'.
    r.kind = "LOGC"[i % 4];
    r.side = i % 2 ? 'S' : 'B';
    r.tradeNumber = static_cast<uint32_t>(i);
    std::memcpy(r.clientTypeName, "CLIENT", 6);
    std::memcpy(r.group, "A", 1);
    r.settlementNumber = 245;
    r.financialYear = 2026;
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return path;
}

void BM_BrokerQueryListByTraderAgainstReadAndWrite(benchmark::State& state) {
  const int64_t records = state.range(0);
  const fs::path path = BrokerQueryFile(records);
  dorvikbench::YesUi ui;
  dorvik::BrokerQueryOptions options;
  options.sort = dorvik::BrokerQuerySort::kTrader;
  options.outputFolder = fs::temp_directory_path();
  dorvikbench::TimeAgainstReadAndWrite(state, path, [&](const dorvik::SinkOpener& open) {
    benchmark::DoNotOptimize(dorvik::RunBrokerQueryReport({path, false}, options, open, ui));
  });
}
// The fixed count of two passes keeps the library from choosing its own number of iterations for
// each size.
BENCHMARK(BM_BrokerQueryListByTraderAgainstReadAndWrite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
