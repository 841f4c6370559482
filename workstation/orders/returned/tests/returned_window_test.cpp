// The "Returned Orders" window as the trader uses it: the filters (and the
// list they hold until "Show &All"), the sort, the re-submission and the
// saves' refusal of an empty list; and the cells the list draws.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/window/controls/basic.h"
#include "platform/window/controls/fields.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/returned_notices.h"
#include "workstation/orders/returned/returned_list.h"
#include "workstation/orders/returned/returned_notices.h"
#include "workstation/orders/returned/returned_window.h"
#include "workstation/orders/returned/tests/returned_fixture.h"

using namespace platform;

namespace returnedtest {
namespace {

// Runs the real "Returned Orders" window and checks its filters, sorting, re-submission, CSV saves
// and cell text. Returned orders are placed straight into the order table and listed through
// AddReturnedOrderItem; button presses and header clicks are then sent as messages. Results are
// read from the list rows, the status line and the recorded hook lines. The window shares the
// global order table and returned state with the base fixture, so it must be created after the
// base setup and destroyed before the base teardown.
class ReturnedWindowTest : public ReturnedTest {
 protected:
  void SetUp() override {
    ReturnedTest::SetUp();
    window_ = CreateReturnedOrdersWindow(0);
    ASSERT_NE(window_, 0u);
    ShowWindow(window_, SW_SHOW);
    ReturnedHooks& h = Returned().hooks;
    // fast_ is read when the button is pressed, so a test can switch the mode between two presses.
    h.fastOrderEntryMode = [this] { return fast_; };
    h.showOrderInOrderEntry = [this](int32_t i) { Note("entry-order:" + std::to_string(i)); };
    h.setOrderEntryClient = [this](std::string_view s, std::string_view c, bool on) {
      Note("entry-client:" + std::string(s) + "," + std::string(c) + "," + (on ? "on" : "off"));
    };
    h.saveReturnedOrdersCsv = [this](Hwnd, std::span<const int32_t> rows, int currency) {
      Note("csv:" + std::to_string(rows.size()) + "," + std::to_string(currency));
      return 1;
    };
    Returned().beep = [this] { Note("beep"); };
    Returned().shortClients = [this] { return &clients_; };
  }
  // The window goes first, while the state and the hooks it uses still exist.
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    ReturnedTest::TearDown();
  }

