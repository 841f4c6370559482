// The risk-reduction order messages of notice 1920 and their store.
#include <gtest/gtest.h>

#include <cstring>

#include "workstation/orders/returned/rrm_messages.h"
#include "workstation/orders/returned/tests/returned_fixture.h"

namespace returnedtest {
namespace {

// Checks how risk-reduction messages change, return or wait for an order. Rrm builds one 160-byte
// message, and HandleNotice packs several behind a header and passes them to HandleRrmNotice. A
// message that cannot be applied yet goes into the shared store, and ApplyStoredRrmMessages later
// applies those belonging to one order and removes them. Setup must allocate the store before any
// message is handled.
RrmOrderMessage Rrm(int16_t kind, int32_t code, int64_t id, int32_t qty, char action = 'A', int16_t detail = 7) {
  RrmOrderMessage m{};
  m.scripCode = code;
  m.rate = 2000;
  m.quantity = qty;
  m.revealedQty = qty;
  m.kind = kind;
  m.reason = detail;
  m.retention = 1;
  // The 64-bit order id travels as two 32-bit halves, the low half first.
  m.orderIdentity[0] = uint32_t(uint64_t(id));
  m.orderIdentity[1] = uint32_t(uint64_t(id) >> 32);
  const uint8_t stamp[6] = {26, 12, 15, 11, 12, 13};
  std::memcpy(m.bytes80, stamp, 6);
  m.action = action;
  m.orderType[0] = 'L';
  std::strcpy(m.text, "RRM TEXT");
  // The client id is padded with spaces on both sides; the order is expected to end up with plain
  // "CL9".
  std::memcpy(m.hostText, "  CL9  ", 7);
  return m;
}

class RrmTest : public ReturnedTest {
 protected:
  void SetUp() override {
    ReturnedTest::SetUp();
    ASSERT_EQ(AllocUnprocessedRrmStore(), 1);
    // busy_ plays the part of an order request still awaiting its reply, which is what sends a
    // message to the store.
    Returned().rrmNoticeSinceRequest = [this] { return busy_; };
  }
  // The notice holds the code at byte 0, a 16-bit count at byte 4 and the messages from byte 8,
  // each 160 bytes long. An explicit count may claim more messages than were packed.
  int HandleNotice(const std::vector<RrmOrderMessage>& entries, int count = kAsMany) {
    std::vector<uint8_t> m = Message();
    const int32_t code = 1920;
    const int16_t n = int16_t(count != kAsMany ? count : int(entries.size()));
    std::memcpy(m.data(), &code, 4);
    std::memcpy(m.data() + 4, &n, 2);
    for (size_t i = 0; i < entries.size(); ++i) std::memcpy(m.data() + 8 + 160 * i, &entries[i], 160);
    return HandleRrmNotice(m.data(), m.size());
  }
  static constexpr int kAsMany = 1 << 20;
  bool busy_ = false;
};

// While the reply is awaited the pending quantity stays at 500. Once applied it is 300, and a
// second call finds nothing left and gives 0.
TEST_F(RrmTest, AMessageForAnOrderAwaitingItsReplyIsStoredAndTheReplyAppliesIt) {
  const int32_t o = Pending(kEquity, 31, 'B', 2, 500);
  busy_ = true;
  EXPECT_EQ(HandleNotice({Rrm(0, kEquity, 31, 300, 'U')}), 1);
  EXPECT_EQ(Returned().rrmStore.count, 1);
  EXPECT_EQ(int32_t(OrderAt(o)->PendingQty), 500);
  busy_ = false;
  EXPECT_EQ(ApplyStoredRrmMessages(o), 1);
  EXPECT_EQ(Returned().rrmStore.count, 0);
  EXPECT_EQ(int32_t(OrderAt(o)->PendingQty), 300);
  EXPECT_EQ(int32_t(OrderAt(o)->TotalQty), 500);  // the stored path keeps the total
  EXPECT_STREQ(OrderAt(o)->ClientId, "CL9");
  EXPECT_TRUE(Saw("log:0,23,7,RRM TEXT")) << Events();
  EXPECT_TRUE(Saw("pending:RRM TEXT"));
  EXPECT_EQ(ApplyStoredRrmMessages(o), 0);
}

TEST_F(RrmTest, ALoweredQuantityGivesBackItsBookingAndAnExecutedOrderIsKept) {
  // Lowering 500 to 300 releases the difference of 200 at the order's own rate. Unlike the stored
  // path, this direct update lowers the total to 300 too.
  const int32_t o = Pending(kEquity, 32, 'B', 2, 500, 2000);
  EXPECT_EQ(ApplyRrmOrderUpdate(Rrm(2, kEquity, 32, 300)), 0);
  EXPECT_TRUE(Saw("release:0,200,2000")) << Events();
  EXPECT_TRUE(Saw("log:0,24,7,RRM TEXT"));
  EXPECT_EQ(int32_t(OrderAt(o)->TotalQty), 300);
  events_.clear();
  // Once the order is executed the message is stored and not logged, though the pending quantity
  // still becomes 100.
  OrderAt(o)->State = kOrderExecuted;
  EXPECT_EQ(HandleNotice({Rrm(2, kEquity, 32, 100)}), 1);
  EXPECT_EQ(int32_t(OrderAt(o)->PendingQty), 100);
  EXPECT_EQ(Returned().rrmStore.count, 1);
  EXPECT_FALSE(Saw("log:0,24,7,RRM TEXT")) << Events();
}

// Details 101, 285 and 991 have fixed box texts, 990 shows the message's own text, and detail 5
// shows a sentence built from the scrip code and name.
TEST_F(RrmTest, AReturnedOrderShowsCancelRrmOrderAndTheBoxByDetail) {
  struct Case {
    int16_t detail;
    const char* box;
  };
  for (const Case c : {Case{101, "Session Expired"},
                       Case{285, "Only IOC orders are accepted in RRM, your order added is returned"},
                       Case{991, "Non margined order not allowed in RRM"}, Case{990, "RRM TEXT"},
                       Case{5, "YOU ARE IN RRM. YOUR ORDER ADDED IN 500010 ABC IS RETURNED "}}) {
    SetUp();
    const int32_t o = Pending(kEquity, 33);
    EXPECT_EQ(HandleNotice({Rrm(1, kEquity, 33, 100, 'A', c.detail)}), 1);
    EXPECT_EQ(uint16_t(OrderAt(o)->State), kOrderReturned);
    EXPECT_EQ(uint32_t(OrderAt(o)->ReturnReason), 1920u);
    EXPECT_EQ(int32_t(OrderAt(o)->ReturnDetail), c.detail);
    EXPECT_TRUE(IsListedReturned(o));
    EXPECT_TRUE(Saw(std::string("box:RRM Message:") + c.box)) << Events();
  }
}

// The two messages for order 34 lie on either side of one for order 35. One call must apply both,
// ending in the returned state, and leave the message for 35 alone in the store, with that order's
// quantity still at 100.
TEST_F(RrmTest, TwoStoredMessagesOfOneOrderAreBothAppliedByOneCall) {
  const int32_t o = Pending(kEquity, 34, 'B', 2, 500);
  const int32_t other = Pending(kEquity, 35);
  ASSERT_EQ(StoreUnprocessedRrmUms(Rrm(0, kEquity, 34, 400, 'U')), 0);
  ASSERT_EQ(StoreUnprocessedRrmUms(Rrm(0, kEquity, 35, 50, 'U')), 0);
  ASSERT_EQ(StoreUnprocessedRrmUms(Rrm(1, kEquity, 34, 400)), 0);
  EXPECT_EQ(ApplyStoredRrmMessages(o), 1);
  EXPECT_EQ(uint16_t(OrderAt(o)->State), kOrderReturned);
  EXPECT_TRUE(Saw("pending:RRM ORDER RETURNED.")) << Events();
  ASSERT_EQ(Returned().rrmStore.count, 1);
  EXPECT_EQ(RrmOrderId(Returned().rrmStore.entries[0]), 35);
  EXPECT_EQ(int32_t(OrderAt(other)->PendingQty), 100);
}

// The 101st message makes the store grow from 100 to 200 entries. With the limit set to 200, the
// 201st cannot be stored: the call gives 1 and shows the box, and the 200 earlier messages stay.
TEST_F(RrmTest, TheStoreGrowsByAHundredAndAFailedGrowthLosesOnlyThatMessage) {
  for (int i = 0; i < 101; ++i) ASSERT_EQ(StoreUnprocessedRrmUms(Rrm(0, kEquity, 1000 + i, 1)), 0);
  EXPECT_EQ(Returned().rrmStore.entries.size(), 200u);
  EXPECT_EQ(Returned().rrmStore.count, 101);
  Returned().rrmStore.memoryLimit = 200;
  for (int i = 101; i < 200; ++i) ASSERT_EQ(StoreUnprocessedRrmUms(Rrm(0, kEquity, 1000 + i, 1)), 0);
  EXPECT_EQ(StoreUnprocessedRrmUms(Rrm(0, kEquity, 5000, 1)), 1);
  EXPECT_EQ(Returned().rrmStore.count, 200);
  EXPECT_TRUE(Saw("box:Error !:Unprocessed RRM UMS Re-Allocation of Memory failure"));
}

TEST_F(RrmTest, NoticeCountsAreBoundedByTheReceivedBytes) {
  Pending(kEquity, 36);
  // Seven messages would need 8 + 7 × 160 = 1128 bytes, more than the buffer holds. The next call
  // passes -32768, the lowest 16-bit count.
  EXPECT_EQ(HandleNotice({}, 7), -1);
  EXPECT_EQ(HandleNotice({}, -1 - 0x7fff), -1);
  // One message needs 168 bytes, so a count of 1 is refused in a buffer of 100.
  std::vector<uint8_t> shortNotice(100, 0);
  const int16_t one = 1;
  std::memcpy(shortNotice.data() + 4, &one, 2);
  EXPECT_EQ(HandleRrmNotice(shortNotice.data(), shortNotice.size()), -1);
  EXPECT_EQ(Returned().rrmStore.count, 0);
}

}  // namespace
}  // namespace returnedtest
