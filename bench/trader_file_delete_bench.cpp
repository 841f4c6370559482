// Deleting 10,000 submitted rows from the top of the trader limits file
// table (a submission stopped at row 10,000 of 12,000) in one move, against
// copying the same table: the move stays linear in the table. One deletion
// per row, the older way, is shown on 2,000 rows for the contrast.
#include <benchmark/benchmark.h>

#include <vector>

#include "workstation/limits/admin/file_submit_run.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_loading.h"

namespace {

constexpr int kSubmitted = 10000;
constexpr int kRows = 12000;

void FillFileTable(int rows) {
  TraderLimitTables& t = TraderLimitTablesState();
  t.fileRows.assign(size_t(rows), TraderLimitRecord{});
  for (int i = 0; i < rows; ++i) t.fileRows[size_t(i)].traderId = 1000 + i;
  t.fileCount = rows;
}

void CopyTable(benchmark::State& state) {
  for (auto _ : state) {
    FillFileTable(kRows);
    std::vector<TraderLimitRecord> copy(TraderLimitTablesState().fileRows);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(CopyTable);

void RemoveSubmittedRowsInOneMove(benchmark::State& state) {
  for (auto _ : state) {
    FillFileTable(kRows);
    benchmark::DoNotOptimize(RemoveLeadingLoadedRows(kSubmitted));
  }
}
BENCHMARK(RemoveSubmittedRowsInOneMove);

void DeleteRowByRowOf2000(benchmark::State& state) {
  for (auto _ : state) {
    FillFileTable(2000);
    for (int i = 0; i < 1700; ++i) DeleteLoadedRow(0);
    benchmark::DoNotOptimize(TraderLimitTablesState().fileCount);
  }
}
BENCHMARK(DeleteRowByRowOf2000);

}  // namespace

BENCHMARK_MAIN();
