// The four submission chains of the "Order Entry" window, as the trader meets
// them: the window made from its template over a small scrip master and
// touchline table, the request slots in this process, the boxes answered by
// a recorder. One table of cases: what the trader typed and pressed, what the
// boxes said, what the status line says, and what reached the request slots
// (nothing on a refusal).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ipc/request_slots.h"
#include "platform/qt/display.h"
#include "platform/window/message_loop.h"
#include "platform/kernel/semaphore.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/entry/order_entry_window.h"
#include "workstation/orders/entry/order_submission.h"
#include "workstation/orders/entry/tests/order_desk_fixture.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// The scrips of the fixture, by their place in the (id-sorted) scrip master.
enum Scrip : int32_t { kAbc = 0, kCallOption = 1, kInstitutional = 2, kNoMarket = 3, kXyz = 4 };

ScripMasterRecord Record(int32_t code, const char* id, char segment, const char* group) {
  ScripMasterRecord r = orderdesk::Scrip(code, id, segment, group);
  if (segment == 'C') r.OptionKind = 'C';
  return r;
}

class OrderSubmissionTest : public orderdesk::OrderDeskTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpDesk({Record(500010, "ABC", 'E', "A "), Record(900123, "CALL100", 'C', "  "),
                                       Record(600010, "INSTCO", 'E', "B "), Record(500020, "QUIET", 'E', "A "),
                                       Record(500030, "XYZ", 'E', "A ")}));
    ResetOrderEntryFieldsState();
    ResetOrderEntryWindow();
    MarketDataTables().Touchline()[kNoMarket] = TouchlineRecord{};
    Session().OddLotMarketOff = 0;

    auto answer = orderdesk::RecordingBoxes(boxes_, yesNo_);
    OrderEntryWindow().showBox = answer;
    OrderEntryFields().showBox = answer;

    window_ = CreateOrderWindows(0);
    ASSERT_NE(window_, 0u);
    ShowWindow(window_, SW_SHOW);
  }

  void TearDown() override {
    if (window_ != 0) DestroyWindow(window_);
    window_ = 0;
    HostLink().requestView = nullptr;
  }

  void Type(int id, std::string_view text) { SetDlgItemText(window_, id, text); }
  void Choose(int32_t scrip) { SetOrderEntryScrip(window_, scrip, 'T'); }
  void Side(bool buy) { CheckRadioButton(window_, kOrderEntryBuyRadio, kOrderEntrySellRadio, buy ? kOrderEntryBuyRadio : kOrderEntrySellRadio); }
  void ShowAndEnable(int id) {
    ShowWindow(GetDlgItem(window_, id), SW_SHOW);
    EnableWindow(GetDlgItem(window_, id), true);
  }
  void Press(int id) { Button(GetDlgItem(window_, id)).Click(); }
  std::string Status() { return GetDlgItemText(window_, kOrderEntryStatusLine); }
  int32_t SentCode() const {
    int32_t code = 0;
    if (const ipc::RequestSlot* slot = BusySlot()) std::memcpy(&code, slot->message, sizeof code);
    return code;
  }

  Hwnd window_ = 0;
  std::vector<orderdesk::Box> boxes_;
  int yesNo_ = IDYES;
};

struct Case {
  const char* name;
  int button;
  int32_t scrip;
  bool buy;
  const char* client;
  const char* protection;  // control 204
  std::function<void()> before;
  int answer;              // to every Yes/No box
  const char* boxText;     // the first box's text ("" none)
  const char* status;
  int32_t sentCode;        // 0: nothing reached the request slots
  int32_t storedRate;      // the new order's Rate (-1: not checked)
};

