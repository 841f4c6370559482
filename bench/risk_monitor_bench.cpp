// The risk monitor's two-second tick and its build, each against a baseline
// of the same run:
// - one tick (RefreshAdminClientPnl and the display rows' refresh) with
//   traders x 200 scrips of records and 1 % of the scrips moved, against
//   copying the display rows alone: the tick must stay flat as unmoved
//   records grow;
// - BuildRiskMonitorTables for 10,000 traders against sorting their keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/named_mutex.h"
#include "workstation/limits/riskmonitor/admin_client_pnl.h"
#include "workstation/limits/riskmonitor/risk_tables.h"
#include "workstation/limits/riskmonitor/risk_views.h"

namespace {

// Trade records grow as traders times this, so 1,000 traders give 200,000 records and 5,000 give
// 1,000,000.
constexpr int kScrips = 200;

// Feeds the risk monitor's global state from plain vectors. The source callbacks capture `this`,
// so a World has to stay in place and alive while the monitor is being called; the constructor
// resets both global states before wiring them, which drops what an earlier World left there.
struct World {
  platform::NamedMutex mutex = platform::NamedMutex::Create("MutexToNetPosData-bench");
  std::vector<RiskLimitInput> limits;
  std::vector<TradeRecord> trades;
  std::vector<std::string> clients;
  // Starts at the trades' own Rate of 10000, so profit and loss begin from an unmoved price.
  std::vector<int32_t> prices = std::vector<int32_t>(kScrips, 10000);
  std::vector<NetPositionEntry> bands = std::vector<NetPositionEntry>(kScrips);

  explicit World(int traders, bool withTrades) {
    ResetRiskMonitor();
    ResetAdminPnl();
    RiskMonitorState& s = RiskMonitor();
    // The explicit reference return type matters: without it the lambda would try to return the
    // mutex by value.
    s.netPosMutex = [this]() -> platform::NamedMutex& { return mutex; };
    RiskMonitorSources& v = s.sources;
    v.limitsDownloaded = [] { return true; };
    v.detailsWindowExists = [] { return true; };
    v.limitCount = [this] { return int32_t(limits.size()); };
    v.limitAt = [this](int32_t i) { return std::optional<RiskLimitInput>(limits[size_t(i)]); };
    // Answers at once, so a message box cannot stall a run.
    v.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    v.mainWindow = [] { return platform::Hwnd{0}; };
    v.isAdminTerminal = [] { return true; };
    // Ids start at 1. Branches repeat after 37 traders and groups after 11, which gives 407
    // distinct branch and group pairs; trader index 40 gets B3 and G7.
    for (int t = 0; t < traders; ++t)
      limits.push_back(RiskLimitInput{t + 1, "B" + std::to_string(t % 37), "G" + std::to_string(t % 11), 10, 10, 5, 0});
    AdminPnlSources& p = AdminPnl().sources;
    p.isAdministrator = [] { return true; };
    p.tradeCount = [this] { return int32_t(trades.size()); };
    // Hands out a pointer into the vector, which stays valid because trades grow in the
    // constructor and nowhere else.
    p.tradeAt = [this](int32_t i) { return &trades[size_t(i)]; };
    p.clientRowCount = [this] { return int32_t(clients.size()); };
    p.clientIdOfRow = [this](int32_t r) { return clients[size_t(r)]; };
    // Reverses scripId: "S17" loses its first letter and becomes 17. The copy into a string
    // supplies the terminator atoi needs, and an empty id would make substr throw.
    p.findScripById = [](std::string_view id) { return std::atoi(std::string(id.substr(1)).c_str()); };
    p.scripCode = [](int32_t i) { return 500000 + i; };
    p.scripId = [](int32_t i) { return "S" + std::to_string(i); };
    p.lastTradedPrice = [this](int32_t i) { return prices[size_t(i)]; };
    p.bandOf = [this](int32_t i) { return &bands[size_t(i)]; };
    if (!withTrades) return;
    for (int t = 0; t < traders; ++t) {
      // The number is the trader id used in limits, so index 0 is "Trd Id-1" in both places.
      const std::string client = "Trd Id-" + std::to_string(t + 1);
      clients.push_back(client);
      for (int k = 0; k < kScrips; ++k) {
        TradeRecord r{};
        std::snprintf(r.ScripId, sizeof r.ScripId, "S%d", k);
        // Copies at most one byte less than the field, so the zeroed record keeps its terminator.
        std::memcpy(r.ClientId, client.data(), std::min(client.size(), sizeof r.ClientId - 1));
        r.Side = 'B';
        r.Quantity = 10;
        r.Rate = 10000;
        r.Kind = 'L';
        trades.push_back(r);
      }
    }
  }
};

void RiskMonitorTick(benchmark::State& state) {
  World world(int(state.range(0)), true);
  // Tables, profit and loss records and display rows are all set up before the loop, so the timing
  // covers refreshes alone.
  RiskMonitor().tablesBuilt = BuildRiskMonitorTables();
  BuildAdminClientPnl();
  AllocateRiskMonitorDisplay(kLevelTrader);
  RiskViewState view;
  // Two neighbouring scrips move per tick, down on even steps and up on odd ones. Scrip 2 rises at
  // step 1 and falls at step 2, so prices stay between 9900 and 10100 however long the run is.
  int step = 0;
  for (auto _ : state) {
    // 1 % of the scrips leave their band.
    for (int k = 0; k < kScrips / 100; ++k) world.prices[size_t((step + k) % kScrips)] += (step % 2 ? 100 : -100);
    ++step;
    RefreshAdminClientPnl();
    benchmark::DoNotOptimize(FillRiskDisplayRows(view));
  }
  state.counters["records"] = AdminPnl().count;
}
BENCHMARK(RiskMonitorTick)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void CopyDisplayRowsBaseline(benchmark::State& state) {
  // `copy` takes its size from `rows`, which is declared first in the same statement; the loop
  // then never allocates.
  std::vector<RiskDisplayRow> rows(size_t(state.range(0))), copy(rows.size());
  for (auto _ : state) {
    std::copy(rows.begin(), rows.end(), copy.begin());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(CopyDisplayRowsBaseline)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BuildTables(benchmark::State& state) {
  // Without trades, since the table build is measured on the limits alone.
  World world(10000, false);
  for (auto _ : state) benchmark::DoNotOptimize(BuildRiskMonitorTables());
}
BENCHMARK(BuildTables)->Unit(benchmark::kMicrosecond);

void SortKeysBaseline(benchmark::State& state) {
  World world(10000, false);
  std::vector<std::string> keys;
  for (const RiskLimitInput& l : world.limits) keys.push_back(l.branch + l.group);
  for (auto _ : state) {
    // Sorts a fresh copy, as a second pass over the same vector would meet sorted input. The
    // copy's cost is part of the baseline.
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    benchmark::DoNotOptimize(sorted.data());
  }
}
BENCHMARK(SortKeysBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
