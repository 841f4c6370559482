// The 64-byte 1011 each dormant order window puts into a request slot, byte
// for byte as Zelm reads it: the Common Order Entry's cash half (Buy) and the
// lending window's Borrow, each made of that window's own values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/dormant/commonorder/common_order_entry_window.h"
#include "workstation/dormant/slp/slp_order_entry_window.h"
#include "workstation/market/series_product_masters.h"
#include "workstation/orders/book/tests/order_book_fixture.h"
#include "workstation/orders/fields/order_entry_fields_state.h"

namespace {

using namespace platform;

constexpr int32_t kLendingCode = 590001;

// The bytes as hex pairs, blanks between fields.
std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Room for two digits and the terminator.
  char pair[3];
  for (uint8_t b : bytes) {
    // The leading zero must stay: byte 3 has to give "03", or all later fields would shift against
    // the expected text.
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}
std::string Golden(std::string fields) {
  // Lets the expected bytes be written in groups, one per field, and still compare equal to Hex's
  // unbroken text.
  std::erase(fields, ' ');
  return fields;
}

// Extends the order book fixture with a lending scrip and with market data rows the test owns, so
// that both windows can be driven through their controls and the resulting slot bytes read back.
class OrderWindowsRequestTest : public orderbooktest::OrderBookTest {
 protected:
  void SetUp() override {
    OrderBookTest::SetUp();
    ScripMasterState& master = ScripMaster();
    master.scripMaster[size_t(orderbooktest::ScripIndexOf(orderbooktest::kEquityCode))].MarketLot = 1;
    ScripMasterRecord lending{};
    lending.ScripCode = kLendingCode;
    lending.Segment = 'E';
    lending.PartitionId = 1;
    lending.MarketLot = 1;
    lending.Group[0] = 'S';
    // Taken before the push_back, so it is the position the new record will get; the code map
    // entry must name that same position.
    lendingIndex = int32_t(master.scripMaster.size());
    master.scripCodeMap.push_back({kLendingCode, lendingIndex});
    master.scripMaster.push_back(lending);
    // The reset comes before the table sources and the hook are set, since they belong to the
    // state it replaces.
    ResetOrderEntryFieldsState();
    // Sized after the lending scrip was added, because the rows are addressed by master index and
    // its row must exist too. The zeroed records carry no rates or quantities.
    touchlines.assign(master.scripMaster.size(), TouchlineRecord{});
    details.assign(master.scripMaster.size(), ScripDetailRecord{});
    OrderEntryFields().touchlineRows = [this] { return std::span<TouchlineRecord>(touchlines); };
    OrderEntryFields().scripDetailRows = [this] { return std::span<ScripDetailRecord>(details); };
    OrderEntryFields().hooks.traderLimits = [] { return CommonOrderLimitValues{}; };
  }
  void TearDown() override {
    // The touchline and detail sources capture this fixture, so the states that could still call
    // them are reset before it is destroyed.
    ResetCommonOrderEntry();
    ResetSlpOrderEntry();
    DerivativeSeries() = DerivativeSeriesTables{};
    ResetOrderEntryFieldsState();
    OrderBookTest::TearDown();
  }

  static void Command(Hwnd w, int id, uint16_t code = BN_CLICKED) {
    SendMessage(w, WM_COMMAND, MAKEWPARAM(uint16_t(id), code), 0);
  }
  static void Choose(Hwnd w, int list, int32_t index) {
    const ComboBox c(GetDlgItem(w, list));
    // SetCurSel sends no notification, so the row is set first and CBN_SELENDOK is then sent by
    // hand, as a user's pick would do.
    for (int row = 0; row < c.Count(); ++row)
      if (int32_t(c.ItemData(row)) == index) c.SetCurSel(row);
    Command(w, list, CBN_SELENDOK);
  }

