// The news headline table against a plain vector's push_back over a day of
// 100,000 headlines (the table grows by blocks of 100, so each headline
// costs the same however many came before), and a VaR page of 60 rates
// applied against 60 bare FindScripByCode lookups in the same scrip master.
// Ratios near 1 mean the stores add little to the bare operation. An index
// broadcast (1948, 30 indices) applied to the index table with the market
// watch's rows on those indices repainted and drawn, beside a market watch
// of 1,000 and 100,000 rows, against copying the 30 entries: its time stays
// the same whatever the watch's size (only the visible page is walked).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ipc/broadcast_records.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "protocol/scrip_help.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/marketinfo/indices/index_table_apply.h"
#include "workstation/marketinfo/indices/index_watch_rows.h"
#include "workstation/marketinfo/indices/index_window.h"
#include "workstation/marketinfo/news/headline_table.h"
#include "workstation/shell/name_tables.h"
#include "workstation/marketinfo/scriphelp/var_rate_download.h"

namespace {

constexpr size_t kDayOfHeadlines = 100'000;
constexpr int32_t kScrips = 20'000;

std::vector<uint8_t> HeadlineRecord(uint32_t id) {
  std::vector<uint8_t> r(728, 0);
  protocol::StoreLe32(r.data(), 1902);
  protocol::StoreLe32(r.data() + 12, id);
  std::memcpy(r.data() + 16, "NOTICE OF BOARD MEETING", 23);
  return r;
}

void BM_HeadlineTableDay(benchmark::State& state) {
  const std::vector<uint8_t> record = HeadlineRecord(7);
  for (auto _ : state) {
    HeadlineTable table;
    table.Allocate();
    for (size_t i = 0; i < kDayOfHeadlines; ++i) {
      benchmark::DoNotOptimize(table.Add(record.data(), 0));
      table.GrowWhenFull();
    }
    benchmark::DoNotOptimize(table.count);
  }
}
BENCHMARK(BM_HeadlineTableDay)->Unit(benchmark::kMillisecond);

void BM_PushBackDay(benchmark::State& state) {
  const std::vector<uint8_t> record = HeadlineRecord(7);
  for (auto _ : state) {
    std::vector<HeadlineEntry> entries;
    for (size_t i = 0; i < kDayOfHeadlines; ++i) {
      HeadlineEntry e{};
      e.newsId = protocol::LoadLe32(record.data() + 12);
      std::memcpy(e.text, record.data() + 16, 40);
      entries.push_back(e);
    }
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_PushBackDay)->Unit(benchmark::kMillisecond);

ScripMasterState Master() {
  ScripMasterState m;
  for (int32_t i = 0; i < kScrips; ++i) {
    ScripMasterRecord r{};
    r.ScripCode = 500000 + i;
    r.Segment = 'E';
    m.scripMaster.push_back(r);
    m.scripCodeMap.push_back({r.ScripCode, i});
  }
  return m;
}

void BM_VarPage(benchmark::State& state) {
  ScripMasterState m = Master();
  protocol::ScripHelpDownloadRecord page{};
  page.code = protocol::kScripHelpPageCode;
  page.count = 60;
  for (int i = 0; i < 60; ++i) page.entries[i] = {500000 + i * 300, 1250, 350, 'E', {}};
  VarDownloadState download;
  for (auto _ : state)
    benchmark::DoNotOptimize(ApplyVarRatePage(m, download, reinterpret_cast<const uint8_t*>(&page), sizeof page));
}
BENCHMARK(BM_VarPage);

void BM_SixtyLookups(benchmark::State& state) {
  ScripMasterState m = Master();
  for (auto _ : state)
    for (int i = 0; i < 60; ++i) benchmark::DoNotOptimize(FindScripByCode(m, 500000 + i * 300));
}
BENCHMARK(BM_SixtyLookups);

constexpr int kIndices = 30;

// A 1948 record of 30 indices, codes 1 to 30, each a little above its close.
std::vector<uint8_t> AllIndicesRecord(int32_t step) {
  std::vector<uint8_t> r(2048, 0);
  ipc::IndexDetailRecord record{};
  record.code = 1948;
  record.count = kIndices;
  for (int i = 0; i < kIndices; ++i) {
    const int32_t close = 100000 + 1000 * i;
    const int32_t words[6] = {i + 1, close + 900, close - 900, close, close, close + step % 500};
    std::memcpy(record.entries[i].words, words, sizeof words);
    std::memcpy(record.entries[i].asReceived24, "IDX", 3);
  }
  std::memcpy(r.data(), &record, sizeof record);
  return r;
}

// The index table of 30 rows and a visible market watch of `rows` rows,
// none of whose contracts lie on an index, so each entry walks the whole
// visible page.
struct IndexWatch {
  platform::ScopedWindowSystem system;
  platform::Hwnd owner = 0;

  explicit IndexWatch(int rows) {
    ResetNameTables();
    InitIndexWindowRows();
    IndexTable& t = NameTables().indexTable;
    for (int i = 0; i < kIndices; ++i) t.rows[size_t(i)].indexCode = i + 1;
    t.count = kIndices;
    ScripMasterRecord scrip{};
    scrip.ScripCode = 500000;
    scrip.UnderlyingScripCode = 500000;
    ScripMaster().scripMaster.assign(1, scrip);
    platform::WndClass wc;
    wc.lpszClassName = "IndexBenchOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner = platform::CreateWindowEx(0, "IndexBenchOwner", "", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 1000,
                                     800, 0, 0, 0, nullptr);
    const platform::Hwnd list = platform::CreateWindowEx(
        0, platform::WC_LISTVIEW, "", platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT | platform::LVS_OWNERDATA,
        0, 0, 1000, 800, owner, static_cast<platform::HMenu>(1), 0, nullptr);
    const platform::ListView view(list);
    for (int c = 0; c < 10; ++c) view.InsertColumn(c, "Col", 90);
    view.SetItemCount(rows);
    Watch().window = owner;
    Watch().list = list;
    IndexWindow().hooks.repaintWatchRow = [](int32_t code, bool onlyWhenVisible) {
      RepaintWatchRowOnIndex(code, onlyWhenVisible);
    };
    platform::PumpMessages();
  }
  ~IndexWatch() {
    Watch().window = Watch().list = 0;
    ResetIndexWindow();
    platform::DestroyWindow(owner);
  }
};

void BM_IndexBroadcastBesideWatch(benchmark::State& state) {
  IndexWatch watch(static_cast<int>(state.range(0)));
  int32_t step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<uint8_t> record = AllIndicesRecord(++step);
    state.ResumeTiming();
    IndexWindowRecord(kAllIndicesDetailMessage, record.data());
    platform::UpdateWindow(Watch().list);
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_IndexBroadcastBesideWatch)->ArgName("rows")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_CopyIndexEntries(benchmark::State& state) {
  std::vector<uint8_t> record = AllIndicesRecord(1);
  std::array<ipc::IndexDetailEntry, kIndices> entries{};
  for (auto _ : state) {
    std::memcpy(entries.data(), record.data() + 16, sizeof entries);
    benchmark::DoNotOptimize(entries.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyIndexEntries);

}  // namespace

BENCHMARK_MAIN();
