// A confirmation through the trade thread's half (ProcessQueuedTrade) and the
// trades window's half (DrainPaintQueue): what enters the book, what is
// parked, what is shown, filled and valued, by kind and flags.
#include <gtest/gtest.h>

#include "workstation/orders/fills/trade_fills.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/book/unprocessed_trades.h"
#include "workstation/trades/pipeline/trade_painting.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/trade_thread.h"
#include "workstation/trades/pipeline/traded_net_value.h"

namespace tradestest {
namespace {

class TradeBookingTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    ResetTradePipeline();
    ResetFills();
    Fills().services.logonDownloadsDone = [] { return true; };
  }
  void Deliver(const protocol::TradeConfirmMessage& m) {
    ProcessQueuedTrade(QueueEntryOf(m));
    DrainPaintQueue();
  }
};

struct KindCase {
  const char* name;
  Trade trade;
  bool withOrder;
  int32_t booked;        // trades in the book after
  int32_t parked;        // records in the unprocessed store after
  size_t shown;          // trades list items
  int32_t dealCode;      // of the booked trade
  int32_t pendingAfter;  // of the order, when there is one
  int32_t netBuyQty;     // of the scrip's row
  double equityNetValue;
};

TEST_F(TradeBookingTest, ConfirmationsAreBookedByKindAndFlags) {
  const KindCase cases[] = {
      {"'L' with its order", {.kind = 'L', .orderId = 11}, true, 1, 0, 1, 7, 0, 10, 100000},
      {"'G' without its order: parked whole", {.kind = 'G', .orderId = 12}, false, 0, 1, 0, 0, 0, 0, 0},
      {"'O': booked at once, deal code 0, filled by lookup", {.kind = 'O', .orderId = 13}, true, 1, 0, 1, 0, 0, 0, 100000},
      {"'A': in the book and positions, not shown", {.kind = 'A', .orderId = 14}, false, 1, 0, 0, 7, 0, 10, 0},
      {"flag 16: no order lookup", {.kind = 'L', .orderId = 15, .flags = 16}, false, 1, 0, 1, 7, 0, 10, 100000},
      {"flag 32: outside values", {.kind = 'L', .orderId = 16, .flags = 32}, true, 1, 0, 1, 7, 0, 10, 0},
      {"unknown scrip: dropped", {.code = kUnknown, .kind = 'L', .orderId = 17}, false, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const KindCase& c : cases) {
    TearDown();
    SetUp();
    const int32_t order = c.withOrder ? AddOrder(c.trade.code, c.trade.orderId, c.trade.quantity, c.trade.kind) : -1;
    Deliver(MessageOf({c.trade}));
    EXPECT_EQ(TradeCount(), c.booked) << c.name;
    EXPECT_EQ(UnprocessedTradeCount(), c.parked) << c.name;
    EXPECT_EQ(rows_.size(), c.shown) << c.name;
    if (c.booked) {
      EXPECT_EQ(int32_t(TradeAt(0)->DealCode), c.dealCode) << c.name;
      EXPECT_STREQ(TradeAt(0)->ClientId, "C1") << c.name;
    }
    if (order >= 0) {
      EXPECT_EQ(int32_t(OrderAt(order)->PendingQty), c.pendingAfter) << c.name;
    }
    EXPECT_EQ(NetPositionOf(IndexOf(c.trade.code)) ? NetPositionOf(IndexOf(c.trade.code))->BuyQty : 0, c.netBuyQty)
        << c.name;
    EXPECT_DOUBLE_EQ(TradedNetValueOf('E'), c.equityNetValue) << c.name;
  }
}

TEST_F(TradeBookingTest, TheSameConfirmationTwiceCountsOnce) {
  const int32_t order = AddOrder(kEquity, 21, 20);
  const auto m = MessageOf({{.number = 1, .orderId = 21}, {.number = 2, .orderId = 21}});
  Deliver(m);
  Deliver(m);
  EXPECT_EQ(TradeCount(), 2);
  EXPECT_EQ(rows_.size(), 2u);
  EXPECT_EQ(int32_t(OrderAt(order)->ExecutedQty), 20);
  EXPECT_EQ(NetPositionOf(IndexOf(kEquity))->BuyQty, 20);
  EXPECT_EQ(Trades().shownTradeCount, 2);
  EXPECT_EQ(Trades().tickerCount.load(), 2);
}

bool Logged(const std::vector<std::string>& logs, const std::string& a, const std::string& b) {
  return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) {
    return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
  });
}