  // A returned order at a time of day with a reason, listed as a return lists it.
  int32_t ReturnedAt(int hour, uint32_t reason, int32_t qty, int32_t code = kEquity) {
    const int32_t i = Pending(code, 500 + next_, 'B', 2, qty);
    OrderRecord& o = *OrderAt(i);
    o.OrderStamp[0] = uint8_t(hour);
    o.ReturnReason = reason;
    o.State = kOrderReturned;
    AddReturnedOrderItem(i);
    return i;
  }
  void Press(int id) { SendMessage(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Sets the box and then sends the click, because the window reacts to the command and not just
  // to the mark.
  void Tick(int id) {
    CheckDlgButton(window_, id, BST_CHECKED);
    Press(id);
  }
  // Both pickers get the same day, so the hours alone decide which orders fall inside the range.
  void Times(int from, int to) {
    SystemTime a, b;
    a.wYear = b.wYear = 2026, a.wMonth = b.wMonth = 12, a.wDay = b.wDay = 15;
    a.wHour = uint16_t(from);
    b.wHour = uint16_t(to);
    DatePicker(GetDlgItem(window_, kReturnedFromTime)).Set(a);
    DatePicker(GetDlgItem(window_, kReturnedToTime)).Set(b);
  }
  // Builds the notification a list header would send, so no mouse input is needed.
  void ClickHeader(int column) {
    NmListView n;
    n.hdr.idFrom = kReturnedList;
    n.hdr.code = LVN_COLUMNCLICK;
    n.iSubItem = column;
    SendMessage(window_, WM_NOTIFY, kReturnedList, reinterpret_cast<LParam>(&n));
  }
  // The item data of a row is its order index, so rows can be compared with the indexes ReturnedAt
  // gave.
  std::vector<int32_t> Rows() const {
    const ListView list(GetDlgItem(window_, kReturnedList));
    std::vector<int32_t> rows;
    for (int r = 0; r < list.ItemCount(); ++r) rows.push_back(int32_t(list.ItemData(r)));
    return rows;
  }
  std::string StatusText() const { return GetDlgItemText(window_, kReturnedStatus); }

  Hwnd window_ = 0;
  bool fast_ = false;
  ShortClientLists clients_;
};

// The three reasons fall into different categories: 1 is end of session, 1853 is other and 1920 is
// RRM. Choosing the RRM entry therefore leaves one row.
TEST_F(ReturnedWindowTest, AReasonFilterHoldsTheListUntilShowAll) {
  const int32_t eos = ReturnedAt(10, 1, 10);
  const int32_t other = ReturnedAt(11, 1853, 20);
  const int32_t rrm = ReturnedAt(12, 1920, 30);
  ASSERT_EQ(Rows(), (std::vector<int32_t>{eos, other, rrm}));
  Tick(kReturnedReasonCheck);
  ComboBox(GetDlgItem(window_, kReturnedReasonCombo)).SetCurSel(3);  // "RRM"
  Press(kReturnedFilter);
  EXPECT_EQ(Rows(), std::vector<int32_t>{rrm});
  EXPECT_EQ(StatusText(), "1 Returned Order Found");
  // Returned meanwhile: not shown while the filter holds the list.
  const int32_t late = Pending(kEquity, 77);
  protocol::ReturnedOrderNotice n{};
  n.code = 1853;
  n.count = 1;
  n.entries[0].scripCode = kEquity;
  n.entries[0].exchangeOrderId = 77;
  std::vector<uint8_t> m = Message();
  std::memcpy(m.data(), &n, sizeof n);
  SendMessage(window_, kReturnedNoticeMessage, 0, reinterpret_cast<LParam>(m.data()));
  EXPECT_EQ(uint16_t(OrderAt(late)->State), kOrderReturned);
  EXPECT_EQ(Rows(), std::vector<int32_t>{rrm});
  Press(kReturnedShowAll);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{eos, other, rrm, late}));
  EXPECT_EQ(StatusText(), "4 Returned Orders Found");
  EXPECT_EQ(IsDlgButtonChecked(window_, kReturnedReasonCheck), 0u);
}

// The range 10 to 11 keeps both end hours, and 11 to 11 is a valid range of a single moment. With
// 12 to 10 the list is emptied and the status line explains why.
TEST_F(ReturnedWindowTest, ATimeFilterKeepsBothEndsAndRefusesAnEarlierToTime) {
  const int32_t ten = ReturnedAt(10, 1, 10);
  const int32_t eleven = ReturnedAt(11, 1, 20);
  ReturnedAt(12, 1, 30);
  Tick(kReturnedTimeCheck);
  Times(10, 11);
  Press(kReturnedFilter);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{ten, eleven}));
  EXPECT_EQ(StatusText(), "2 Returned Orders Found");
  Times(11, 11);
  Press(kReturnedFilter);
  EXPECT_EQ(Rows(), std::vector<int32_t>{eleven});
  Times(12, 10);
  Press(kReturnedFilter);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(StatusText(), "From Time Should be less than To Time");
}

// Two refusals are tested in turn: no filter ticked, then a reason filter ticked with no reason
// chosen. Neither may touch the list.
TEST_F(ReturnedWindowTest, AFilterWithoutAChoiceIsRefused) {
  ReturnedAt(10, 1, 10);
  Press(kReturnedFilter);
  EXPECT_TRUE(Saw("box:Alert:Please select a filter option and try again")) << Events();
  Tick(kReturnedReasonCheck);
  Press(kReturnedFilter);
  EXPECT_TRUE(Saw("box:Alert:Please Select The Valid Reason")) << Events();
  EXPECT_EQ(Rows().size(), 1u);
}

// Quantities 30, 10 and 20 sort upwards as b, c, a on the first click and downwards on the second.
TEST_F(ReturnedWindowTest, HeaderClicksSortAndFlipTheDirection) {
  const int32_t a = ReturnedAt(10, 1, 30);
  const int32_t b = ReturnedAt(11, 1, 10);
  const int32_t c = ReturnedAt(12, 1, 20);
  ClickHeader(1);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{b, c, a}));
  ClickHeader(1);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{a, c, b}));
  ClickHeader(10);  // "Retain Till" does not sort
  EXPECT_EQ(Rows(), (std::vector<int32_t>{a, c, b}));
  // The first click on the time column here puts the latest order first: 12, 11, then 10. A newly
  // clicked column therefore does not have to start upwards.
  ClickHeader(7);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{c, b, a}));
}

