// The market watch's periodic work. Market movers: one timer pass of
// BuildMarketMovers over 100k scrips (all of one group, a quarter of them
// risen) with the list already showing the ranking, against std::sort of as
// many floats, one of each per iteration so a busy machine weighs on both
// alike; "ratio" is the pass's time over the sort's, and "list_changes"
// counts the rows an unchanged ranking moved (it stays 0).
//
// Refresh: one 100 ms tick of the main window's repaint timer at 20,000
// market-data records a second (2,000 scrips marked changed, as the
// broadcast handling marks them), RefreshTouchlineRows and the repaint of
// the visible rows through the real cell texts and colours, over 100k scrips
// with profiles of 1k and 100k rows; against the repaint of the same visible
// rows of a plain list ("ratio" the tick over the plain repaint). The tick
// must not grow with the rows: it only visits the visible page.
//
// Profiles: AddScripToProfile before the middle row and RemoveScripFromProfile
// of it again on profiles of 1k and 10k rows, against a std::vector insert
// and erase in the middle of as many indices ("ratio"); both are linear in
// the rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/watch/movers.h"
#include "workstation/market/watch/touchline_columns.h"
#include "workstation/market/watch/touchline_refresh.h"
#include "workstation/market/watch/watch_profiles.h"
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

constexpr int kVisibleRows = 40;
constexpr int kMarksPerTick = 2000;  // 20,000 records a second, one 100 ms tick
constexpr int32_t kRefreshColumns[] = {0, 1, 2, 3, 4, 7, 16, 5, 8, 9, 6, 15};

// The market watch window as far as painting goes: its cell texts and colours.
platform::LResult WatchOwner(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  if (m == platform::WM_NOTIFY) {
    auto* hdr = reinterpret_cast<platform::NmHdr*>(l);
    if (hdr->code == platform::LVN_GETDISPINFO) {
      FormatTouchlineCell(reinterpret_cast<platform::NmLvDispInfo*>(l));
      return 0;
    }
    if (hdr->code == platform::NM_CUSTOMDRAW) return DrawTouchlineCell(reinterpret_cast<platform::NmLvCustomDraw*>(l));
  }
  return platform::DefWindowProc(h, m, w, l);
}

// A plain list: a fixed text per cell, the default colours.
platform::LResult PlainOwner(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  if (m == platform::WM_NOTIFY && reinterpret_cast<platform::NmHdr*>(l)->code == platform::LVN_GETDISPINFO) {
    auto* di = reinterpret_cast<platform::NmLvDispInfo*>(l);
    std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "%d.%02d", static_cast<int>(di->item.lParam % 1000),
                  di->item.iSubItem);
    return 0;
  }
  return platform::DefWindowProc(h, m, w, l);
}

platform::Hwnd MakeList(const char* ownerClass, platform::WndProc proc, int rows, platform::Hwnd& owner) {
  platform::WndClass wc;
  wc.lpszClassName = ownerClass;
  wc.lpfnWndProc = proc;
  platform::RegisterClass(wc);
  owner = platform::CreateWindowEx(0, ownerClass, "", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 1200, 1000, 0,
                                   0, 0, nullptr);
  const platform::Hwnd h = platform::CreateWindowEx(0, platform::WC_LISTVIEW, "",
                                                    platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT, 0,
                                                    0, 1200, 100, owner, static_cast<platform::HMenu>(8036), 0, nullptr);
  const platform::ListView list(h);
  for (size_t c = 0; c < std::size(kRefreshColumns); ++c) list.InsertColumn(static_cast<int>(c), "Col", 90);
  for (int i = 0; i < rows; ++i) list.InsertCallbackItem(i, i * (kScrips / rows));
  const platform::Rect row = list.ItemRect(0);
  platform::MoveWindow(h, 0, 0, 1200, row.top + row.Height() * kVisibleRows, false);
  platform::PumpMessages();
  return h;
}

