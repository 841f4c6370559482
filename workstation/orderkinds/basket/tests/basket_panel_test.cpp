// The basket order panel: what its rows and statistics line show, and its
// lists and commands over the real window layer (a dialog of the panel's
// own controls, dispatched as Basket Entry dispatches them).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/baskets.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_entry_window.h"
#include "workstation/orderkinds/basket/basket_notices.h"
#include "workstation/orderkinds/basket/basket_order_panel.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/trades/book/tests/trades_fixture.h"

using namespace platform;

namespace tradestest {
namespace {

// Commands arrive split: the low word names the control and the high word its notification. The
// two owner-draw messages carry a pointer to their structure in lParam, so a zero lParam falls
// through to 0, the answer for an unhandled message, instead of being dereferenced.
intptr_t PanelOnlyProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_COMMAND) return BasketPanelCommand(dialog, LOWORD(wParam), HIWORD(wParam));
  if (message == WM_DRAWITEM && lParam) return DrawBasketPanelItem(*reinterpret_cast<const DrawItemStruct*>(lParam));
  if (message == WM_COMPAREITEM && lParam)
    return CompareBasketPanelItems(*reinterpret_cast<const CompareItemStruct*>(lParam));
  return 0;
}

// The status line, client id control and Add button come on top of the panel's own items because
// the panel's commands act on them: Delete writes "No records present!" to the status line and
// disables Add while a deletion is under way.
std::vector<DialogItem> PanelTemplateItems() {
  std::vector<DialogItem> items = BasketPanelItems();
  items.push_back(dlg::EditText(kBasketStatus, {6, 94, 270, 12}));
  items.push_back(dlg::LText("", kBasketIdList, {6, 6, 70, 12}));
  items.push_back(dlg::PushButton("&Add", kBasketAdd, {236, 76, 40, 14}));
  return items;
}

