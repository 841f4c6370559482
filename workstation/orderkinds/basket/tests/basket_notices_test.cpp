// The host's basket order messages applied to the store and the order table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/baskets.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_notices.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orders/notices/order_notices.h"
#include "workstation/trades/book/tests/trades_fixture.h"

namespace tradestest {
namespace {

// Copies a message struct into a byte buffer of the wanted size. A smaller size cuts the message
// off as a torn packet would be; a larger one leaves zeros at the end, since the copy stops at the
// size of the struct.
template <class T>
std::vector<uint8_t> NoticeBytes(const T& value, size_t size = sizeof(T)) {
  std::vector<uint8_t> bytes(size);
  std::memcpy(bytes.data(), &value, std::min(size, sizeof value));
  return bytes;
}

// Builds a scrip notice with the order notice code; the delete test overwrites that code
// afterwards. The default text starts with a space because the handler puts it straight after the
// scrip name, giving "AEQ Accepted".
protocol::BasketScripNotice Notice(int32_t code, uint64_t basket, int64_t order, int16_t error, int16_t adjust = 0,
                                   const char* text = " Accepted") {
  protocol::BasketScripNotice n{};
  n.code = protocol::kBasketOrderNoticeCode;
  n.basketOrderId = basket;
  n.exchangeOrderId = order;
  n.scripCode = code;
  n.errorCode = error;
  n.rateAdjustment = adjust;
  // strncpy fills the rest of the field with zeros, but writes no terminator when the text takes
  // up the whole field.
  std::strncpy(n.text, text, sizeof n.text);
  n.date[0] = 126, n.date[1] = 12, n.date[2] = 16;
  n.time[0] = 10, n.time[1] = 5, n.time[2] = 7;
  return n;
}

// The basket store, the notice state and the build state are shared by all tests in the process,
// so the fixture resets them on both sides of each test. Its hooks record what the handlers do in
// vectors and a counter, which the tests then read.
class BasketNoticesTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    ResetBasketStore();
    ResetBasketNotices();
    ResetBasketBuild();
    ResetNotices();
    // Both tables must exist before a notice is delivered: the first holds the basket records, the
    // second the copies of orders whose own slot is given up.
    ASSERT_EQ(AllocBasketOrderStore(), 1);
    ASSERT_EQ(AllocKilledBasketOrders(), 1);
    BasketBuild().hooks.status = [this](std::string_view text, bool) { status_.emplace_back(text); };
    BasketNoticeState& n = BasketNotices();
    n.hooks.appendOrderLog = [this](int32_t, int event, int, std::string_view) { events_.push_back(event); };
    n.hooks.forwardToMessageScreen = [](int32_t, const void*, int) {};
    n.hooks.bookAcceptedOrder = [](int32_t) {};
    n.hooks.releaseDeletedOrder = [this](int32_t order) { released_.push_back(order); };
    // Counts how often the entry window gets its buttons back, so a test can tell which notice
    // ended the wait.
    n.window.enableButtons = [this] { ++enabled_; };
    n.window.focusBasketList = [] {};
    n.window.redraw = [] {};
    n.window.addToOrderList = [](int32_t) {};
    n.window.showStatistics = [](int32_t) {};
    // Zero is an id that none of these tests gives to a basket.
    n.window.shownBasketOrderId = [] { return uint64_t{0}; };
    n.hooks.showBox = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    Notices().hooks.drainParkedTrades = [](int32_t) {};
  }
  // The hooks hold a pointer to this fixture, so the states that own them are reset before it goes
  // away.
  void TearDown() override {
    ResetBasketNotices();
    ResetBasketBuild();
    ResetBasketStore();
    TradesTest::TearDown();
  }

  // A scrip order of the basket being sent, as the build leaves it after its add was sent.
  int32_t SentRecord(int32_t code, int32_t rate = 10'000) {
    // The exchange order id is 0 at this point; the host's notice supplies the real one. The order
    // is for 300.
    const int32_t order = AddOrder(code, 0, 300, 'G', kOriginBasketEntry);
    OrderAt(order)->Rate = rate;
    BasketOrderRecord* r = AppendBasketOrderRecord();
    r->ScripCode = code;
    r->Status = kBasketCreated;
    r->OrderIndex = order;
    // Counts the notices still awaited. The handler works it down, and the buttons return when the
    // last one has arrived.
    ++BasketStore().ordersToSend;
    return BasketStore().count - 1;
  }
  void Deliver(const protocol::BasketScripNotice& n) {
    const auto bytes = NoticeBytes(n);
    HandleBasketOrderNotice(bytes.data(), bytes.size());
  }

  std::vector<std::string> status_, boxes_;
  std::vector<int> events_;
  std::vector<int32_t> released_;
  int enabled_ = 0;
};

