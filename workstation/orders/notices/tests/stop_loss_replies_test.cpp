/*
 * Drives the stop-loss reply and trigger handlers with hand-built messages and checks the
 * stop-loss record, the status text, the logged events and the pending order that may come out.
 * The fixture owns a table of three like records and connects only a few of the hooks; the others
 * stay unset and are skipped. The loops call SetUp again for each case, so no state, event or
 * order carries over.
 */
#include "workstation/orders/notices/stop_loss_replies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

class StopLossRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    ResetHostLink();
    ResetOrderTable();
    ResetStopLoss();
    status_.clear();
    notes_.clear();
    events_.clear();
    ScripMasterRecord r{};
    r.ScripCode = 500010;
    ScripMaster().scripMaster.push_back(r);
    ScripMaster().scripCodeMap.push_back({500010, 0});
    ASSERT_EQ(AllocOrderTable(), 1);
    // Three records make 3 the first index outside the table, which the tests on dropped messages
    // use.
    table_.assign(3, StopLossRecord{});
    for (StopLossRecord& record : table_) {
      record.scripCode = 500010;
      record.scripIndex = 0;
      record.limitRate = 10100;
      record.totalQty = 50;
      record.side = 'S';
    }
    StopLossSeams& s = StopLoss();
    // The seams only point at the fixture's table, so the ResetStopLoss at the start of the next
    // SetUp must run before a handler is called again.
    s.table = &table_;
    s.status = [this](std::string_view t) { status_ = t; };
    s.addItem = [this](int32_t i) { notes_.push_back("add " + std::to_string(i)); };
    s.removeItem = [this](int32_t i) { notes_.push_back("remove " + std::to_string(i)); };
    s.log = [this](int32_t, int event, int, std::string_view) { events_.push_back(event); };
  }

  static protocol::OrderReply Reply(uint16_t action, uint16_t index, int16_t error, const char* text, char type = 'S') {
    protocol::OrderReply r{};
    r.code = 1025;
    // Action 40 for record 1 becomes 0x00280001, the form the handler splits again.
    r.actionAndIndex = (uint32_t(action) << 16) | index;
    r.errorCode = error;
    // Refusals carry this id as well, so it appears in the record whatever the answer was.
    r.exchangeOrderId = 4242;
    r.orderType = type;
    r.pendingQuantity = 20;
    std::strncpy(r.text, text, sizeof r.text - 1);
    return r;
  }

  std::vector<StopLossRecord> table_;
  std::string status_;
  std::vector<std::string> notes_;
  std::vector<int> events_;
};