  std::vector<TouchlineRecord> touchlines;
  std::vector<ScripDetailRecord> details;
  int32_t lendingIndex = -1;
};

TEST_F(OrderWindowsRequestTest, CommonOrderEntryBuysCashWithItsOwnValues) {
  DerivativeSeries().seriesMasterLoaded = DerivativeSeries().productMasterLoaded = true;
  CommonOrderEntryHooks& h = CommonOrderEntry().hooks;
  h.outsideProgramReady = [] { return false; };
  h.marketSession = [] { return 3; };
  h.requestMarketPicture = [](int32_t) {};
  const Hwnd w = CreateCommonOrderEntry(0);
  ASSERT_NE(w, 0u);
  SendMessage(w, ipc::AM_COE_OPEN, 0, 0);  // cash Buy, future Sell
  Choose(w, kCoeCodeList, orderbooktest::ScripIndexOf(orderbooktest::kEquityCode));
  // CheckDlgButton only changes the box; the command that follows makes the window act on the
  // change.
  CheckDlgButton(w, kCoeDerivSegmentBox, 0);
  Command(w, kCoeDerivSegmentBox);
  SetDlgItemText(w, kCoeCashQtyEdit, "100");
  // The revealed quantity is left empty, and the expected record carries the full quantity of 100
  // in its place.
  SetDlgItemText(w, kCoeRevealedEdit, "");
  SetDlgItemText(w, kCoeCashPriceEdit, "101.50");
  SetDlgItemText(w, kCoeCashClientEdit, "C001");
  Command(w, kCoeSubmitButton);
  EXPECT_EQ(GetDlgItemText(w, kCoeCashStatus), " Please Wait...");
  // Numbers are little-endian: 1011 is 0x3F3 and gives f3030000, and the rate 101.50 is 10150
  // paise, 0x27A6, giving a6270000. The client id is padded with zeros to 12 bytes.
  EXPECT_EQ(Hex(SlotBytes(0)), Golden("f3030000"                 // 1011
                                      " 2aa10700"                // scrip 500010
                                      " 00000300"                // order 0, sub-trader 3
                                      " 64000000 64000000"       // quantity 100, revealed 100
                                      " a6270000"                // rate 101.50
                                      " 0000000000000000"        // no exchange order id yet
                                      " 433030310000000000000000"  // "C001"
                                      " 0200"                    // EOTODY
                                      " 03000000 00000000"       // a dormant window's order
                                      " 1e00"                    // CLIENT, buying
                                      " c0ba8a3cd5620400"));     // location
  DestroyWindow(w);
}

TEST_F(OrderWindowsRequestTest, LendingWindowBorrowsWithItsOwnValues) {
  SlpOrderEntryHooks& h = SlpOrderEntry().hooks;
  h.marketSession = [] { return 3; };
  h.requestMarketPicture = [](int32_t) {};
  h.enableBatchLoadControls = [](bool) {};
  const Hwnd w = CreateSlpOrderEntry(0);
  ASSERT_NE(w, 0u);
  Choose(w, kSlpCodeList, lendingIndex);
  // The button is checked before its command is sent, because the window reads the side from the
  // button and not from the message.
  CheckDlgButton(w, kSlpBorrow, 1);
  Command(w, kSlpBorrow);
  SetDlgItemText(w, kSlpQtyEdit, "5");
  // The rate is typed after the scrip and side are chosen, as both of those steps may write a rate
  // of their own into the field.
  SetDlgItemText(w, kSlpRateField, "12.50");
  SetDlgItemText(w, kSlpClientEdit, "C002");
  Command(w, kSlpLimitButton);
  EXPECT_EQ(GetDlgItemText(w, kSlpStatus), " Please Wait...");
  // Scrip 590001 is 0x900B1 and gives b1000900; 12.50 is 1250 paise, 0x4E2, giving e2040000. The
  // quantity 5 appears twice because the window passes its quantity as the revealed quantity too.
  EXPECT_EQ(Hex(SlotBytes(0)), Golden("f3030000"                 // 1011
                                      " b1000900"                // scrip 590001
                                      " 00000300"                // order 0, sub-trader 3
                                      " 05000000 05000000"       // quantity 5, revealed 5
                                      " e2040000"                // rate 12.50
                                      " 0000000000000000"        // no exchange order id yet
                                      " 433030320000000000000000"  // "C002"
                                      " 0200"                    // EOTODY
                                      " 03000000 00000000"       // a dormant window's order
                                      " 1e00"                    // CLIENT, buying
                                      " c0ba8a3cd5620400"));     // location
  // Destroyed before TearDown replaces the state that the window's WM_DESTROY branch still uses.
  DestroyWindow(w);
}

}  // namespace
