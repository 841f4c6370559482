// Each return event through the returned orders window's procedure: what it
// returns, with which reason, what it gives back and what it hands on.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/returned_notices.h"
#include "workstation/orders/returned/tests/returned_fixture.h"
#include "workstation/orders/returned/returned_notices.h"
#include "workstation/orders/returned/returned_window.h"

namespace returnedtest {
namespace {

// Drives ReturnedOrdersProc with return notices, session changes, end of day and scrip suspension,
// and checks which pending orders end up returned. Entries are packed into a raw message buffer,
// sent through the window procedure, and judged by the order records, the two list vectors and the
// recorded hook lines. An order counts as returned when its state, its reason and both lists
// agree. Orders have to be created before the notice is sent, because notices find them by scrip
// code and exchange id.
struct Entry {
  int32_t scripCode;
  int64_t orderId;
  int32_t returnCode = 2;
};

class ReturnedNoticeTest : public ReturnedTest {
 protected:
  // Means "use the number of entries". It lies outside the 16-bit range and cannot be -1, since a
  // negative count is itself one of the tested inputs.
  static constexpr int kAsMany = 1 << 20;
  void Send(uint32_t message, platform::WParam wParam, const std::vector<uint8_t>& bytes) {
    ReturnedOrdersProc(0, message, wParam, reinterpret_cast<platform::LParam>(bytes.data()));
  }
  // An explicit count may differ from the entries given, so a test can claim more than it fills
  // in. The entries themselves must fit the notice's fixed array, as the copy loop has no check.
  std::vector<uint8_t> Notice1182(int32_t code, const std::vector<Entry>& entries, int count = kAsMany) {
    std::vector<uint8_t> m = Message();
    protocol::ReturnedOrderNotice n{};
    n.code = code;
    n.count = int16_t(count != kAsMany ? count : int(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) n.entries[i] = {entries[i].scripCode, entries[i].orderId, {}};
    std::memcpy(m.data(), &n, sizeof n);
    return m;
  }
  // Fills all entries with one fixed time, 14:05:09 on day 15, so the stamp copied into the order
  // can be checked.
  std::vector<uint8_t> Notice3233(const std::vector<Entry>& entries, int64_t count = kAsMany) {
    std::vector<uint8_t> m = Message();
    protocol::Order3233Notice n{};
    n.code = 3233;
    n.count = int32_t(count != kAsMany ? count : int64_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      protocol::Order3233Entry& e = n.entries[i];
      e.scripCode = entries[i].scripCode;
      e.exchangeOrderId = entries[i].orderId;
      e.returnCode = entries[i].returnCode;
      e.year = 26, e.month = 12, e.day = 15, e.hour = 14, e.minute = 5, e.second = 9;
    }
    std::memcpy(m.data(), &n, sizeof n);
    return m;
  }
  // The index must have left the pending list as well as joined the returned one; the state alone
  // would not show a row left behind.
  void ExpectReturned(int32_t index, uint32_t reason) {
    EXPECT_EQ(uint16_t(OrderAt(index)->State), kOrderReturned) << index;
    EXPECT_EQ(uint32_t(OrderAt(index)->ReturnReason), reason) << index;
    EXPECT_FALSE(IsPending(index)) << index;
    EXPECT_TRUE(IsListedReturned(index)) << index;
  }
  void ExpectPending(int32_t index) {
    EXPECT_EQ(uint16_t(OrderAt(index)->State), kOrderPending) << index;
    EXPECT_TRUE(IsPending(index)) << index;
    EXPECT_FALSE(IsListedReturned(index)) << index;
  }
};

// Two known orders are returned, and the entry for id 99 matches nothing, so its zero-based
// position 2 is passed on as "2122:2". The whole notice is also forwarded, and the first order's
// booking is released at its full quantity of 100.
TEST_F(ReturnedNoticeTest, AnUnknownThirdEntryGoesToTheStopLossWindowByItsIndex) {
  const int32_t a = Pending(kEquity, 11);
  const int32_t b = Pending(kEquity, 12, 'S');
  Send(kReturnedNoticeMessage, 0, Notice1182(1853, {{kEquity, 11}, {kEquity, 12}, {kEquity, 99}}));
  ExpectReturned(a, 1853);
  ExpectReturned(b, 1853);
  EXPECT_TRUE(Saw("2122:2")) << Events();
  EXPECT_TRUE(Saw("forward:1182,754"));
  EXPECT_TRUE(Saw("release:0,100,12345")) << Events();
  EXPECT_TRUE(Saw("clear-modify"));
}

// The repeat names an order that is already returned. It is still found, so it is not handed to
// the stop-loss window, and the first reason, 1856, stays in place.
TEST_F(ReturnedNoticeTest, KnownOrdersSendNothingToTheStopLossWindowAndASecondNoticeChangesNothing) {
  const int32_t a = Pending(kEquity, 11);
  Send(kReturnedNoticeMessage, 0, Notice1182(1856, {{kEquity, 11}}));
  ExpectReturned(a, 1856);
  events_.clear();
  Send(kReturnedNoticeMessage, 0, Notice1182(1853, {{kEquity, 11}}));
  EXPECT_EQ(uint32_t(OrderAt(a)->ReturnReason), 1856u);
  EXPECT_EQ(returned_.size(), 1u);
  EXPECT_FALSE(Saw("2122:0")) << Events();
}

// The first entry names a live order in all three messages, so the order staying pending shows
// that a bad count rejects the whole notice, not just the excess entries.
TEST_F(ReturnedNoticeTest, CountsBeyondTheLayoutRefuseTheNotice) {
  const int32_t a = Pending(kEquity, 11);
  Send(kReturnedNoticeMessage, 0, Notice1182(1853, {{kEquity, 11}}, 23));
  Send(kNotice3233Message, 0, Notice3233({{kEquity, 11}}, 15));
  Send(kNotice3233Message, 0, Notice3233({{kEquity, 11}}, -1));
  ExpectPending(a);
}

// Code 17 in the second entry ends the loop: order 12 stays pending, and the unknown id 99 after
// it is never handed on as "2225:2". What came before the stop is kept, and the message is still
// forwarded once.
TEST_F(ReturnedNoticeTest, Notice3233StopsAtTheFirstCodeOutsideItsSet) {
  const int32_t a = Pending(kEquity, 11);
  const int32_t b = Pending(kEquity, 12);
  Send(kNotice3233Message, 0, Notice3233({{kEquity, 11, 2}, {kEquity, 12, 17}, {kEquity, 99, 2}}));
  ExpectReturned(a, 3233);
  EXPECT_EQ(int32_t(OrderAt(a)->ReturnDetail), 2);
  // The stamp keeps the hour at position 0 and the day at position 3.
  EXPECT_EQ(OrderAt(a)->OrderStamp[0], 14);
  EXPECT_EQ(OrderAt(a)->OrderStamp[3], 15);
  ExpectPending(b);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "forward:2224,904"), 1) << Events();
  EXPECT_FALSE(Saw("2225:2"));
}

// The unknown order comes first to show that it does not end the loop. The alert count of one
// shows that the known entry arms it and the unknown entry does not.
TEST_F(ReturnedNoticeTest, Notice3233HandsUnknownOrdersOnAndArmsThePcasAlertForKnownOnes) {
  const int32_t a = Pending(kEquity, 11);
  Send(kNotice3233Message, 0, Notice3233({{kEquity, 98, 31}, {kEquity, 11, 31}}));
  EXPECT_TRUE(Saw("2225:0")) << Events();
  ExpectReturned(a, 3233);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "pcas-alert"), 1) << Events();
}

