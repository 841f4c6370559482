// A 10,000-trader limits download (556 pages of 18) stored into the trader
// limits tables and its list's texts for one screen of rows, against copying
// the same bytes: storing stays linear and listing costs the visible rows only.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_tables.h"

namespace {

constexpr int kTraders = 10000;
constexpr int kPerPage = 18;

std::vector<std::vector<uint8_t>> Pages() {
  std::vector<std::vector<uint8_t>> pages;
  for (int first = 0; first < kTraders; first += kPerPage) {
    const int n = std::min(kPerPage, kTraders - first);
    std::vector<uint8_t> page(948, 0);
    protocol::StoreLe32(page.data(), 22003);
    protocol::StoreLe32(page.data() + 4, uint32_t(n));
    for (int i = 0; i < n; ++i) {
      uint8_t* e = page.data() + 12 + 52 * i;
      protocol::StoreLe32(e, uint32_t(1000 + first + i));
      std::memcpy(e + 4, " TRD ", 5);
      protocol::StoreLe32(e + 16, 0x1FFFFFFF);
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

void CopyBytes(benchmark::State& state) {
  const auto pages = Pages();
  std::vector<uint8_t> copy(pages.size() * 948);
  for (auto _ : state) {
    for (size_t p = 0; p < pages.size(); ++p) std::memcpy(copy.data() + p * 948, pages[p].data(), 948);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(CopyBytes);

void StoreAndListOneScreen(benchmark::State& state) {
  const auto pages = Pages();
  for (auto _ : state) {
    ResetTraderLimitTables();
    AllocTraderLimitTables();
    for (const auto& page : pages) StoreLimitsDownloadRecord(page);
    size_t text = 0;
    const auto rows = CurrentViewRows();
    for (int row = 0; row < 30; ++row)
      for (int column = 0; column < 29; ++column) text += TraderLimitCellText(rows[row], column).size();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(StoreAndListOneScreen);

}  // namespace

BENCHMARK_MAIN();
