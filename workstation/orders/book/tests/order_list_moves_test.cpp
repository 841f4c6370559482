// The moves of an order's row between the book lists, over lists that keep
// only the order index per row, as the book windows' list views do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/support/packed_value.h"
#include "workstation/orders/book/tests/order_book_fixture.h"

namespace orderbooktest {
namespace {

using testsupport::Value;

// The three vectors play the book windows' lists: each element is an order index and its position
// is the row number. Install points the order table's list hooks at these vectors, so the book
// functions under test edit them directly. Requests that change no row are logged as text in
// events, in call order. The tests set selected and frozen by hand, and nothing here updates them
// as rows move.
struct FakeLists {
  std::vector<int32_t> pending, executed, returned;
  int selected = -1;
  bool frozen = false;
  std::vector<std::string> events;  // what the book windows were asked besides rows

  static int Find(const std::vector<int32_t>& rows, int32_t order) {
    auto it = std::find(rows.begin(), rows.end(), order);
    return it == rows.end() ? -1 : int(it - rows.begin());
  }
  // A row past the end appends instead of failing. A negative row does too: -1 becomes the largest
  // size_t, and min brings it down to the row count.
  static void Insert(std::vector<int32_t>& rows, int row, int32_t order) {
    rows.insert(rows.begin() + std::min<size_t>(size_t(row), rows.size()), order);
  }

  // The hooks capture this object, so it must stay alive and in place for as long as the order
  // table may call them.
  void Install(OrderListHooks& l) {
    l.pendingFilteredInsert = [this](int32_t order) { pending.push_back(order); };
    l.findPendingRow = [this](int32_t order) { return Find(pending, order); };
    l.insertPendingRow = [this](int row, int32_t order) { Insert(pending, row, order); };
    // The row is not checked, so a -1 from Find must never reach here; erasing before begin() is
    // undefined.
    l.deletePendingRow = [this](int row) { pending.erase(pending.begin() + row); };
    l.pendingRowCount = [this] { return int(pending.size()); };
    l.selectedPendingRow = [this] { return selected; };
    l.setPendingRowFocus = [this](int row, bool) { events.push_back("focus " + std::to_string(row)); };
    l.blankPendingFooter = [this] { events.push_back("footer blank"); };
    // Only the mode is logged and the order index is dropped, so the expected events say nothing
    // about which order the totals were refreshed for.
    l.refreshPendingTotals = [this](int32_t, int mode) { events.push_back("totals " + std::to_string(mode)); };
    l.postPendingSort = [this](uint32_t message) { events.push_back("sort " + std::to_string(message)); };
    l.clearModifyPanel = [this] { events.push_back("modify panel cleared"); };
    l.findExecutedRow = [this](int32_t order) { return Find(executed, order); };
    l.insertExecutedRow = [this](int row, int32_t order) { Insert(executed, row, order); };
    l.deleteExecutedRow = [this](int row) { executed.erase(executed.begin() + row); };
    l.sortExecutedRows = [this] { events.push_back("executed sorted"); };
    l.insertReturnedRow = [this](int row, int32_t order) { Insert(returned, row, order); };
    l.returnedListFrozen = [this] { return frozen; };
  }
};

class OrderListMovesTest : public OrderBookTest {
 protected:
  // The base SetUp resets and allocates the order table, so the hooks are installed after it.
  void SetUp() override {
    OrderBookTest::SetUp();
    lists_.Install(OrderTable().lists);
  }
  FakeLists lists_;
};

TEST_F(OrderListMovesTest, ExecutedBookKeepsOneRowPerFilledOrder) {
  OrderAt(4)->State = kOrderPending;
  AddExecutedOrderItem(4);  // nothing executed: state 7, no row
  EXPECT_EQ(Value(OrderAt(4)->State), kOrderExecuted);
  EXPECT_TRUE(lists_.executed.empty());
  EXPECT_EQ(OrderTable().executedRowCount, 0);

  OrderAt(5)->State = kOrderPending;
  OrderAt(5)->ExecutedQty = 10;
  OrderAt(6)->State = kOrderPending;
  OrderAt(6)->ExecutedQty = 10;
  AddExecutedOrderItem(5);
  AddExecutedOrderItem(6);
  AddExecutedOrderItem(5);  // again: its row is replaced, not doubled
  // Order 5 was first in and still ends up last: its old row is deleted and the new one goes to
  // the end.
  EXPECT_EQ(lists_.executed, (std::vector<int32_t>{6, 5}));
  EXPECT_EQ(OrderTable().executedRowCount, 2);
  RemoveExecutedOrderItem(6);
  // The second removal finds no row and must leave the count alone, so it goes from 2 to 1 and not
  // to 0.
  RemoveExecutedOrderItem(6);
  EXPECT_EQ(lists_.executed, std::vector<int32_t>{5});
  EXPECT_EQ(OrderTable().executedRowCount, 1);
}

TEST_F(OrderListMovesTest, PendingRowsComeAndGoWithTheirFooterAndSortThread) {
  EXPECT_EQ(AddPendingOrderItem(-1), 1);
  EXPECT_EQ(AddPendingOrderItem(1000), 1);
  EXPECT_TRUE(lists_.pending.empty()) << "an index outside the table lists nothing";

  InsertPendingOrderRow(7);
  InsertPendingOrderRow(8);
  InsertPendingOrderRow(7);  // listed already
  EXPECT_EQ(lists_.pending, (std::vector<int32_t>{8, 7}));
  // Three calls but two sort messages: the repeat for a listed order neither doubles the row nor
  // asks for another sort.
  EXPECT_EQ(std::count(lists_.events.begin(), lists_.events.end(), "sort 25025"), 2);

  lists_.events.clear();
  // In {8, 7}, row 1 is order 7, so its removal hits the selection. Order 8 is then at row 0 while
  // selected is still 1, so its removal does not clear the panel.
  lists_.selected = 1;
  RemovePendingOrderItem(7);  // the selected row: the modify panel goes first
  RemovePendingOrderItem(8);  // the last row: the footer is blanked
  EXPECT_TRUE(lists_.pending.empty());
  EXPECT_EQ(lists_.events, (std::vector<std::string>{"modify panel cleared", "totals 1", "sort 25026",
                                                     "footer blank", "totals 1", "sort 25026"}));
}

TEST_F(OrderListMovesTest, RefreshedRowKeepsItsPlaceAndReturnedRowsWaitWhileFrozen) {
  // Rows are pushed straight into the list, so events is still empty when the refresh starts.
  for (int32_t order : {1, 2, 3}) lists_.pending.push_back(order);
  RefreshPendingOrderItem(2, 1);
  EXPECT_EQ(lists_.pending, (std::vector<int32_t>{1, 2, 3}));
  // Order 2 sits at row 1 and nothing is selected, so the refreshed row gets the focus.
  EXPECT_EQ(lists_.events, std::vector<std::string>{"focus 1"});
  lists_.selected = 0;
  RefreshPendingOrderItem(2, 1);  // a row is selected: no focus for mode 1
  EXPECT_EQ(lists_.events.size(), 1u);

  lists_.frozen = true;
  AddReturnedOrderItem(3);
  EXPECT_TRUE(lists_.returned.empty());
  lists_.frozen = false;
  AddReturnedOrderItem(3);
  AddReturnedOrderItem(1);
  EXPECT_EQ(lists_.returned, (std::vector<int32_t>{3, 1}));
  // The add refused while frozen is not counted: three calls, two rows.
  EXPECT_EQ(OrderTable().returnedRowCount, 2);
}

}  // namespace
}  // namespace orderbooktest
