// The administrator's pending-order deletion run: a quarter of 2,000 and of
// 20,000 downloaded rows deleted one reply at a time (each deleted row
// marked), the store compacted once at the run's end and the list rebuilt
// from it, against erasing the same order ids from a hash set of all the
// rows' ids, in the same loop (counter "ratio"; "per_row_ns" per deleted
// row). Both are linear: the ratio stays flat from 2k to 20k, where moving
// the later rows at every deletion would make it grow with the rows.
//
//   build/bench/admin_order_delete_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "bench/thread_cpu_clock.h"
#include "workstation/admin/deletionlog/admin_pending_orders.h"
#include "workstation/dormant/adminorders/admin_order_delete.h"

namespace {

using Clock = ThreadCpuClock;

std::vector<AdminPendingOrderRow> Rows(int n) {
  std::vector<AdminPendingOrderRow> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    protocol::AdminPendingOrderEntry& o = rows[size_t(i)].order;
    o.scripCode = 500010 + i % 50;
    o.orderId = 1'000'000'000'000LL + i;
    o.rate = 10'000 + i % 300;
    o.quantity = o.revealedQuantity = 100;
    o.type = 'L';
    o.side = i % 2 ? 'S' : 'B';
    std::snprintf(o.clientId, sizeof o.clientId, "C%04d", i % 97);
    o.traderId = 101 + i % 10;
    rows[size_t(i)].listPosition = -1;
  }
  return rows;
}

void BM_DeletionRunAgainstHashSetErase(benchmark::State& state) {
  const int n = int(state.range(0));
  const int quarter = n / 4;
  const std::vector<AdminPendingOrderRow> downloaded = Rows(n);
  // Every fourth row goes, spread over the list as a selection would be.
  std::vector<int32_t> chosen;
  for (int i = 0; i < n && int(chosen.size()) < quarter; i += 4) chosen.push_back(i);
  double run = 0, baseline = 0;
  std::unordered_set<int64_t> ids;
  AdminDeletionRun deletion;
  for (auto _ : state) {
    state.PauseTiming();
    ResetAdminPendingOrders();
    AdminPendingOrders().rows = downloaded;
    FilterAdminPendingOrders(kAdminOrderFilterAll, kAdminOrderFilterAll, kAdminOrderFilterAll);
    ids.clear();
    ids.reserve(size_t(n));
    for (const AdminPendingOrderRow& r : downloaded) ids.insert(r.order.orderId);
    state.ResumeTiming();
    const auto start = Clock::now();
    StartAdminDeletionRun(deletion, AdminPendingOrders().rows.size(), int32_t(chosen.size()));
    for (const int32_t row : chosen) {
      deletion.rowInFlight = row;
      MarkAdminRowDeleted(deletion, row);
    }
    CompactAdminDeletedRows(deletion);
    FilterAdminPendingOrders(kAdminOrderFilterAll, kAdminOrderFilterAll, kAdminOrderFilterAll);
    benchmark::DoNotOptimize(AdminPendingOrders().listed.data());
    const auto middle = Clock::now();
    for (const int32_t row : chosen) ids.erase(downloaded[size_t(row)].order.orderId);
    benchmark::DoNotOptimize(ids.size());
    const auto end = Clock::now();
    run += std::chrono::duration<double>(middle - start).count();
    baseline += std::chrono::duration<double>(end - middle).count();
    if (AdminPendingOrders().rows.size() != size_t(n) - chosen.size()) state.SkipWithError("rows left differ");
  }
  const double deletions = double(state.iterations()) * double(chosen.size());
  state.counters["ratio"] = baseline > 0 ? run / baseline : 0;
  state.counters["per_row_ns"] = deletions > 0 ? run * 1e9 / deletions : 0;
  state.counters["erase_ns"] = deletions > 0 ? baseline * 1e9 / deletions : 0;
}
BENCHMARK(BM_DeletionRunAgainstHashSetErase)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
