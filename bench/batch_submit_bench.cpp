// A batch of 10,000 rows through SubmitBatchOrder (the price reasonability
// check read from the per-trader file, the record, the 1025 add into the
// request mapping, the slot read and freed by a fake Zelm) against
// SendHostRequest of the same 128 bytes alone (counter "ratio"). The batch
// keeps its records, so the table grows to 10,000 orders; the cost per row
// of the first and the last thousand rows shows it stays flat.
//
//   build/bench/batch_submit_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/order_desk.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/batch/batch_submission.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"

namespace {

// Each chunk of 1,000 SubmitBatchOrder calls is followed at once by 1,000 plain SendHostRequest
// calls, so both sides of the ratio run under much the same machine conditions. One Workstation,
// built on first use, holds the host link, the single scrip and the fake Zelm for the whole run.
// On both sides a slot is read and freed before the next request goes out, so the mapping does not
// fill up. kRows has to stay a multiple of kChunk: the loop runs kRows / kChunk = 10 chunks, while
// the averages divide by kRows.
constexpr int kRows = 10'000;
constexpr int kChunk = 1'000;
constexpr int32_t kScripCode = 500010;

using Clock = std::chrono::steady_clock;

struct Workstation {
  testpeers::FakeZelm zelm;
  std::filesystem::path folder;
  bool ok = false;

  // Each step that can fail returns early and leaves ok false, which the benchmark turns into a
  // skip with an error.
  Workstation() {
    if (!benchdesk::OpenHostLink("bsbench")) return;
    HostLink().memberId = 1001;
    HostLink().traderId = 101;
    ScripMasterRecord scrip{};
    scrip.ScripCode = kScripCode;
    scrip.Segment = 'E';
    scrip.PartitionId = 1;
    scrip.MarketLot = 1;
    scrip.TickSize = 5;
    // The record was zeroed above, so copying three letters leaves the rest of the field zero. Row
    // names the same scrip.
    std::memcpy(scrip.ScripId, "ABC", 3);
    benchdesk::OneScripMaster(scrip);
    // The process id keeps two runs at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("batch-bench-" + std::to_string(getpid()));
    if (!benchdesk::PrepareBatchSubmit(folder, 10000)) return;
    ok = zelm.Open();
  }
  ~Workstation() {
    ResetHostLink();
    std::filesystem::remove_all(folder);
  }
};

// The library may call the benchmark function several times to settle the iteration count; the
// static pointer gives all those calls the same link and folder.
Workstation& Shared() {
  static auto* workstation = new Workstation();
  return *workstation;
}

// Sides alternate and prices cycle through 10000 to 10049: row 7 is an 'S' at 10007, row 50 a 'B'
// at 10000 again.
BatchOrderRow Row(int i) { return benchdesk::BatchLimitRow(i, "ABC", i % 2 ? 'S' : 'B', 10000 + (i % 50), 10, "CL01"); }

void BM_BatchOfTenThousandRowsAgainstSendHostRequest(benchmark::State& state) {
  Workstation& w = Shared();
  if (!w.ok) {
    state.SkipWithError("cannot open the shared objects");
    return;
  }
  double mine = 0, raw = 0, first = 0, last = 0;
  uint8_t bytes[128];
  std::memset(bytes, 'R', sizeof bytes);
  const int32_t code = 1025;
  std::memcpy(bytes, &code, sizeof code);
  for (auto _ : state) {
    // A new table for each iteration makes the first chunk start from no orders and the last from
    // 9,000; without it the first and last figures of later iterations would not show growth
    // within one batch.
    ResetOrderTable();
    OrderTable().services.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
    AllocOrderTable();
    for (int chunk = 0; chunk < kRows / kChunk; ++chunk) {
      auto start = Clock::now();
      for (int i = chunk * kChunk; i < (chunk + 1) * kChunk; ++i) {
        if (SubmitBatchOrder(0, Row(i)) != 1) {
          state.SkipWithError("a row was not sent");
          return;
        }
        // SubmitBatchOrder returns a status, not the slot, so the slot is picked up from the
        // shared state before the next row overwrites it. ReadRequest counts slots from one, hence
        // slot + 1.
        const int slot = OrderRequests().lastOrderRequestSlot;
        benchmark::DoNotOptimize(w.zelm.ReadRequest(slot + 1));
        FreeRequestSlot(slot);
        ReleaseRequestSlotRow(slot);
      }
      const double spent = std::chrono::duration<double>(Clock::now() - start).count();
      mine += spent;
      if (chunk == 0) first += spent;
      if (chunk == kRows / kChunk - 1) last += spent;
      start = Clock::now();
      for (int i = 0; i < kChunk; ++i) {
        // Touches bytes 8 to 107 only, clear of the code in bytes 0 to 3 and inside the 128: i =
        // 300 writes 44 (300 - 256) at byte 8.
        bytes[8 + i % 100] = uint8_t(i);
        const int slot = SendHostRequest(bytes, sizeof bytes, kConvertOrderAdd, 0);
        if (slot < 0) {
          state.SkipWithError("no free request slot");
          return;
        }
        benchmark::DoNotOptimize(w.zelm.ReadRequest(slot + 1));
        FreeRequestSlot(slot);
      }
      raw += std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  // The floor of 1 keeps the divisions below defined if no iteration ran.
  const double batches = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double n = batches * kRows;
  state.counters["row_ns"] = mine / n * 1e9;
  state.counters["send_ns"] = raw / n * 1e9;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
  // Each batch adds one first chunk and one last chunk, so these sums cover batches * 1,000 rows
  // rather than n.
  state.counters["first_1000_row_ns"] = first / (batches * kChunk) * 1e9;
  state.counters["last_1000_row_ns"] = last / (batches * kChunk) * 1e9;
  state.SetItemsProcessed(int64_t(n));
}

BENCHMARK(BM_BatchOfTenThousandRowsAgainstSendHostRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
