// The basket order stores and the marks that give basket orders and trades
// the kind 'B', over the trades fixture's scrip master, order table and book.
#include <gtest/gtest.h>

#include <cstring>

#include "workstation/orderkinds/basket/basket_marks.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/trades/book/tests/trades_fixture.h"

namespace tradestest {
namespace {

// Starts with the three stores allocated and empty. Tests write records straight into the store
// and compare them with orders and trades of the shared fixture; message boxes are collected in
// boxes_ and answered with 1.
class BasketStoreTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    ResetBasketStore();
    BasketStore().services.showBox = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    ASSERT_EQ(AllocBasketOrderStore(), 1);
    ASSERT_EQ(AllocKilledBasketOrders(), 1);
    ASSERT_EQ(AllocBasketClientList(), 1);
  }
  void TearDown() override {
    ResetBasketStore();
    TradesTest::TearDown();
  }

  int32_t Record(uint64_t basketOrderId, int64_t orderId, int32_t code, uint16_t status, const char* client = "") {
    BasketOrderRecord* r = AppendBasketOrderRecord();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a method that returns one.
    EXPECT_NE(r, nullptr);
    r->BasketOrderId = basketOrderId;
    r->ExchangeOrderId = orderId;
    r->ScripCode = code;
    // OrderIndex is not set here and keeps the store's -1, so a test that needs an order links it
    // itself or lets the marking do so.
    r->Status = status;
    CopyBasketText(r->ClientId, client);
    return BasketStore().count - 1;
  }
};

TEST_F(BasketStoreTest, GrowthKeepsTheRecordsAndGivesNewOnesNoOrder) {
  for (int i = 0; i < 10; ++i) Record(1, 100 + i, kEquity, kBasketAccepted);
  EXPECT_EQ(BasketStore().records.size(), 10u);
  // The eleventh record overflows the ten slots and makes the store grow by ten. Pointers taken
  // before an append may then be stale, while indexes stay valid.
  Record(1, 110, kEquity, kBasketAccepted);
  ASSERT_EQ(BasketStore().records.size(), 20u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(int64_t(BasketRecordAt(i)->ExchangeOrderId), 100 + i);
  // The unused slots must already hold -1, because 0 is a valid index and would tie a new record
  // to the first order.
  for (int i = 11; i < 20; ++i) EXPECT_EQ(int32_t(BasketRecordAt(i)->OrderIndex), -1);

  // Eleven slots are in use, so nine appends fill the store to the limit of 20. The next one gives
  // null, leaves the count alone and shows one box.
  BasketStore().memoryLimit = 20;
  for (int i = 0; i < 9; ++i) ASSERT_NE(AppendBasketOrderRecord(), nullptr);
  EXPECT_EQ(AppendBasketOrderRecord(), nullptr);
  EXPECT_EQ(BasketStore().count, 20);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], kBasketExpansionFailureText);
}

TEST_F(BasketStoreTest, TradeMarksFollowOrderIdAndScripCode) {
  // The record is a killed one: its trades took place all the same and must be marked.
  Record(9, 77, kEquity, kBasketKilled);
  BookDirect("AEQ", 1, 'B', 'G', 10, 100, 77);
  BookDirect("AEQ", 2, 'B', 'G', 10, 100, 77);
  BookDirect("BSPREAD", 3, 'B', 'G', 10, 100, 77);  // same order id, another scrip
  BookDirect("AEQ", 4, 'B', 'G', 10, 100, 78);
  // An order id identifies an order only together with its scrip, so trade 3 keeps its 'G' despite
  // the id 77, and trade 4 keeps it because of the id 78.
  MarkBasketTrades();
  const char expected[] = {'B', 'B', 'G', 'G'};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(TradeAt(t)->Kind, expected[t]) << "trade " << t;
  EXPECT_TRUE(IsBasketOrder(kEquity, 77));
  EXPECT_FALSE(IsBasketOrder(kSpread, 77));
}