TEST_F(OrderSubmissionTest, EachChainStopsAtItsFirstRefusalAndSendsOnlyAWholeOrder) {
  const Case cases[] = {
      {"limit buy", kOrderEntryLimitButton, kAbc, true, "C001", "1.00", {}, IDYES, "", " Please Wait...", 1025, 9900},
      {"client with a blank", kOrderEntryLimitButton, kAbc, true, "C0 01", "1.00", {}, IDYES, "",
       "No ClientId entered Or Invalid Client ID", 0, -1},
      {"no client", kOrderEntryLimitButton, kAbc, true, "", "1.00", {}, IDYES, "",
       "No ClientId entered Or Invalid Client ID", 0, -1},
      {"twelve characters", kOrderEntryLimitButton, kAbc, true, "ABCDEFGHIJKL", "1.00", {}, IDYES, "",
       "ClientId should not be more than 11 characters", 0, -1},
      {"eleven characters pass", kOrderEntryLimitButton, kAbc, true, "ABCDEFGHIJK", "1.00", {}, IDYES, "",
       " Please Wait...", 1025, 9900},
      {"no equity log-in", kOrderEntryLimitButton, kAbc, true, "C001", "1.00",
       [] { Logon().segmentLogonFlags[0] = 0; }, IDYES, "", "You are not Logged in to Equity", 0, -1},
      {"no derivative log-in", kOrderEntryLimitButton, kCallOption, true, "C001", "1.00",
       [] { Logon().segmentLogonFlags[1] = 0; }, IDYES, "", "You are not Logged in to Equity Derivative", 0, -1},
      {"institutional scrip, No", kOrderEntryLimitButton, kInstitutional, true, "C001", "1.00",
       [] { Logon().segmentLogonFlags[0] = 0; }, IDNO,
       "Only Institutional / NRI clients are permitted to trade in this scrip.\nDo you wish to continue ?", "", 0,
       -1},
      {"institutional scrip, Yes", kOrderEntryLimitButton, kInstitutional, true, "C001", "1.00", {}, IDYES,
       "Only Institutional / NRI clients are permitted to trade in this scrip.\nDo you wish to continue ?",
       " Please Wait...", 1025, 9900},
      {"square-off above its quantity, No", kOrderEntryLimitButton, kAbc, true, "C001", "1.00",
       [] {
         OrderEntryWindow().SquareOffMode = 1;
         OrderEntryWindow().SquareOffQty = 10;
       },
       IDNO, "Entered quantity is more than square off quantity. Do you want to place order?", "", 0, -1},
      {"market without protection", kOrderEntryMarketButton, kAbc, true, "C001", "", {}, IDYES, "",
       "Please give MarketProtection", 0, -1},
      {"market protection of three decimals", kOrderEntryMarketButton, kAbc, true, "C001", "1.155", {}, IDYES, "",
       "MProt more than 2 decimal places!", 0, -1},
      {"market protection with a letter", kOrderEntryMarketButton, kAbc, true, "C001", "1x", {}, IDYES, "",
       "MarketProtection : Illegal characters", 0, -1},
      {"market buy protected by the whole per cent", kOrderEntryMarketButton, kAbc, true, "C001", "2.50", {}, IDYES,
       "", " Please Wait...", 1025, 10200},
      {"market sell on the close", kOrderEntryMarketButton, kNoMarket, false, "C001", "1.00",
       [] { MarketDataTables().Touchline()[kNoMarket].Close = 5000; }, IDYES, "", " Please Wait...", 1025, 4950},
      {"market with no reference", kOrderEntryMarketButton, kNoMarket, true, "C001", "1.00", {}, IDYES, "",
       "Open Best 5 window & Resubmit", 0, -1},
      {"odd lot off the odd-lot market", kOrderEntryOddLotButton, kAbc, true, "C001", "1.00",
       [] { Session().OddLotMarketOff = 1; }, IDYES, "You are not connected to Odd Lot Mkt.", "", 0, -1},
      // The derivative field set hides the two buttons; shown by a stale field set, the chain still refuses.
      {"odd lot of a derivative", kOrderEntryOddLotButton, kCallOption, true, "C001", "1.00",
       [this] { ShowAndEnable(kOrderEntryOddLotButton); }, IDYES, "",
       "OddLot Not Allowed for Derivative Scrips", 0, -1},
      {"odd lot buy", kOrderEntryOddLotButton, kAbc, true, "C001", "1.00", {}, IDYES, "", " Please Wait...", 20001,
       9900},
      {"block deal of a derivative", kOrderEntryBlockDealButton, kCallOption, true, "C001", "1.00",
       [this] { ShowAndEnable(kOrderEntryBlockDealButton); }, IDYES, "",
       "BlockDeal Not Allowed for Derivative Scrips", 0, -1},
      {"block deal, No", kOrderEntryBlockDealButton, kAbc, true, "C001", "1.00", {}, IDNO,
       "Please note that the Block Deals would be settled on\n'Trade to Trade' basis\nDo you wish to continue?", "",
       0, -1},
      {"block deal, Yes", kOrderEntryBlockDealButton, kXyz, false, "C001", "1.00", {}, IDYES,
       "Please note that the Block Deals would be settled on\n'Trade to Trade' basis\nDo you wish to continue?",
       " Please Wait...", 1072, 9900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Choose(c.scrip);
    Side(c.buy);
    Type(kOrderEntryTotalQtyEdit, "50");
    Type(kOrderEntryRateEdit, "99.00");
    Type(kOrderEntryClientIdCombo, c.client);
    Type(kOrderEntryMarketProtectionEdit, c.protection);
    Type(kOrderEntryStatusLine, "");
    if (c.before) c.before();
    yesNo_ = c.answer;
    boxes_.clear();

    Press(c.button);

    EXPECT_EQ(boxes_.empty() ? std::string() : boxes_.front().text, c.boxText);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(SentCode(), c.sentCode);
    EXPECT_EQ(BusySlots(), c.sentCode ? 1 : 0);
    const bool sent = c.sentCode != 0;
    // A sent order keeps the buttons off until its answer; a refusal leaves them on.
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(window_, kOrderEntryLimitButton)), !sent);
    const OrderRecord* first = OrderAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->State != kOrderFree, sent);
    if (sent && c.storedRate >= 0) {
      EXPECT_EQ(int32_t(first->Rate), c.storedRate);
    }
  }
}