// The number of records appended is limited by three things: the count in the page, the whole
// entries in the received bytes, and the entries a page can hold.
TEST_F(BasketNoticesTest, DownloadAppendsKilledRecordsWithinTheBytesReceived) {
  protocol::BasketOrderDownloadRecord page{};
  page.code = protocol::kBasketOrderDownloadCode;
  page.entryCount = 0;
  auto bytes = NoticeBytes(page);
  EXPECT_EQ(HandleBasketOrderDownload(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(BasketStore().count, 0);
  page.entryCount = 4;
  for (int e = 0; e < 4; ++e) page.entries[e] = {900 + uint64_t(e), 70 + e, kEquity};
  // 8 bytes of header, 2 * 20 bytes of entries and 7 spare bytes make 55. The page still claims 4
  // entries, so trusting its count would read past the buffer.
  bytes = NoticeBytes(page, 8 + 2 * 20 + 7);  // two whole entries and a torn third
  EXPECT_EQ(HandleBasketOrderDownload(bytes.data(), bytes.size()), 2);
  ASSERT_EQ(BasketStore().count, 2);
  EXPECT_EQ(uint64_t(BasketRecordAt(1)->BasketOrderId), 901u);
  EXPECT_EQ(uint16_t(BasketRecordAt(1)->Status), kBasketKilled);
  // A downloaded record has no order linked to it yet, which -1 marks; 0 would be a valid index.
  EXPECT_EQ(int32_t(BasketRecordAt(1)->OrderIndex), -1);
  page.entryCount = 99;  // more than a page holds
  bytes = NoticeBytes(page);
  // The result counts the records appended by this call, not the total in the store.
  EXPECT_EQ(HandleBasketOrderDownload(bytes.data(), bytes.size()), 4);
}

// Two orders are outstanding. The first is accepted and the second rejected, so the test covers
// both outcomes as well as the countdown to the last notice.
TEST_F(BasketNoticesTest, NoticesAcceptOrRejectTheScripOrders) {
  const int32_t first = SentRecord(kEquity);
  const int32_t second = SentRecord(kSpread);
  const int32_t firstOrder = BasketRecordAt(first)->OrderIndex;
  const int32_t secondOrder = BasketRecordAt(second)->OrderIndex;

  // Error code 0 means accepted. The rate adjustment is added to the order's rate: 10'000 - 5 =
  // 9'995.
  Deliver(Notice(kEquity, 555, 7001, 0, -5));
  const BasketOrderRecord& a = *BasketRecordAt(first);
  EXPECT_EQ(uint16_t(a.Status), kBasketAccepted);
  EXPECT_EQ(uint64_t(a.BasketOrderId), 555u);
  EXPECT_EQ(int64_t(a.ExchangeOrderId), 7001);
  EXPECT_EQ(uint16_t(OrderAt(firstOrder)->State), kOrderPending);
  EXPECT_EQ(int32_t(OrderAt(firstOrder)->Rate), 9'995);
  // The order was added without an exchange id, so finding it by 7001 shows that the notice also
  // made it searchable under its new id.
  EXPECT_EQ(FindOrderIndex(kEquity, 7001), firstOrder);
  EXPECT_EQ(status_.back(), "AEQ Accepted");
  // One of the two notices is still awaited, so the buttons stay disabled.
  EXPECT_EQ(enabled_, 0);

  // A nonzero error code rejects the order. Its slot in the order table is freed, so the handler
  // first keeps a copy; from then on the record's OrderIndex counts in KilledBasketOrders and no
  // longer in the order table. Code that follows OrderIndex must look at the record's status to
  // know which table is meant.
  Deliver(Notice(kSpread, 555, 7002, 5, 0, " Rejected"));
  const BasketOrderRecord& b = *BasketRecordAt(second);
  EXPECT_EQ(uint16_t(b.Status), kBasketRejected);
  EXPECT_EQ(uint16_t(OrderAt(secondOrder)->State), kOrderFree);
  ASSERT_EQ(int32_t(b.OrderIndex), 0);  // the copy in KilledBasketOrders
  EXPECT_EQ(int64_t(KilledBasketOrderAt(0)->ExchangeOrderId), 7002);
  EXPECT_EQ(events_, (std::vector<int>{kLogBasketAccepted, kLogBasketRejected}));
  EXPECT_EQ(enabled_, 1);  // the last notice of the basket gives the buttons back

  // A scrip the master lacks: counted, nothing changed.
  BasketStore().ordersToSend = 1;
  // The unknown scrip still takes the awaited count from 1 to 0. Without that, one bad code would
  // leave the window waiting with its buttons disabled.
  Deliver(Notice(kUnknown, 555, 7003, 0));
  EXPECT_EQ(status_.back(), "Reply of improper scrip code has been received");
  EXPECT_EQ(enabled_, 2);
}

// Each case first has its order accepted, then delivers a delete notice. With error 0 the executed
// quantity decides the end state; with a nonzero error the record goes back to accepted and the
// order stays pending.
TEST_F(BasketNoticesTest, DeleteNoticesEndTheOrdersByWhatWasExecuted) {
  struct Case {
    const char* name;
    int32_t executed;
    int16_t error;
    uint16_t status;
    uint16_t orderState;
  } const cases[] = {
      {"100 of 300 executed", 100, 0, kBasketPartDeleted, kOrderExecuted},
      {"nothing executed", 0, 0, kBasketNoOrder, kOrderDeleted},
      {"deletion refused", 0, 16, kBasketAccepted, kOrderPending},
  };
  int64_t id = 8000;
  for (const Case& c : cases) {
    const int32_t rec = SentRecord(kEquity);
    // The acceptance gives the record its basket order id and exchange id, by which the later
    // delete notice finds it.
    Deliver(Notice(kEquity, 600, ++id, 0));
    const int32_t order = BasketRecordAt(rec)->OrderIndex;
    OrderAt(order)->ExecutedQty = c.executed;
    // Puts the record in the state that the host's reply to a delete request leaves behind.
    BasketRecordAt(rec)->Status = kBasketDeleteRequested;
    protocol::BasketScripNotice n = Notice(kEquity, 600, id, c.error, 0, "Deleted");
    // A delete notice has the same layout as an order notice and differs in its code.
    n.code = protocol::kBasketDeleteCode;
    const auto bytes = NoticeBytes(n);
    HandleBasketDeleteNotice(bytes.data(), bytes.size());
    EXPECT_EQ(uint16_t(BasketRecordAt(rec)->Status), c.status) << c.name;
    EXPECT_EQ(uint16_t(OrderAt(order)->State), c.orderState) << c.name;
    EXPECT_EQ(status_.back(), "Deleted") << c.name;
  }
  // Three notices lead to two releases, because the refused deletion leaves its order live.
  EXPECT_EQ(released_.size(), 2u);
  // A notice of a basket order no record carries changes nothing.
  const size_t before = status_.size();
  // Order id 8001 exists from the first case, but under basket 600. A matching order id alone is
  // therefore not enough.
  const auto stray = NoticeBytes(Notice(kEquity, 999, 8001, 0));
  HandleBasketDeleteNotice(stray.data(), stray.size());
  EXPECT_EQ(status_.size(), before);
}

// The reply only marks the record as awaiting deletion; the scrip notices that follow settle how
// each order ends. The second half checks the bytes of the outgoing request and the path on which
// it cannot be sent.
TEST_F(BasketNoticesTest, DeleteReplyMarksTheBasketOrderAndAFullSlotTableRefusesTheRequest) {
  const int32_t rec = SentRecord(kEquity);
  Deliver(Notice(kEquity, 700, 9001, 0));
  protocol::BasketDeleteReply reply{};
  reply.code = protocol::kBasketDeleteCode;
  reply.basketOrderId = 700;
  const auto bytes = NoticeBytes(reply);
  HandleBasketDeleteReply(1130, bytes.data(), bytes.size());
  EXPECT_EQ(uint16_t(BasketRecordAt(rec)->Status), kBasketDeleteRequested);
  EXPECT_EQ(status_.back(), "Basket Deletion request sent successfully");

  std::vector<uint8_t> sent;
  BasketNotices().hooks.subTraderId = [] { return uint16_t(3); };
  BasketNotices().hooks.sendHostRequest = [&](const void* request, int length) {
    // The request is copied during the call, since the hook is handed only a pointer and a length.
    sent.assign(static_cast<const uint8_t*>(request), static_cast<const uint8_t*>(request) + length);
    return 0;
  };
  ASSERT_EQ(SendBasketDeleteRequest(rec), 1);
  ASSERT_EQ(sent.size(), 24u);
  protocol::BasketDeleteRequest request;
  std::memcpy(&request, sent.data(), sizeof request);
  EXPECT_EQ(int32_t(request.code), 1179);
  // The sub-trader id sits in the upper 16 bits of the word, with the lower half zero: 3 << 16 is
  // 196608.
  EXPECT_EQ(uint32_t(request.subTraderWord), 3u << 16);
  EXPECT_EQ(uint64_t(request.basketOrderId), 700u);
  // A negative result from the send hook means that no slot was free. The request then returns 0
  // and shows a box; the single entry in boxes_ also shows that the earlier, successful send
  // raised none.
  BasketNotices().hooks.sendHostRequest = [](const void*, int) { return -1; };
  EXPECT_EQ(SendBasketDeleteRequest(rec), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Cannot send Query. All Slots Full!!"});
}

}  // namespace
}  // namespace tradestest