TEST_F(BasketStoreTest, OrderMarksTurnDownloadedRecordsIntoAcceptedOnes) {
  // The record knows scrip and order id but has neither an order index nor a client; marking
  // supplies both from the matching order and corrects the status from killed to accepted.
  const int32_t rec = Record(9, 77, kEquity, kBasketKilled);
  const int32_t other = AddOrder(kEquity, 78, 10, 'G');
  const int32_t order = AddOrder(kEquity, 77, 10, 'G');
  std::strcpy(OrderAt(order)->ClientId, "CL01");
  const int32_t building = Record(0, 0, kEquity, kBasketCreated);  // no exchange order id: names no order
  MarkBasketOrders();
  EXPECT_EQ(OrderAt(order)->OrderType, 'B');
  EXPECT_EQ(OrderAt(other)->OrderType, 'G');
  EXPECT_EQ(uint16_t(BasketRecordAt(rec)->Status), kBasketAccepted);
  EXPECT_EQ(int32_t(BasketRecordAt(rec)->OrderIndex), order);
  EXPECT_STREQ(BasketRecordAt(rec)->ClientId, "CL01");
  EXPECT_EQ(int32_t(BasketRecordAt(building)->OrderIndex), -1);

  // An IOC kill of the order: status 84 and a copy kept.
  MoveBasketOrderToKilled(other);  // no record of that order: nothing happens
  EXPECT_EQ(BasketStore().killedCount, 0);
  // For a killed record OrderIndex counts in the killed list instead of the order table, so it
  // becomes 0 for the first copy. Code that follows the index has to look at the status first.
  MoveBasketOrderToKilled(order);
  EXPECT_EQ(uint16_t(BasketRecordAt(rec)->Status), kBasketKilled);
  ASSERT_EQ(int32_t(BasketRecordAt(rec)->OrderIndex), 0);
  EXPECT_EQ(int64_t(KilledBasketOrderAt(0)->ExchangeOrderId), 77);
  EXPECT_EQ(uint16_t(KilledBasketOrderAt(0)->State), kBasketKilled);
}

TEST_F(BasketStoreTest, CompactionDropsDuplicatesAndTransientRecords) {
  struct Row {
    uint64_t basket;
    int64_t order;
    uint16_t status;
    bool kept;
  };
  // A duplicate has the same basket order and order id as an earlier record, whatever its status;
  // the first one stays. Order 70 under basket order 6 is no duplicate. Records without an order,
  // being deleted, part deleted or just created are dropped, which leaves (5,70), (5,71) and
  // (6,70).
  const Row rows[] = {
      {5, 70, kBasketAccepted, true},  {5, 70, kBasketAccepted, false}, {5, 70, kBasketKilled, false},
      {5, 71, kBasketRejected, true},  {5, 72, kBasketNoOrder, false},  {5, 73, kBasketDeleteRequested, false},
      {5, 74, kBasketPartDeleted, false}, {5, 75, kBasketCreated, false}, {6, 70, kBasketKilled, true},
  };
  for (const Row& r : rows) Record(r.basket, r.order, kEquity, r.status);
  ASSERT_EQ(CompactBasketOrderStore(), 1);
  std::vector<std::pair<uint64_t, int64_t>> kept, got;
  for (const Row& r : rows)
    if (r.kept) kept.emplace_back(r.basket, r.order);
  for (int32_t i = 0; i < BasketStore().count; ++i) got.emplace_back(uint64_t(BasketRecordAt(i)->BasketOrderId), int64_t(BasketRecordAt(i)->ExchangeOrderId));
  EXPECT_EQ(got, kept);
  EXPECT_EQ(int64_t(BasketRecordAt(3)->ExchangeOrderId), 0);  // zeroed behind the count
  // Order 71 moved from index 3 to index 1, so record indexes kept from before a compaction no
  // longer hold.
  EXPECT_EQ(FindBasketRecord(kEquity, 71), 1);
}