void BM_RefreshTickAgainstPlainRepaint(benchmark::State& state) {
  platform::ScopedWindowSystem system;
  MakeMarket();
  const int rows = static_cast<int>(state.range(0));
  platform::Hwnd watchOwner = 0, plainOwner = 0;
  const platform::Hwnd list = MakeList("RefreshBenchWatch", WatchOwner, rows, watchOwner);
  const platform::Hwnd plain = MakeList("RefreshBenchPlain", PlainOwner, rows, plainOwner);
  WatchState& w = Watch();
  w.window = watchOwner;
  w.list = list;
  w.columnIds.fill(-1);
  for (size_t c = 0; c < std::size(kRefreshColumns); ++c) w.columnIds[c] = kRefreshColumns[c];
  w.columnCount = static_cast<int>(std::size(kRefreshColumns));
  if (platform::ListView(list).CountPerPage() != kVisibleRows) state.SkipWithError("the list does not show 40 rows");

  std::mt19937 random(5);
  auto& master = ScripMaster().scripMaster;
  const auto touchline = MarketDataTables().Touchline();
  double tickSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // What 2,000 records of ring 1 leave behind: changed rates, marked scrips.
    for (int k = 0; k < kMarksPerTick; ++k) {
      const auto i = static_cast<size_t>(random() % kScrips);
      touchline[i].BestBuyQty += 1 + static_cast<int64_t>(random() % 50);
      touchline[i].LastTradedPrice += static_cast<int32_t>(random() % 7) - 3;
      master[i].RefreshPending = 1;
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    RefreshTouchlineRows();
    platform::UpdateWindow(list);
    const auto middle = std::chrono::steady_clock::now();
    platform::InvalidateRect(plain, nullptr, false);
    platform::UpdateWindow(plain);
    const auto end = std::chrono::steady_clock::now();
    tickSeconds += std::chrono::duration<double>(middle - start).count();
    plainSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = plainSeconds > 0 ? tickSeconds / plainSeconds : 0;
  state.counters["rows"] = rows;
  state.counters["tick_us"] = benchmark::Counter(tickSeconds * 1e6 / static_cast<double>(state.iterations()));
  platform::DestroyWindow(watchOwner);
  platform::DestroyWindow(plainOwner);
  ResetWatch();
  ResetMarketDataTables();
  ResetScripMaster();
}
BENCHMARK(BM_RefreshTickAgainstPlainRepaint)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ProfileAddRemoveAgainstVector(benchmark::State& state) {
  platform::ScopedWindowSystem system;
  MakeMarket();
  const int rows = static_cast<int>(state.range(0));
  platform::Hwnd owner = 0;
  const platform::Hwnd list = MakeList("ProfileBenchWatch", WatchOwner, rows, owner);
  ProfileMasterState profiles;
  for (auto& l : profiles.scripLists) l.assign(kScrips, -1);
  const platform::ListView view(list);
  for (int r = 0; r < rows; ++r) profiles.scripLists[0][static_cast<size_t>(r)] = static_cast<int32_t>(view.ItemData(r));
  profiles.scripLists[1] = profiles.scripLists[0];
  WatchState& w = Watch();
  w.window = owner;
  w.list = list;
  w.profiles = &profiles;
  w.activeProfile = 1;
  const int middle = rows / 2;
  const int32_t added = 1;  // not on the list: rows show every (kScrips / rows)th scrip from 0
  std::vector<int32_t> plain(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) plain[static_cast<size_t>(r)] = r;
  double profileSeconds = 0, vectorSeconds = 0;
  for (auto _ : state) {
    view.Select(middle);
    const auto start = std::chrono::steady_clock::now();
    AddScripToProfile(added);
    RemoveScripFromProfile(middle);
    const auto between = std::chrono::steady_clock::now();
    plain.insert(plain.begin() + middle, added);
    plain.erase(plain.begin() + middle);
    benchmark::DoNotOptimize(plain.data());
    const auto end = std::chrono::steady_clock::now();
    profileSeconds += std::chrono::duration<double>(between - start).count();
    vectorSeconds += std::chrono::duration<double>(end - between).count();
  }
  if (view.ItemCount() != rows) state.SkipWithError("the profile did not come back to its rows");
  state.counters["ratio"] = vectorSeconds > 0 ? profileSeconds / vectorSeconds : 0;
  state.counters["rows"] = rows;
  platform::DestroyWindow(owner);
  ResetWatch();
  ResetMarketDataTables();
  ResetScripMaster();
}
BENCHMARK(BM_ProfileAddRemoveAgainstVector)->ArgName("rows")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
