// The scrip master load from a generated "Master files" folder of 10,000
// equities and 100,000 equity derivative records, against reading the same
// bytes with one read per file, in the same run; and FindScripByCode.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "testing/generators/master_generator.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/scrip_master_loading.h"

namespace {

namespace fs = std::filesystem;

class MemoryView : public SharedMapView {
 public:
  explicit MemoryView(size_t size) : bytes_(size) {}
  void* Data() override { return bytes_.data(); }
  size_t Size() const override { return bytes_.size(); }

 private:
  std::vector<unsigned char> bytes_;
};

struct BenchMarket {
  fs::path root;
  testexchange::GeneratedMarket market;
  std::vector<fs::path> loadedFiles;

  BenchMarket() {
    root = fs::temp_directory_path() / ("kdp_scrip_bench_" + std::to_string(getpid()));
    fs::remove_all(root);
    testexchange::MarketPlan plan;
    plan.date = {2024, 1, 15};
    plan.equities = 10000;
    plan.derivativeFamilies = 800;  // 800 x 3 x 41 contracts and 1,600 spreads: 100,000
    plan.strikesPerExpiry = 20;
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

  void Load(ScripMasterState& state, ScripLoadingState& loading) const {
    state.applicationFolder = root;
    state.todayDay = 15;
    state.todayMonth = 1;
    state.todayYear = 2024;
    state.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    state.createSharedMap = [](const std::string&, size_t size, MapFailure& failure) -> std::unique_ptr<SharedMapView> {
      failure = size ? MapFailure::None : MapFailure::Create;
      return size ? std::make_unique<MemoryView>(size) : nullptr;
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

const BenchMarket& Market() {
  static BenchMarket market;
  return market;
}

void BM_LoadVersusOneRead(benchmark::State& bench) {
  const BenchMarket& m = Market();
  double loadSeconds = 0, readSeconds = 0;
  size_t records = 0, bytes = 0;
  for (auto _ : bench) {
    auto t0 = std::chrono::steady_clock::now();
    bytes = m.ReadAll();
    auto t1 = std::chrono::steady_clock::now();
    ScripMasterState state;
    ScripLoadingState loading;
    m.Load(state, loading);
    auto t2 = std::chrono::steady_clock::now();
    records = state.scripMaster.size();
    benchmark::DoNotOptimize(records);
    readSeconds += std::chrono::duration<double>(t1 - t0).count();
    loadSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = double(bench.iterations());
  bench.counters["records"] = double(records);
  bench.counters["MiB"] = double(bytes) / (1024.0 * 1024.0);
  bench.counters["load_ms"] = 1000 * loadSeconds / n;
  bench.counters["read_ms"] = 1000 * readSeconds / n;
  bench.counters["load_per_read"] = loadSeconds / readSeconds;
}
BENCHMARK(BM_LoadVersusOneRead)->Unit(benchmark::kMillisecond)->Iterations(5);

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