// Three entries of one confirmation, each with its own order of 10: what
// stops one entry stops only that entry, through the trade thread and the
// hand-back alike.
struct BatchCase {
  const char* name;
  int32_t middleCode;    // scrip of the middle entry
  bool bookFull;         // the book can take one trade only and cannot grow
  bool middleBooked;     // the middle trade is in the book before
  bool retried;          // handed back (1131) instead of through the trade thread
  int32_t booked;        // trades in the book after
  size_t shown;          // trades list items
  int32_t pendingFirst, pendingMiddle, pendingLast;
  const char* logged;    // a log line naming the stopped entry, or empty
};

TEST_F(TradeBookingTest, ABatchIsAppliedEntryByEntry) {
  const BatchCase cases[] = {
      {"all known", kEquity, false, false, false, 3, 3, 0, 0, 0, ""},
      {"unknown middle scrip", kUnknown, false, false, false, 2, 2, 0, 10, 0, "unknown scrip"},
      {"unknown middle scrip handed back", kUnknown, false, false, true, 2, 2, 0, 10, 0, "unknown scrip"},
      {"middle already booked", kEquity, false, true, false, 3, 2, 0, 10, 0, ""},
      {"book full after the first", kEquity, true, false, false, 1, 1, 0, 10, 10, "the trade book is full"},
  };
  for (const BatchCase& c : cases) {
    TearDown();
    SetUp();
    const int32_t first = AddOrder(kEquity, 71, 10);
    const int32_t middle = AddOrder(kEquity, 72, 10);
    const int32_t last = AddOrder(kEquity, 73, 10);
    if (c.middleBooked) BookDirect("AEQ", 2, 'B');
    if (c.bookFull) {
      Trades().memoryLimitRecords = Trades().lastTradeIndex.load() + 1;
      Trades().lastTradeIndex = c.middleBooked ? 1 : 0;
    }
    const auto m = MessageOf({{.number = 1, .orderId = 71},
                              {.code = c.middleCode, .number = 2, .orderId = 72},
                              {.number = 3, .orderId = 73}});
    if (c.retried) HandleRetriedTrade(m, 1);
    else Deliver(m);
    EXPECT_EQ(TradeCount(), c.booked) << c.name;
    EXPECT_EQ(rows_.size(), c.shown) << c.name;
    EXPECT_EQ(int32_t(OrderAt(first)->PendingQty), c.pendingFirst) << c.name;
    EXPECT_EQ(int32_t(OrderAt(middle)->PendingQty), c.pendingMiddle) << c.name;
    EXPECT_EQ(int32_t(OrderAt(last)->PendingQty), c.pendingLast) << c.name;
    EXPECT_EQ(UnprocessedTradeCount(), 0) << c.name;
    if (*c.logged) {
      EXPECT_TRUE(Logged(logs_, c.logged, "trade number 2")) << c.name;
    }
    // Delivered again: every entry that was booked is a duplicate now.
    const int32_t before = TradeCount();
    const size_t shownBefore = rows_.size();
    Deliver(m);
    EXPECT_EQ(TradeCount(), before) << c.name;
    EXPECT_EQ(rows_.size(), shownBefore) << c.name;
    EXPECT_EQ(int32_t(OrderAt(first)->PendingQty), c.pendingFirst) << c.name;
  }
}

TEST_F(TradeBookingTest, AParkedConfirmationIsBookedOnceItsOrderIsKnown) {
  Deliver(MessageOf({{.kind = 'G', .orderId = 41}}));
  ASSERT_EQ(UnprocessedTradeCount(), 1);
  const int32_t order = AddOrder(kEquity, 41, 10, 'G');
  const protocol::TradeConfirmMessage parked = Trades().unprocessed[0];
  HandleRetriedTrade(parked, 1);
  RemoveUnprocessedTrade(0);
  EXPECT_EQ(TradeCount(), 1);
  EXPECT_EQ(rows_.size(), 1u);
  EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderExecuted);
  EXPECT_EQ(NetPositionOf(IndexOf(kEquity))->BuyQty, 10);
  // Handed back again (a second window's retry): nothing counts twice.
  HandleRetriedTrade(parked, 1);
  EXPECT_EQ(TradeCount(), 1);
  EXPECT_EQ(NetPositionOf(IndexOf(kEquity))->BuyQty, 10);
}

