/*
 * Pins down the order checks, the market rate, the display lines and the position store with fixed
 * inputs and exact expected texts. The order checks run from a table, one order for each row,
 * while the remaining tests call the functions directly. The expected strings include their
 * padding, so a changed format width fails here as well as a changed calculation.
 */
#include "workstation/dormant/slp/slp_order_logic.h"

#include <gtest/gtest.h>

#include "ipc/scrip_master_record.h"

namespace {

// Puts the same text in the typed rate and the order's rate, as suits a limit order; Market then
// sets the two apart.
SlpOrderFields Order(const char* qty, const char* rate, const char* side = "BUY") {
  SlpOrderFields f;
  f.quantityText = qty;
  f.rateText = rate;
  f.orderRateText = rate;
  f.sideText = side;
  return f;
}

// An empty text means the order passes. The beeps and the sound are not part of the comparison.
struct CheckCase {
  const char* name;
  int kind;
  SlpOrderFields fields;
  const char* text;
  int focus;
};

// The typed rate field and the computed order rate are separate here because a market order needs
// the first blank and the second filled.
SlpOrderFields Market(const char* mp, const char* rateField, const char* orderRate = "101.00") {
  SlpOrderFields f = Order("100", rateField);
  f.orderRateText = orderRate;
  f.marketProtectionText = mp;
  return f;
}

// The rows run with a selected scrip and a lot of 100, so a quantity of 100 passes and 150 fails
// with a remainder of 50.
const CheckCase kChecks[] = {
    {"a limit order passes", kSlpLimitOrder, Order("100", "12.50"), "", 0},
    {"quantity letters", kSlpLimitOrder, Order("1x0", "12.50"), "Invalid Total Quantity", kSlpQuantityEdit},
    {"quantity of 8 digits", kSlpLimitOrder, Order("10000000", "12.50"), "TotalQty Invalid or Too Large",
     kSlpQuantityEdit},
    {"quantity 0", kSlpLimitOrder, Order("0", "12.50"), "TotalQty Invalid or Too Large", kSlpQuantityEdit},
    {"not a multiple of the lot", kSlpLimitOrder, Order("150", "12.50"), "TotalQuantity Not Multiple of Mkt Lot", 0},
    {"rate letters", kSlpLimitOrder, Order("100", "12a"), "Illegal Characters in Rate", kSlpRateEdit},
    {"rate 0", kSlpLimitOrder, Order("100", "0"), "Invalid Order Rate", kSlpRateEdit},
    {"rate 100000.00", kSlpLimitOrder, Order("100", "100000.00"), "Invalid Order Rate", kSlpRateEdit},
    {"no side", kSlpLimitOrder, Order("100", "12.50", ""), "Order Type Not Selected", kSlpBorrowRadio},
    {"a market order with a blank rate field", kSlpMarketOrder, Market("1", "  "), "", 0},
    {"a market order with a typed rate", kSlpMarketOrder, Market("1", "12"), "Rate Not Allowed In Mkt Orders",
     kSlpRateEdit},
    {"no market protection", kSlpMarketOrder, Market("", ""), "Please give MarketProtection", 0},
    {"market protection letters", kSlpMarketOrder, Market("1a", ""), "MarketProtection : Illegal characters", 0},
    {"market protection of 3 decimals", kSlpMarketOrder, Market("1.125", ""), "MProt more than 2 decimal places!", 0},
    {"a market order without a market rate", kSlpMarketOrder, Market("1", "", ""), "Open Best 5 window & Resubmit",
     kSlpRateEdit},
    {"take at the best rate", kSlpTakeBorrowOrder, Order("100", "  101.00"), "", 0},
};

class SlpChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SlpChecks, FirstFailureWins) {
  const CheckCase& c = GetParam();
  const SlpCheck check = ValidateSlpOrder(true, 100, c.kind, c.fields);
  EXPECT_EQ(check.text, c.text);
  EXPECT_EQ(check.focus, c.focus);
}

