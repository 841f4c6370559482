// The scrip master load from a generated "Master files" folder of 10,000
// equities and 100,000 equity derivative records, against reading the same
// bytes with one read per file, in the same run; and FindScripByCode. Beside
// them, the first touch of a store of as many records alone (`store_cpu_ms`):
// what fresh memory costs swings with the host, and this says how much of a
// load's figure was that.
//
// The search rows number their option chain rows in 16 bits, so the market
// keeps the chain under 32,768 rows: many families with few strikes (9,091
// families, 3 expiries, one strike: 27,273 rows, 81,819 contracts and 18,182
// spreads). A load that leaves any family without its chain rows is an
// error, not a figure.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/generators/master_generator.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/scrip_master_loading.h"

namespace {

namespace fs = std::filesystem;

struct BenchMarket {
  fs::path root;
  testexchange::GeneratedMarket market;
  std::vector<fs::path> loadedFiles;

  // `halves` 0: the whole market; 1: half of it (the growth of the load).
  explicit BenchMarket(int halves) {
    root = fs::temp_directory_path() / ("kdp_scrip_bench_" + std::to_string(getpid()) + "_" + std::to_string(halves));
    fs::remove_all(root);
    testexchange::MarketPlan plan;
    plan.date = {2024, 1, 15};
    plan.equities = 10000 >> halves;
    plan.derivativeFamilies = 9091 >> halves;  // 9,091 x 3 x 3 contracts and 18,182 spreads: 100,001
    plan.strikesPerExpiry = 1;
    plan.expiries = 3;
    plan.olderGenerations = 1;
    plan.writeRecordMaster = false;
    market = testexchange::GenerateMarket(plan);
    auto names = testexchange::WriteMasterFiles(market, root / "Master files");
    fs::create_directories(root / "Profile");
    for (const std::string& n : {names.scripTxt, names.corpAct, names.eqdContracts, names.eqdSpreads,
                                 names.vfxContracts, names.vfxSpreads}) {
      loadedFiles.push_back(root / "Master files" / n);
    }
  }
  ~BenchMarket() { fs::remove_all(root); }

  // `threads` as ScripMasterState::loadThreads: 0 as the workstation loads, 1 on one thread.
  void Load(ScripMasterState& state, ScripLoadingState& loading, int threads = 0) const {
    state.applicationFolder = root;
    state.loadThreads = threads;
    state.todayDay = 15;
    state.todayMonth = 1;
    state.todayYear = 2024;
    state.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    state.createSharedMap = [](const std::string&, size_t size, MapFailure& failure) -> std::unique_ptr<SharedMapView> {
      failure = size ? MapFailure::None : MapFailure::Create;
      return size ? std::make_unique<MemorySharedMapView>(size) : nullptr;
    };
    LoadMasterFilesAtStartup(state, loading);
  }
  size_t ReadAll() const {
    size_t total = 0;
    for (const fs::path& p : loadedFiles) {
      std::ifstream in(p, std::ios::binary);
      std::string bytes(fs::file_size(p), '\0');
      in.read(bytes.data(), std::streamsize(bytes.size()));
      total += size_t(in.gcount());
    }
    return total;
  }
};

const BenchMarket& Market(int halves = 0) {
  static BenchMarket whole(0);
  if (halves == 0) return whole;
  static BenchMarket half(1);
  return half;
}

// The process's CPU time, every thread's (the load reads its largest files
// and makes its largest tables on a few): on a machine whose cores are all
// taken the wall time also counts the waits for a core, which weigh on the
// long load more than on the short read.
double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_LoadVersusOneRead(benchmark::State& bench) {
  const BenchMarket& m = Market(int(bench.range(0)));
  const int threads = int(bench.range(1));
  double loadSeconds = 0, readSeconds = 0, loadCpu = 0, readCpu = 0, storeSeconds = 0, storeCpu = 0;
  size_t records = 0, bytes = 0;
  for (auto _ : bench) {
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessCpuSeconds();
    bytes = m.ReadAll();
    auto t1 = std::chrono::steady_clock::now();
    const double c1 = ProcessCpuSeconds();
    ScripMasterState state;
    ScripLoadingState loading;
    m.Load(state, loading, threads);
    auto t2 = std::chrono::steady_clock::now();
    const double c2 = ProcessCpuSeconds();
    records = state.scripMaster.size();
    benchmark::DoNotOptimize(records);
    // The store's first touch alone, the part of the load the host's memory
    // decides: as many zeroed records appended to a fresh store.
    ScripStore fresh;
    fresh.reserve(records);
    for (size_t i = 0; i < records; ++i) fresh.emplace_back().ScripCode = int32_t(i);
    benchmark::DoNotOptimize(fresh.data());
    auto t3 = std::chrono::steady_clock::now();
    const double c3 = ProcessCpuSeconds();
    readSeconds += std::chrono::duration<double>(t1 - t0).count();
    loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    storeSeconds += std::chrono::duration<double>(t3 - t2).count();
    readCpu += c1 - c0;
    loadCpu += c2 - c1;
    storeCpu += c3 - c2;
  }
  double n = double(bench.iterations());
  {
    ScripMasterState state;
    ScripLoadingState loading;
    m.Load(state, loading);
    size_t withoutChain = 0;
    for (const ScripSearchRecord& row : state.dervScripSearch) withoutChain += row.FirstOptionRow < 0;
    bench.counters["option_rows"] = double(state.optionChain.size());
    bench.counters["families"] = double(state.dervScripSearch.size());
    if (withoutChain > 0) {
      const std::string why = std::to_string(withoutChain) + " families lost their option chain rows";
      bench.SkipWithError(why.c_str());
    }
  }
  bench.counters["records"] = double(records);
  bench.counters["MiB"] = double(bytes) / (1024.0 * 1024.0);
  bench.counters["load_ms"] = 1000 * loadSeconds / n;
  bench.counters["read_ms"] = 1000 * readSeconds / n;
  bench.counters["load_per_read"] = loadSeconds / readSeconds;
  bench.counters["load_cpu_ms"] = 1000 * loadCpu / n;
  bench.counters["read_cpu_ms"] = 1000 * readCpu / n;
  bench.counters["cpu_load_per_read"] = readCpu > 0 ? loadCpu / readCpu : 0;
  bench.counters["store_ms"] = 1000 * storeSeconds / n;
  bench.counters["store_cpu_ms"] = 1000 * storeCpu / n;
  // What the load costs beyond its store's first touch, per read.
  bench.counters["cpu_beyond_store_per_read"] = readCpu > 0 ? (loadCpu - storeCpu) / readCpu : 0;
}
// The half market first, then the whole one: load_ms of the two tells the
// growth (n log n doubles it and a bit). `threads` 0 loads as the workstation
// does, 1 loads all of it on the calling thread alone.
BENCHMARK(BM_LoadVersusOneRead)
    ->ArgNames({"halves", "threads"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_FindScripByCode(benchmark::State& bench) {
  static ScripMasterState state;
  static ScripLoadingState loading;
  if (state.scripMaster.empty()) Market().Load(state, loading);
  std::vector<int32_t> codes;
  for (size_t i = 0; i < state.scripMaster.size(); i += 97) codes.push_back(state.scripMaster[i].ScripCode);
  size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(FindScripByCode(state, codes[i]));
    if (++i == codes.size()) i = 0;
  }
  bench.counters["scrips"] = double(state.scripMaster.size());
}
BENCHMARK(BM_FindScripByCode);

}  // namespace

BENCHMARK_MAIN();
