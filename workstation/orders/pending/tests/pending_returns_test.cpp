// Notice 1169: every live order of the listed scrips goes from the pending
// book to the returned book with reason 1169 and its limits given back; a
// notice whose count runs past its bytes is read only as far as it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/pending/pending_returns.h"
#include "workstation/orders/pending/tests/pending_fixture.h"

namespace {

class PendingReturnsTest : public pendingtest::PendingTest {
 protected:
  void SetUp() override {
    PendingTest::SetUp();
    ResetScripMaster();
    for (auto [code, option] : {std::pair{500010, ' '}, std::pair{800100, 'C'}}) {
      ScripMasterRecord r{};
      r.ScripCode = code;
      r.MarketLot = 1;
      r.Segment = option == ' ' ? 'E' : option;
      r.OptionKind = option;
      ScripMaster().scripMaster.push_back(r);
      ScripMaster().scripCodeMap.push_back({code, int32_t(ScripMaster().scripMaster.size() - 1)});
    }
    Pending().hooks.returnOrderLimits = [this](int32_t order, double value, bool sold) {
      Note("limits:" + std::to_string(order) + "," + std::to_string(int64_t(value)) + (sold ? ",sold" : ""));
    };
    Pending().hooks.recalculateLimits = [this] { Note("recalculate"); };
    Pending().hooks.updateLimitCaptions = [this] { Note("captions"); };
  }
  int32_t Listed(uint16_t state, int32_t code = 500010, char side = 'B') {
    const int32_t index = Order(state, 4);
    OrderRecord& o = *OrderAt(index);
    o.Side = side;
    if (code != 500010) {
      o.ScripIndex = -1;  // found again by its code
      SetOrderKey(index, code, o.ExchangeOrderId);
    }
    if (state == kOrderPending) AddPendingOrderItem(index);
    return index;
  }
  static std::vector<uint8_t> Notice(int16_t count, std::vector<int32_t> codes, size_t size) {
    // Built whole, then cut to `size`: a short notice is the head of a whole one.
    std::vector<uint8_t> bytes(std::max(size, 6 + 4 * codes.size()), 0);
    const int32_t code = 1169;
    std::memcpy(bytes.data(), &code, 4);
    std::memcpy(bytes.data() + 4, &count, 2);
    for (size_t i = 0; i < codes.size(); ++i) std::memcpy(bytes.data() + 6 + 4 * i, &codes[i], 4);
    bytes.resize(size);
    return bytes;
  }
};

TEST_F(PendingReturnsTest, LiveOrdersOfTheListedScripsAreReturned) {
  const int32_t pending = Listed(kOrderPending);
  const int32_t changing = Listed(kOrderModifyAwaited);
  const int32_t executed = Listed(kOrderExecuted);
  const int32_t deleted = Listed(kOrderDeleted);
  const int32_t unanswered = Listed(2);  // the add not yet accepted: no exchange order id
  const int32_t soldCall = Listed(kOrderPending, 800100, 'S');
  const int32_t other = Order(kOrderPending, 4);
  SetOrderKey(other, 500099, 9999);
  AddPendingOrderItem(other);
  const std::vector<uint8_t> notice = Notice(3, {500010, 800100, 777}, kReturnedScripsNoticeSize);
  EXPECT_EQ(ReturnOrdersOfScrips(notice.data(), notice.size()), 3);
  for (int32_t i : {pending, changing, soldCall}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(uint16_t(OrderAt(i)->State), kOrderReturned);
    EXPECT_EQ(uint32_t(OrderAt(i)->ReturnReason), 1169u);
    EXPECT_EQ(FindPendingRow(i), -1);
  }
  EXPECT_EQ(int32_t(OrderAt(soldCall)->ScripIndex), 1);
  EXPECT_EQ(uint16_t(OrderAt(executed)->State), kOrderExecuted);
  EXPECT_EQ(uint16_t(OrderAt(deleted)->State), kOrderDeleted);
  EXPECT_EQ(uint16_t(OrderAt(unanswered)->State), 2);
  EXPECT_EQ(uint16_t(OrderAt(other)->State), kOrderPending);
  EXPECT_GE(FindPendingRow(other), 0);
  EXPECT_EQ(OrderTable().returnedRowCount, 3);
  EXPECT_TRUE(Saw("limits:" + std::to_string(pending) + ",1234500")) << Events();
  EXPECT_TRUE(Saw("limits:" + std::to_string(soldCall) + ",1234500,sold")) << Events();
  EXPECT_EQ(events_.back(), "captions");
  // A second notice finds nothing left to return.
  events_.clear();
  EXPECT_EQ(ReturnOrdersOfScrips(notice.data(), notice.size()), 0);
  EXPECT_TRUE(events_.empty()) << Events();
}

TEST_F(PendingReturnsTest, TheCountIsBoundedByTheBytes) {
  const int32_t a = Listed(kOrderPending);
  struct Case {
    const char* name;
    int16_t count;
    size_t size;
    int returned;
  } cases[] = {
      {"count past the bytes", 250, 10, 1},
      {"negative count", -1, kReturnedScripsNoticeSize, 0},
      {"shorter than its header", 1, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderAt(a)->State = kOrderPending;
    const std::vector<uint8_t> notice = Notice(c.count, {500010}, c.size);
    EXPECT_EQ(ReturnOrdersOfScrips(notice.data(), notice.size()), c.returned);
  }
}

TEST(ReturnedOrderValue, EquityAndCurrency) {
  EXPECT_EQ(ReturnedOrderValue(12345, 100, 'E', 1), 1234500.0);
  // Currency rates are in ten-thousandths: whole hundredths x quantity x lot.
  EXPECT_EQ(ReturnedOrderValue(745678, 10, 'X', 1000), 7456.0 * 10 * 1000);
}

}  // namespace