// Each test starts from one basket, id 7 named "FLAG ONE", with two named scrips and empty order
// stores. The hooks replace the host, the question box and the executed amount, so a test sets
// amount_ or answer_ beforehand and reads requests_ and asked_ afterwards. Rows and statistics can
// be tested on records alone; lists and commands need OpenPanel first.
class BasketPanelTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    ResetBasketStore();
    ResetBasketNotices();
    ResetBasketBuild();
    ResetBasketTable();
    ResetBasketPanel();
    // The stores are allocated after the resets, and these are ASSERTs because the appends further
    // down write through the returned pointers unchecked.
    ASSERT_EQ(AllocBasketOrderStore(), 1);
    ASSERT_EQ(AllocKilledBasketOrders(), 1);
    ASSERT_EQ(AllocBasketClientList(), 1);
    ASSERT_EQ(AllocBasketTable(), 1);
    BasketMasterRecord* b = AppendBasket();
    b->BasketId = b->BaseBasketId = 7;
    std::strcpy(b->Name, "FLAG ONE");
    auto& master = ScripMaster().scripMaster;
    std::strcpy(master[size_t(IndexOf(kEquity))].DisplayName, "AEQ EQ");
    std::strcpy(master[size_t(IndexOf(kSpread))].DisplayName, "ASP EQ");
    // Basket order 555 has an executed amount and the others answer -1.0, which the statistics
    // line shows as a blank amount.
    BasketPanel().hooks.executedAmount = [this](uint64_t id) { return id == 555 ? amount_ : -1.0; };
    BasketNoticeState& n = BasketNotices();
    n.hooks.subTraderId = [] { return uint16_t(12); };
    // The bytes are copied into a string of exactly the sent length, so a test can check the size
    // of the request as well as its fields.
    n.hooks.sendHostRequest = [this](const void* request, int length) {
      requests_.emplace_back(static_cast<const char*>(request), size_t(length));
      return 0;
    };
    Baskets().hooks.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      asked_.emplace_back(text);
      return answer_;
    };
  }
  void TearDown() override {
    // Tests of rows and statistics open no window, hence the check. The window goes before the
    // resets so that it is not left open over state that has been cleared.
    if (window_) DestroyWindow(window_);
    ResetBasketPanel();
    ResetBasketTable();
    ResetBasketNotices();
    ResetBasketBuild();
    ResetBasketStore();
    TradesTest::TearDown();
  }

  // A record of basket order `basket` with a pending order of the scrip.
  int32_t Record(uint64_t basket, int32_t code, uint16_t status, int64_t orderId, const char* client = "C1") {
    // Money is held in hundredths: MorvalValue 2'000'000 shows as 20000.00 and Rate 10'000 as
    // 100.00. BasketId 7 ties the record to the basket of SetUp, whose name the statistics line
    // looks up.
    BasketOrderRecord* r = AppendBasketOrderRecord();
    r->BasketId = r->BaseBasketId = 7;
    r->BasketOrderId = basket;
    r->ScripCode = code;
    r->ExchangeOrderId = orderId;
    r->Status = status;
    r->MorvalValue = 2'000'000;
    r->BasketQty = 3;
    r->Protection = 2.5f;
    r->Weightage = 50;
    CopyBasketText(r->ClientId, client);
    // The record refers to its order by index, so the order must be added before its rate,
    // revealed quantity and stamp can be set through OrderAt.
    r->OrderIndex = AddOrder(code, orderId, 300);
    OrderAt(r->OrderIndex)->Rate = 10'000;
    OrderAt(r->OrderIndex)->RevealedQty = 300;
    // The first three numbers are the time that the statistics line prints as 10:05:07.
    SetOrderStamp(*OrderAt(r->OrderIndex), 10, 5, 7, 16, 12, 126);
    // An index is returned, not the pointer, because the store may move its records when it grows.
    // The new record is the last one, at count - 1.
    return BasketStore().count - 1;
  }
  // The client list is built from the records present at this moment and then copied into the
  // combo boxes, so records meant to be listed must be added before this call. A failed ASSERT
  // here only leaves this method, which is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
  void OpenPanel() {
    static const DialogTemplate kPanel{"BASKETPANELTEST", "Panel", WS_POPUP, DlgRect{0, 0, 282, 250}, DialogFont{"Arial", 8},
                                       PanelTemplateItems()};
    window_ = CreateDialog(kPanel, 0, PanelOnlyProc);
    ASSERT_NE(window_, 0u);
    ASSERT_EQ(BuildBasketClientList(), 1);
    FillBasketClientIds(window_);
  }
  // The order list and the statistics are list boxes and the id controls are combo boxes, and the
  // two kinds answer different count messages.
  LResult Items(int id) { return SendDlgItemMessage(window_, id, id == kBasketPanelOrderList || id == kBasketPanelStatistics ? LB_GETCOUNT : CB_GETCOUNT, 0, 0); }
  // The data of a combo item is an index into the store's client list, not the basket order id, so
  // the id is looked up there. Entries filtered out by the chosen client leave gaps in these
  // indexes.
  std::vector<uint64_t> ListedOrderIds() {
    std::vector<uint64_t> ids;
    for (LResult i = 0; i < Items(kBasketPanelOrderIds); ++i) {
      const auto entry = SendDlgItemMessage(window_, kBasketPanelOrderIds, CB_GETITEMDATA, WParam(i), 0);
      ids.push_back(uint64_t(BasketStore().clients[size_t(entry)].BasketOrderId));
    }
    return ids;
  }
  // Setting the selection from code sends no CBN_SELCHANGE, so the notification is sent by hand;
  // without it the order ids would stay those of the former client.
  void ChooseClient(int item) {
    SendDlgItemMessage(window_, kBasketPanelClientIds, CB_SETCURSEL, WParam(item), 0);
    SendMessage(window_, WM_COMMAND, MAKEWPARAM(kBasketPanelClientIds, CBN_SELCHANGE), 0);
  }
  void ChooseOrderId(uint64_t id) {
    const std::vector<uint64_t> ids = ListedOrderIds();
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) SendDlgItemMessage(window_, kBasketPanelOrderIds, CB_SETCURSEL, WParam(i), 0);
  }
  void Press(int id) { SendMessage(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::string Status() { return GetDlgItemText(window_, kBasketStatus); }

  Hwnd window_ = 0;
  double amount_ = 0.0325;
  int answer_ = IDYES;
  std::vector<std::string> requests_, asked_;
};

TEST_F(BasketPanelTest, RowsShowQuantitiesRatesAndColoursByTheRecordsState) {
  // Part executed: of 300, 100 are done and 200 still wait, and the row shows the order's own rate
  // of 100.00.
  const int32_t partly = Record(555, kEquity, kBasketAccepted, 7001);
  OrderAt(BasketRecordAt(partly)->OrderIndex)->PendingQty = 200;
  OrderAt(BasketRecordAt(partly)->OrderIndex)->ExecutedQty = 100;
  const int32_t done = Record(555, kSpread, kBasketAccepted, 7002);
  OrderRecord& d = *OrderAt(BasketRecordAt(done)->OrderIndex);
  // An executed value of 30450 over 300 gives the average 101.50, which the row shows in place of
  // the order's rate of 100.00.
  d.Side = 'S', d.PendingQty = 0, d.ExecutedQty = 300, d.ExecutedValue = 300 * 101.5;
  const int32_t rejected = Record(555, kEquity, kBasketAccepted, 7003);
  // The order is copied to the killed orders while the record still leads to it in the order
  // table; the status changes afterwards.
  ASSERT_EQ(CopyToKilledBasketOrders(rejected), 1);
  BasketRecordAt(rejected)->Status = kBasketRejected;
  const int32_t downloaded = Record(556, kSpread, kBasketKilled, 7004);
  // A killed record without an order is still drawn: name, weightage and order id come from the
  // record, while the quantities and the rate show 0.
  BasketRecordAt(downloaded)->OrderIndex = -1;
  const int32_t partDeleted = Record(555, kEquity, kBasketPartDeleted, 7005);
  OrderAt(BasketRecordAt(partDeleted)->OrderIndex)->ExecutedQty = 100;
  // The order still holds 200 pending, but the row of a part-deleted record must show 0 pending.
  // It also keeps the buy colour instead of turning grey.
  OrderAt(BasketRecordAt(partDeleted)->OrderIndex)->PendingQty = 200;
  const int32_t noOrder = Record(555, kEquity, kBasketAccepted, 7006);
  // An accepted record without an order has nothing to show, unlike the killed one above, so its
  // row is not drawn.
  BasketRecordAt(noOrder)->OrderIndex = -1;

  struct Case {
    int32_t record;
    ColorRef colour;
    // The columns are scrip name, total, executed and pending quantity, weightage, rate, and order
    // id with a "B". That letter is not the side: 7002 is a sell and still reads "7002B".
    std::array<std::string, 7> columns;
  } const cases[] = {
      {partly, RGB(0, 0, 200), {"AEQ EQ", "300", "100", "200", "50.00", "100.00", "7001B"}},
      {done, RGB(200, 0, 0), {"ASP EQ", "300", "300", "0", "50.00", "101.50", "7002B"}},
      {rejected, RGB(128, 128, 128), {"AEQ EQ", "300", "0", "0", "50.00", "100.00", "7003B"}},
      {downloaded, RGB(128, 128, 128), {"ASP EQ", "0", "0", "0", "50.00", "0", "7004B"}},
      {partDeleted, RGB(0, 0, 200), {"AEQ EQ", "300", "100", "0", "50.00", "100.00", "7005B"}},
  };
  for (const Case& c : cases) {
    const BasketPanelRow row = BasketOrderRow(c.record);
    EXPECT_TRUE(row.drawn) << c.record;
    EXPECT_EQ(row.colour, c.colour) << c.record;
    EXPECT_EQ(row.columns, c.columns) << c.record;
  }
  EXPECT_FALSE(BasketOrderRow(noOrder).drawn);
  // Six records exist, so 99 lies past the end; it gives an undrawn row and not a read outside the
  // store.
  EXPECT_FALSE(BasketOrderRow(99).drawn);
}

TEST_F(BasketPanelTest, StatisticsLineNamesSideBasketIndexQuantityProtectionTimeAndAmount) {
  // TotalWeightage is left unset here, so the line has no weightage part. The amount 0.0325 is cut
  // to two decimals and shown as 0.03L.
  const int32_t plain = Record(555, kEquity, kBasketAccepted, 7001);
  EXPECT_EQ(BuildBasketStatistics(plain),
            "Buy:FLAG ONE @ 20000.00 Qty: 3.00 Prot: 2.50 % Order Time: 10:05:07 ExecAmount: 0.03L.");
  const int32_t weighted = Record(556, kSpread, kBasketAccepted, 7002);
  // Each change alters one part of the line: a total weightage adds "@ 99.50%", a negative
  // protection leaves its place blank, and an unknown basket id leaves the name blank. Order 556
  // has the amount -1.0, so nothing follows "ExecAmount:".
  BasketRecordAt(weighted)->TotalWeightage = 99.5f;
  BasketRecordAt(weighted)->Protection = -1.0f;
  BasketRecordAt(weighted)->BasketId = 8;  // no basket of that id
  OrderAt(BasketRecordAt(weighted)->OrderIndex)->Side = 'S';
  EXPECT_EQ(BuildBasketStatistics(weighted),
            "Sell:  @ 20000.00 @ 99.50% Qty: 3.00 Prot:   Order Time: 10:05:07 ExecAmount: ");
  // Side and time come from the order, so without one the whole line is empty.
  BasketRecordAt(weighted)->OrderIndex = -1;
  EXPECT_EQ(BuildBasketStatistics(weighted), "");
}

TEST_F(BasketPanelTest, ClientChoiceListsItsBasketOrdersAndRefreshShowsTheirScripOrders) {
  // The two records of 555 must give one entry in the id list, and 557 belongs to the same client
  // as 555, with 556 of another client between them.
  Record(555, kEquity, kBasketAccepted, 7001);
  Record(555, kSpread, kBasketAccepted, 7002);
  Record(556, kEquity, kBasketCreated, 7003, "C2");
  Record(557, kEquity, kBasketAccepted, 7004);
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  EXPECT_EQ(Items(kBasketPanelClientIds), 3);  // --ALL--, C1, C2
  EXPECT_EQ(ListedOrderIds(), (std::vector<uint64_t>{555, 556, 557}));
  EXPECT_EQ(ShownBasketOrderId(window_), 555u);

  ChooseClient(1);
  EXPECT_EQ(ListedOrderIds(), (std::vector<uint64_t>{555, 557}));
  // Choosing a client fills the order ids but leaves the lists to Refresh. The first id, 555, is
  // then the one shown: its two scrip orders and one statistics line.
  Press(kBasketRefresh);
  EXPECT_EQ(Items(kBasketPanelOrderList), 2);
  EXPECT_EQ(Items(kBasketPanelStatistics), 1);
  EXPECT_NE(BasketPanel().statistics.find("ExecAmount: 0.03L."), std::string::npos);

  // A basket order whose records all wait for their first notice shows nothing.
  ChooseClient(2);
  ASSERT_EQ(ListedOrderIds(), (std::vector<uint64_t>{556}));
  Press(kBasketRefresh);
  EXPECT_EQ(Items(kBasketPanelOrderList), 0);
  EXPECT_EQ(Items(kBasketPanelStatistics), 0);
}

TEST_F(BasketPanelTest, DeleteAsksThenSendsTheBasketOrdersDeletion) {
  Record(555, kEquity, kBasketAccepted, 7001);
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // The check for records comes before the question, so neither a box nor a request follows.
  Press(kBasketDelete);  // nothing refreshed yet: nothing to delete
  EXPECT_EQ(Status(), "No records present!");
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(asked_.empty());

  Press(kBasketRefresh);
  // A refusal must leave the panel usable: nothing is sent and Add stays enabled.
  answer_ = IDNO;
  Press(kBasketDelete);
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kBasketAdd)));
  answer_ = IDYES;
  Press(kBasketDelete);
  EXPECT_EQ(asked_.back(), "Are you sure you Want to delete This basket order");
  ASSERT_EQ(requests_.size(), 1u);
  protocol::BasketDeleteRequest sent{};
  ASSERT_EQ(requests_[0].size(), sizeof sent);
  // Copied out because the string's bytes need not be aligned for the structure.
  std::memcpy(&sent, requests_[0].data(), sizeof sent);
  EXPECT_EQ(sent.code, protocol::kBasketDeleteCode);
  const uint64_t basketOrderId = sent.basketOrderId;
  EXPECT_EQ(basketOrderId, 555u);
  // The buttons wait for the host's reply.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kBasketAdd)));
}

TEST_F(BasketPanelTest, AcceptedNoticeOfANewBasketOrderListsItAndChoosesIt) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // This connects the notices to the open panel; the showStatistics call below goes through that
  // connection, as a notice would. With an empty store the client box holds just its "--ALL--"
  // item.
  WireBasketPanelSeams(window_);
  EXPECT_EQ(Items(kBasketPanelClientIds), 1);
  // The record is added after the panel was filled, so the new client and basket order can reach
  // the lists only through showStatistics.
  const int32_t r = Record(558, kEquity, kBasketAccepted, 7001, "C9");
  BasketNotices().window.showStatistics(r);
  EXPECT_EQ(Items(kBasketPanelClientIds), 2);
  EXPECT_EQ(ShownBasketOrderId(window_), 558u);
  EXPECT_EQ(Items(kBasketPanelStatistics), 1);
}

}  // namespace
}  // namespace tradestest
