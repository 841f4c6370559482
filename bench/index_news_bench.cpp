// The news headline table against a plain vector's push_back over a day of
// 100,000 headlines (the table grows by blocks of 100, so each headline
// costs the same however many came before), and a VaR page of 60 rates
// applied against 60 bare FindScripByCode lookups in the same scrip master.
// Ratios near 1 mean the stores add little to the bare operation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/scrip_help.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/news/headline_table.h"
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

}  // namespace

BENCHMARK_MAIN();