TEST_F(TradeBookingTest, ARecordThatCannotBeParkedAgainIsReported) {
  Trades().unprocessedLimit = 0;
  HandleRetriedTrade(MessageOf({{.kind = 'L', .orderId = 51}}), 1);
  EXPECT_EQ(TradeCount(), 0);
  EXPECT_NE(std::find(boxes_.begin(), boxes_.end(), std::string(kTradeNotProcessedText)), boxes_.end());
}

TEST_F(TradeBookingTest, ASoldCallIsValuedByItsExposure) {
  Deliver(MessageOf({{.code = kCall, .side = 'S', .kind = 'O', .quantity = 2, .rate = 3000}}));
  // (strike 10000 - 3000) x 2, subtracted from the derivatives.
  EXPECT_DOUBLE_EQ(TradedNetValueOf('D'), -14000);
}

TEST_F(TradeBookingTest, NetValueSidesAsText) {
  AccumulateTradedNetValue(100, "b", 'E');
  AccumulateTradedNetValue(30, "S", 'E');
  AccumulateTradedNetValue(1000, "X", 'E');
  EXPECT_DOUBLE_EQ(TradedNetValueOf('E'), 70);
}

TEST_F(TradeBookingTest, TheRebuildPaintsTheHeldRecordFirst) {
  AddOrder(kEquity, 61, 10);
  // The thread's record waits as the held record (as when PUQ is full).
  ProcessQueuedTrade(QueueEntryOf(MessageOf({{.orderId = 61}})));
  {
    ipc::PaintQueueEntry record;
    {
      // Taken out of PUQ again, as if it never got in.
      std::lock_guard lock(TradePipeline().heldMutex);
      ASSERT_FALSE(TradePipeline().held);
    }
    HostLinkState& link = HostLink();
    record = link.puq[0];
    link.puq[0].full = 0;
    link.puqWrite = 0;
    std::lock_guard lock(TradePipeline().heldMutex);
    TradePipeline().held = record;
  }
  PaintEveryBookedRecord();
  EXPECT_EQ(rows_.size(), 1u);
  EXPECT_FALSE(TradePipeline().held);
  EXPECT_EQ(DrainPaintQueue(), 0);
}

TEST_F(TradeBookingTest, AFullTickerStoreLosesOnlyTheLineNotTheTrade) {
  Trades().tickerMemoryLimitLines = 1000;
  for (uint32_t n = 1; n <= 1001; ++n) Deliver(MessageOf({{.number = n, .flags = 16}}));
  EXPECT_EQ(TradeCount(), 1001);
  EXPECT_EQ(rows_.size(), 1001u);
  EXPECT_EQ(Trades().tickerCount.load(), 1000);
  EXPECT_EQ(NetPositionOf(IndexOf(kEquity))->BuyQty, 10010);
  EXPECT_NE(std::find(boxes_.begin(), boxes_.end(), std::string(kTickerExpansionFailureText)), boxes_.end());
}

TEST_F(TradeBookingTest, TheAdministratorViewTakesTheEntryAtTheReadPositionAndClearsIt) {
  HostLinkState& link = HostLink();
  link.tuq[0] = QueueEntryOf(MessageOf({{.number = 9}}));
  uint8_t message[ipc::kUmsMessageSize] = {};
  EXPECT_EQ(ReadTradeUmsEntry(message), 1);
  EXPECT_EQ(uint32_t(link.tuq[0].full), 0u);
  EXPECT_EQ(link.tuqRead, 1u);
  protocol::TradeConfirmMessage m{};
  std::memcpy(&m, message, sizeof m);
  EXPECT_EQ(uint32_t(m.entries[0].tradeNumber), 9u);
  EXPECT_EQ(ReadTradeUmsEntry(message), 0);
}

}  // namespace
}  // namespace tradestest
