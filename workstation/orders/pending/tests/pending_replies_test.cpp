// The answers to adds, changes and cancellations: one table per family from
// (action, error, State, KindTag, reply or failed request) to the order's
// State, its row, and what the pending window and the other windows saw.
#include <gtest/gtest.h>

#include "workstation/orders/pending/tests/pending_fixture.h"

namespace pendingtest {
namespace {

// Each test puts one order into the State its request left it in, delivers an answer or a failed
// request, and compares the order's State, its row and the noted events with what is expected. The
// tables go through Run, which starts every case from a fresh fixture and clears the events just
// before the message, so only the answer's own effects are judged. Message 1133 carries an action
// beside the order index, and the rows of the other messages leave the action at 0. Checks that
// need more than a table row build the order by hand and read its record afterwards.
struct ReplyCase {
  const char* name;
  uint32_t message;
  int action;       // 1133 only
  uint16_t state;   // before
  int32_t kindTag;
  // Signed, because some answers carry negative codes, such as -265 and -785 in the tables below.
  int16_t error;
  // Chooses Fail over Answer. A failed request has no reply, so `error` is not used and the rows
  // leave it 0.
  bool failed;
  uint16_t wantState;
  bool wantListed;
  std::vector<std::string> want;     // events that must be seen
  std::vector<std::string> notWant;  // events that must not be seen
};

class PendingRepliesTest : public PendingTest {
 protected:
  // `prepare` runs once the order and its row exist, because it copies the record. The events are
  // cleared after it, so nothing noted during the setup can satisfy or spoil a case.
  void Run(const ReplyCase& c, const std::function<void(int32_t)>& prepare = {}) {
    SCOPED_TRACE(c.name);
    Fresh();
    const int32_t index = Order(c.state, c.kindTag);
    // Orders in these three States already have a row, so an expected false in wantListed means
    // that the answer took it away. An order still awaiting its add gets none here, so a row found
    // afterwards came from the answer.
    if (c.state == kOrderPending || c.state == kOrderDeleteAwaited || c.state == kOrderModifyAwaited)
      InsertPendingOrderRow(index);
    if (prepare) prepare(index);
    events_.clear();
    if (c.failed) {
      // The order index goes in the low 16 bits and the action in the high 16: index 3 with action
      // 22 gives 0x00160003.
      const uint32_t word = uint32_t(index) | (uint32_t(c.action) << 16);
      Fail(c.message, FailedRequest(word));
    } else if (c.message == kPendingOrderReply) {
      Answer(c.message, Reply(c.action, index, c.error, "Host Says"));
    } else {
      Answer(c.message, Reply64(index, c.error, "Host Says"));
    }
    EXPECT_EQ(uint16_t(OrderAt(index)->State), c.wantState) << Events();
    EXPECT_EQ(FindPendingRow(index) >= 0, c.wantListed) << Events();
    for (const std::string& w : c.want) EXPECT_TRUE(Saw(w)) << w << "\n" << Events();
    for (const std::string& w : c.notWant) EXPECT_FALSE(Saw(w)) << w << "\n" << Events();
  }
};

// The log text of a failed fast entry or square-off keeps these blanks before its -F or -N ending,
// so their number matters.
const std::string kPadded = "Operation Failed                     ";

TEST_F(PendingRepliesTest, AddsOfTheOrderRequest) {
  // The State and KindTag before the answer decide who hears of it: 2 reports to order entry, 204
  // with 44 to fast entry, 48 with 2 to the batch, 205 with 45 to the basket. A refusal or failure
  // frees the record (State 0, no row), but a batch order answered with 1000 stays in State 48
  // while the pause runs. An order already in State 1 awaits no add, so its answer must not be
  // logged as an acceptance.
  const ReplyCase cases[] = {
      {"accepted from order entry", 1133, 10, 2, 1, 0, false, 1, true,
       {"entry:Host Says", "log:1,0,Host Says", "limits:2", "entry-clear", "entry-buttons:1"}, {"beep:3"}},
      {"refused frees the record", 1133, 11, 2, 1, 5, false, 0, false,
       {"beep:3", "entry:Host Says", "entry-buttons:1", "log:4,5,Host Says"}, {"limits:2"}},
      {"refused 892 also in a box", 1133, 10, 81, 1, 892, false, 0, false, {"box:Host Says"}, {}},
      {"fast entry accepted", 1133, 10, 204, 44, 0, false, 1, true,
       {"fast:Host Says", "fast-clear", "fast-free", "log:1,0,Host Says-F"}, {}},
      {"batch accepted", 1133, 10, 48, 2, 0, false, 1, true, {"batch-accepted", "1150:1,0", "batch-controls"}, {}},
      {"batch busy pauses by timer", 1133, 10, 48, 2, 1000, false, 48, false, {"pause:30"}, {"beep:3"}},
      {"basket refused", 1133, 10, 205, 45, 3, false, 0, false, {"basket:Host Says", "basket-1150:2,0"}, {}},
      {"not awaited: sender's buttons only", 1133, 10, 1, 1, 0, false, 1, true,
       {"entry-buttons:1", "entry:Operation Failed"}, {"log:1,0,Host Says"}},
      {"failed from order entry", 1133, 10, 2, 1, 0, true, 0, false,
       {"beep:3", "entry:Operation Failed -AOTC", "entry-buttons:1", "log:4,0,Operation Failed -AOTC"}, {}},
      {"failed from fast entry", 1133, 20, 204, 44, 0, true, 0, false,
       {"fast:Operation Failed -AOTC", "fast-free", "log:4,0," + kPadded + "-F"}, {"entry:Operation Failed -AOTC"}},
      {"failed batch", 1133, 10, 48, 2, 0, true, 0, false, {"1150:1174,0", "batch:Operation Failed -AOTC"}, {}},
  };
  for (const ReplyCase& c : cases) Run(c);
  // The batch's busy answer passes the echoed word on.
  Fresh();
  const int32_t index = Order(48, 2);
  Answer(1133, Reply(10, index, 1001, ""));
  // With order index 0 the echoed word is 10 << 16, so the event reads 1150:1001,655360. Error
  // 1001 asks for a pause of 10, where 1000 in the table asks for 30.
  EXPECT_TRUE(Saw("1150:1001," + std::to_string(uint32_t(index) | (10u << 16)))) << Events();
  EXPECT_TRUE(Saw("pause:10"));
}

TEST_F(PendingRepliesTest, AddsOfTheShortFamily) {
  // An accepted order reaches State 1 under both messages, but the 1140 case gets no row from the
  // answer itself, only the entry timer. State 1 alone therefore does not prove that an order is
  // listed.
  const ReplyCase cases[] = {
      {"1136 accepted is listed", 1136, 0, 2, 1, 0, false, 1, true, {"entry:Host Says", "log:1,0,Host Says"}, {}},
      {"1140 outside pre-open waits on the timer", 1140, 0, 2, 1, 0, false, 1, false,
       {"entry-timer", "entry-clear", "entry-buttons:1"}, {}},
      {"refused frees", 1136, 0, 99, 1, 7, false, 0, false, {"beep:3", "log:4,7,Host Says"}, {}},
      {"failed frees", 1136, 0, 2, 1, 0, true, 0, false, {"entry:Operation Failed", "log:4,0,Operation Failed"}, {}},
      {"failed square-off alerts", 1136, 0, 201, 43, 0, true, 0, false,
       {"alert:Operation Failed", "log:4,0," + kPadded + "-N"}, {"entry:Operation Failed"}},
  };
  for (const ReplyCase& c : cases) Run(c);
  // A basket market order in State 19 takes the host's rate adjustment.
  Fresh();
  const int32_t index = Order(19, 1);
  std::vector<uint8_t> reply = Reply64(index, 0, "ok");
  // The adjustment is added to the rate the order already has: 12345 + 5 = 12350. The id and the
  // stamp checked below come from the reply too.
  reinterpret_cast<protocol::OrderReply64*>(reply.data())->rateAdjustment = 5;
  Answer(1136, reply);
  EXPECT_EQ(int32_t(OrderAt(index)->Rate), 12350);
  EXPECT_EQ(int64_t(OrderAt(index)->ExchangeOrderId), 77001);
  EXPECT_EQ(OrderAt(index)->OrderStamp[0], 9);
}

// The order log's row of a refused or failed add is the order as it was sent:
// scrip, quantity, side and client, with the reply's stamp and id when a
// reply came; the record is free afterwards.
TEST_F(PendingRepliesTest, RefusedAndFailedAddsAreLoggedFromTheOrderBeforeItIsFreed) {
  struct Case {
    const char* name;
    uint32_t message;
    int action;
    int32_t kindTag;
    bool failed;
    // A failed request brings no id and no stamp, so both expectations are 0 there. The two reply
    // layouts carry different hours, 10 for 1133 and 9 for 1136.
    int64_t wantId;
    uint8_t wantHour;
  };
  const Case cases[] = {
      {"1133 refused", 1133, 10, 1, false, 77001, 10},
      {"1133 failed", 1133, 11, 1, true, 0, 0},
      {"1136 refused", 1136, 0, 1, false, 77001, 9},
      {"1140 failed", 1140, 0, 1, true, 0, 0},
      {"1133 fast entry refused", 1133, 10, 44, false, 77001, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const int32_t index = Order(c.kindTag == 44 ? kOriginFastOrderEntry : kOriginLimit, c.kindTag, 'L', 250);
    OrderAt(index)->Side = 'S';
    std::vector<OrderRecord> logged;
    // The record is copied at the moment the log is written. Once the answer has been handled the
    // record is free and its scrip code is 0, so a look at it then could not show what the log had
    // seen. Event 4 is the one logged for a refused or failed add.
    Pending().hooks.appendOrderLog = [&](int32_t order, int event, int, std::string_view) {
      if (event == 4 && OrderAt(order)) logged.push_back(*OrderAt(order));
    };
    if (c.failed) Fail(c.message, FailedRequest(uint32_t(index) | (uint32_t(c.action) << 16)));
    else if (c.message == kPendingOrderReply) Answer(c.message, Reply(c.action, index, 7, "Refused"));
    else Answer(c.message, Reply64(index, 7, "Refused"));
    // Fatal, because logged[0] is read next. It also rules out a second log row for the same
    // answer.
    ASSERT_EQ(logged.size(), 1u);
    const OrderRecord& r = logged[0];
    EXPECT_EQ(int32_t(r.ScripCode), 500010);
    EXPECT_EQ(int32_t(r.PendingQty), 250);
    EXPECT_EQ(r.Side, 'S');
    EXPECT_STREQ(r.ClientId, "C1");
    EXPECT_EQ(int64_t(r.ExchangeOrderId), c.wantId);
    EXPECT_EQ(r.OrderStamp[0], c.wantHour);
    EXPECT_EQ(uint16_t(OrderAt(index)->State), kOrderFree);
    EXPECT_EQ(int32_t(OrderAt(index)->ScripCode), 0);
    // The key must go with the record: a refused reply carried id 77001, and a key left behind
    // would lead a lookup to a free record.
    EXPECT_EQ(FindOrderIndex(500010, 77001), -1);
  }
}

TEST_F(PendingRepliesTest, Modifications) {
  // Change had saved the order (State 1) and drafted 50 more at a new rate.
  auto drafted = [](int32_t index) {
    // The order is already in State 4 here, so the copy's State is set back by hand. A refused or
    // failed change returns the order to the State held in this copy.
    Pending().savedCopy = *OrderAt(index);
    Pending().savedCopy.State = kOrderPending;
    ModifyDraft& d = OrderRequests().modifyDraft;
    d.record = *OrderAt(index);
    d.record.Rate = 13000;
    // The quantity travels as a difference, not as a total: 100 and a change of 50 give the 150
    // checked in the accepted case.
    d.quantityChange = 50;
  };
  // Action 12 alone does not mean that the change went through. With 286 the order returns to
  // State 1 and the buttons stay off, and with -265 it goes to State 7 and loses its row, though
  // it is still logged as event 2.
  const ReplyCase cases[] = {
      {"accepted", 1133, 12, 4, 4, 0, false, 1, true, {"status:Host Says", "log:2,0,Host Says", "buttons:1", "limits:2"}, {}},
      {"refused keeps the saved State", 1133, 13, 4, 4, 5, false, 1, true, {"beep:3", "log:5,5,Host Says"}, {}},
      {"286 to the order-under-process prompt, the list locked", 1133, 12, 4, 4, 286, false, 1, true, {"buttons:0"},
       {"buttons:1", "buttons:2"}},
      {"-265 leaves for the executed book", 1133, 12, 4, 4, -265, false, 7, false, {"log:2,-265,Host Says"}, {}},
      {"failed", 1133, 22, 4, 4, 0, true, 1, true, {"status:Operation Failed -UOTC", "log:5,0,Operation Failed -UOTC"}, {}},
      {"64-byte accepted", 1138, 0, 4, 4, 0, false, 1, true, {"status:Host Says", "log:2,0,Host Says"}, {}},
      {"64-byte failed", 1138, 0, 4, 4, 0, true, 1, true, {"status:Operation Failed", "log:5,0,Operation Failed"}, {}},
      {"not awaited", 1133, 12, 1, 4, 0, false, 1, true, {"buttons:1"}, {"log:2,0,Host Says"}},
  };
  for (const ReplyCase& c : cases) {
    Run(c, drafted);
    if (c.error == 286) {
      EXPECT_EQ(Pending().oup.modifyOrder, 0);
    }
    // Only the row named exactly "accepted" is checked this closely; under another name these
    // checks would not run.
    if (std::string_view(c.name) == "accepted") {
      EXPECT_EQ(int32_t(OrderAt(0)->PendingQty), 150);
      EXPECT_EQ(int32_t(OrderAt(0)->TotalQty), 150);
      EXPECT_EQ(int32_t(OrderAt(0)->Rate), 13000);
      EXPECT_EQ(int64_t(OrderAt(0)->ExchangeOrderId), 1000);
    }
  }
}

// A change accepted under risk reduction (-784) whose update came first:
// the stored update is applied instead of the draft; without one the draft
// is applied and the order waits (ReplyFlag).
TEST_F(PendingRepliesTest, AChangeAcceptedUnderRiskReductionTakesAStoredUpdate) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored);
    Fresh();
    const int32_t index = Order(kOrderModifyAwaited, 4);
    InsertPendingOrderRow(index);
    Pending().savedCopy = *OrderAt(index);
    ModifyDraft& d = OrderRequests().modifyDraft;
    d.record = *OrderAt(index);
    d.record.Rate = 13000;
    int applied = 0;
    // The hook changes nothing itself and only reports whether an update was there. With true the
    // rate therefore stays 12345, which shows that the draft was left out; with false the draft's
    // 13000 arrives and ReplyFlag becomes 1.
    Pending().hooks.applyStoredRrmUpdate = [&](int32_t) {
      ++applied;
      return stored;
    };
    Answer(1133, Reply(12, index, -784, "RRM"));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(int32_t(OrderAt(index)->Rate), stored ? 12345 : 13000);
    EXPECT_EQ(uint32_t(OrderAt(index)->ReplyFlag), stored ? 0u : 1u);
  }
}

