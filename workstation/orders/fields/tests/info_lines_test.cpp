/*
 * The rules behind the order entry's information lines are tested here as plain functions, with no
 * window and no shared state. Each test runs a table of inputs and expected results through one
 * rule: segment and instrument row, number formatting and rounding, the best rates line, the
 * trader's position, and the default rate. The tables concentrate on edges such as range ends,
 * negative values and empty sides.
 */
#include <gtest/gtest.h>

#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/info_lines.h"

namespace {

// Debt is told from equity by code alone, within segment E: 800002 to 820000 and 900001 to 999999,
// ends included. The same code 900001 in F or X keeps that segment, and an unknown letter gives
// -1.
TEST(OrderEntrySegmentOf, DebtRangesAndSegmentLetters) {
  struct Case {
    char segment;
    int32_t code;
    int expected;
  } cases[] = {
      {'E', 900000, kSegmentEquity},  {'E', 900001, kSegmentDebt},     {'E', 999999, kSegmentDebt},
      {'E', 1000000, kSegmentEquity}, {'E', 800001, kSegmentEquity},   {'E', 800002, kSegmentDebt},
      {'E', 820000, kSegmentDebt},    {'E', 820001, kSegmentEquity},   {'F', 900001, kSegmentDerivative},
      {'C', 5, kSegmentDerivative},   {'P', 5, kSegmentDerivative},    {'X', 900001, kSegmentCurrency},
      {'Q', 5, -1},
  };
  for (const Case& c : cases) {
    ScripMasterRecord r{};
    r.Segment = c.segment;
    r.ScripCode = c.code;
    EXPECT_EQ(OrderEntrySegmentOf(r), c.expected) << c.segment << " " << c.code;
  }
}

// Each segment takes two rows, index before stock, in the order F, C, P; a stock put is therefore
// 2 x 2 + 1 = 5.
TEST(DerivativeInstrumentRow, FollowsSegmentAndKind) {
  struct Case {
    char segment, kind;
    int row;
  } cases[] = {{'F', 'I', 0}, {'F', 'S', 1}, {'C', 'I', 2}, {'C', 'S', 3}, {'P', 'I', 4}, {'P', 'S', 5},
               {'E', 'S', 0}, {'F', 'X', 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(DerivativeInstrumentRow(c.segment, c.kind), c.row) << c.segment << c.kind;
    // Combinations outside the table fall back to row 0, which reads back as F and I, so they
    // cannot make the round trip.
    if (c.segment != 'E' && c.kind != 'X') {
      EXPECT_EQ(InstrumentRowSegment(c.row), c.segment);
      EXPECT_EQ(InstrumentRowKind(c.row), c.kind);
    }
  }
}

// Whole-number division turns -50 / 100 into 0 and loses the sign, so -0.50 is the case to watch.
TEST(FixedPointText, KeepsTheSignOfSmallNegatives) {
  struct Case {
    int64_t value;
    bool four;
    const char* text;
  } cases[] = {{10000, false, "100.00"}, {-50, false, "-0.50"},  {-150, false, "-1.50"},
               {5, false, "0.05"},       {12345, true, "1.2345"}, {-1, true, "-0.0001"}};
  for (const Case& c : cases) EXPECT_EQ(FixedPointText(c.value, c.four), c.text) << c.value;
}

TEST(RoundToNearest, HalvesGoAwayFromZero) {
  EXPECT_EQ(RoundToNearest(10.5), 11);
  EXPECT_EQ(RoundToNearest(10.49), 10);
  EXPECT_EQ(RoundToNearest(-10.5), -11);
  EXPECT_EQ(RoundToNearest(-10.49), -10);
  EXPECT_EQ(RoundToNearest4Wide(2.5), 3);
  EXPECT_EQ(RoundToNearest4Wide(-2.4999), -2);
}

TEST(BestRatesLine, SidesSpreadsAndMarker) {
  struct Case {
    BestRatesInput in;
    const char* line;
  } cases[] = {
      {{false, false, 12345, 10, 12400, 20, ' '}, "B : 10 @  123.45 // S : 20 @  124.00"},
      {{false, false, -500, 10, 0, 20, ' '}, "B : 10@"},  // a negative buy rate: quantity only; sell rate 0: nothing
      {{false, false, 12345, 0, 12400, 20, 'Y'}, " // S : 20 @  124.00# "},
      {{true, false, -500, 10, 0, 20, ' '}, "B : 10 @   -5.00 // S : 20 @    0.00"},
      {{true, false, 100, 0, 200, 0, ' '}, ""},
      {{false, true, 832500, 5, 832600, 7, ' '}, "B : 5 @ 83.2500 // S : 7 @ 83.2600"},
  };
  for (const Case& c : cases) EXPECT_EQ(BestRatesLine(c.in), c.line);
}

// An average is value over quantity, and the net rate is net value over net quantity: (100 - 105)
// / (10 - 20) = 0.50. A position bought and sold in equal quantity has no net texts. For currency
// the lot size also divides: 83250 / (1 x 1000) = 83.25.
TEST(PositionLineTexts, AveragesNetQuantityAndNetRate) {
  struct Case {
    TradedPosition p;
    bool currency;
    int32_t lot;
    PositionTexts texts;
  } cases[] = {
      {{1000.0, 10, 0, 0}, false, 1, {"100.00", "10", "", "", "10", "100.00"}},
      {{1000.0, 10, 1000.0, 10}, false, 1, {"100.00", "10", "100.00", "10", "", ""}},
      // A net rate of minus half a rupee keeps its sign.
      {{100.0, 10, 105.0, 20}, false, 1, {"10.00", "10", "5.25", "20", "-10", "0.50"}},
      {{0, 0, 5.0, 10}, false, 1, {"", "", "0.50", "10", "-10", "0.50"}},
      {{-5.0, 10, 0, 0}, false, 1, {"-0.50", "10", "", "", "10", "-0.50"}},
      // Currency: values over lots x lot size, four decimals.
      {{83250.0, 1, 0, 0}, true, 1000, {"83.2500", "1", "", "", "1", "83.2500"}},
  };
  for (const Case& c : cases) {
    const PositionTexts t = PositionLineTexts(c.p, c.currency, c.lot, false);
    EXPECT_EQ(t.avgBuyRate, c.texts.avgBuyRate);
    EXPECT_EQ(t.boughtQty, c.texts.boughtQty);
    EXPECT_EQ(t.avgSellRate, c.texts.avgSellRate);
    EXPECT_EQ(t.soldQty, c.texts.soldQty);
    EXPECT_EQ(t.netQty, c.texts.netQty);
    EXPECT_EQ(t.netRate, c.texts.netRate);
  }
  const PositionTexts spread = PositionLineTexts({1000.0, 10, 0, 0}, false, 1, true);
  // Joining the texts checks four of them at once, as the result is empty only if each one is.
  EXPECT_EQ(spread.avgBuyRate + spread.boughtQty + spread.netQty + spread.netRate, "");
}

// For a spread the quantity on the other side decides whether there is a rate, since the rate
// itself may be negative: -250 with quantity 0 gives nothing, with quantity 4 it gives -2.50.
// Otherwise a rate of 0 means there is none.
TEST(DefaultRateText, SessionSpreadAndEmptySides) {
  struct Case {
    DefaultRateInput in;
    const char* text;
  } cases[] = {
      {{false, true, false, 3, 9000, 12400, 0}, "124.00"},
      {{false, true, false, 3, 9000, 0, 0}, ""},      // no best sell: the rate stays empty
      {{false, true, false, 5, 9000, 12400, 0}, "90.00"},   // a cash scrip after the close: the close
      {{false, false, false, 5, 9000, 12400, 0}, "124.00"}, // a derivative after the close: the market
      {{false, true, false, 5, 0, 12400, 0}, ""},
      {{true, false, false, 3, 0, -250, 0}, ""},       // a spread with nobody on the other side
      {{true, false, false, 3, 0, -250, 4}, "-2.50"},
      {{true, true, false, 5, -100, 0, 0}, "-1.00"},
      {{false, true, true, 3, 0, 832550, 0}, "83.2550"},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultRateText(c.in), c.text);
}

}  // namespace
