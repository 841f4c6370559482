/*
 * Tests the net value limit case by case, then the pending totals per instrument kind and the
 * exposure products. A case stores the limits, sets the traded value and, where it has a pending
 * buy, books it and rebuilds the totals before asking for the answer. The table speaks in lakhs,
 * while the engine is asked in paise.
 */
#include <gtest/gtest.h>

#include "workstation/limits/engine/tests/limit_fixture.h"

namespace {

constexpr double kLakhPaise = 100000.0 * 100.0;

struct NetCase {
  const char* name;
  double traded;      // lakhs, buy less sell
  double pendingBuy;  // lakhs of a pending buy already in the book
  double order;       // lakhs
  char side;
  int answer;
};

// Limit 10 lakh.
const NetCase kCases[] = {
    {"within the limit", 0, 0, 10, 'B', 1},
    {"one paisa over", 0, 0, 10.0000001, 'B', 0},
    {"net sold, buys up to 15 lakh pass", -30, 0, 15, 'B', 1},
    {"net sold, 35 lakh brings it back inside", -30, 20, 15, 'B', 1},
    {"net sold, 45 lakh is refused", -30, 30, 15, 'B', 0},
    {"net sold, a sell is refused", -30, 0, 1, 'S', 0},
    {"lower case side", 0, 0, 5, 's', 1},
};

class NetValueTable : public ::testing::TestWithParam<NetCase> {};

TEST_P(NetValueTable, Answers) {
  const NetCase& c = GetParam();
  LimitWorld w;
  w.engine.StoreSegmentLimits(kSegmentEquityCode, 1000, 1000, 10, -1, -1, -1, -1);
  w.tradedEquity = c.traded * kLakhPaise;
  if (c.pendingBuy > 0) {
    // The entry holds the rate before the quantity: 20 lakh becomes 100000 paise times 2000, or
    // 2e8 paise. The rebuild then brings it into the pending totals.
    w.orders[1] = {500001, 'L', 'B', 100000, int32_t(c.pendingBuy * 100)};
    w.engine.RecalculateLimitUtilisation();
  }
  EXPECT_EQ(w.engine.CheckNetValueLimitByIndex(c.order * kLakhPaise, c.side, 'E'), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetValueTable, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(NetValue, NoLimitPassesAndTotalsFollowKinds) {
  LimitWorld w;
  EXPECT_EQ(w.engine.CheckNetValueLimit(1e15, 'B', 'E'), 1);
  w.orders[1] = {800001, 'L', 'B', 1000, 10};   // future: counted for 'F'
  w.orders[2] = {800002, 'L', 'S', 500, 10};    // put sale: strike less premium
  w.stopLosses[3] = {500001, 'P', 'b', 0, 10};  // market stop-loss adds nothing
  w.engine.RecalculateLimitUtilisation();
  EXPECT_DOUBLE_EQ(w.engine.PendingTotals('F').buy, 10000.0);
  // Ten at a rate of 500 against a strike of 10000 give (10000 - 500) * 10.
  EXPECT_DOUBLE_EQ(w.engine.PendingTotals('P').sell, 95000.0);
  EXPECT_DOUBLE_EQ(w.engine.PendingTotals('E').buy, 0.0);
}

TEST(Exposure, SixtyFourBitProducts) {
  LimitWorld w;
  w.scrips[kPut].StrikePrice = 2'000'000'000;
  // Strike less rate is 4e9, already beyond a 32-bit integer before the quantity of 1000
  // multiplies it.
  EXPECT_DOUBLE_EQ(w.engine.GetExposureValue(kPut, 1000, -2'000'000'000), 4e12);
  EXPECT_DOUBLE_EQ(w.engine.GetExposureValue(kCurOpt, 2, 830000), (8300 - 8300.0) * 2 * 1000);
}

}  // namespace