TEST_F(PendingRepliesTest, ARefusedChangeOfATriggeredOrderShowsItsTypeAgain) {
  const int32_t index = Order(kOrderModifyAwaited, 4, 'L');
  Pending().typeRestore = true;  // went out as 'L'
  Pending().savedCopy.State = kOrderPending;
  Answer(1133, Reply(12, index, 9, "no"));
  // The flag is used up by the refusal, so a later answer does not change a type again.
  EXPECT_EQ(OrderAt(index)->OrderType, 'P');
  EXPECT_FALSE(Pending().typeRestore);
}

TEST_F(PendingRepliesTest, AFailedShortChangeFindsItsOrderInItsOwnSlot) {
  const int32_t changed = Order(kOrderModifyAwaited, 4);
  const int32_t later = Order(kOrderPending, 1);
  Pending().savedCopy.State = kOrderPending;
  // A later request of the family was built after the change went out.
  OrderRequests().lastShortRequestWord = uint32_t(later);
  // The failed request names `changed`, while lastShortRequestWord already names `later`. Taking
  // the order from that word would leave `changed` in State 4; `later` was in State 1 from the
  // start, so the first check is the telling one.
  Fail(1138, FailedRequest(uint32_t(changed)));
  EXPECT_EQ(uint16_t(OrderAt(changed)->State), kOrderPending);
  EXPECT_EQ(uint16_t(OrderAt(later)->State), kOrderPending);
}