TEST_F(OrderSubmissionTest, ARefusedRequestUndoesTheOrderAndGivesTheButtonsBack) {
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotBusy;
  int released = 0;
  OrderEntryWindow().hooks.releaseOrderLimits = [&](int32_t, int32_t, int slot) { released += slot == 6; };
  OrderEntryWindowState& w = OrderEntryWindow();
  w.SquareOffMode = 1;
  w.SquareOffQty = 100;
  Choose(kAbc);
  Side(true);
  Type(kOrderEntryTotalQtyEdit, "50");
  Type(kOrderEntryRateEdit, "99.00");
  Type(kOrderEntryClientIdCombo, "C001");

  Press(kOrderEntryLimitButton);

  EXPECT_EQ(Status(), "No Free Sessions");
  EXPECT_EQ(uint16_t(OrderAt(0)->State), kOrderFree);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(w.SquareOffMode, 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kOrderEntryLimitButton)));
  // The next try, with a slot free again, goes.
  requests_.slots[3].status = ipc::kSlotFree;
  Press(kOrderEntryLimitButton);
  EXPECT_EQ(Status(), " Please Wait...");
  EXPECT_EQ(w.SquareOffMode, 2);
}

// The window's own messages and notices, each as its edge case has it.
TEST_F(OrderSubmissionTest, MessagesAndNoticesOfTheWindow) {
  // 1152 selects a scrip by its id; 1164 tells which one is shown.
  SendMessage(window_, kOrderEntrySelectScripMessage, 0, reinterpret_cast<LParam>("XYZ"));
  int32_t shown = -1;
  SendMessage(window_, kOrderEntryAskScripMessage, 0, reinterpret_cast<LParam>(&shown));
  EXPECT_EQ(shown, kXyz);
  // 1165 from the option chain with nothing chosen there keeps the scrip; again, it hides.
  ShowWindow(window_, SW_HIDE);
  OrderEntryWindow().hooks.optionChainScrip = [] { return -1; };
  SendMessage(window_, kOrderEntryToggleMessage, 0, 1);
  EXPECT_TRUE(IsWindowVisible(window_));
  SendMessage(window_, kOrderEntryAskScripMessage, 0, reinterpret_cast<LParam>(&shown));
  EXPECT_EQ(shown, kXyz);
  SendMessage(window_, kOrderEntryToggleMessage, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window_));
  ShowWindow(window_, SW_SHOW);
  // Sell on a scrip without a best buy rate: the rate field is emptied.
  Choose(kNoMarket);
  Type(kOrderEntryRateEdit, "12.00");
  Press(kOrderEntrySellRadio);
  EXPECT_EQ(GetDlgItemText(window_, kOrderEntryRateEdit), "");
  // Buy on a scrip with a best sell rate takes it.
  Choose(kAbc);
  Press(kOrderEntryBuyRadio);
  EXPECT_EQ(GetDlgItemText(window_, kOrderEntryRateEdit), "100.00");
  // Client type "OWN": the client id reads "OWN" and is greyed.
  ComboBox(GetDlgItem(window_, kOrderEntryClientTypeCombo)).SetCurSel(2);
  SendMessage(window_, WM_COMMAND, MAKEWPARAM(kOrderEntryClientTypeCombo, CBN_SELCHANGE),
              static_cast<LParam>(GetDlgItem(window_, kOrderEntryClientTypeCombo)));
  EXPECT_EQ(GetDlgItemText(window_, kOrderEntryClientIdCombo), "OWN");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kOrderEntryClientIdCombo)));
  // Unticking 1829 puts the default market protection back.
  Type(kOrderEntryMarketProtectionEdit, "7.5");
  Press(kOrderEntryDefaultProtectionBox);
  EXPECT_EQ(GetDlgItemText(window_, kOrderEntryMarketProtectionEdit), Logon().marketProtection.valueText);
}

