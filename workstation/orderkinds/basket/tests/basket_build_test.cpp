// Baskets built into scrip orders and sent one at a time, over the trades
// fixture's scrip master and order table with touchline rows of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/peers/fake_zelm.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_notices.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "protocol/baskets.h"
#include "protocol/order_reply.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/pending/pending_replies.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/trades/book/tests/trades_fixture.h"

namespace tradestest {
namespace {

// Puts an order store, a killed-order list and an empty basket table over the trades fixture, and
// replaces the build's market inputs with members a test can change. The usual course is Rates for
// the scrips, Basket for the record, Entry for the trader's input, then BuildBasketOrders or
// PlaceBasket. What the code under test reports back is collected in checks_, status_,
// buttonsBack_ and resets_.
class BasketBuildTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    ResetBasketStore();
    ResetBasketTable();
    ResetBasketBuild();
    ASSERT_EQ(AllocBasketOrderStore(), 1);
    ASSERT_EQ(AllocKilledBasketOrders(), 1);
    ASSERT_EQ(AllocBasketTable(), 1);
    // Zelm is told nothing: the test reads the request slots itself.
    HostLink().zelmWindow = 0x1002;
    InitRequestSlots();
    ResetOrderRequests();
    ASSERT_TRUE(zelm_.Open()) << zelm_.Error();
    // One zeroed row for each scrip of the fixture: a scrip without a call of Rates has no rate at
    // all.
    touchlines_.assign(std::size(kScrips), TouchlineRecord{});
    BasketBuildHooks& h = BasketBuild().hooks;
    // The span is made anew at each call, so rates set after SetUp are seen by the build.
    h.touchlines = [this] { return std::span<const TouchlineRecord>(touchlines_); };
    h.morvalValue = [this] { return morval_; };
    h.checkOrderLimits = [this](const BasketLimitCheck& c) {
      checks_.push_back(c);
      // The check is recorded before the comparison, so the size is its ordinal, counted from 1;
      // refuseAt_ = 0 therefore refuses none.
      return int(checks_.size()) == refuseAt_ ? 0 : 1;
    };
    h.status = [this](std::string_view text, bool) { status_.emplace_back(text); };
    ResetBasketNotices();
    BasketWindowSeams& w = BasketNotices().window;
    w.enableButtons = [this] { ++buttonsBack_; };
    w.focusBasketList = [] {};
    w.resetEntry = [this] { ++resets_; };
  }
  // Takes the basket state down in the reverse order of SetUp, and before the base fixture's own
  // part.
  void TearDown() override {
    ResetBasketBuild();
    ResetBasketTable();
    ResetBasketStore();
    TradesTest::TearDown();
  }

  // A plain basket of (scrip code, shares), multiplier 1.
  int32_t Basket(std::vector<std::pair<int32_t, int64_t>> scrips, bool weighted = false,
                 std::vector<int64_t> weights = {}) {
    BasketMasterRecord* b = AppendBasket();
    // The base id differs from the basket id, which is what makes the record a user basket.
    b->BasketId = 1001;
    b->BaseBasketId = 7;
    std::strcpy(b->Name, "MYBKT1");
    b->IndexMultiplier = 1;
    b->UserWeighted = weighted;
    // Counts scrips, not entries: two weighted scrips fill four entries and still count as 2.
    b->ScripCount = int16_t(scrips.size());
    for (size_t i = 0; i < scrips.size(); ++i) {
      // A weighted scrip takes two entries, its shares at 2i and its weightage at 2i + 1; a plain
      // one takes entry i.
      const size_t at = weighted ? 2 * i : i;
      b->Entries[at] = {scrips[i].first, scrips[i].second};
      if (weighted) b->Entries[at + 1] = {scrips[i].first, weights[i]};
    }
    // The index of the record just appended, which is the handle Entry expects.
    return BasketCount() - 1;
  }
  // Writes the entry that the build reads, so it has to come before BuildBasketOrders or
  // PlaceBasket. The protection is in percent: 2.5 moves a rate of 40000 by 1000.
  void Entry(int32_t basket, char side, double quantity, float protection) {
    BasketEntry& e = BasketBuild().entry;
    e.basket = basket;
    e.side = side;
    e.quantity = quantity;
    e.protection = protection;
    std::strcpy(e.clientId, "CL01");
    e.clientType = 30;
    e.locationId = 1234567890123456;
  }
  // Rates are in hundredths. A buying basket is priced from the best sell rate and a selling one
  // from the best buy rate, so a test for one side may leave the other at 0.
  void Rates(int32_t code, int32_t bestBuy, int32_t bestSell, int32_t last = 0, int32_t close = 0) {
    TouchlineRecord& t = touchlines_[size_t(IndexOf(code))];
    t.BestBuyRate = bestBuy;
    t.BestSellRate = bestSell;
    t.LastTradedPrice = last;
    t.Close = close;
  }
  // Valid just for a record that has an order; one without carries the index -1.
  const OrderRecord& OrderOf(int32_t record) { return *OrderAt(BasketRecordAt(record)->OrderIndex); }