TEST_F(PendingRepliesTest, Cancellations) {
  // Only an accepted cancellation removes the row. A refused, queued, paused or failed one goes
  // back to State 1, and -785 leaves the order in State 3, still awaiting its answer. The families
  // differ on failure: 1137 passes on 1987:1174,0 and 1133 must not.
  const ReplyCase cases[] = {
      {"accepted", 1133, 14, 3, 4, 0, false, 5, false, {"status:Deleted", "1987:1,0", "log:3,0,Host Says", "limits:2"}, {}},
      {"refused", 1133, 15, 3, 4, 9, false, 1, true, {"beep:3", "status:Host Says", "1987:0,0", "log:6,9,Host Says"}, {}},
      {"286 queued", 1133, 14, 3, 4, 286, false, 1, true, {"buttons:2", "1987:0,0"}, {}},
      {"1000 pauses by timer, row kept", 1133, 14, 3, 4, 1000, false, 1, true, {"pause:30,1987:0,1000"}, {"1987:0,0"}},
      {"-785 only logged", 1133, 14, 3, 4, -785, false, 3, true, {"log:6,-785,Host Says"}, {"1987:1,0", "1987:0,0"}},
      {"failed ends the run", 1133, 24, 3, 4, 0, true, 1, true, {"status:Operation Failed -DOTC", "buttons:1"}, {"1987:1174,0"}},
      {"64-byte accepted", 1137, 0, 3, 4, 0, false, 5, false, {"status:Deleted", "1987:1,0", "buttons:1"}, {}},
      {"64-byte refused", 1137, 0, 3, 4, 4, false, 1, true, {"1987:0,0"}, {}},
      {"64-byte failed", 1137, 0, 3, 4, 0, true, 1, true, {"1987:1174,0", "log:6,0,Operation Failed"}, {}},
  };
  for (const ReplyCase& c : cases) Run(c);
  EXPECT_EQ(Pending().oup.count, 0);  // each case starts afresh
  // An order with trades cancelled is listed as executed.
  Fresh();
  const int32_t traded = Order(kOrderDeleteAwaited, 4);
  // The traded quantity alone changes the outcome: with none, the same answer in the table ends in
  // State 5.
  OrderAt(traded)->ExecutedQty = 30;
  InsertPendingOrderRow(traded);
  Answer(1133, Reply(14, traded, 0, "gone"));
  EXPECT_EQ(uint16_t(OrderAt(traded)->State), kOrderExecuted);
  EXPECT_EQ(Pending().lastReplyText, "gone");
}

TEST_F(PendingRepliesTest, AnOrderIndexOutsideTheTableIsDroppedAndTextsAreBounded) {
  // Only the growth is compared, so the test does not need the count to start at 0.
  const int before = DroppedPendingReplies();
  // These indexes all fit in 16 bits, so the word carries them whole and only a comparison with
  // the table's size can turn them away.
  Answer(1133, Reply(10, 60000, 0, "far"));
  Answer(1137, Reply64(65000, 0, "far"));
  Fail(1138, FailedRequest(64000));
  EXPECT_EQ(DroppedPendingReplies(), before + 3);
  EXPECT_TRUE(events_.empty()) << Events();
  // A text that fills its field without a NUL stops at the field's end.
  const int32_t index = Order(kOrderDeleteAwaited, 4);
  InsertPendingOrderRow(index);
  // Forty characters leave no room for a terminator, so the length of the text has to come from
  // the size of the field.
  std::vector<uint8_t> reply = Reply64(index, 4, std::string(40, 'T'));
  Answer(1137, reply);
  EXPECT_TRUE(Saw("status:" + std::string(40, 'T'))) << Events();
}

}  // namespace
}  // namespace pendingtest
