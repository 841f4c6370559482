// What the benchmarks of the workstation's order path share: the host link of
// a workstation in this process over real shared objects in a namespace of
// the bench's own (every box answered, nothing logged, Zelm woken by nobody:
// the bench's consumer reads the slots), a scrip master of one scrip, and
// what SubmitBatchOrder reads besides and the rows it is handed.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/process_channel.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/batch/batch_submission.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"

namespace benchdesk {

// False when the shared objects could not be made. `name` starts the
// namespace, the process id ends it.
inline bool OpenHostLink(const std::string& name) {
  const std::string ns = name + std::to_string(getpid());
  setenv("KDP_NAMESPACE", ns.c_str(), 1);
  platform::ProcessChannel::Instance().Start();
  ResetHostLink();
  HostLinkState& s = HostLink();
  s.services.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  s.services.log = [](std::string_view) {};
  s.services.setDialogText = [](platform::Hwnd, int, std::string_view) {};
  s.services.beep = [] {};
  s.services.postMessage = [](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) { return true; };
  s.zelmWindow = 0x1002;
  if (CreateSharedObjects() != 1) return false;
  InitRequestSlots();
  return true;
}

// The scrip master holds `scrip` alone, at index 0.
inline void OneScripMaster(const ScripMasterRecord& scrip) {
  ResetScripMaster();
  ScripMaster().scripMaster.push_back(scrip);
  ScripMaster().scripCodeMap.push_back({scrip.ScripCode, 0});
}

// What SubmitBatchOrder reads besides the scrip master: the touchline of
// scrip 0 (in memory) at `lastTradedPrice`, the trader's settings file in
// `folder`'s "PROFILE" as the workstation reads it at every row, the
// installation folder, and "Yes" to every question of the batch. False when
// the touchline table cannot be made.
inline bool PrepareBatchSubmit(const std::filesystem::path& folder, int32_t lastTradedPrice) {
  MarketDataTablesState& tables = MarketDataTables();
  tables.createMapping = [](const std::string&, size_t size, MapFailure&) {
    return std::make_unique<MemorySharedMapView>(size);
  };
  if (CreateTouchlineMap(tables, 1) != 1) return false;
  tables.Touchline()[0].LastTradedPrice = lastTradedPrice;
  std::filesystem::create_directories(folder / "PROFILE");
  std::ofstream(folder / "PROFILE" / "KDPPRO1001101.ini")
      << "[OE Settings]\nDPRonFlag=33\nDPR_1=5.0\nDPR_2=4.0\nDPR_3=3.0\nDPR_4=2.0\nDPR_5=1.0\n";
  Logon().installFolder = folder;
  BatchSubmit().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 6; };
  return true;
}

// A day limit row of scrip 0 for the batch, the `index`th record.
inline BatchOrderRow BatchLimitRow(int index, std::string_view scripId, char side, int32_t rate, int32_t quantity,
                                   std::string_view client) {
  BatchOrderRow row{};
  std::memcpy(row.ScripId, scripId.data(), std::min(scripId.size(), sizeof row.ScripId - 1));
  row.Side = side;
  row.OrderType = 'L';
  row.Rate = rate;
  row.TotalQty = row.RevealedQty = quantity;
  std::memcpy(row.ClientId, client.data(), std::min(client.size(), sizeof row.ClientId));
  row.Retention = 2;
  row.ClientTypeCode = 30;
  row.ScripIndex = 0;
  row.RecordIndex = index;
  return row;
}

}  // namespace benchdesk