// Test names may not hold spaces or punctuation, so those become underscores. Row names must still
// differ after that change.
INSTANTIATE_TEST_SUITE_P(Cases, SlpChecks, ::testing::ValuesIn(kChecks), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(ValidateSlpOrder, NoScripAndALotBelowOne) {
  EXPECT_EQ(ValidateSlpOrder(false, 1, kSlpLimitOrder, Order("1", "1")).text, "Invalid ScripCode");
  EXPECT_EQ(ValidateSlpOrder(true, 0, kSlpLimitOrder, Order("7", "1")).text, "") << "a lot of 0 counts as 1";
  SlpOrderFields minFill = Order("100", "1");
  // A limit order refuses 5 because it is not zero. A hit order accepts the field but finds 5 is
  // no multiple of 100.
  minFill.minFillText = "5";
  EXPECT_EQ(ValidateSlpOrder(true, 100, kSlpLimitOrder, minFill).text, "MinFillQty Not Allowed.");
  EXPECT_EQ(ValidateSlpOrder(true, 100, kSlpHitLendOrder, minFill).text, "Min Fill Qty not multiple of MktLot");
  // 200 is a multiple of the lot, so the comparison with the quantity of 100 is what fails.
  minFill.minFillText = "200";
  EXPECT_EQ(ValidateSlpOrder(true, 100, kSlpHitLendOrder, minFill).text, "MinFillQty greater than actual order Qty.");
}

// With a best rate of 100.00 and 1 percent protection, a buy goes up to 101.00 and a sell down to
// 99.00. A missing opposite rate or side gives an empty text.
TEST(SetSlpMarketRate, ProtectionAboveAndBelowTheBestRates) {
  struct Case {
    int session;
    char side;
    int32_t close, bestBuy, bestSell;
    double protection;
    const char* rate;
    double protectionAfter;
  } cases[] = {
      {3, 'B', 9000, 10000, 10000, 1, "  101.00", 1},
      {3, 'S', 9000, 10000, 10000, 1, "   99.00", 1},
      {3, 'B', 9000, 10000, 0, 1, "", 1},
      {3, 0, 9000, 10000, 10000, 1, "", 1},
      {3, 'B', 0, 0, 9999999, 50, "99999.99", 50},  // capped
      {5, 'B', 9050, 10000, 10000, 1, "   90.50", 0},  // post-closing: the close, protection 0
      {5, 'S', 0, 10000, 10000, 1, "", 1},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row, because the function may set its last argument to 0.
    double protection = c.protection;
    EXPECT_EQ(SetSlpMarketRate(c.session, c.close, c.bestBuy, c.bestSell, c.side, protection), c.rate)
        << c.session << c.side;
    EXPECT_DOUBLE_EQ(protection, c.protectionAfter);
  }
}

TEST(SlpLines, BestRatesAndPosition) {
  EXPECT_EQ(SlpBestRatesLine(10, 10050, 20, 10100), "B : 10 @   100.50  // S : 20 @   101.00 ");
  // The buy side has a rate but no quantity, and is left out of the line.
  EXPECT_EQ(SlpBestRatesLine(0, 10050, 20, 10100), " // S : 20 @   101.00 ");
  EXPECT_EQ(SlpBestRatesLine(10, 10050, 0, 0), "B : 10 @   100.50 ");
  // Borrowed 1000 / 10 is 100.00 and lent 450 / 5 is 90.00; the net is (1000 - 450) / (10 - 5), or
  // 110.00.
  const SlpPositionTexts t = SlpNetPositionTexts({1000.0, 10, 450.0, 5});
  EXPECT_EQ(t.borrowedQty, "10");
  EXPECT_EQ(t.borrowedRate, "100.00");
  EXPECT_EQ(t.lentRate, "90.00");
  EXPECT_EQ(t.netQty, "5");
  EXPECT_EQ(t.netRate, "110.00");
  EXPECT_EQ(SlpNetPositionTexts({}).netQty, "");
  EXPECT_EQ(SlpOrderValueText("10", "12.5"), "  125.00");
  EXPECT_EQ(SlpOrderValueText("0", "12.5"), "");
  bool unchanged = false;
  // Session 5 without a side gives no text and sets the flag, even though a close of 9000 exists.
  EXPECT_EQ(SlpShownRate(5, 0, 9000, 1, 1, &unchanged), "");
  EXPECT_TRUE(unchanged);
  // Reuses the flag while it is still true; a borrow shows the best sell rate of 10100, not the
  // close.
  EXPECT_EQ(SlpShownRate(3, 'B', 9000, 10000, 10100, &unchanged), "  101.00");
}

TEST(SlpPositionStore, TradesAddOnTheirSide) {
  SlpPositionStore store;
  ASSERT_TRUE(store.Allocate(3));
  store.AddTrade(1, 'B', 10, 1000.0);
  store.AddTrade(1, 'S', 4, 420.0);
  store.AddTrade(9, 'B', 1, 1.0);  // outside: nothing
  const SlpNetPositionEntry e = store.At(1);
  EXPECT_EQ(e.boughtQty, 10);
  EXPECT_DOUBLE_EQ(e.soldValue, 420.0);
  ScripMasterRecord r{};
  // The lower-case mark counts as well as the capital.
  r.Group[0] = 's';
  EXPECT_TRUE(IsSlpScrip(r));
  r.Group[0] = 'A';
  EXPECT_FALSE(IsSlpScrip(r));
}

}  // namespace