// Orders return on a move from session 1, 2 or 3 into 4. Starting in 4 or 5, or moving to 3 or 5,
// leaves them pending. Even on a move that returns orders, end-of-today, IOC and currency orders
// stay.
TEST_F(ReturnedNoticeTest, ClosingSessionReturnsEosessOrdersOnlyFromATradingSessionIntoClosing) {
  struct Case {
    int current, next;
    bool returns;
  };
  for (const Case c : {Case{3, 4, true}, Case{1, 4, true}, Case{2, 4, true}, Case{4, 4, false}, Case{5, 4, false},
                       Case{3, 3, false}, Case{3, 5, false}}) {
    // Clears the previous case's orders and lines, so slot numbers start again at 0.
    SetUp();
    session_ = c.current;
    const int32_t eosess = Pending(kEquity, 11, 'B', kRetentionEndOfSession);
    const int32_t eotody = Pending(kEquity, 12, 'B', kRetentionEndOfToday);
    const int32_t ioc = Pending(kEquity, 13, 'B', kRetentionIoc);
    const int32_t currency = Pending(kCurrency, 14, 'B', kRetentionEndOfSession);
    ReturnedOrdersProc(0, kSessionChangeMessage, platform::WParam(c.next), 0);
    if (c.returns) {
      ExpectReturned(eosess, 1);
      // 100 units at 123.45 make 12345, negative because the usage is given back.
      EXPECT_TRUE(Saw("group:500010,-12345,B")) << Events();
      EXPECT_TRUE(Saw("recalculate"));
    } else {
      ExpectPending(eosess);
    }
    ExpectPending(eotody);
    ExpectPending(ioc);
    ExpectPending(currency);
  }
}

