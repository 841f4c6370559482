/*
 * Checks what AppendOrderLog and AppendOrderLogRows put into the order log. A test places an order
 * with Order() or relies on the fixture's stop-loss record and trade, appends by index and event
 * code, and reads the result back through OrderLogEntries(). The sources hold different
 * quantities, so a logged quantity shows where it came from. The log is shared state that the
 * fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testing/support/packed_value.h"
#include "workstation/orders/orderlog/tests/orderlog_fixture.h"

namespace orderlogtest {
namespace {

using testsupport::Value;

// Takes the record's raw bytes, so the filler after short texts and the total size count in a
// comparison as much as the fields.
std::string EntryBytes(const protocol::OrderLogEntry& e) {
  return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}

TEST_F(OrderLogTest, AnAcceptedAddIsLoggedWithTheOrdersFields) {
  const int32_t order = Order('B', 'L', 100, 12345, "C1", 1234567890123);
  AppendOrderLog(order, kLogEventAddAccepted, 0, "Order Added Successfully");
  ASSERT_EQ(OrderLogEntries().size(), 1u);
  Golden g;
  // The calls follow the record's byte order, so a moved or resized field breaks the match;
  // together they write 164 bytes.
  g.i32(kEquityCode).i32(100).i32(100).i32(12345).i32(0).i32(0).i64(1234567890123);
  // The order's stamp holds 126 for the year and the entry holds 26.
  g.u16(2).u16(30).u8('L').u8('B').u8(9).u8(5).u8(3).u8(15).u8(12).u8(26).u16(1).u16(0);
  g.text("C1", 12).text(Padded("ALPHA"), 40).text("Order Added Successfully", 40);
  g.i32(0).text("", 12).u8('N').text("", 3).u16(0).u16(0);
  EXPECT_EQ(EntryBytes(OrderLogEntries()[0]), g.bytes);
}

struct EventCase {
  const char* name;
  int16_t event;
  char type;        // of the order (stop-loss and trade events use their own sources)
  bool logged;
  int32_t quantity;
  int32_t rate;
  char loggedType;
  char kind;
};

TEST_F(OrderLogTest, EachEventTakesItsFieldsFromItsSource) {
  // 300 is the quantity entered, 40 belongs to the snapshot, 100 to the order in the table, 50 to
  // the stop-loss record and 10 to the trade, so each expected quantity below names its source.
  modifyQuantity_ = 300;
  const EventCase cases[] = {
      {"modify of a limit order logs the quantity entered", kLogEventModifyAccepted, 'L', true, 300, 12345, 'L', 'N'},
      {"modify of an odd lot logs its pending quantity", kLogEventModifyAccepted, 'O', true, 100, 12345, 'O', 'N'},
      {"refused modify of a limit order", kLogEventModifyRefused, 'L', true, 300, 11111, 'L', 'N'},
      {"refused modify of an all-or-none order", kLogEventModifyRefused, 'A', true, 40, 11111, 'A', 'N'},
      {"market order with protection has no rate", kLogEventAddAccepted, 'G', true, 100, 0, 'G', 'N'},
      {"minimum fill order has no rate", kLogEventDeleteAccepted, 'C', true, 100, 0, 'C', 'N'},
      {"risk-reduction change", kLogEventRrmChanged, 'L', true, 100, 12345, 'L', 'N'},
      {"stop-loss add", kLogEventStopLossAdd, 'L', true, 50, 0, 'P', 'N'},
      {"client id rectification", kLogEventClientIdRectified, 'L', true, 10, 12345, 'L', 'Y'},
      {"client type rectification", kLogEventClientTypeRectifyFailed, 'L', true, 10, 12345, 'L', 'I'},
      {"no such event", 25, 'L', false, 0, 0, 0, 0},
      {"grab events come by rows", kLogEventGrabAccepted, 'L', false, 0, 0, 0, 0},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOrderTable();
    ASSERT_EQ(AllocOrderTable(), 1);
    // The stop-loss and trade sources answer only for index 0, so the rebuilt table must hand out
    // index 0 again.
    next_ = 0;
    ResetOrderLogCount();
    const int32_t order = Order('B', c.type, 100, 12345, "C1", 5000);
    // Copied before the changes, so the order in the table keeps rate 12345 and pending quantity
    // 100.
    snapshot_ = *OrderAt(order);
    snapshot_->Rate = 11111;
    snapshot_->PendingQty = 40;
    AppendOrderLog(order, c.event, 17, "text");
    ASSERT_EQ(OrderLogEntries().size(), c.logged ? 1u : 0u);
    if (!c.logged) continue;
    const protocol::OrderLogEntry& e = OrderLogEntries()[0];
    EXPECT_EQ(Value(e.quantity), c.quantity);
    EXPECT_EQ(Value(e.rate), c.rate);
    EXPECT_EQ(e.orderType, c.loggedType);
    EXPECT_EQ(e.recordKind, c.kind);
    EXPECT_EQ(Value(e.detail), 17);
    EXPECT_EQ(Value(e.eventCode), c.event);
  }
}

TEST_F(OrderLogTest, RectificationsCarryTheTradeAndTheNewClient) {
  AppendOrderLog(0, kLogEventClientIdRectified, 0, "Client Changed");
  AppendOrderLog(0, kLogEventClientTypeRectified, 0, "Type Changed");
  ASSERT_EQ(OrderLogEntries().size(), 2u);
  const protocol::OrderLogEntry& id = OrderLogEntries()[0];
  EXPECT_EQ(Value(id.tradeNumber), 99);
  EXPECT_STREQ(id.newClientId, "C2");
  EXPECT_STREQ(id.clientId, "C1");
  // The time and date are those of the session clock; the fixture's trade sets none.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(id.time), 3), std::string("\x0a\x1e\x05", 3));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(id.date), 3), std::string("\x0f\x0c\x1a", 3));
  const protocol::OrderLogEntry& type = OrderLogEntries()[1];
  EXPECT_EQ(Value(type.rectifiedClientType), 20);
  // With rectified type 20 the entry holds OWN in place of the trade's client id C1.
  EXPECT_STREQ(type.clientId, "OWN");
  EXPECT_STREQ(type.newClientId, "");
}

TEST_F(OrderLogTest, StopLossEventsLogTheRecordsRates) {
  // No order is placed: index 0 picks the fixture's stop-loss record, whose rates and order id
  // must reach the entry.
  AppendOrderLog(0, 12, 0, "Stop Loss Entry failed");
  ASSERT_EQ(OrderLogEntries().size(), 1u);
  const protocol::OrderLogEntry& e = OrderLogEntries()[0];
  EXPECT_EQ(Value(e.triggerRate), 12000);
  EXPECT_EQ(Value(e.limitRate), 12100);
  EXPECT_EQ(Value(e.exchangeOrderId), 777);
  EXPECT_EQ(e.side, 'S');
  EXPECT_EQ(e.date[2], 26);
}

TEST_F(OrderLogTest, AnOrderOfUnknownScripOrOutsideTheTableIsNotLogged) {
  const int32_t unknown = Order('B', 'L', 100, 12345, "C1", 5000, -1);
  AppendOrderLog(unknown, kLogEventAddAccepted, 0, "x");
  // 70000 and -1 try both ends of the table's range.
  AppendOrderLog(70000, kLogEventAddAccepted, 0, "x");
  AppendOrderLog(-1, kLogEventAddAccepted, 0, "x");
  EXPECT_TRUE(OrderLogEntries().empty());
}

TEST_F(OrderLogTest, TextIsCutToThirtyNineCharacters) {
  const int32_t order = Order('B', 'L', 100, 12345, "C1", 5000);
  // 60 characters are cut to 39, which leaves the last byte of the 40-byte text for the
  // terminating zero.
  const std::string longText(60, 'x');
  AppendOrderLog(order, kLogEventAddAccepted, 0, longText);
  EXPECT_EQ(std::string(OrderLogEntries()[0].text), std::string(39, 'x'));
}

TEST_F(OrderLogTest, TheStoreGrowsByFiftyAndAFailedGrowthDropsWithoutOverrun) {
  const int32_t order = Order('B', 'L', 100, 12345, "C1", 5000);
  // 120 appends need three blocks of 50, hence 150 slots and last index 149.
  for (int i = 0; i < 120; ++i) AppendOrderLog(order, kLogEventAddAccepted, 0, "x");
  EXPECT_EQ(OrderLog().count, 120);
  EXPECT_EQ(OrderLog().entries.size(), 150u);
  EXPECT_EQ(OrderLog().lastIndex, 149);
  OrderLog().memoryLimitEntries = 150;
  // With growth barred at 150, the first 30 appends fill the free slots and the other 10 are only
  // counted as dropped.
  for (int i = 0; i < 40; ++i) AppendOrderLog(order, kLogEventAddAccepted, 0, "x");
  EXPECT_EQ(OrderLog().count, 150);
  EXPECT_EQ(OrderLog().dropped, 10);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.front(), kOrderLogExpansionFailureText);
}

TEST_F(OrderLogTest, GrabRowsAreLoggedUntilARowOfUnknownScrip) {
  OrderRecord rows[3]{};
  for (OrderRecord& r : rows) {
    r.ScripCode = kEquityCode;
    r.OrderType = 'O';
    r.Side = 'S';
    r.Rate = 990;
    r.PendingQty = 7;
    r.Retention = kRetentionNone;
  }
  // The middle row ends the run: the third row is valid, yet a single entry is logged.
  rows[1].ScripCode = 42;
  AppendOrderLogRows(kLogEventGrabAccepted, rows, 0, "Grab done");
  ASSERT_EQ(OrderLogEntries().size(), 1u);
  EXPECT_EQ(Value(OrderLogEntries()[0].rate), 990);
  EXPECT_EQ(Value(OrderLogEntries()[0].eventCode), 7);
}

}  // namespace
}  // namespace orderlogtest
