// One input of the handlers' fuzz target: the first byte picks the ring
// (1..3), the rest is the record as the ring's buffer holds it (code at +0,
// zero-filled to a whole slot). A small workstation is set up once: a scrip
// master of eight scrips with its tables in memory, the log on /dev/null.
// Used by the libFuzzer target and by the test that replays the corpus.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "ipc/broadcast_rings.h"
#include "workstation/market/broadcast/broadcast_handlers.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/frame_state.h"

namespace broadcast_fuzz {

// The small workstation (again, over whatever the globals held).
inline void SetUp() {
  constexpr int kScrips = 8;
  ScripMasterState& master = ScripMaster();
  master.scripMaster.resize(kScrips);
  for (int i = 0; i < kScrips; ++i) {
    ScripMasterRecord& s = master.scripMaster[static_cast<size_t>(i)];
    std::memset(&s, 0, sizeof s);
    s.ScripCode = 500100 + i;
    s.MarketLot = i;  // 0 too: the divisions must be guarded
    s.LotMultiplier = i;
    s.Segment = i % 2 ? 'X' : 'E';
    s.HasDerivativeSeries = 'Y';
    s.UnderlyingScripCode = 500100;
    master.scripCodeMap.push_back({s.ScripCode, i});
  }
  ScripSearchRecord row{};
  row.ReferenceScripCode = 500101;
  row.NearFuture = 1;
  row.NextFuture = 99;  // past the master: never used as an index unchecked
  row.FarFuture = -1;
  row.FutureMarks[0] = row.FutureMarks[1] = row.FutureMarks[2] = 0xFFFF;
  master.dervScripSearch = {row};
  MarketDataTablesState& tables = MarketDataTables();
  tables.createMapping = [](const std::string&, size_t size, MapFailure&) -> std::unique_ptr<SharedMapView> {
    return std::make_unique<MemorySharedMapView>(size);
  };
  CreateTouchlineMap(tables, kScrips);
  CreateScripDetailMap(tables, kScrips);
  Frame().loading.detailBroadcastFlags.assign(kScrips, 0);
  BroadcastState& state = Broadcast();
  InitBroadcastTypeTable(state);
  state.loggingOn = true;
  state.log = std::fopen("/dev/null", "w");
  state.hooks.detailsScrip = [] { return 1; };
  state.hooks.setDetailsText = [](int, std::string_view) {};
  state.localClock = [] { return BroadcastTime{9, 59, 59, 999}; };
  state.installFolder = std::filesystem::temp_directory_path() / "kdp-broadcast-fuzz";
}

inline void SetUpOnce() {
  static bool done = false;
  if (!done) SetUp();
  done = true;
}

// 0 always; a fault shows as a crash or a sanitizer report.
inline int ApplyOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> record(ipc::kBroadcastRecordSize + 4, 0);
  std::memcpy(record.data(), data + 1, std::min(size - 1, ipc::kBroadcastRecordSize));
  int32_t code = 0;
  std::memcpy(&code, record.data(), sizeof code);
  const std::span<const uint8_t> bytes(record.data(), ipc::kBroadcastRecordSize);
  BroadcastState& state = Broadcast();
  state.deferredBoxText.clear();  // no box is ever shown from here
  switch (data[0] % 3) {
    case 0:
      HandleMarketDataRecord(state, code, bytes);
      break;
    case 1:
      HandleSessionRecord(state, code, bytes);
      break;
    default:
      HandlePriceRecord(state, code, bytes);
      break;
  }
  return 0;
}

}  // namespace broadcast_fuzz
