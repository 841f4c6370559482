// The order table and the 1025 request against bare baselines, timed in the
// same loop (counter "ratio"):
//   - an order through NewOrderRecord and SendOrderRequest into the request
//     mapping, the slot then read and freed by a consumer as Zelm and the
//     reply dispatcher would, against copying the same 128 bytes into a
//     slot; with the table holding 0 to 60,000 orders, to show the cost does
//     not grow with the day (each measured order gives its record back, so
//     the table stays at its size);
//   - FindOrderIndex in a table of 65,000 accepted orders against a find in
//     a hash map of the same keys, bare and behind a mutex (the index is
//     shared with the trade thread and takes its lock), and the whole-table
//     scan it replaces.
//
//   build/bench/order_table_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/order_desk.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"

namespace {

constexpr int kBatch = 100;
constexpr int32_t kScripCode = 500010;

using Clock = std::chrono::steady_clock;

struct Workstation {
  testpeers::FakeZelm zelm;
  bool ok = false;

  Workstation() {
    // The consumer is this loop: Zelm needs no wake-up.
    if (!benchdesk::OpenHostLink("otbench")) return;
    ScripMasterRecord scrip{};
    scrip.ScripCode = kScripCode;
    scrip.Segment = 'E';
    scrip.PartitionId = 1;
    benchdesk::OneScripMaster(scrip);
    OrderTable().services.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
    ok = zelm.Open();
  }
  ~Workstation() { ResetHostLink(); }

  // A fresh table holding `orders` accepted orders.
  void FillTable(int32_t orders) {
    ResetOrderTable();
    OrderTable().services.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
    AllocOrderTable();
    for (int32_t i = 0; i < orders; ++i) {
      const int32_t index = NewOrderRecord(0, kOriginLimit, Texts()).index;
      SetOrderKey(index, kScripCode, 1'100'000'000'000 + index);
      OrderAt(index)->State = kOrderPending;
    }
  }

  static OrderEntryTexts Texts() {
    OrderEntryTexts t;
    t.sideText = "BUY";
    t.rateText = "101.25";
    t.quantityText = "100";
    t.revealedQuantityText = "100";
    t.clientIdText = "CL01";
    return t;
  }
};

Workstation& Shared() {
  static auto* workstation = new Workstation();
  return *workstation;
}

void BM_OrderIntoTheMappingAgainstCopy(benchmark::State& state) {
  Workstation& w = Shared();
  if (!w.ok) {
    state.SkipWithError("cannot open the shared objects");
    return;
  }
  w.FillTable(int32_t(state.range(0)));
  const OrderEntryTexts texts = Workstation::Texts();
  OrderRequests().EntrySource = kEntrySourceOrderEntry;
  ipc::RequestSlot& target = HostLink().requestView->slots[4];
  uint8_t bytes[128];
  std::memset(bytes, 'R', sizeof bytes);
  double mine = 0, raw = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      const NewOrderResult order = NewOrderRecord(0, kOriginLimit, texts);
      const int slot = SendOrderRequest(kConvertOrderAdd, 0, order.index, 'A');
      if (slot < 0) {
        state.SkipWithError("no free request slot");
        return;
      }
      benchmark::DoNotOptimize(w.zelm.ReadRequest(slot + 1));
      FreeRequestSlot(slot);
      ReleaseRequestSlotRow(slot);
      FreeOrderRecord(order.index);
    }
    mine += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      bytes[i % 128] = uint8_t(i);
      std::memcpy(target.message, bytes, sizeof bytes);
      benchmark::ClobberMemory();
    }
    raw += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * kBatch;
  state.counters["order_ns"] = mine / n * 1e9;
  state.counters["copy_ns"] = raw / n * 1e9;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
  state.counters["orders_per_s"] = mine > 0 ? n / mine : 0;
  state.SetItemsProcessed(int64_t(n));
}

void BM_FindOrderIndexAgainstHashMap(benchmark::State& state) {
  Workstation& w = Shared();
  constexpr int32_t kOrders = 65'000;
  w.FillTable(kOrders);
  // The same keys in a plain hash map, one index per key.
  std::unordered_map<OrderKey, int32_t, OrderKeyHash> plain;
  plain.reserve(kOrders);
  for (int32_t i = 0; i < kOrders; ++i) plain.emplace(OrderKey{kScripCode, 1'100'000'000'000 + i}, i);
  std::mt19937 random(7);
  std::vector<int64_t> ids(1024);
  for (int64_t& id : ids) id = 1'100'000'000'000 + int64_t(random() % kOrders);
  std::mutex lock;
  double mine = 0, raw = 0, locked = 0;
  size_t next = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(FindOrderIndex(kScripCode, ids[(next + size_t(i)) % ids.size()]));
    mine += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(plain.find(OrderKey{kScripCode, ids[(next + size_t(i)) % ids.size()]}));
    raw += std::chrono::duration<double>(Clock::now() - start).count();
    // The index is shared with the trade thread, so each find takes a lock:
    // the same map behind a mutex shows what that costs.
    start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      std::lock_guard hold(lock);
      benchmark::DoNotOptimize(plain.find(OrderKey{kScripCode, ids[(next + size_t(i)) % ids.size()]}));
    }
    locked += std::chrono::duration<double>(Clock::now() - start).count();
    next += kBatch;
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * kBatch;
  state.counters["find_ns"] = mine / n * 1e9;
  state.counters["hash_ns"] = raw / n * 1e9;
  state.counters["locked_hash_ns"] = locked / n * 1e9;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
  state.counters["ratio_to_locked"] = locked > 0 ? mine / locked : 0;
  state.SetItemsProcessed(int64_t(n));
}

// What every notice and trade entry paid before the index: the whole table.
void BM_ScanOfTheWholeTable(benchmark::State& state) {
  Workstation& w = Shared();
  constexpr int32_t kOrders = 65'000;
  w.FillTable(kOrders);
  std::mt19937 random(7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ScanOrderIndex(kScripCode, 1'100'000'000'000 + int64_t(random() % kOrders)));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_OrderIntoTheMappingAgainstCopy)->Arg(0)->Arg(20'000)->Arg(40'000)->Arg(60'000)->UseRealTime();
BENCHMARK(BM_FindOrderIndexAgainstHashMap)->UseRealTime();
BENCHMARK(BM_ScanOfTheWholeTable)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
