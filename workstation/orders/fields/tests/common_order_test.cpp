/*
 * The common order's checks run against a small dialog built here, with message boxes replaced by
 * a recorder that returns a preset answer. Each case starts from a valid order, changes the fields
 * it is about, writes them all into the controls, and then has them read and validated. A result
 * of 1 means accepted and 0 refused, with the reason in the status line or in a recorded box. The
 * last test stands apart: it needs no window and checks the choice of a reference price.
 */
#include <gtest/gtest.h>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/orders/fields/common_order_helpers.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/tests/order_entry_fixture.h"

namespace {

using orderfieldstest::Market;
using platform::ComboBox;
using platform::GetDlgItem;

// The template is built on the first call and shared by the windows of all the tests; each test
// creates its own window from it.
const platform::DialogTemplate& CommonTemplate() {
  using namespace platform;
  static const DialogTemplate dialog("COMMONORDERENTRY", "Common Order Entry", WS_POPUP | WS_CAPTION,
                                     {dlg::EditText(kCommonRateEdit), dlg::EditText(kCommonTotalQtyEdit),
                                      dlg::EditText(kCommonRevealedQtyEdit), dlg::EditText(kCommonClientIdEdit),
                                      dlg::EditText(kCommonContractsEdit), dlg::ComboBox(kCommonClientTypeCombo),
                                      dlg::ComboBox(kCommonRetentionCombo), dlg::CheckBox("Buy", kCommonBuyBox),
                                      dlg::CheckBox("Sell", kCommonSellBox), dlg::ComboBox(kCommonScripCombo),
                                      dlg::EditText(kCommonStatusLine)});
  return dialog;
}

class CommonOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the master and the box hook are set, so nothing from an earlier test
    // mixes with them.
    ResetOrderEntryFieldsState();
    OrderEntryFields().master = &Market().state;
    // The recorder captures the fixture, so tests can change the answer between two validations
    // and read back each text that was shown.
    OrderEntryFields().showBox = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes.emplace_back(text);
      return answer;
    };
    window = platform::CreateDialog(CommonTemplate(), 0, orderfieldstest::NoProc);
    for (const char* name : {"CLIENT", "INST", "OWN", "SPLCLI"}) ComboBox(GetDlgItem(window, kCommonClientTypeCombo)).AddString(name);
    const auto& master = Market().state.scripMaster;
    // The first equity scrip with a market lot of 1 outside the Z group serves as the plain one;
    // with that lot, every whole quantity is a whole number of lots. An index stays -1 when the
    // master has no such scrip.
    for (size_t i = 0; i < master.size(); ++i) {
      if (master[i].Segment != 'E') continue;
      if (master[i].MarketLot == 1 && master[i].Group[0] != 'Z' && master[i].Group[0] != 'z' && plain < 0) plain = int32_t(i);
      if (master[i].Group[0] == 'Z' && zGroup < 0) zGroup = int32_t(i);
    }
    ComboBox scrips(GetDlgItem(window, kCommonScripCombo));
    scrips.AddString("one");
    // The combo row carries the scrip's index in the master, not its code.
    scrips.SetItemData(0, uintptr_t(plain));
  }
  void TearDown() override {
    // A test's limits hook refers to a local variable of that test, so it must not stay behind.
    OrderEntryFields().hooks.traderLimits = nullptr;
    ResetOrderEntryFieldsState();
  }
  // The defaults make a valid order worth 100.50 x 10 = 1005, so a refused case fails through the
  // field it changes.
  struct Fields {
    const char* rate = "100.50";
    const char* total = "10";
    const char* revealed = "10";
    const char* client = "C1";
    const char* contracts = "1";
    bool buy = true;
    bool sell = false;
    bool scripChosen = true;
  };
  // All fields are written each time, so no value of an earlier case survives. The controls are
  // read into the shared state before the validation.
  int Validate(const Fields& f, int32_t index) {
    platform::SetDlgItemText(window, kCommonRateEdit, f.rate);
    platform::SetDlgItemText(window, kCommonTotalQtyEdit, f.total);
    platform::SetDlgItemText(window, kCommonRevealedQtyEdit, f.revealed);
    platform::SetDlgItemText(window, kCommonClientIdEdit, f.client);
    platform::SetDlgItemText(window, kCommonContractsEdit, f.contracts);
    // Emptied first, so a refusal text from the previous case cannot pass for this one's.
    platform::SetDlgItemText(window, kCommonStatusLine, "");
    platform::CheckDlgButton(window, kCommonBuyBox, f.buy);
    platform::CheckDlgButton(window, kCommonSellBox, f.sell);
    // Row -1 takes the selection away, and the validation below then gets index -1 as well.
    ComboBox(GetDlgItem(window, kCommonScripCombo)).SetCurSel(f.scripChosen ? 0 : -1);
    ReadCommonOrderFields(window);
    return ValidateCommonOrder(window, f.scripChosen ? index : -1, kCommonScripCombo);
  }
  std::string Status() const { return platform::GetDlgItemText(window, kCommonStatusLine); }

  platform::ScopedWindowSystem system;
  platform::Hwnd window = 0;
  int32_t plain = -1, zGroup = -1;
  std::vector<std::string> boxes;
  int answer = platform::IDYES;
};

