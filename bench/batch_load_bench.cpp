// LoadBatchText of 999 order lines (CSV and pipe) against reading the same
// lines and splitting them at their separators alone (counter "ratio": the
// record checks' cost over the bare split; it should stay a small constant).
// Half the lines show the cost is linear ("per_line" at 500 and at 999).
//
//   build/bench/batch_load_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/batch/batch_file_load.h"
#include "workstation/orderkinds/batch/batch_order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

using Clock = std::chrono::steady_clock;

void OneScrip() {
  ResetScripMaster();
  ScripMasterRecord r{};
  r.ScripCode = 500112;
  r.Segment = 'E';
  r.MarketLot = 1;
  r.PartitionId = 1;
  std::memset(r.ScripId, ' ', 39);
  std::memcpy(r.ScripId, "ACME", 4);
  ScripMaster().scripCodeMap.push_back({500112, 0});
  ScripMaster().scripMaster.push_back(r);
  HostLink().sessionStarted = false;
}

std::string File(int lines, BatchFileFormat format) {
  std::string text = format == BatchFileFormat::Csv ? std::string(kBatchCsvHeader) + "\n" : std::string();
  for (int i = 0; i < lines; ++i)
    text += format == BatchFileFormat::Csv ? "B,100,100,500112,1250,C1,EOTODY,CLIENT,L\n"
                                           : "B|100|100|500112|1250|C1|EOTODY|CLIENT|L|\n";
  return text;
}

// The baseline: the lines read and split at their separators.
size_t Split(const std::string& text, char separator) {
  size_t fields = 0;
  for (const BatchFileLine& line : SplitBatchFileLines(text)) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = line.text.find(separator, start)) != std::string::npos; start = at + 1)
      parts.push_back(line.text.substr(start, at - start));
    parts.push_back(line.text.substr(start));
    fields += parts.size();
  }
  return fields;
}

void Load(benchmark::State& state, BatchFileFormat format) {
  OneScrip();
  const int lines = static_cast<int>(state.range(0));
  const std::string text = File(lines, format);
  const char separator = format == BatchFileFormat::Csv ? ',' : '|';
  double loadSeconds = 0, splitSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreeBatchOrderTable();
    AllocateBatchOrderTable();
    state.ResumeTiming();
    const auto a = Clock::now();
    const BatchLoadOutcome out = LoadBatchText(text, format);
    const auto b = Clock::now();
    benchmark::DoNotOptimize(Split(text, separator));
    const auto c = Clock::now();
    if (out.records != lines) state.SkipWithError("a line was refused");
    loadSeconds += std::chrono::duration<double>(b - a).count();
    splitSeconds += std::chrono::duration<double>(c - b).count();
  }
  state.counters["ratio"] = splitSeconds > 0 ? loadSeconds / splitSeconds : 0;
  state.counters["per_line"] =
      benchmark::Counter(loadSeconds / lines, benchmark::Counter::kAvgIterations);
  FreeBatchOrderTable();
}

void BM_LoadCsv(benchmark::State& state) { Load(state, BatchFileFormat::Csv); }
void BM_LoadPipe(benchmark::State& state) { Load(state, BatchFileFormat::Pipe); }
BENCHMARK(BM_LoadCsv)->Arg(500)->Arg(999);
BENCHMARK(BM_LoadPipe)->Arg(500)->Arg(999);

}  // namespace

BENCHMARK_MAIN();
