// The market watch's list view at several sizes (2,000, 20,000 and 100,000
// rows, the benchmark's argument) whose texts come from the owner. What a
// repaint of the 40 visible rows costs at each size (it should not grow with
// the rows), and what a full sort through the owner's comparison costs
// against a plain std::sort of the same keys (the ratio is reported by
// SortAgainstStdSort, per size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

constexpr int kLargest = 100000;
constexpr int kColumns = 10;
constexpr int kVisibleRows = 40;

std::vector<int> g_keys;

LResult Owner(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NmHdr*>(l);
    if (hdr->code == LVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NmLvDispInfo*>(l);
      int row = static_cast<int>(di->item.lParam ? di->item.lParam : di->item.iItem);
      std::snprintf(di->item.pszText, di->item.cchTextMax, "%d.%02d", g_keys[row % kLargest] / 100 + di->item.iSubItem,
                    g_keys[row % kLargest] % 100);
      return 0;
    }
    if (hdr->code == NM_CUSTOMDRAW) {
      auto* cd = reinterpret_cast<NmLvCustomDraw*>(l);
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT || cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
      cd->clrText = (cd->nmcd.dwItemSpec % 2) ? RGB(0, 0, 255) : RGB(255, 0, 0);
      return CDRF_NEWFONT;
    }
  }
  return DefWindowProc(h, m, w, l);
}

struct Fixture {
  ScopedWindowSystem system;
  Hwnd owner = 0;
  ListView list;

  Fixture(bool virtualList, int rows) {
    if (g_keys.empty()) {
      g_keys.resize(kLargest);
      std::mt19937 random(7);
      for (int& k : g_keys) k = static_cast<int>(random() % 100000);
    }
    WndClass wc;
    wc.lpszClassName = "BenchOwner";
    wc.lpfnWndProc = Owner;
    RegisterClass(wc);
    owner = CreateWindowEx(0, "BenchOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 1000, 0, 0, 0, nullptr);
    Hwnd h = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | (virtualList ? LVS_OWNERDATA : 0), 0,
                            0, 1000, 100, owner, static_cast<HMenu>(1), 0, nullptr);
    list = ListView(h);
    for (int c = 0; c < kColumns; ++c) list.InsertColumn(c, "Col", 90);
    // A height that shows exactly 40 rows under the header.
    Rect row = {};
    if (virtualList) {
      list.SetItemCount(rows);
    } else {
      for (int i = 0; i < rows; ++i) list.InsertCallbackItem(i, i);
    }
    row = list.ItemRect(0);
    int header = row.top;
    MoveWindow(h, 0, 0, 1000, header + row.Height() * kVisibleRows, false);
    PumpMessages();
  }
};

void RepaintVisibleRows(benchmark::State& state) {
  Fixture f(true, static_cast<int>(state.range(0)));
  if (f.list.CountPerPage() != kVisibleRows) state.SkipWithError("the list does not show 40 rows");
  for (auto _ : state) {
    InvalidateRect(f.list.Handle(), nullptr, false);
    UpdateWindow(f.list.Handle());
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["cells_painted"] = kVisibleRows * kColumns;
}
// The sizes every benchmark here runs at.
void Sizes(benchmark::internal::Benchmark* b) { b->ArgName("rows")->Arg(2000)->Arg(20000)->Arg(kLargest); }
BENCHMARK(RepaintVisibleRows)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

int CompareKeys(LParam a, LParam b, LParam) {
  int x = g_keys[a], y = g_keys[b];
  return x < y ? -1 : x > y ? 1 : 0;
}

int CompareShuffled(LParam a, LParam b, LParam seed) {
  auto mix = [seed](LParam v) { return static_cast<uint32_t>((v * 2654435761u) ^ static_cast<uint32_t>(seed)); };
  uint32_t x = mix(a), y = mix(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

void SortListView(benchmark::State& state) {
  Fixture f(false, static_cast<int>(state.range(0)));
  LParam seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    f.list.SortItems(CompareShuffled, seed++);
    state.ResumeTiming();
    f.list.SortItems(CompareKeys, 0);
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(SortListView)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void StdSortKeys(benchmark::State& state) {
  if (g_keys.empty()) Fixture f(true, 1);
  std::vector<int> shuffled(g_keys.begin(), g_keys.begin() + state.range(0));
  std::mt19937 random(11);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> keys = shuffled;
    std::shuffle(keys.begin(), keys.end(), random);
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(StdSortKeys)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// Both sorts in one run, so the ratio is read off one line.
void SortAgainstStdSort(benchmark::State& state) {
  Fixture f(false, static_cast<int>(state.range(0)));
  std::mt19937 random(13);
  double listNs = 0, stdNs = 0;
  LParam seed = 1;
  for (auto _ : state) {
    f.list.SortItems(CompareShuffled, seed++);
    auto a = std::chrono::steady_clock::now();
    f.list.SortItems(CompareKeys, 0);
    auto b = std::chrono::steady_clock::now();
    std::vector<int> keys(g_keys.begin(), g_keys.begin() + state.range(0));
    std::shuffle(keys.begin(), keys.end(), random);
    auto c = std::chrono::steady_clock::now();
    std::sort(keys.begin(), keys.end());
    auto d = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(keys.data());
    listNs += std::chrono::duration<double, std::nano>(b - a).count();
    stdNs += std::chrono::duration<double, std::nano>(d - c).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["list_ms"] = listNs / n / 1e6;
  state.counters["std_sort_ms"] = stdNs / n / 1e6;
  state.counters["ratio"] = stdNs > 0 ? listNs / stdNs : 0;
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(SortAgainstStdSort)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