// What the trader sees of the two layouts: pictures of the real window, not blank.
TEST_F(OrderSubmissionTest, ScreenshotsOfTheEquityAndDerivativeLayouts) {
  char program[] = "workstation_order_entry_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const fs::path shots = (dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  for (const auto& [layout, scrip] : {std::pair{"equity", kAbc}, std::pair{"derivative", kCallOption}}) {
    SCOPED_TRACE(layout);
    Choose(scrip);
    Side(true);
    Type(kOrderEntryTotalQtyEdit, "50");
    Type(kOrderEntryClientIdCombo, "C001");
    PumpMessages();
    const fs::path folder = shots / layout;
    fs::create_directories(folder);
    const auto written = display.WriteScreenshots(folder);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_GT(fs::file_size(written[0]), 4000u);
  }
}

TEST(MarketProtectionText, HundredthsAndRefusals) {
  const struct {
    const char* text;
    int16_t x100;
    const char* refusal;
  } cases[] = {{"1.15", 115, ""}, {" 2.5 ", 250, ""}, {"99", 9900, ""}, {"99.00", 9900, ""},
               {"1.155", 0, "MProt more than 2 decimal places!"},
               {"", 0, "Please give MarketProtection"}, {"1,5", 0, "MarketProtection : Illegal characters"},
               // 100 and more are left to the order's checks, without hundredths
               // (99999 would not fit their 16 bits).
               {"99.01", 9901, ""}, {"100", 0, ""}, {"99999", 0, ""},
               // Five characters are read: the sixth is not part of the text.
               {"12.501", 1250, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const MarketProtectionReading r = ReadMarketProtectionText(c.text);
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_EQ(r.x100, c.x100);
  }
}

}  // namespace
