// The ring handlers against the bare drain: ring-1 records (touchlines of 29
// scrips and market pictures of 6 over a scrip master of 100,000 scrips)
// taken by the real intake and applied by the market data handler, against
// the same records taken by the intake alone (no handler), in the same run:
// the ratio of the two is the cost of applying. And open interest records
// applied to 1,000 and to 100,000 existing rows: the rows are found by scrip
// code, so the rate should not fall with the rows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "ipc/broadcast_intake.h"
#include "ipc/broadcast_records.h"
#include "platform/kernel/semaphore.h"
#include "workstation/derivatives/open_interest_rows.h"
#include "workstation/market/broadcast/broadcast_handlers.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/frame_state.h"

namespace {

constexpr int32_t kFirstCode = 100000;

void MakeScripMaster(int scrips) {
  ResetScripMaster();
  ResetMarketDataTables();
  ScripMasterState& master = ScripMaster();
  master.scripMaster.resize(static_cast<size_t>(scrips));
  master.scripCodeMap.clear();
  for (int i = 0; i < scrips; ++i) {
    ScripMasterRecord& s = master.scripMaster[static_cast<size_t>(i)];
    std::memset(&s, 0, sizeof s);
    s.ScripCode = kFirstCode + i;
    s.MarketLot = 10;
    s.LotMultiplier = 1;
    s.Segment = 'E';
    master.scripCodeMap.push_back({s.ScripCode, i});
  }
  MarketDataTablesState& tables = MarketDataTables();
  tables.createMapping = [](const std::string&, size_t size, MapFailure&) -> std::unique_ptr<SharedMapView> {
    return std::make_unique<MemorySharedMapView>(size);
  };
  CreateTouchlineMap(tables, scrips);
  CreateScripDetailMap(tables, scrips);
  Frame().loading.detailBroadcastFlags.assign(static_cast<size_t>(scrips), 0);
  ResetBroadcast();
  InitBroadcastTypeTable(Broadcast());
}

// Ring 1 in memory, attached to an intake of its own.
struct Ring1 {
  std::unique_ptr<ipc::NetProcRing> ring = std::make_unique<ipc::NetProcRing>();
  ipc::BroadcastRingHeader header{};
  platform::Semaphore data = platform::Semaphore::CreateUnnamed(1, 1);
  platform::Semaphore guard = platform::Semaphore::CreateUnnamed(1, 1);
  BroadcastIntakeState intake;
  std::vector<std::vector<uint8_t>> records;  // a day's mix, written round the ring

  Ring1(int scrips, bool apply) {
    std::memset(ring.get(), 0, sizeof *ring);
    intake.rings[0] = ring.get();
    intake.headers[0] = &header;
    intake.ringSemaphores[0] = &data;
    intake.headerSemaphores[0] = &guard;
    if (apply) InstallBroadcastHandlers(intake);
    std::mt19937 random(19);
    for (int n = 0; n < 500; ++n) {
      std::vector<uint8_t> bytes(ipc::kBroadcastRecordSize, 0);
      if (n % 4 != 3) {
        ipc::TouchlineBroadcastRecord r{};
        r.code = 1901;
        r.count = 29;
        for (auto& e : r.entries) {
          const int32_t i = static_cast<int32_t>(random() % static_cast<uint32_t>(scrips));
          e.scripCode = kFirstCode + i;
          e.index = i;
          e.lastTradedPrice = 10000 + i;
        }
        std::memcpy(bytes.data(), &r, sizeof r);
      } else {
        ipc::MarketPictureRecord r{};
        r.code = 1906;
        r.count = 6;
        for (auto& e : r.entries) {
          const int32_t i = static_cast<int32_t>(random() % static_cast<uint32_t>(scrips));
          e.scripCode = kFirstCode + i;
          e.index = i;
          e.numberOfTrades = 1;
          e.lastTradedPrice = 10000 + i;
        }
        std::memcpy(bytes.data(), &r, sizeof r);
      }
      records.push_back(std::move(bytes));
    }
  }

  // A batch of records written and drained; the records taken.
  int64_t Batch(size_t& next) {
    constexpr int kBatch = 100;
    for (int k = 0; k < kBatch; ++k) {
      ipc::BroadcastSlot& slot = ring->slots[header.nextWrite];
      std::memcpy(slot.record, records[next].data(), ipc::kBroadcastRecordSize);
      slot.full = 1;
      header.nextWrite = (header.nextWrite + 1) % ipc::kRingSlots;
      next = (next + 1) % records.size();
    }
    ProcessBroadcastRing(intake, 1, 0);
    return kBatch;
  }
};

void Ring1Records(benchmark::State& state, bool apply) {
  const int scrips = static_cast<int>(state.range(0));
  MakeScripMaster(scrips);
  Ring1 ring(scrips, apply);
  size_t next = 0;
  int64_t records = 0;
  for (auto _ : state) records += ring.Batch(next);
  state.SetItemsProcessed(records);
  state.counters["records_per_second"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_Ring1BareDrain(benchmark::State& state) { Ring1Records(state, false); }
void BM_Ring1Applied(benchmark::State& state) { Ring1Records(state, true); }
BENCHMARK(BM_Ring1BareDrain)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ring1Applied)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Open interest records of 40 entries each updating rows that exist.
void BM_OpenInterestRecords(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  MakeScripMaster(rows);
  ResetOpenInterestRows();
  OpenPositionTable& table = OpenInterestRows();
  for (int i = 0; i < rows; ++i) {
    OpenPositionRecord row{};
    row.scripCode = kFirstCode + i;
    row.masterIndex = i;
    AppendOpenInterestRow(table, row);
  }
  std::mt19937 random(49);
  std::vector<std::vector<uint8_t>> records;
  for (int n = 0; n < 64; ++n) {
    ipc::OpenInterestRecord r{};
    r.code = 1949;
    r.count = 40;
    for (auto& e : r.entries) {
      e.scripCode = kFirstCode + static_cast<int32_t>(random() % static_cast<uint32_t>(rows));
      e.openInterest = static_cast<int32_t>(random() % 100000);
      e.openInterestValue = e.openInterest * 1000LL;
    }
    std::vector<uint8_t> bytes(ipc::kBroadcastRecordSize, 0);
    std::memcpy(bytes.data(), &r, sizeof r);
    records.push_back(std::move(bytes));
  }
  size_t next = 0;
  int64_t applied = 0;
  for (auto _ : state) {
    HandlePriceRecord(Broadcast(), 1949, records[next]);
    next = (next + 1) % records.size();
    ++applied;
  }
  state.SetItemsProcessed(applied);
  state.counters["records_per_second"] = benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenInterestRecords)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
