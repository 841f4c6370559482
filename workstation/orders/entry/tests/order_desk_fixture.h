// The desk every order window test sits at: the state the order windows read
// reset, a scrip master of the test's own records (code map sorted as the
// loader leaves it), a touchline table in memory quoting 99.50 / 100.00 for
// 100 on each side, the request slots in this process behind the host link,
// every segment logged in and an empty order table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/request_slots.h"
#include "platform/kernel/semaphore.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace orderdesk {

// An instrument of its own underlying with `id` for its id, name and shown
// name, of `group` (two characters) and `segment`, traded in lots of `lot`.
inline ScripMasterRecord Scrip(int32_t code, const char* id, char segment, const char* group, int32_t lot = 1) {
  ScripMasterRecord r{};
  r.ScripCode = code;
  r.UnderlyingScripCode = code;
  r.MarketLot = lot;
  const size_t length = std::strlen(id);
  std::memcpy(r.ScripId, id, std::min(length, sizeof r.ScripId));
  std::memcpy(r.ScripName, id, std::min(length, sizeof r.ScripName));
  std::memcpy(r.DisplayName, id, std::min(length, sizeof r.DisplayName));
  std::memcpy(r.Group, group, 2);
  r.Segment = segment;
  r.ContractClass = 'I';
  r.OptionKind = ' ';
  return r;
}

// A message box the trader saw.
struct Box {
  std::string caption;
  std::string text;
};

// A box answerer that records every box into `boxes` and answers a Yes/No
// box with `yesNo` (read when the box comes up), any other with OK.
inline auto RecordingBoxes(std::vector<Box>& boxes, const int& yesNo) {
  return [&boxes, &yesNo](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type) {
    boxes.push_back({std::string(caption), std::string(text)});
    return (type & 0xF) == platform::MB_YESNO ? yesNo : platform::IDOK;
  };
}

class OrderDeskTest : public ::testing::Test {
 protected:
  // Call under ASSERT_NO_FATAL_FAILURE from SetUp; the window's own state is
  // the caller's to reset.
  void SetUpDesk(std::initializer_list<ScripMasterRecord> scrips) {
    ResetScripMaster();
    ResetMarketDataTables();
    ResetHostLink();
    ResetLogon();
    ResetSession();
    ResetOrderTable();
    ResetOrderRequests();

    ScripMasterState& m = ScripMaster();
    m.scripMaster.assign(scrips);
    for (size_t i = 0; i < m.scripMaster.size(); ++i) {
      m.scripMaster[i].MasterIndex = static_cast<int32_t>(i);
      m.scripCodeMap.push_back({m.scripMaster[i].ScripCode, static_cast<int32_t>(i)});
    }
    std::sort(m.scripCodeMap.begin(), m.scripCodeMap.end(),
              [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });

    MarketDataTablesState& tables = MarketDataTables();
    tables.createMapping = [](const std::string&, size_t size, MapFailure&) {
      return std::make_unique<MemorySharedMapView>(size);
    };
    ASSERT_EQ(CreateTouchlineMap(tables, static_cast<int32_t>(m.scripMaster.size())), 1);
    for (TouchlineRecord& line : tables.Touchline()) {
      line.BestBuyRate = 9950;
      line.BestSellRate = 10000;
      line.BestBuyQty = 100;
      line.BestSellQty = 100;
    }

    HostLinkState& link = HostLink();
    link.requestView = &requests_;
    for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
    link.request_semaphore = platform::Semaphore::CreateUnnamed(1, 1);
    link.services.postMessage = [](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) { return true; };
    link.services.beep = [] {};
    Logon().segmentLogonFlags = {1, 1, 1};
    ASSERT_EQ(AllocOrderTable(), 1);
  }

  int BusySlots() const {
    int n = 0;
    for (const ipc::RequestSlot& slot : requests_.slots) n += slot.status == ipc::kSlotBusy;
    return n;
  }
  // The first request that reached the slots, or null.
  const ipc::RequestSlot* BusySlot() const {
    for (const ipc::RequestSlot& slot : requests_.slots)
      if (slot.status == ipc::kSlotBusy) return &slot;
    return nullptr;
  }

  platform::ScopedWindowSystem windows_;
  ipc::RequestMapping requests_{};
};

}  // namespace orderdesk
