// The market watch's periodic work. Market movers: one timer pass of
// BuildMarketMovers over 100k scrips (all of one group, a quarter of them
// risen) with the list already showing the ranking, against std::sort of as
// many floats, one of each per iteration so a busy machine weighs on both
// alike; "ratio" is the pass's time over the sort's, and "list_changes"
// counts the rows an unchanged ranking moved (it stays 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/movers.h"
#include "workstation/market/watch/watch_state.h"

namespace {

constexpr int kScrips = 100000;

void MakeMarket() {
  setenv("KDP_NAMESPACE", ("kdp-bench-movers-" + std::to_string(getpid())).c_str(), 1);
  ResetScripMaster();
  ResetMarketDataTables();
  ResetWatch();
  MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  ScripMaster().scripMaster.resize(kScrips);
  CreateTouchlineMap(MarketDataTables(), kScrips);
  CreateScripDetailMap(MarketDataTables(), kScrips);
  std::mt19937 random(7);
  for (int i = 0; i < kScrips; ++i) {
    ScripMasterRecord& s = ScripMaster().scripMaster[static_cast<size_t>(i)];
    s.ScripCode = 500000 + i;
    s.Segment = 'C';
    std::memcpy(s.Group, "A  ", 3);
    TouchlineRecord& t = MarketDataTables().Touchline()[static_cast<size_t>(i)];
    t.Close = 10000;
    t.LastTradedPrice = i % 4 == 0 ? 10001 + static_cast<int32_t>(random() % 5000) : 9000;
    MarketDataTables().ScripDetail()[static_cast<size_t>(i)].NumberOfTrades = 1;
  }
  Watch().hooks.marketSession = [] { return 3; };
}

void BM_MoversPassAgainstFloatSort(benchmark::State& state) {
  platform::ScopedWindowSystem system;
  MakeMarket();
  platform::WndClass wc;
  wc.lpszClassName = "MoversBenchOwner";
  wc.lpfnWndProc = platform::DefWindowProc;
  platform::RegisterClass(wc);
  const platform::Hwnd owner =
      platform::CreateWindowEx(0, "MoversBenchOwner", "", platform::WS_POPUP, 0, 0, 600, 400, 0, 0, 0, nullptr);
  const platform::Hwnd list =
      platform::CreateWindowEx(0, platform::WC_LISTVIEW, "", platform::WS_CHILD | platform::LVS_REPORT, 0, 0, 600,
                               400, owner, static_cast<platform::HMenu>(8036), 0, nullptr);
  Watch().window = owner;
  Watch().list = list;
  ChooseMoversKind(kMoversGainers);  // the fresh fill; the passes below patch in place
  const platform::ListView view(list);
  std::vector<platform::LParam> shown;
  for (int r = 0; r < view.ItemCount(); ++r) shown.push_back(view.ItemData(r));

  std::vector<float> floats(kScrips);
  std::mt19937 random(11);
  for (float& f : floats) f = static_cast<float>(random() % 100000) / 100.0f;
  std::vector<float> work;
  double passSeconds = 0, sortSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    BuildMarketMovers();
    auto middle = std::chrono::steady_clock::now();
    state.PauseTiming();
    work = floats;
    state.ResumeTiming();
    auto sortStart = std::chrono::steady_clock::now();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
    auto end = std::chrono::steady_clock::now();
    passSeconds += std::chrono::duration<double>(middle - start).count();
    sortSeconds += std::chrono::duration<double>(end - sortStart).count();
  }
  int changes = 0;
  for (int r = 0; r < view.ItemCount(); ++r)
    if (r >= static_cast<int>(shown.size()) || view.ItemData(r) != shown[static_cast<size_t>(r)]) ++changes;
  state.counters["ratio"] = sortSeconds > 0 ? passSeconds / sortSeconds : 0;
  state.counters["list_changes"] = changes;
  state.counters["rows"] = view.ItemCount();
  ResetWatch();
  ResetMarketDataTables();
  ResetScripMaster();
}
BENCHMARK(BM_MoversPassAgainstFloatSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