TEST_F(StopLossRepliesTest, RepliesMoveTheStopLossRecord) {
  // The states are written as plain numbers: 86 waits for an entry answer, 87 for a change answer,
  // 1 is pending and 0 free. An event of -1 means nothing may be logged.
  struct Case { const char* name; uint16_t action; uint16_t stateBefore; int16_t error; bool failed; char type;
                uint16_t stateAfter; const char* status; int event; bool newOrder; };
  const Case cases[] = {
      {"entry accepted", 40, 86, 0, false, 'S', 1, "SL accepted", 9, false},
      {"entry refused", 41, 86, 5, false, 'S', 0, "SL refused", 12, false},
      {"entry for a record no longer in process", 40, 1, 0, false, 'S', 1, "Operation Failed", -1, false},
      {"entry failed", 40, 86, 0, true, 'S', 0, "Stop Loss Entry failed - AOTC", 12, false},
      {"modify refused", 42, 1, 7, false, 'S', 87, "SL refused", 13, false},
      {"modify accepted, triggered meanwhile", 43, 1, 0, false, 'G', 1, "SL accepted", 10, true},
      {"cancel refused", 44, 1, 9, false, 'S', 1, "SL refused", 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    table_[1].state = c.stateBefore;
    const char* text = c.error > 0 ? "SL refused" : "SL accepted";
    ASSERT_TRUE(HandleStopLossReply(Reply(c.action, 1, c.error, text, c.type), c.failed, 0));
    EXPECT_EQ(int16_t(table_[1].state), c.stateAfter);
    EXPECT_EQ(status_, c.status);
    // Only the first event is compared, because the triggered change logs two: 10 for the change,
    // then 1 for the new pending order.
    if (c.event < 0) EXPECT_TRUE(events_.empty());
    else EXPECT_EQ(events_.front(), c.event);
    const int32_t order = FindOrderIndex(500010, 4242);  // the id the reply gave the stop-loss order
    if (c.newOrder) {
      ASSERT_GE(order, 0);
      EXPECT_EQ(int32_t(OrderAt(order)->PendingQty), 20);  // the reply's, not the record's 50
      EXPECT_EQ(OrderAt(order)->OrderType, 'G');
      EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
    }
  }
}

// An accepted entry or change gives the record the host's quantity and side;
// a change adds what the stop-loss window keeps of the record being changed.
TEST_F(StopLossRepliesTest, AnAcceptedAnswerSetsTheRecordsQuantityAndSide) {
  struct Case { const char* name; uint16_t action; uint16_t stateBefore; int16_t error; int32_t totalAfter; char sideAfter; };
  const Case cases[] = {
      {"entry accepted", 40, 86, 0, 30, 'B'},
      {"change accepted while awaited", 42, 87, 0, 55, 'B'},
      {"change accepted after its trigger", 43, 89, 0, 55, 'B'},
      {"change accepted of a pending record", 42, 1, 0, 30, 'B'},
      {"entry refused: nothing of the answer's quantity", 41, 86, 5, 50, 'S'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    table_[1].state = c.stateBefore;
    // An accepted change takes the trigger rate from the saved copy when the record has none, so
    // the copy is made from this very record.
    StopLoss().savedCopy = table_[1];
    // Kept apart from the reply's 30 so the sum shows: a change in state 87 or 89 ends at 30 + 25
    // = 55, while an entry or an already pending record ends at 30.
    StopLoss().keptQuantity = 25;
    protocol::OrderReply r = Reply(c.action, 1, c.error, c.error > 0 ? "SL refused" : "SL accepted");
    r.quantity = 30;
    r.side = 'B';
    ASSERT_TRUE(HandleStopLossReply(r, false, 0));
    EXPECT_EQ(int32_t(table_[1].totalQty), c.totalAfter);
    EXPECT_EQ(table_[1].side, c.sideAfter);
    // Holds for the refused entry too, since the id is taken over even when the quantity and side
    // are not.
    EXPECT_EQ(int64_t(table_[1].exchangeOrderId), 4242);
  }
}

TEST_F(StopLossRepliesTest, AnIndexOutsideTheStopLossTableIsDropped) {
  EXPECT_FALSE(HandleStopLossReply(Reply(40, 3, 0, "x"), false, 0));
  // 0xFFFF has to be read as 65535 and not as -1, and a failed request is checked against the
  // table like a reply.
  EXPECT_FALSE(HandleStopLossReply(Reply(44, 0xFFFF, 0, "x"), true, 0));
  EXPECT_FALSE(HandleStopLossReply(Reply(10, 0, 0, "x"), false, 0));  // not a stop-loss action
  EXPECT_TRUE(status_.empty());
  // Without a table even index 0 is outside.
  StopLoss().table = nullptr;
  EXPECT_FALSE(HandleStopLossReply(Reply(40, 0, 0, "x"), false, 0));
}

TEST_F(StopLossRepliesTest, TriggerMakesAPendingOrderOfTypeP) {
  // Starts as zeros, so the date and time bytes that are not filled in below are zero too.
  std::vector<uint8_t> notice(kStopLossTriggerSize);
  const int32_t code = 500010, tag = 3;
  const int64_t id = 9001;
  std::memcpy(&notice[4], &code, 4);
  std::memcpy(&notice[8], &id, 8);
  // Nine bytes with blanks on both sides, to show that the client id is trimmed.
  std::memcpy(&notice[40], "  C0001  ", 9);
  std::memcpy(&notice[52], &tag, 4);
  const int32_t order = HandleStopLossTrigger(2, notice.data(), notice.size());
  ASSERT_GE(order, 0);
  const OrderRecord& o = *OrderAt(order);
  EXPECT_EQ(o.OrderType, 'P');
  EXPECT_EQ(uint16_t(o.State), kOrderPending);
  EXPECT_STREQ(o.ClientId, "C0001");
  EXPECT_EQ(int64_t(o.ExchangeOrderId), 9001);
  // The handler takes no quantity from the notice, so the 50 comes from stop-loss record 2, all of
  // it still open.
  EXPECT_EQ(int32_t(o.PendingQty), 50);
  EXPECT_EQ(uint32_t(o.HostTag), 3u);
  EXPECT_EQ(HandleStopLossTrigger(3, notice.data(), notice.size()), -1);        // no such stop-loss record
  // One byte short of the 68 is refused as a whole, with no order made from the part that arrived.
  EXPECT_EQ(HandleStopLossTrigger(0, notice.data(), notice.size() - 1), -1);    // torn notice
  const int32_t unknown = 123;
  std::memcpy(&notice[4], &unknown, 4);
  EXPECT_EQ(HandleStopLossTrigger(0, notice.data(), notice.size()), -1);        // scrip not in the master
}

}  // namespace
