// dorvik32's delivery statement of 20,000 and 200,000 records that already
// stand in scrip-name order (a last-record pivot's worst case), sorted by
// "Scrip Name" and printed into memory, against std::sort of the same keys
// (scrip name, delivery order id) in the same loop. Counters: "ratio" (the
// whole statement) and "sort_ratio" (its sort alone); both stay flat when the
// statement's sort is n log n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dorvik/reports/auction_report.h"

namespace {

std::vector<dorvik::AuctionDelivery> SortedDeliveries(int64_t records) {
  std::vector<dorvik::AuctionDelivery> out(static_cast<size_t>(records));
  for (int64_t i = 0; i < records; ++i) {
    dorvik::AuctionDelivery& d = out[static_cast<size_t>(i)];
    char name[32];
    std::snprintf(name, sizeof name, "SCRIP%07lld", static_cast<long long>(i / 4));
    d.scripName = name;
    d.scripCode = 500000 + static_cast<int32_t>(i / 4);
    d.flag = i % 2 ? 'O' : 'B';
    d.standardRate = 10000 + static_cast<int32_t>(i % 5000);
    d.deliveryOrderId = static_cast<int32_t>(i);
    d.oppositeMemberId = 1000 + static_cast<int32_t>(i % 900);
    d.oppositeMemberName = "MEMBER " + std::to_string(d.oppositeMemberId);
    d.quantity = 100 + static_cast<int32_t>(i % 50);
    d.bankCode = static_cast<int32_t>(i % 7);
    d.deliveryType = 'D';
    d.clientId = "C" + std::to_string(i % 1000);
  }
  return out;
}

void BM_DeliveryStatementAgainstSortingItsKeys(benchmark::State& state) {
  const std::vector<dorvik::AuctionDelivery> records = SortedDeliveries(state.range(0));
  dorvik::AuctionPrint p;
  p.header.noticeNo = "A0012026";
  p.header.memberNo = 1001;
  p.header.memberName = "SAMPLE MEMBER";
  p.runDate = "17/12/2026";
  p.sort = dorvik::AuctionSort::kScripName;
  double statementSeconds = 0, sortSeconds = 0, keySeconds = 0;
  for (auto _ : state) {
    std::string bytes;
    std::vector<dorvik::AuctionDelivery> copy = records;
    std::vector<std::pair<std::string, int32_t>> keys;
    keys.reserve(records.size());
    for (const dorvik::AuctionDelivery& d : records) keys.emplace_back(d.scripName, d.deliveryOrderId);
    const auto a = std::chrono::steady_clock::now();
    {
      dorvik::MemorySink sink(bytes);
      dorvik::ReportWriter out(sink);
      dorvik::PrintDeliveryStatement(out, p, records);
    }
    const auto b = std::chrono::steady_clock::now();
    dorvik::SortDeliveryRecords(copy, p.sort);
    const auto c = std::chrono::steady_clock::now();
    std::sort(keys.begin(), keys.end());
    const auto d = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bytes.data());
    benchmark::DoNotOptimize(copy.data());
    benchmark::DoNotOptimize(keys.data());
    statementSeconds += std::chrono::duration<double>(b - a).count();
    sortSeconds += std::chrono::duration<double>(c - b).count();
    keySeconds += std::chrono::duration<double>(d - c).count();
  }
  state.counters["ratio"] = keySeconds > 0 ? statementSeconds / keySeconds : 0;
  state.counters["sort_ratio"] = keySeconds > 0 ? sortSeconds / keySeconds : 0;
}
BENCHMARK(BM_DeliveryStatementAgainstSortingItsKeys)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
