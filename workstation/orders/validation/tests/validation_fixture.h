// A small workstation for the order checks: five scrips (sorted by id as the
// scrip master is), their touchlines with a reference price of 100.00, the
// request slots in this process, the "Order Entry" window with the
// validation and the warnings plugged in, every box answered by a recorder
// and the beeps read back from the box transcript.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ipc/request_slots.h"
#include "platform/kernel/semaphore.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/entry/order_entry_window.h"
#include "workstation/orders/entry/tests/order_desk_fixture.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/orders/validation/order_warnings.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace checks {

enum Scrip : int32_t { kAbc = 0, kCurrency = 1, kLot50 = 2, kSpread = 3, kZed = 4 };

inline ScripMasterRecord Record(int32_t code, const char* id, char segment, const char* group, int32_t lot) {
  ScripMasterRecord r = orderdesk::Scrip(code, id, segment, group, lot);
  r.TickSize = segment == 'X' ? 25 : 5;
  return r;
}

using orderdesk::Box;

class OrderChecksTest : public orderdesk::OrderDeskTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpDesk({Record(500010, "ABC", 'E', "A ", 1), Record(700010, "CURR", 'X', "  ", 1),
                                       Record(500050, "LOT50", 'E', "B ", 50), Record(800010, "SPRD", 'E', "A ", 1),
                                       Record(500090, "ZED", 'E', "Z ", 1)}));
    ResetOrderEntryFieldsState();
    ResetOrderEntryWindow();
    ResetOrderValidation();
    ResetOrderWarnings();

    ScripMaster().scripMaster[kSpread].SpreadFlag = 1;
    MarketDataTablesState& tables = MarketDataTables();
    for (TouchlineRecord& line : tables.Touchline()) {
      line.LastTradedPrice = 10000;
      line.Close = 10000;
      line.BestSellRate = 10100;
    }
    tables.Touchline()[kCurrency].LastTradedPrice = 800000;  // 80.0000
    Session().OddLotMarketOff = 0;

    PriceReasonabilitySettings settings;
    settings.bands[2] = "3.0";
    OrderValidation().fixedSettings = settings;

    auto answer = orderdesk::RecordingBoxes(boxes_, yesNo_);
    OrderEntryWindow().showBox = answer;
    OrderEntryFields().showBox = answer;

    transcript_ = std::filesystem::temp_directory_path() /
                  ("order-checks-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_) + ".log");
    std::filesystem::remove(transcript_);
    ::setenv("KDP_MSGBOX_LOG", transcript_.c_str(), 1);
  }

  void TearDown() override {
    ::unsetenv("KDP_MSGBOX_LOG");
    std::filesystem::remove(transcript_);
    HostLink().requestView = nullptr;
  }

  // The beeps since the transcript was cleared: "ok" for the default sound, "*" for the asterisk.
  std::string Beeps() const {
    std::ifstream in(transcript_);
    std::string line, out;
    while (std::getline(in, line)) {
      if (line.rfind("beep ", 0) != 0) continue;
      if (!out.empty()) out += ' ';
      out += line.find("type=0x40") != std::string::npos ? "*" : "ok";
    }
    return out;
  }
  void ClearTranscript() { std::filesystem::remove(transcript_); }

  std::vector<Box> boxes_;
  int yesNo_ = platform::IDYES;
  std::filesystem::path transcript_;
  static inline int serial_ = 0;
};

}  // namespace checks