// Row 0 is the trader's own order and row 1 a client's. The presses go from no selection, through
// fast entry mode, to a normal re-submission, and the first two must be refused with their own
// status texts.
TEST_F(ReturnedWindowTest, ReSubmitFillsOrderEntryWithTheShortClient) {
  const int32_t own = ReturnedAt(10, 1, 10);
  OrderAt(own)->ClientType = kClientTypeOwn;
  const int32_t client = ReturnedAt(11, 1, 20);
  std::strcpy(OrderAt(client)->ClientId, "FULL01");
  ShortClientRecord row{};
  // The active record maps the full id FULL01 to the short id S1, so order entry should receive
  // both with the client switch on.
  std::strcpy(row.ShortId, "S1");
  std::strcpy(row.ClientId, "FULL01");
  row.State = kShortClientActive;
  clients_.shortClients.push_back(row);
  Press(kReturnedResubmit);
  EXPECT_TRUE(Saw("beep"));
  EXPECT_EQ(StatusText(), "No Order Selected");
  ListView list(GetDlgItem(window_, kReturnedList));
  list.Select(1);
  fast_ = true;
  Press(kReturnedResubmit);
  EXPECT_EQ(StatusText(), "To Submit Order, Use \"Normal Order Entry\" Window");
  fast_ = false;
  Press(kReturnedResubmit);
  EXPECT_EQ(StatusText(), "Modify and Submit From \"Order Entry\" Window");
  EXPECT_TRUE(Saw("entry-order:" + std::to_string(client)));
  EXPECT_TRUE(Saw("entry-client:S1,FULL01,on")) << Events();
  // Clears the selection before row 0 is chosen, so the client's row does not stay selected with
  // it.
  list.Select(-1, false);
  list.Select(0);
  Press(kReturnedResubmit);
  // For an own order the id C1 goes in the first field, the second stays empty and the switch is
  // off.
  EXPECT_TRUE(Saw("entry-client:C1,,off")) << Events();
}

// With no rows, the message box takes the place of the save call. The currency save hands over the
// listed equity order as well, so the currency flag does not filter the rows before the hook sees
// them.
TEST_F(ReturnedWindowTest, TheCsvSavesRefuseAnEmptyList) {
  SendMessage(window_, WM_SYSCOMMAND, kSaveRetOrdersCsvItem, 0);
  EXPECT_TRUE(Saw("box:MESSAGE:No Return Orders present to Save")) << Events();
  EXPECT_FALSE(Saw("csv:0,0"));
  ReturnedAt(10, 1, 10);
  SendMessage(window_, WM_SYSCOMMAND, kSaveCurrencyRetOrdersCsvItem, 0);
  EXPECT_TRUE(Saw("csv:1,1")) << Events();
}

TEST_F(ReturnedWindowTest, CellsShowTheOrderAsTheListDrawsIt) {
  const int32_t lot = ReturnedAt(9, 1920, 10);
  OrderRecord& o = *OrderAt(lot);
  o.OrderType = 'O';
  // For type 'O' the id 10,000,005 is drawn as "5O", without its leading ten million; type 'L'
  // shows the whole number.
  SetOrderKey(lot, kEquity, 10'000'005);
  o.OrderStamp[1] = 5;
  o.OrderStamp[2] = 7;
  o.Retention = 1;
  EXPECT_EQ(ReturnedCellText(o, 0), " B ");
  EXPECT_EQ(ReturnedCellText(o, 3), "500010");
  EXPECT_EQ(ReturnedCellText(o, 4), "ABC");
  EXPECT_EQ(ReturnedCellText(o, 5), "123.45");
  EXPECT_EQ(ReturnedCellText(o, 7), "09:05:07");
  EXPECT_EQ(ReturnedCellText(o, 8), "5O");
  EXPECT_EQ(ReturnedCellText(o, 10), "EOSESS");
  EXPECT_EQ(ReturnedCellText(o, 11), "Cancel RRM Order");
  o.OrderType = 'L';
  EXPECT_EQ(ReturnedCellText(o, 8), "10000005L");
  const int32_t fx = ReturnedAt(9, 1, 10, kCurrency);
  // Currency rates carry four decimals and the others two: 834500 is drawn as 83.4500, while 12345
  // on the equity is 123.45. A rate of zero leaves the cell empty.
  OrderAt(fx)->Rate = 834500;
  EXPECT_EQ(ReturnedCellText(*OrderAt(fx), 5), "83.4500");
  OrderAt(fx)->Rate = 0;
  EXPECT_EQ(ReturnedCellText(*OrderAt(fx), 5), "");
}

}  // namespace
}  // namespace returnedtest