// The sold call is valued by exposure, not by rate: 5 units at 1000 give 5000, and a hundredth of
// that, negated, is the expected -50. The currency order has to stay pending.
TEST_F(ReturnedNoticeTest, EndOfDayLeavesCurrencyOrdersAndValuesSoldOptionsByExposure) {
  const int32_t equity = Pending(kEquity, 11);
  const int32_t currency = Pending(kCurrency, 12);
  const int32_t call = Pending(kCall, 13, 'S', 2, 5);
  ReturnedOrdersProc(0, kEndOfDayReturnMessage, 0, 0);
  ExpectReturned(equity, 1854);
  ExpectReturned(call, 1854);
  ExpectPending(currency);
  EXPECT_TRUE(Saw("group:700040,-50,S")) << Events();
}

// A spread whose legs the limits give back (answer 1) is returned and leaves
// the pending list; one whose legs they cannot (0) is returned (State 6) but
// keeps its pending row, not listed as returned.
TEST_F(ReturnedNoticeTest, ASpreadTheLimitsCannotGiveBackStaysListed) {
  // Both answers set the state and the reason and recalculate the limits; they differ in what
  // happens to the list rows.
  for (const int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    SetUp();
    spreadAnswer_ = answer;
    const int32_t spread = Pending(kSpread, 11);
    ReturnedOrdersProc(0, kEndOfDayReturnMessage, 0, 0);
    if (answer == 1) {
      ExpectReturned(spread, 1854);
    } else {
      EXPECT_EQ(uint16_t(OrderAt(spread)->State), kOrderReturned);
      EXPECT_EQ(uint32_t(OrderAt(spread)->ReturnReason), 1854u);
      EXPECT_TRUE(IsPending(spread));
      EXPECT_FALSE(IsListedReturned(spread));
    }
    // The quantity goes to the limits negated, -100 for an order of 100, whatever the answer turns
    // out to be.
    EXPECT_TRUE(Saw("spread:-100")) << Events();
    EXPECT_TRUE(Saw("recalculate")) << Events();
  }
}

TEST_F(ReturnedNoticeTest, ASuspendedScripReturnsItsOrdersAndAnUnknownScripNothing) {
  const int32_t a = Pending(kEquity, 11);
  // With no scrip index the order can be matched only by the code in its key. The return is
  // expected to fill the index in again.
  OrderAt(a)->ScripIndex = -1;
  const int32_t other = Pending(kCurrency, 12);
  std::vector<uint8_t> m = Message();
  const int32_t unknown = 123;
  // The scrip code sits at byte 4 of the message. Code 123 is not in the master, so the first send
  // must change nothing.
  std::memcpy(m.data() + 4, &unknown, 4);
  Send(kScripSuspensionMessage, 1, m);
  ExpectPending(a);
  std::memcpy(m.data() + 4, &kEquity, 4);
  Send(kScripSuspensionMessage, 1, m);
  ExpectReturned(a, 1522);
  EXPECT_EQ(int32_t(OrderAt(a)->ScripIndex), IndexOf(kEquity));
  ExpectPending(other);
  EXPECT_TRUE(Saw("forward:1131,94"));
}

}  // namespace
}  // namespace returnedtest
