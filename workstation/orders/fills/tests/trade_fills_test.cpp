// Fills applied to orders, the executed quantities rebuilt from the book, and
// the retry of parked confirmations on timer 9531.
#include <gtest/gtest.h>

#include "workstation/orders/fills/parked_trade_retry.h"
#include "workstation/orders/fills/trade_fills.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/book/unprocessed_trades.h"

namespace tradestest {
namespace {

class FillsTest : public TradesTest {
 protected:
  // The reset comes before the service is set, because a fresh FillState has lost whatever hooks
  // were set on the old one.
  void SetUp() override {
    TradesTest::SetUp();
    ResetFills();
    // The lambda reads downloadsDone_ at each call, so a test can switch the download state
    // between two fills.
    Fills().services.logonDownloadsDone = [this] { return downloadsDone_; };
  }
  bool downloadsDone_ = true;
};

// rate is the raw integer the message carries, while value is the expected sum after division by
// the scrip's divisor. result is the pending quantity ApplyTradeFill returns, or 0 for an ignored
// trade.
struct FillCase {
  const char* name;
  int32_t code;
  uint16_t state;
  bool downloadsDone;
  uint32_t lastTrade;
  int32_t orderQty, tradeQty, rate;
  int32_t result;
  int32_t executed;
  double value;
  uint16_t stateAfter;
};

// In the first row 4 at 12345 gives 4 * 123.45 = 493.8, and 10 - 4 leaves 6 pending. Every message
// carries trade number 5, so against a last trade of 5 the guard ignores it while the downloads
// run and lets it through once they are over.
TEST_F(FillsTest, ApplyTradeFillByGuardDivisorAndState) {
  const FillCase cases[] = {
      {"partial fill stays pending", kEquity, kOrderPending, true, 0, 10, 4, 12345, 6, 4, 493.8, kOrderPending},
      {"last fill executes", kEquity, kOrderPending, true, 0, 10, 10, 100, 0, 10, 10, kOrderExecuted},
      {"currency: / 10000", kCurrency, kOrderPending, true, 0, 10, 2, 825000, 8, 2, 165, kOrderPending},
      {"delete awaited with quantity left: executed", kEquity, kOrderDeleteAwaited, true, 0, 10, 4, 100, 6, 4, 4,
       kOrderExecuted},
      {"downloads running, number not above the last: ignored", kEquity, kOrderPending, false, 5, 10, 4, 100, 0, 0, 0,
       kOrderPending},
      {"downloads over: the same number applies", kEquity, kOrderPending, true, 5, 10, 4, 100, 6, 4, 4, kOrderPending},
  };
  for (const FillCase& c : cases) {
    // A new table for each row keeps quantities and states of the row before out of the next one,
    // and makes order id 77 free to use again.
    ResetOrderTable();
    ASSERT_EQ(AllocOrderTable(), 1);
    downloadsDone_ = c.downloadsDone;
    const int32_t order = AddOrder(c.code, 77, c.orderQty, 'L', c.state);
    OrderAt(order)->LastTradeNo = c.lastTrade;
    const auto m = MessageOf({{.code = c.code, .number = 5, .quantity = c.tradeQty, .rate = c.rate, .orderId = 77}});
    EXPECT_EQ(ApplyTradeFill(order, 0, m), c.result) << c.name;
    EXPECT_EQ(int32_t(OrderAt(order)->ExecutedQty), c.executed) << c.name;
    EXPECT_NEAR(OrderAt(order)->ExecutedValue, c.value, 1e-9) << c.name;
    EXPECT_EQ(uint16_t(OrderAt(order)->State), c.stateAfter) << c.name;
  }
  EXPECT_EQ(ApplyTradeFill(0, 3, MessageOf({{}})), 0);  // entry past the count
}

// The copy is a separate record taken before the fill, so it follows only because ApplyTradeFill
// finds the same scrip code and exchange order id in it: 10 - 3 leaves 7.
TEST_F(FillsTest, AFillLowersTheModifyCopyOfItsOrder) {
  const int32_t order = AddOrder(kEquity, 88, 10);
  OrderRecord copy = *OrderAt(order);
  Fills().services.modifyCopy = [&] { return &copy; };
  ApplyTradeFill(order, 0, MessageOf({{.quantity = 3, .orderId = 88}}));
  EXPECT_EQ(int32_t(copy.PendingQty), 7);
}

// Order 100 has two trades that are not next to each other in the book, so they form one run only
// after sorting: 10 + 10 = 20 executed, worth 10 * 2 + 10 * 4 = 60.
TEST_F(FillsTest, TheRebuildSetsExecutedQuantitiesAndCreatesOrdersForUnknownOnes) {
  const int32_t known = AddOrder(kEquity, 100, 50);
  // The rebuild leaves the pending quantity of a known order alone and derives the total from it:
  // 20 executed + 30 pending = 50.
  OrderAt(known)->PendingQty = 30;
  BookDirect("AEQ", 1, 'B', 'L', 10, 200, 100);
  BookDirect("EFUT", 2, 'S', 'L', 4, 1000, 300);     // no order: created
  BookDirect("AEQ", 3, 'B', 'L', 10, 400, 100);
  BookDirect("EFUT", 4, 'B', 'M', 5, 100, 400);      // 'M': passed over
  BookDirect("EFUT", 5, 'B', 'L', 5, 100, 500, 8);   // flag 8: no order made
  BookDirect("ZZGONE", 6, 'B', 'L', 5, 100, 600);    // unknown scrip: passed over
  const uint32_t firstBefore = TradeAt(0)->TradeNumber;
  EXPECT_EQ(RebuildExecutedQuantities(), 1);
  EXPECT_EQ(int32_t(OrderAt(known)->ExecutedQty), 20);
  EXPECT_EQ(int32_t(OrderAt(known)->TotalQty), 50);
  EXPECT_DOUBLE_EQ(OrderAt(known)->ExecutedValue, 60);
  const int32_t created = FindOrderIndex(kFuture, 300);
  ASSERT_GE(created, 0);
  // The created order takes the run's quantity of 4 as pending, revealed and executed alike, while
  // its total stays 0.
  EXPECT_EQ(uint16_t(OrderAt(created)->State), kOrderExecuted);
  EXPECT_EQ(int32_t(OrderAt(created)->TotalQty), 0);
  EXPECT_EQ(int32_t(OrderAt(created)->PendingQty), 4);
  EXPECT_EQ(int32_t(OrderAt(created)->RevealedQty), 4);
  EXPECT_EQ(int32_t(OrderAt(created)->ExecutedQty), 4);
  EXPECT_EQ(uint16_t(OrderAt(created)->Retention), kRetentionNone);
  EXPECT_EQ(FindOrderIndex(kFuture, 400), -1);
  EXPECT_EQ(FindOrderIndex(kFuture, 500), -1);
  EXPECT_EQ(uint32_t(TradeAt(0)->TradeNumber), firstBefore);  // the book keeps its order
  EXPECT_EQ(TradeCount(), 6);
}

TEST_F(FillsTest, AFullOrderTableStillRebuildsTheKnownOrders) {
  const int32_t known = AddOrder(kEquity, 100, 50);
  OrderAt(known)->PendingQty = 30;
  // No free slot and no growth.
  OrderTableState& table = OrderTable();
  // A limit equal to the records already held refuses another block, and turning each free slot
  // into a deleted one leaves none to hand out.
  table.memoryLimitRecords = table.HighestOrderIndex + 1;
  for (int32_t i = 0; i <= table.HighestOrderIndex; ++i)
    if (OrderRecord* r = OrderAt(i); r->State == kOrderFree) r->State = kOrderDeleted;
  BookDirect("EFUT", 2, 'S', 'L', 4, 1000, 300);  // no order, none can be made
  BookDirect("AEQ", 1, 'B', 'L', 10, 200, 100);
  // The result is still 1 although order 300 could not be made. The known order gets its 10
  // executed, and its total becomes 10 + 30 = 40.
  EXPECT_EQ(RebuildExecutedQuantities(), 1);
  EXPECT_EQ(int32_t(OrderAt(known)->ExecutedQty), 10);
  EXPECT_EQ(int32_t(OrderAt(known)->TotalQty), 40);
  EXPECT_EQ(FindOrderIndex(kFuture, 300), -1);
  EXPECT_TRUE(std::any_of(logs_.begin(), logs_.end(),
                          [](const std::string& l) { return l.find("no free order slot") != std::string::npos; }));
}

TEST_F(FillsTest, AnEmptyBookRebuildsNothing) { EXPECT_EQ(RebuildExecutedQuantities(), 0); }

TEST_F(FillsTest, RetryHandsBackOnlyRecordsWhoseOrdersAreAllKnown) {
  std::vector<int64_t> handed;
  // The hook notes the order id of the first entry, which is 1 for the first three records, so the
  // list shows how many were handed back rather than which.
  Fills().hooks.handBackParkedTrade = [&](const protocol::TradeConfirmMessage& m) {
    handed.push_back(int64_t(m.entries[0].exchangeOrderId));
  };
  AddOrder(kEquity, 1, 10);
  ASSERT_TRUE(ParkTradeConfirmation(MessageOf({{.orderId = 1}, {.orderId = 2}})));  // second unknown
  ASSERT_TRUE(ParkTradeConfirmation(MessageOf({{.orderId = 1}})));
  ASSERT_TRUE(ParkTradeConfirmation(MessageOf({{.number = 2, .orderId = 1}})));
  ASSERT_TRUE(ParkTradeConfirmation(MessageOf({{.orderId = 999}})));  // never had
  // The first record stays because its second entry names order 2, the last because of order 999.
  // The two between them go, which leaves 2 of the 4 parked.
  RetryParkedTrades();
  EXPECT_EQ(handed, (std::vector<int64_t>{1, 1}));  // two ready records in one tick
  EXPECT_EQ(UnprocessedTradeCount(), 2);
  // Order 2 was all the first record lacked, so the next tick hands it back and leaves just the
  // record for 999.
  AddOrder(kEquity, 2, 10);
  RetryParkedTrades();
  EXPECT_EQ(handed.size(), 3u);
  EXPECT_EQ(UnprocessedTradeCount(), 1);
  EXPECT_EQ(int64_t(Trades().unprocessed[0].entries[0].exchangeOrderId), 999);
}

// SetUp's reset left handBackParkedTrade unset, so the tick ends before it looks at a record, even
// though order 1 is known and the confirmation would be ready.
TEST_F(FillsTest, RetryWithoutTheTradesWindowKeepsEverythingParked) {
  AddOrder(kEquity, 1, 10);
  ASSERT_TRUE(ParkTradeConfirmation(MessageOf({{.orderId = 1}})));
  RetryParkedTrades();
  EXPECT_EQ(UnprocessedTradeCount(), 1);
}

}  // namespace
}  // namespace tradestest