TEST_F(CommonOrderTest, ChecksInOrderWithTheirTexts) {
  ASSERT_GE(plain, 0);
  // Limits are tried on both sides: 50 contracts pass and 51 do not, a rate of 21400000 passes and
  // 21400000.01 does not. The eight-digit quantity has a revealed quantity of 1, so the comparison
  // of the two cannot be what refuses it.
  struct Case {
    const char* what;
    Fields f;
    int result;
    const char* status;
  } cases[] = {
      {"valid", {}, 1, ""},
      {"no scrip", {.scripChosen = false}, 0, "Invalid ScripCode"},
      {"no side", {.buy = false}, 0, "Order Type Not Selected"},
      {"50 contracts", {.contracts = "50"}, 1, ""},
      {"51 contracts", {.contracts = "51"}, 0, "Invalid No. of Contract"},
      {"no contracts", {.contracts = ""}, 0, "Invalid No. of Contract"},
      {"letters in quantity", {.total = "1O"}, 0, "Invalid Total Quantity"},
      {"eight-digit quantity", {.total = "10000000", .revealed = "1"}, 0, "TotalQty Invalid or Too Large"},
      {"zero quantity", {.total = "0"}, 0, "TotalQty Invalid or Too Large"},
      {"letters in revealed", {.revealed = "x"}, 0, "Invalid Revealed Quantity"},
      {"revealed above total", {.total = "5", .revealed = "6"}, 0, "RevQty should be Less Than TotalQty"},
      {"blank revealed takes the total", {.revealed = "   "}, 1, ""},
      {"rate of 21400000", {.rate = "21400000"}, 1, ""},
      {"rate above it", {.rate = "21400000.01"}, 0, "Invalid Order Rate"},
      {"rate with a sign", {.rate = "-5"}, 0, "Illegal Characters in Rate"},
      {"rate of two points", {.rate = "1.2.3"}, 0, "Invalid Order Rate"},
      {"zero rate", {.rate = "0"}, 0, "Invalid Order Rate"},
      {"no client", {.client = ""}, 0, "No ClientId entered Or Invalid Client ID"},
      {"sell wins over buy", {.buy = true, .sell = true}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Validate(c.f, plain), c.result);
    EXPECT_EQ(Status(), c.status);
  }
  // None of these cases may ask the trader anything; refusals go to the status line alone.
  EXPECT_TRUE(boxes.empty());
  // Left by the last case, where both boxes were ticked.
  EXPECT_EQ(OrderEntryFields().common.sideText, "SELL");
  // A blank revealed quantity is also written back to its control, as the total of 10.
  Validate({.revealed = ""}, plain);
  EXPECT_EQ(platform::GetDlgItemText(window, kCommonRevealedQtyEdit), "10");
  EXPECT_EQ(OrderEntryFields().common.entrySource, 100);
}

TEST_F(CommonOrderTest, WarningsAndLimitsAskOrRefuse) {
  CommonOrderLimitValues limits;
  limits.quantityWarningOn = 1;
  limits.quantityWarningLimit = 10;
  // Captured by reference, so the changes made to limits further down take effect without setting
  // the hook again.
  OrderEntryFields().hooks.traderLimits = [&] { return limits; };
  answer = platform::IDNO;
  // A quantity equal to the warning limit already asks, and the answer No refuses the order.
  EXPECT_EQ(Validate({.total = "10"}, plain), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Current Order Qty = 10 \nWarning limit = 10 \nDo you still want to continue?");
  answer = platform::IDYES;
  EXPECT_EQ(Validate({.total = "10"}, plain), 1);

  // The warning is switched off so that only the buy limit can refuse the next orders.
  limits.quantityWarningOn = 0;
  limits.grossBuyCheck = 'Y';
  limits.grossBuyLeft = 1000.0;
  // 100.01 x 10 = 1000.10 is over the 1000 left, while 100 x 10 = 1000 uses it up exactly and
  // passes.
  EXPECT_EQ(Validate({.rate = "100.01", .total = "10"}, plain), 0);
  EXPECT_EQ(Status(), " Gross Buy Limit Exceeded");
  EXPECT_EQ(Validate({.rate = "100", .total = "10"}, plain), 1);
  EXPECT_DOUBLE_EQ(OrderEntryFields().common.orderValue, 1000.0);

  // This part runs only if the master has a Z group equity scrip.
  if (zGroup >= 0) {
    ComboBox(GetDlgItem(window, kCommonScripCombo)).SetItemData(0, uintptr_t(zGroup));
    boxes.clear();
    answer = platform::IDNO;
    // The default order is worth 1005, over the 1000 still left, so the recorded box also shows
    // that the group question comes before a limit refusal could end the checks.
    EXPECT_EQ(Validate({}, zGroup), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("'Z' GROUP"), std::string::npos);
  }
}

TEST(GetReferencePrice, LastTradeElseCloseElseNothing) {
  // Row 0 has both prices, row 1 only a close, and row 2 neither, which gives 0. Indexes -1 and 3
  // lie just outside the rows and give 0 too.
  std::vector<TouchlineRecord> rows(3, TouchlineRecord{});
  rows[0].LastTradedPrice = 12000;
  rows[0].Close = 11000;
  rows[1].Close = 11000;
  const auto& master = Market().state;
  EXPECT_EQ(GetReferencePriceByIndex(rows, 0), 12000);
  EXPECT_EQ(GetReferencePriceByIndex(rows, 1), 11000);
  EXPECT_EQ(GetReferencePriceByIndex(rows, 2), 0);
  EXPECT_EQ(GetReferencePriceByIndex(rows, -1), 0);
  EXPECT_EQ(GetReferencePriceByIndex(rows, 3), 0);
  // By code, the scrip's place in the master selects the touchline row, so the first scrip's code
  // leads to row 0.
  EXPECT_EQ(GetReferencePrice(master, rows, master.scripMaster[0].ScripCode), 12000);
  EXPECT_EQ(GetReferencePrice(master, rows, -5), 0);
}

}  // namespace
