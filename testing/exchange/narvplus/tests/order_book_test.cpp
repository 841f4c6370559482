// The host's matching: price-time priority, the counterparty's levels
// around the reference, and what modifications do to priority.
#include <gtest/gtest.h>

#include <functional>

#include "testing/exchange/narvplus/order_book.h"

namespace order_book {
namespace {

using testexchange::BookError;
using testexchange::NewOrder;
using testexchange::OrderBook;

constexpr int64_t kScrip = 500001;

NewOrder Order(char side, int64_t price, int32_t quantity, uint64_t owner = 7) {
  NewOrder o;
  o.instrument = kScrip;
  o.side = side;
  o.price = price;
  o.quantity = quantity;
  o.owner = owner;
  return o;
}

OrderBook Book() {
  OrderBook book(OrderBook::Liquidity{3, 100});
  book.SetReference(kScrip, 1000, 5);
  return book;
}

TEST(OrderBook, TheCounterpartyQuotesAroundTheReference) {
  OrderBook book = Book();
  // Its levels appear with the instrument's first order.
  EXPECT_FALSE(book.BestAsk(kScrip));
  auto rested = book.Add(Order('B', 900, 10));
  EXPECT_TRUE(rested.executions.empty());
  EXPECT_TRUE(rested.resting);
  EXPECT_EQ(book.BestAsk(kScrip), 1000);
  EXPECT_EQ(book.BestBid(kScrip), 995);
  // Marketable orders trade at the resting prices, best first; the levels
  // are put back after the match.
  auto buy = book.Add(Order('B', 1005, 150));
  ASSERT_EQ(buy.executions.size(), 2u);
  EXPECT_EQ(buy.executions[0].price, 1000);
  EXPECT_EQ(buy.executions[0].quantity, 100);
  EXPECT_EQ(buy.executions[1].price, 1005);
  EXPECT_EQ(buy.executions[1].quantity, 50);
  EXPECT_EQ(buy.order.filled, 150);
  EXPECT_FALSE(buy.resting);
  EXPECT_EQ(book.BestAsk(kScrip), 1000);
  // A market order is crossed whole, past the counterparty's levels.
  auto market = book.Add(Order('S', 0, 1000));
  EXPECT_EQ(market.order.filled, 1000);
  EXPECT_EQ(market.order.quantity, 0);
  EXPECT_EQ(market.executions.back().price, market.executions[market.executions.size() - 2].price);
  // Immediate or cancel: what does not trade at once is cancelled.
  NewOrder ioc = Order('B', 1000, 130);
  ioc.immediateOrCancel = true;
  auto partly = book.Add(ioc);
  EXPECT_EQ(partly.order.filled, 100);
  EXPECT_EQ(partly.cancelled, 30);
  EXPECT_FALSE(partly.resting);
}

// Whatever trades, the counterparty's levels are full again once the book
// has answered: after each kind of change its three bids and three asks
// hold their 100 each (the traders' orders stay away from those prices).
TEST(OrderBook, TheCounterpartysLevelsAreFullAfterEveryChange) {
  OrderBook book = Book();
  int64_t resting = 0, other = 0;
  NewOrder marketWithRest = Order('S', 0, 30);
  marketWithRest.restPrice = 2100;
  marketWithRest.traded = 10;
  NewOrder ioc = Order('S', 990, 250);
  ioc.immediateOrCancel = true;
  struct Change {
    const char* name;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a buy resting below the bids", [&] { resting = book.Add(Order('B', 900, 50)).orderId; }},
      {"a sell resting above the asks", [&] { other = book.Add(Order('S', 2000, 50)).orderId; }},
      {"a buy over two asks", [&] { EXPECT_EQ(book.Add(Order('B', 1005, 150)).executions.size(), 2u); }},
      {"a market sell", [&] { EXPECT_FALSE(book.Add(Order('S', 0, 120)).executions.empty()); }},
      {"a market sell partly resting", [&] { EXPECT_FALSE(book.Add(marketWithRest).executions.empty()); }},
      {"an immediate-or-cancel sell", [&] { EXPECT_EQ(book.Add(ioc).cancelled, 50); }},
      {"a buy moved onto the asks", [&] { EXPECT_EQ(book.Modify(resting, 7, 1000, 50).executions.size(), 1u); }},
      {"a sell filled by the counterparty", [&] { EXPECT_TRUE(book.Cross(other, 20)); }},
      {"a sell cancelled", [&] { EXPECT_EQ(book.Cancel(other, 7).error, BookError::kNone); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.make();
    const OrderBook::Depth depth = book.DepthOf(kScrip, 3);
    ASSERT_EQ(depth.asks.size(), 3u);
    ASSERT_EQ(depth.bids.size(), 3u);
    for (int level = 0; level < 3; ++level) {
      EXPECT_EQ(depth.asks[size_t(level)].price, 1000 + 5 * level);
      EXPECT_EQ(depth.asks[size_t(level)].quantity, 100);
      EXPECT_EQ(depth.bids[size_t(level)].price, 995 - 5 * level);
      EXPECT_EQ(depth.bids[size_t(level)].quantity, 100);
    }
  }
}

TEST(OrderBook, PriceThenTimePriorityBetweenTraders) {
  OrderBook book = Book();
  const auto first = book.Add(Order('S', 1200, 10, 1)).orderId;
  const auto second = book.Add(Order('S', 1200, 10, 2)).orderId;
  const auto better = book.Add(Order('S', 1100, 10, 3)).orderId;
  // The counterparty's asks (1000..1010) go first, then the traders' by price, then time.
  auto sweep = book.Add(Order('B', 1200, 300 + 25, 4));
  ASSERT_EQ(sweep.executions.size(), 6u);
  EXPECT_EQ(sweep.executions[3].resting.orderId, better);
  EXPECT_EQ(sweep.executions[4].resting.orderId, first);
  EXPECT_EQ(sweep.executions[5].resting.orderId, second);
  EXPECT_EQ(sweep.executions[5].quantity, 5);
  EXPECT_EQ(book.Find(second)->quantity, 5);
  EXPECT_EQ(book.Find(second)->filled, 5);
  EXPECT_FALSE(book.Find(first));
}

TEST(OrderBook, ModificationsAndCancellations) {
  OrderBook book = Book();
  const auto a = book.Add(Order('B', 900, 10, 1)).orderId;
  const auto b = book.Add(Order('B', 900, 10, 2)).orderId;
  // Less quantity keeps the place in the queue.
  EXPECT_EQ(book.Modify(a, 1, 900, 8).error, BookError::kNone);
  EXPECT_EQ(book.OrdersOf(1).front().quantity, 8);
  // The counterparty's three bids above 900 go first, then a, then b.
  auto crossed = book.Add(Order('S', 900, 300 + 9, 3));
  ASSERT_EQ(crossed.executions.size(), 5u);
  EXPECT_EQ(crossed.executions[3].resting.orderId, a);
  EXPECT_EQ(crossed.executions[3].quantity, 8);
  EXPECT_EQ(crossed.executions[4].resting.orderId, b);
  EXPECT_EQ(crossed.executions[4].quantity, 1);
  EXPECT_FALSE(book.Find(a));
  // The new total counts what traded: 1 of b's 10 has, so 20 leaves 19 open.
  auto more = book.Modify(b, 2, 900, 20);
  EXPECT_EQ(more.error, BookError::kNone);
  EXPECT_EQ(more.order.quantity, 19);
  EXPECT_EQ(book.Modify(b, 2, 900, 1).error, BookError::kBadQuantity);
  EXPECT_EQ(book.Modify(b, 9, 900, 10).error, BookError::kNotOwner);
  EXPECT_EQ(book.Modify(b, 2, 0, 10).error, BookError::kBadPrice);
  EXPECT_EQ(book.Cancel(b, 9).error, BookError::kNotOwner);
  // A new price that crosses trades at once.
  auto moved = book.Modify(b, 2, 1000, 20);
  EXPECT_EQ(moved.error, BookError::kNone);
  ASSERT_EQ(moved.executions.size(), 1u);
  EXPECT_EQ(moved.executions[0].price, 1000);
  EXPECT_EQ(moved.executions[0].quantity, 19);
  EXPECT_FALSE(book.Find(b));
  EXPECT_EQ(book.Modify(b, 2, 900, 30).error, BookError::kUnknownOrder);
  // Cancelling takes the order out once.
  const auto c = book.Add(Order('S', 2000, 5, 1)).orderId;
  EXPECT_EQ(book.Cancel(c, 1).error, BookError::kNone);
  EXPECT_EQ(book.Cancel(c, 1).error, BookError::kUnknownOrder);
  EXPECT_TRUE(book.OrdersOf(1).empty());
  EXPECT_FALSE(book.Cross(123, 1));
}

TEST(OrderBook, CrossFillsARestingOrderOnDemand) {
  OrderBook book = Book();
  const auto id = book.Add(Order('S', 1500, 40)).orderId;
  auto part = book.Cross(id, 15);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->price, 1500);
  EXPECT_EQ(part->resting.quantity, 25);
  EXPECT_EQ(part->aggressor.side, 'B');
  auto rest = book.Cross(id, 0);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->quantity, 25);
  EXPECT_FALSE(book.Find(id));
  // An instrument without a reference takes its first order's price.
  NewOrder other = Order('B', 777, 5);
  other.instrument = 42;
  auto first = book.Add(other);
  EXPECT_EQ(first.order.filled, 5);
  EXPECT_EQ(first.executions[0].price, 777);
}

}  // namespace
}  // namespace order_book
