// The option position window's store: a download of 1,000 and 10,000
// positions (51501 pages of five, each entry looked up in the scrip master
// and priced), the position list filtered by one underlying and sorted by
// the open quantity, against one std::sort of the same records by the same
// column, in the same loop (counter "ratio"; "per_record_ns"). The download
// and the filter are linear and the sort is n log n, so the ratio stays
// about flat from 1k to 10k.
//
//   build/bench/option_positions_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/thread_cpu_clock.h"
#include "workstation/dormant/options/option_store.h"

namespace {

using Clock = ThreadCpuClock;

constexpr int kUnderlyings = 20;
constexpr int kContractsPerUnderlying = 50;

OptionContract ContractOf(int32_t code) {
  const int n = code - 800'000;
  OptionContract c;
  c.kind = n % 3 == 0 ? 'C' : n % 3 == 1 ? 'P' : 'F';
  char id[16];
  std::snprintf(id, sizeof id, "OPT%06d", n);
  c.seriesId = id;
  c.displayName = id;
  c.marketLot = 50;
  c.strikePrice = 100'000 + (n % kContractsPerUnderlying) * 500;
  c.underlyingCode = 500'000 + n / kContractsPerUnderlying;
  c.optionStyle = 'A';
  c.expiry = "2026-12-31";
  c.underlyingName = "STOCK" + std::to_string(n / kContractsPerUnderlying);
  return c;
}

std::vector<std::vector<uint8_t>> Pages(int positions) {
  std::vector<std::vector<uint8_t>> pages;
  for (int first = 0; first < positions; first += int(protocol::kOptionPositionEntriesPerPage)) {
    protocol::OptionPositionPage page{};
    page.code = protocol::kOptionPositionCode;
    page.count = std::min<int>(int(protocol::kOptionPositionEntriesPerPage), positions - first);
    for (int i = 0; i < page.count; ++i) {
      protocol::OptionPositionEntry& e = page.entries[i];
      const int n = first + i;
      std::snprintf(e.clientId, sizeof e.clientId, "CL%05d", n / 7);
      e.clientType = 30;
      e.scripCode = 800'000 + n % (kUnderlyings * kContractsPerUnderlying);
      e.settlementPrice = 0;
      e.buyQuantity = 50 * (1 + n % 40);
      e.sellQuantity = 50 * (n % 13);
      e.exercisedQuantity = 0;
    }
    std::vector<uint8_t> bytes(sizeof page);
    std::memcpy(bytes.data(), &page, sizeof page);
    pages.push_back(std::move(bytes));
  }
  return pages;
}

constexpr int kOpenQuantityColumn = 6;  // "Open Qty" of the position view

void BM_DownloadFilterSortAgainstStdSort(benchmark::State& state) {
  const int positions = int(state.range(0));
  const std::vector<std::vector<uint8_t>> pages = Pages(positions);
  OptionDownloadContext context;
  context.contract = [](int32_t code) { return std::optional<OptionContract>(ContractOf(code)); };
  context.referencePrice = [](int32_t code) { return 100'000 + (code % kContractsPerUnderlying) * 450; };
  context.marketSession = 3;
  context.tradingDate = "2026-12-17";
  OptionFilter filter;
  filter.underlying = "STOCK3";
  std::vector<int32_t> absent;
  double store = 0, baseline = 0;
  std::vector<OptionPositionRecord> copy;
  for (auto _ : state) {
    OptionStore s;
    const auto start = Clock::now();
    AllocateOptionStore(s);
    for (const std::vector<uint8_t>& page : pages) StoreOptionPositionRecords(s, page.data(), page.size(), context, absent);
    FilterOptionPositions(s, filter, OptionView::Position);
    SortOptionStore(s, kOpenQuantityColumn, OptionView::Position, true);
    benchmark::DoNotOptimize(s.rowMap.data());
    const auto middle = Clock::now();
    state.PauseTiming();
    copy = s.records;
    std::reverse(copy.begin(), copy.end());
    state.ResumeTiming();
    const auto sortStart = Clock::now();
    std::sort(copy.begin(), copy.end(), [](const OptionPositionRecord& a, const OptionPositionRecord& b) {
      return CompareOptionRecords(a, b, kOpenQuantityColumn, OptionView::Position) > 0;
    });
    benchmark::DoNotOptimize(copy.data());
    const auto end = Clock::now();
    store += std::chrono::duration<double>(middle - start).count();
    baseline += std::chrono::duration<double>(end - sortStart).count();
    if (s.records.size() != size_t(positions)) state.SkipWithError("records lost");
  }
  const double records = double(state.iterations()) * positions;
  state.counters["ratio"] = baseline > 0 ? store / baseline : 0;
  state.counters["per_record_ns"] = records > 0 ? store * 1e9 / records : 0;
  state.counters["sort_ns"] = records > 0 ? baseline * 1e9 / records : 0;
}
BENCHMARK(BM_DownloadFilterSortAgainstStdSort)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
