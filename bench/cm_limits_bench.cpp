// A capital information download of 5,000 trading members (pages of 7)
// stored into the "Group Limit" rows, sorted by limit used and listed (the
// texts of every row), against std::sort of the same rows alone: storing and
// listing stay linear beside the sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "protocol/capital_info.h"
#include "workstation/limits/member/cm_limit_table.h"

namespace {

constexpr int kMembers = 5000;
constexpr int kPerPage = 7;

// Each buffer has room for seven entries even when fewer are used; entryCount tells how many
// count. 5,000 members make 714 full pages (4,998 entries) and a 715th with 2.
std::vector<std::vector<uint8_t>> Pages() {
  std::vector<std::vector<uint8_t>> pages;
  for (int first = 0; first < kMembers; first += kPerPage) {
    const int n = std::min(kPerPage, kMembers - first);
    std::vector<uint8_t> page(sizeof(protocol::CapitalInfoNoticeHeader) + kPerPage * sizeof(protocol::CapitalInfoEntry));
    protocol::CapitalInfoNoticeHeader h{};
    h.code = protocol::kCapitalInfoCode;
    h.entryCount = int16_t(n);
    h.pageKind = 1;
    // Header and entries go in through memcpy because the page is a plain byte buffer, and an
    // entry's offset need not suit the alignment of its type.
    std::memcpy(page.data(), &h, sizeof h);
    for (int i = 0; i < n; ++i) {
      protocol::CapitalInfoEntry e{};
      e.memberCode = 10000 + first + i;
      e.segment = '2';
      e.memberKind = 1;
      // Evaluated left to right, so the remainder is taken before the multiplication by 1000:
      // member 1 gives 7919 % 5000 = 2919, hence 1,002,919,000.
      e.allocated = 1'000'000'000 + (first + i) * 7919 % 5000 * 1000;
      // The product is an int and peaks at 4999 * 104729 = 523,540,271. Raising kMembers above
      // 20,506 would overflow it before the remainder is taken.
      e.utilised = (first + i) * 104729 % 1'000'000'000;
      std::memcpy(page.data() + sizeof h + size_t(i) * sizeof e, &e, sizeof e);
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

void SortRowsOnly(benchmark::State& state) {
  CmLimitTable table;
  AllocCmLimitTable(table);
  for (const auto& page : Pages()) StoreCapitalInfoPage(table, CapitalInfoEntries(page.data(), page.size()));
  const std::vector<CmLimitRecord> rows(table.rows.begin(), table.rows.begin() + table.count);
  for (auto _ : state) {
    // Each pass sorts a fresh copy, since a second sort of the same vector would start from sorted
    // rows. The copy is part of the measured time.
    std::vector<CmLimitRecord> copy = rows;
    std::sort(copy.begin(), copy.end(), [](const CmLimitRecord& a, const CmLimitRecord& b) { return a.limitUsed < b.limitUsed; });
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(SortRowsOnly);

void StoreSortAndList(benchmark::State& state) {
  const auto pages = Pages();
  for (auto _ : state) {
    // A new table per pass means the pages are stored into empty rows each time; its allocation is
    // timed too.
    CmLimitTable table;
    AllocCmLimitTable(table);
    for (const auto& page : pages) StoreCapitalInfoPage(table, CapitalInfoEntries(page.data(), page.size()));
    SortCmLimitRows(table, 4, false);
    // Summing the lengths uses every cell's text, so the listing cannot be dropped as unused work.
    size_t characters = 0;
    for (int32_t r = 0; r < table.count; ++r)
      for (int c = 0; c < 5; ++c) characters += CmLimitCellText(table.rows[size_t(r)], c).size();
    benchmark::DoNotOptimize(characters);
  }
}
BENCHMARK(StoreSortAndList);

}  // namespace

BENCHMARK_MAIN();
