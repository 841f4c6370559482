// The market watch's list view at several sizes (2,000, 20,000 and 100,000
// rows, the benchmark's argument) whose texts come from the owner. What a
// repaint of the 40 visible rows costs at each size (it should not grow with
// the rows), and what a full sort through the owner's comparison costs
// against a plain std::sort of the same keys (the ratio is reported by
// SortAgainstStdSort, per size), and the same for the sort by one key a row
// (KeySortAgainstStdSort).
#include <benchmark/benchmark.h>

#include <time.h>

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

// The comparison the list is given, called as the list calls it: through a
// pointer it cannot see into.
PfnLvCompare volatile g_ownerCompare = CompareKeys;

// A moment in wall time and in the thread's CPU time: on a machine whose
// cores are all taken the wall time also counts the waits for a core.
struct Stamp {
  double wallNs;
  double cpuNs;
};
Stamp Now() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  const auto wall = std::chrono::steady_clock::now().time_since_epoch();
  return {std::chrono::duration<double, std::nano>(wall).count(), double(cpu.tv_sec) * 1e9 + double(cpu.tv_nsec)};
}
struct Spent {
  double wallNs = 0;
  double cpuNs = 0;
  void Add(const Stamp& from, const Stamp& to) {
    wallNs += to.wallNs - from.wallNs;
    cpuNs += to.cpuNs - from.cpuNs;
  }
};

// std::sort of the first `rows` keys, shuffled first (the shuffle not timed).
void TimeStdSort(int64_t rows, std::mt19937& random, Spent& spent) {
  std::vector<int> keys(g_keys.begin(), g_keys.begin() + rows);
  std::shuffle(keys.begin(), keys.end(), random);
  const Stamp c = Now();
  std::sort(keys.begin(), keys.end());
  const Stamp d = Now();
  benchmark::DoNotOptimize(keys.data());
  spent.Add(c, d);
}

// The list's rows shuffled (not timed), then `sort` of them timed.
template <class Sort>
void TimeListSort(Fixture& f, LParam& seed, Spent& spent, Sort sort) {
  f.list.SortItems(CompareShuffled, seed++);
  const Stamp a = Now();
  sort();
  const Stamp b = Now();
  spent.Add(a, b);
}

// What a sort of the list reports against std::sort of the keys.
void ReportAgainstStdSort(benchmark::State& state, const Spent& list, const Spent& plain) {
  const double n = static_cast<double>(state.iterations());
  state.counters["list_ms"] = list.wallNs / n / 1e6;
  state.counters["std_sort_ms"] = plain.wallNs / n / 1e6;
  state.counters["ratio"] = plain.wallNs > 0 ? list.wallNs / plain.wallNs : 0;
  state.counters["cpu_ratio"] = plain.cpuNs > 0 ? list.cpuNs / plain.cpuNs : 0;
  state.counters["rows"] = static_cast<double>(state.range(0));
}

// Both sorts in one run, so the ratio is read off one line (`ratio` of the
// wall times, `cpu_ratio` of the thread's CPU times); and, for what the list
// adds to the owner's comparisons, the same stable sort of the rows' params
// through the owner's comparison alone (`owner_sort_ms`, `ratio_to_owner_sort`).
void SortAgainstStdSort(benchmark::State& state) {
  Fixture f(false, static_cast<int>(state.range(0)));
  std::mt19937 random(13);
  Spent list, plain, owner;
  LParam seed = 1;
  struct Key {
    LParam param;
    int place;
  };
  for (auto _ : state) {
    TimeListSort(f, seed, list, [&f] { f.list.SortItems(CompareKeys, 0); });
    TimeStdSort(state.range(0), random, plain);
    std::vector<Key> params(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < params.size(); ++i) params[i] = {static_cast<LParam>(i), static_cast<int>(i)};
    std::shuffle(params.begin(), params.end(), random);
    PfnLvCompare compare = g_ownerCompare;
    const Stamp e = Now();
    std::stable_sort(params.begin(), params.end(),
                     [compare](const Key& x, const Key& y) { return compare(x.param, y.param, 0) < 0; });
    const Stamp g = Now();
    benchmark::DoNotOptimize(params.data());
    owner.Add(e, g);
  }
  ReportAgainstStdSort(state, list, plain);
  state.counters["owner_sort_ms"] = owner.wallNs / static_cast<double>(state.iterations()) / 1e6;
  state.counters["ratio_to_owner_sort"] = owner.cpuNs > 0 ? list.cpuNs / owner.cpuNs : 0;
  state.counters["owner_sort_cpu_ratio"] = plain.cpuNs > 0 ? owner.cpuNs / plain.cpuNs : 0;
}
BENCHMARK(SortAgainstStdSort)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(10);

LvSortKey KeyOf(LParam row, LParam) { return {0, static_cast<uint64_t>(g_keys[row])}; }

// The sort by one key a row (LVM_SORTITEMSBYKEY: the owner's key asked once
// per row) against std::sort of the same keys, in one run: `ratio` of the
// wall times, `cpu_ratio` of the thread's CPU times.
void KeySortAgainstStdSort(benchmark::State& state) {
  Fixture f(false, static_cast<int>(state.range(0)));
  std::mt19937 random(13);
  Spent list, plain;
  LParam seed = 1;
  for (auto _ : state) {
    TimeListSort(f, seed, list, [&f] { f.list.SortItemsByKey(KeyOf, 0); });
    TimeStdSort(state.range(0), random, plain);
  }
  ReportAgainstStdSort(state, list, plain);
}
BENCHMARK(KeySortAgainstStdSort)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