  testpeers::FakeZelm zelm_;
  std::vector<TouchlineRecord> touchlines_;
  int32_t morval_ = 2'000'000;  // 20000.00
  // The ordinal of the limit check to refuse, counted over the build's and the sending's checks
  // together.
  int refuseAt_ = 0;
  std::vector<BasketLimitCheck> checks_;
  std::vector<std::string> status_;
  int buttonsBack_ = 0, resets_ = 0;
};

constexpr uint64_t kBasketOrderRefusedForTest = 2;  // the pending book's refusal

TEST(BasketArithmetic, SharesRoundHalvesUpAndProtectionMovesAgainstTheTrader) {
  struct Case {
    int64_t amount;
    int32_t rate;
    // 1250 / 100 is 12.5 and goes up to 13, while 1249 / 100 is 12.49 and stays 12; a rate of 0
    // gives 0 instead of a division.
    int64_t shares;
  } const cases[] = {{1250, 100, 13}, {1249, 100, 12}, {800'000, 40'000, 20}, {5, 0, 0}, {0, 100, 0}};
  for (const Case& c : cases) EXPECT_EQ(BasketShares(c.amount, c.rate), c.shares) << c.amount << "/" << c.rate;
  // A buyer's rate goes up and a seller's down: 2.5 percent of 40000 is 1000, giving 41000, and of
  // 10000 is 250, giving 9750. A negative protection leaves the rate as it is.
  EXPECT_EQ(ProtectedBasketRate(40'000, 2.5f, 'B'), 41'000);
  EXPECT_EQ(ProtectedBasketRate(30'000, 2.5f, 'B'), 30'750);
  EXPECT_EQ(ProtectedBasketRate(10'000, 2.5f, 'S'), 9'750);
  EXPECT_EQ(ProtectedBasketRate(10'000, -1.0f, 'S'), 10'000);
}

TEST_F(BasketBuildTest, WorkedExampleGivesWeightagesQuantitiesAndProtectedOrders) {
  // Market values at the best sell rates are 10 x 40000 = 400000 and 20 x 30000 = 600000, hence
  // the weightages 40 and 60.
  Rates(kEquity, 39'000, 40'000);
  Rates(kSpread, 29'000, 30'000);
  Entry(Basket({{kEquity, 10}, {kSpread, 20}}), 'B', 1.0, 2.5f);
  ASSERT_EQ(BuildBasketOrders(), 1);
  const BasketStoreState& s = BasketStore();
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(s.ordersToSend, 2);
  EXPECT_FLOAT_EQ(BasketRecordAt(0)->Weightage, 40.0f);
  EXPECT_FLOAT_EQ(BasketRecordAt(1)->Weightage, 60.0f);
  // 40 percent of 2000000 is 800000, or 20 shares at 40000; 60 percent is 1200000, or 40 shares at
  // 30000. With 2.5 percent added the rates become 41000 and 30750.
  const int32_t quantities[] = {20, 40}, rates[] = {41'000, 30'750};
  for (int32_t i = 0; i < 2; ++i) {
    const BasketOrderRecord& r = *BasketRecordAt(i);
    const OrderRecord& o = OrderOf(i);
    EXPECT_EQ(uint16_t(r.Status), kBasketCreated);
    EXPECT_EQ(int32_t(r.MorvalValue), 2'000'000);
    EXPECT_EQ(int64_t(r.ExchangeOrderId), 0);
    EXPECT_STREQ(r.Tag, "MYBKT1_1");
    EXPECT_STREQ(r.ClientId, "CL01");
    EXPECT_EQ(int32_t(o.TotalQty), quantities[i]);
    EXPECT_EQ(int32_t(o.PendingQty), quantities[i]);
    EXPECT_EQ(int32_t(o.Rate), rates[i]);
    EXPECT_EQ(o.OrderType, 'G');
    EXPECT_EQ(uint16_t(o.State), kOriginBasketEntry);
    EXPECT_EQ(int32_t(o.KindTag), 45);
    EXPECT_EQ(int64_t(o.ExchangeOrderId), 250);  // the protection, for the request builder
    EXPECT_EQ(checks_[size_t(i)].quantity, quantities[i]);
    // The limit check is given the protected rate in rupees, 410.00 and 307.50, where the order
    // holds hundredths.
    EXPECT_DOUBLE_EQ(checks_[size_t(i)].rate, rates[i] / 100.0);
  }
}

TEST_F(BasketBuildTest, RefusalsEndTheBuildAndTheUndoLeavesNoOrder) {
  Rates(kEquity, 0, 40'000);
  Rates(kSpread, 0, 30'000);
  Rates(kCall, 0, 0, 0, 500);  // only a previous close
  struct Case {
    const char* name;
    // At 3 the refusal comes after two scrips have passed, so the undo has earlier work to take
    // back.
    int refuseAt;
    int32_t morval;
    double quantity;
    // A null status means that the message is not compared for that case.
    const char* status;
  } const cases[] = {
      {"limit check refuses the third scrip", 3, 2'000'000, 1.0, nullptr},
      {"no index value", 0, 0, 1.0, "Basket Aborted: MORVAL index value not available"},
      {"a quantity of a billion shares", 0, 2'000'000, 1e9, "Basket aborted Allowed Order Quantity exceeded"},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty table, so its basket is again at index 0.
    ResetBasketTable();
    AllocBasketTable();
    checks_.clear();
    status_.clear();
    refuseAt_ = c.refuseAt;
    morval_ = c.morval;
    Entry(Basket({{kEquity, 10}, {kSpread, 20}, {kCall, 1}}), 'B', c.quantity, 0);
    EXPECT_EQ(BuildBasketOrders(), -1) << c.name;
    if (c.status) {
      EXPECT_EQ(status_, std::vector<std::string>{c.status}) << c.name;
    }
    UndoBasketBuild();
    EXPECT_EQ(BasketStore().count, 0) << c.name;
    // An empty basket store is not enough: the order table is searched in full for a slot the undo
    // left taken.
    for (int32_t i = 0; i < OrderTableSize(); ++i) ASSERT_EQ(uint16_t(OrderAt(i)->State), kOrderFree) << c.name;
  }
}

TEST_F(BasketBuildTest, ScripsWithoutRateOrQuantityGetNoOrder) {
  // No Rates call was made, so neither scrip has a touch, last trade or close rate to be priced
  // from.
  Entry(Basket({{kEquity, 10}, {kSpread, 20}}), 'S', 1.0, 0);
  EXPECT_EQ(BuildBasketOrders(), -1);
  EXPECT_EQ(BasketStore().count, 0);
  ASSERT_EQ(status_.size(), 2u);
  EXPECT_EQ(status_[0].rfind("No Touch/Last Trade/Close Rate available for Scrip ", 0), 0u);

  // A scrip whose share of the value is under half a share: a record without an order.
  status_.clear();
  Rates(kEquity, 1'000'000, 0);  // sell: the best buy rate, 10000.00 a share
  // The spread is worth 100 out of 100000100, so its part of the value 1000000 is about 1, or a
  // hundredth of a share at rate 100. That rounds to 0, while the equity comes to 1 share.
  Rates(kSpread, 100, 0);
  morval_ = 1'000'000;
  Entry(Basket({{kEquity, 100}, {kSpread, 1}}), 'S', 1.0, 0);
  ASSERT_EQ(BuildBasketOrders(), 1);
  // The record without an order is kept in the store but is not among the orders to send.
  EXPECT_EQ(BasketStore().ordersToSend, 1);
  EXPECT_EQ(uint16_t(BasketRecordAt(1)->Status), kBasketNoOrder);
  EXPECT_EQ(int32_t(BasketRecordAt(1)->OrderIndex), -1);
}

TEST_F(BasketBuildTest, UserWeightsSplitTheValue) {
  Rates(kEquity, 0, 10'000);
  Rates(kSpread, 0, 10'000);
  morval_ = 1'000'000;  // 10,000 rupees
  // Equal shares at equal rates would split the value in halves. The stored weightages 25 and 75
  // percent split it into 250000 and 750000 instead, or 25 and 75 shares at rate 10000.
  Entry(Basket({{kEquity, 1}, {kSpread, 1}}, true, {250'000, 750'000}), 'B', 1.0, 0);
  ASSERT_EQ(BuildBasketOrders(), 1);
  EXPECT_EQ(int32_t(OrderOf(0).TotalQty), 25);
  EXPECT_EQ(int32_t(OrderOf(1).TotalQty), 75);
  EXPECT_FLOAT_EQ(BasketRecordAt(1)->TotalWeightage, 100.0f);
}

TEST_F(BasketBuildTest, OrdersGoOneAtATimeAsProtectedMarketOrders) {
  Rates(kEquity, 0, 40'000);
  Rates(kSpread, 0, 30'000);
  Entry(Basket({{kEquity, 10}, {kSpread, 20}}), 'B', 1.0, 2.5f);
  ASSERT_EQ(BuildBasketOrders(), 1);
  BasketStoreState& s = BasketStore();
  // The order is sent without PlaceBasket, so the test itself points the sending at the basket's
  // first record.
  s.nextRecordToSend = s.basketFirstRecord;
  ASSERT_EQ(SendNextBasketOrder(), 1);
  EXPECT_EQ(s.ordersSent, 1);
  EXPECT_EQ(s.nextRecordToSend, 1);
  const int slot = OrderRequests().lastOrderRequestSlot;
  ASSERT_GE(slot, 0);
  const std::optional<std::vector<uint8_t>> bytes = zelm_.ReadRequest(slot + 1);
  // The size is compared first, so that the copy below does not read past a short request.
  ASSERT_TRUE(bytes && bytes->size() >= sizeof(OrderRequest));
  OrderRequest request;
  std::memcpy(&request, bytes->data(), sizeof request);
  // The request carries the protection as 250, percent times 100, and a rate of 0: the protected
  // rate of the build is not what is sent.
  EXPECT_EQ(int16_t(request.marketProtection), 250);
  EXPECT_EQ(int32_t(request.rate), 0);
  EXPECT_EQ(int32_t(request.quantity), 20);
  EXPECT_EQ(int64_t(OrderOf(0).ExchangeOrderId), 0);  // the protection left the order id
  // The list already holds the build's two checks and the first send's, so the fourth one, made by
  // the next send, is refused.
  refuseAt_ = int(checks_.size()) + 1;  // the second order's check refuses
  EXPECT_EQ(SendNextBasketOrder(), -1);
  // The refused order does not count as sent.
  EXPECT_EQ(s.ordersSent, 1);
}

TEST_F(BasketBuildTest, RepliesDriveTheSendingToItsEnd) {
  Rates(kEquity, 0, 40'000);
  Rates(kSpread, 0, 30'000);
  Rates(kCall, 0, 500);
  const int32_t basket = Basket({{kEquity, 10}, {kSpread, 20}, {kCall, 10}});
  BasketStoreState& s = BasketStore();

  // The first order refused by the limits: nothing of the basket stays.
  refuseAt_ = 4;  // the three checks of the build pass, the send's check refuses
  Entry(basket, 'B', 1.0, 0);
  EXPECT_EQ(PlaceBasket(), -1);
  // The first order never went out, so the records are undone, the serial is not used up and the
  // buttons are enabled again.
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.basketSerial, 0);
  EXPECT_EQ(buttonsBack_, 1);

  // A host refusal (2) goes on with the next order; the last reply finishes the basket.
  refuseAt_ = 0;
  // The same entry is placed again, now with no limit check refused.
  ASSERT_EQ(PlaceBasket(), 1);
  EXPECT_EQ(s.basketSerial, 1);
  EXPECT_EQ(s.ordersSent, 1);
  // The reply is matched by the order's index in the order table, not by the basket record's
  // number.
  HandleBasketOrderReply(kBasketOrderRefusedForTest, BasketRecordAt(0)->OrderIndex);
  EXPECT_EQ(s.ordersSent, 2);
  HandleBasketOrderReply(0, BasketRecordAt(1)->OrderIndex);
  EXPECT_EQ(s.ordersSent, 3);
  // All three orders are out, but the entry is not reset until the last one has its reply.
  EXPECT_EQ(resets_, 0);
  HandleBasketOrderReply(0, BasketRecordAt(2)->OrderIndex);
  EXPECT_EQ(resets_, 1);
  EXPECT_EQ(s.ordersToSend, 0);

  // A failed request stops the basket: the orders not sent are freed.
  const int32_t first = s.count;
  // Records of the finished basket stay in the store, so the new basket's records begin at the
  // count taken before the placing.
  ASSERT_EQ(PlaceBasket(), 1);
  HandleBasketOrderReply(1174, BasketRecordAt(first)->OrderIndex);
  EXPECT_EQ(status_.back(), "Operation Failed -AOTC");
  EXPECT_EQ(uint16_t(BasketRecordAt(first)->Status), kBasketCreated);  // sent: stays
  // The loop starts behind the first record, since that order had already gone to the host when
  // the request failed.
  for (int32_t i = first + 1; i < s.count; ++i) {
    EXPECT_EQ(uint16_t(BasketRecordAt(i)->Status), kBasketNoOrder);
    EXPECT_EQ(int32_t(BasketRecordAt(i)->OrderIndex), -1);
  }
  EXPECT_EQ(s.ordersToSend, 0);
}

// What a basket's first scrip order came to after its answer and its notice.
struct ArrivalOutcome {
  std::vector<uint16_t> statuses, orderStates;
  std::vector<std::string> firstOrderLog;
  int32_t ordersSent = 0, killed = 0;
  // Compares all the fields, so a log line written twice or in another order makes two outcomes
  // differ.
  bool operator==(const ArrivalOutcome&) const = default;
};

// Prints an outcome on one line, so that a failed comparison shows the statuses and the log of
// both arrival orders.
std::string Show(const ArrivalOutcome& o) {
  std::string s = "statuses";
  for (uint16_t v : o.statuses) s += " " + std::to_string(v);
  s += ", order states";
  for (uint16_t v : o.orderStates) s += " " + std::to_string(v);
  s += ", log";
  for (const std::string& e : o.firstOrderLog) s += " [" + e + "]";
  return s + ", sent " + std::to_string(o.ordersSent) + ", killed " + std::to_string(o.killed);
}

// The scrip order's answer (the pending book) and the older host's 1175
// notice travel apart and may come in either order: a notice before its
// order's own answer is held until the answer was handled, so both orders
// give the same records, order states and log, and the basket goes on.
TEST_F(BasketBuildTest, AnAnswerAndItsNoticeGiveTheSameOutcomeInEitherOrder) {
  Rates(kEquity, 0, 40'000);
  Rates(kSpread, 0, 30'000);
  const int32_t basket = Basket({{kEquity, 10}, {kSpread, 20}});
  // Stands for the window's queue: answers are kept here until pump hands them on, as a posted
  // message would be.
  std::vector<std::pair<platform::WParam, platform::LParam>> posted;
  std::vector<std::pair<int32_t, std::string>> log;
  PendingHooks& ph = Pending().hooks;
  ph.basketMessage = [&](platform::WParam w, platform::LParam l) { posted.emplace_back(w, l); };
  // Both hooks write through this one function, so lines from the answer and from the notice land
  // in one list in the order they were made.
  auto logged = [&](int32_t order, int event, int error, std::string_view text) {
    log.emplace_back(order, std::to_string(event) + "," + std::to_string(error) + "," + std::string(text));
  };
  ph.appendOrderLog = logged;
  BasketNotices().hooks.appendOrderLog = logged;
  // The window's message queue: the posted answers reach the basket window.
  auto pump = [&] {
    while (!posted.empty()) {
      // The pair is copied and taken off the list before it is handled, because handling it may
      // post another and move the list's storage.
      const auto [w, l] = posted.front();
      posted.erase(posted.begin());
      HandleBasketOrderReply(uint64_t(w), int32_t(l));
    }
  };
  struct Case {
    const char* name;
    // The two errors are set apart from each other: an order may be accepted by its answer and
    // still be rejected by its notice.
    int16_t answerError, noticeError;
    uint16_t firstStatus;
    int32_t killed;
  } const cases[] = {
      {"accepted", 0, 0, kBasketAccepted, 0},
      {"accepted, then rejected by its notice", 0, 5, kBasketRejected, 1},
      // The answer refused the order and freed its slot: the late notice finds no record.
      {"refused, with a late notice", 3, 5, kBasketNoOrder, 0},
  };
  // Raised before each run, so the six runs use six different exchange order ids and a notice
  // cannot match an order of an earlier run.
  int64_t orderId = 88000;
  for (const Case& c : cases) {
    ArrivalOutcome outcomes[2];
    for (const bool noticeFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (noticeFirst ? ", notice first" : ", answer first"));
      // The killed count goes on growing from run to run, so each run is measured by the
      // difference.
      const int32_t killedBefore = BasketStore().killedCount;
      Entry(basket, 'B', 1.0, 2.5f);
      ASSERT_EQ(PlaceBasket(), 1);
      BasketStoreState& s = BasketStore();
      const int32_t first = s.basketFirstRecord;
      std::vector<int32_t> orders;
      // The order indexes are noted before the answers come, since a refused order's record loses
      // its index.
      for (int32_t i = first; i < s.count; ++i) orders.push_back(int32_t(BasketRecordAt(i)->OrderIndex));
      ASSERT_EQ(orders.size(), 2u);
      ++orderId;
      protocol::OrderReply reply{};
      reply.code = 1025;
      // The order's index is in the low 16 bits and 20 in the high ones: index 3 gives 1310723.
      reply.actionAndIndex = uint32_t(orders[0] & 0xFFFF) | (20u << 16);
      reply.errorCode = c.answerError;
      reply.exchangeOrderId = orderId;
      std::strcpy(reply.text, c.answerError == 0 ? "Order Added" : "Order Refused");
      std::vector<uint8_t> answerBytes(sizeof reply);
      std::memcpy(answerBytes.data(), &reply, sizeof reply);
      protocol::BasketScripNotice notice{};
      notice.code = protocol::kBasketOrderNoticeCode;
      notice.basketOrderId = 5000 + uint64_t(orderId);
      // The notice carries the same exchange order id as the answer, which is what ties the two
      // together.
      notice.exchangeOrderId = orderId;
      notice.scripCode = kEquity;
      notice.errorCode = c.noticeError;
      std::strcpy(notice.text, c.noticeError == 0 ? " Order Accepted" : " Order Rejected");
      std::vector<uint8_t> noticeBytes(sizeof notice);
      std::memcpy(noticeBytes.data(), &notice, sizeof notice);
      // The reply dispatcher's part: the answer frees the request's slot.
      auto answer = [&] {
        // Read at the call, not when the lambda is made: each order sent changes the last slot,
        // and this lambda answers the second order too.
        const int slot = OrderRequests().lastOrderRequestSlot;
        PendingReplyInput in;
        in.message = kPendingOrderReply;
        in.kind = 1130;
        in.reply = answerBytes.data();
        in.slot = slot;
        HandlePendingReply(in);
        // The slot is freed before pump runs, because the posted answer makes the basket send its
        // next order, which needs a slot of its own.
        FreeRequestSlot(slot);
        pump();
      };
      auto deliver = [&] {
        HandleBasketOrderNotice(noticeBytes.data(), noticeBytes.size());
        pump();
      };
      // Leaves just this run's lines to compare.
      log.clear();
      if (noticeFirst) {
        deliver();
        EXPECT_EQ(s.ordersSent, 1);  // held: the basket still waits for the answer
        answer();
      } else {
        answer();
        deliver();
      }
      // The flag serves as the index: 0 is the answer first, 1 the notice first.
      ArrivalOutcome& o = outcomes[noticeFirst];
      for (int32_t i = first; i < s.count; ++i) o.statuses.push_back(uint16_t(BasketRecordAt(i)->Status));
      // The order table is read by the indexes noted earlier, so a freed order's state is compared
      // as well.
      for (int32_t order : orders) o.orderStates.push_back(uint16_t(OrderAt(order)->State));
      for (const auto& [order, line] : log)
        if (order == orders[0]) o.firstOrderLog.push_back(line);
      // Taken before the second order is answered, so it shows how far the first order alone
      // brought the basket.
      o.ordersSent = s.ordersSent;
      o.killed = s.killedCount - killedBefore;
      EXPECT_EQ(s.awaitedAnswer, orders[1]);  // the second order's answer is the one awaited now
      EXPECT_EQ(uint16_t(BasketRecordAt(first)->Status), c.firstStatus) << Show(o);
      EXPECT_EQ(o.killed, c.killed) << Show(o);
      EXPECT_EQ(o.ordersSent, 2) << "the basket's second order was not sent: " << Show(o);
      // A held notice has to be used up once the answer was handled, also when the answer refused
      // the order.
      EXPECT_TRUE(BasketNotices().heldNotices.empty());
      // The second order's answer ends the basket.
      reply.actionAndIndex = uint32_t(orders[1] & 0xFFFF) | (20u << 16);
      reply.errorCode = 0;
      // The answer is read from these bytes, so the changed reply has to be copied into them
      // again.
      std::memcpy(answerBytes.data(), &reply, sizeof reply);
      answer();
      // Ending the basket here lets the next run place a new one with nothing left to send.
      EXPECT_EQ(s.ordersToSend, 0);
    }
    // The expectations above check each run by itself; this one compares the two arrival orders
    // field by field.
    EXPECT_EQ(outcomes[0], outcomes[1]) << c.name << "\nanswer first: " << Show(outcomes[0])
                                        << "\nnotice first: " << Show(outcomes[1]);
  }
}

}  // namespace
}  // namespace tradestest