TEST_F(BasketStoreTest, ClientListHasOneEntryPerBasketOrder) {
  Record(5, 70, kEquity, kBasketAccepted, "CL01");
  Record(5, 71, kSpread, kBasketAccepted, "CL01");
  // A client id of blanks counts as present, unlike the empty one below, and its basket order is
  // filed under "--ALL--".
  Record(6, 72, kEquity, kBasketAccepted, "   ");
  Record(7, 73, kEquity, kBasketAccepted, "");  // no client: no entry
  Record(0, 74, kEquity, kBasketAccepted, "X");  // basket order id 0 is entry 0's
  ASSERT_EQ(BuildBasketClientList(), 1);
  const BasketStoreState& s = BasketStore();
  // Entry 0 is the fixed "--ALL--" entry. The two records of basket order 5 share one entry and
  // basket order 6 has the other, which makes three.
  ASSERT_EQ(s.clientCount, 3);
  EXPECT_STREQ(s.clients[0].ClientId, "--ALL--");
  EXPECT_STREQ(s.clients[1].ClientId, "CL01");
  EXPECT_EQ(uint64_t(s.clients[1].BasketOrderId), 5u);
  EXPECT_STREQ(s.clients[2].ClientId, "--ALL--");
  EXPECT_EQ(uint64_t(s.clients[2].BasketOrderId), 6u);
}

TEST_F(BasketStoreTest, ExecutedAmountIsInLakhs) {
  // -1.0 means that the basket order has no records, which keeps it apart from an amount of zero.
  EXPECT_EQ(GetBasketExecutedAmount(5), -1.0);
  Record(5, 70, kEquity, kBasketAccepted);
  BookDirect("AEQ", 1, 'B', 'B', 60, 25000, 70);
  BookDirect("AEQ", 2, 'B', 'B', 40, 25000, 70);
  BookDirect("AEQ", 3, 'B', 'B', 40, 25000, 71);  // another order
  // (60 + 40) shares at 250.00 are 25000 rupees, and a lakh is 100000, hence 0.25. The trade of
  // order 71 is left out because no record names that order.
  EXPECT_DOUBLE_EQ(GetBasketExecutedAmount(5), 0.25);
  EXPECT_EQ(GetBasketExecutedAmount(6), -1.0);
}

TEST_F(BasketStoreTest, UndoFreesTheBasketsRecordsAndOrderSlots) {
  Record(4, 60, kEquity, kBasketAccepted);
  BasketStoreState& s = BasketStore();
  // Records from this index on belong to the basket being built, and undoing removes them; the
  // record at index 0 lies before it and must survive.
  s.basketFirstRecord = s.count;
  const int32_t order = AddOrder(kEquity, 0, 10, 'G', kOriginBasketEntry);
  const int32_t rec = Record(0, 0, kEquity, kBasketCreated);
  BasketRecordAt(rec)->OrderIndex = order;
  // This record has no order, so undoing must pass over its index of -1 when it frees order slots.
  Record(0, 0, kSpread, kBasketNoOrder);
  s.nextRecordToSend = s.count;
  UndoBasketBuild();
  EXPECT_EQ(s.count, 1);
  // The send position stood behind the removed records and has to come back to the count, or
  // records added later would be skipped.
  EXPECT_EQ(s.nextRecordToSend, 1);
  EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderFree);
  EXPECT_EQ(int32_t(BasketRecordAt(rec)->ScripCode), 0);
  EXPECT_EQ(int32_t(BasketRecordAt(rec)->OrderIndex), -1);
  // The freed slot is offered again, so an abandoned basket does not use up the order table.
  EXPECT_EQ(NextFreeOrderSlot(), order);
  EXPECT_EQ(int64_t(BasketRecordAt(0)->ExchangeOrderId), 60);
}

}  // namespace
}  // namespace tradestest
