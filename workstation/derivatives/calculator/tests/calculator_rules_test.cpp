/*
 * Checks the option calculator's rules without opening its window: input ranges, text filters,
 * figures, day counts, pricing, implied volatility and premium sources. The range and pricing
 * tests start from one set of acceptable inputs and change only what they study. Pricing is tested
 * as a round trip, with the premiums of the first calculation fed into the second as text and as
 * numbers. Each test builds its own values, so they can run in any order.
 */
#include "workstation/derivatives/calculator/calculator_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// These values must stay inside every range, because each range case changes this set and expects
// either its own message or none. The pricing test's 3.19 and 2.54 also depend on them.
CalculatorInputs Passing() {
  CalculatorInputs in;
  in.strike = 100;
  in.spot = 100;
  in.rate = 8;
  in.volatility = 25;
  in.days = 30;
  return in;
}

TEST(CalculatorRules, RangeChecksRefuseInTheirOrder) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(CalculatorInputs&);
    const char* message;  // "" passes
    int field;
  };
  // Strike and rate exclude both ends of their ranges: 9999999 is refused and 9999998 passes, 999
  // is refused and 998.99 passes, and 0 is refused for both.
  const Case cases[] = {
      {"strike 9999999", [](CalculatorInputs& i) { i.strike = 9999999; }, "Strike price should be > 0 and < 9999999", kCalcStrike},
      {"strike 9999998", [](CalculatorInputs& i) { i.strike = 9999998; }, "", 0},
      {"strike 0", [](CalculatorInputs& i) { i.strike = 0; }, "Strike price should be > 0 and < 9999999", kCalcStrike},
      {"expiry past", [](CalculatorInputs& i) { i.days = -1; }, "Please enter date greater than or equal to today", kCalcExpiry},
      {"rate 999", [](CalculatorInputs& i) { i.rate = 999; }, "Interest Rate should be > 0 and < 999", kCalcInterestRate},
      {"rate 998.99", [](CalculatorInputs& i) { i.rate = 998.99; }, "", 0},
      {"rate 0", [](CalculatorInputs& i) { i.rate = 0; }, "Interest Rate should be > 0 and < 999", kCalcInterestRate},
      {"volatility", [](CalculatorInputs& i) { i.volatility = 100000; }, "Volatility should be between 0 - 99999", kCalcVolatility},
      {"spot", [](CalculatorInputs& i) { i.spot = 0; }, "Spot Price should be between 0 - 21400000", kCalcSpot},
      {"yield", [](CalculatorInputs& i) { i.yield = -1; }, "Dividend Yield should be between 0 - 9999999", kCalcDividendYield},
      {"call at spot",
       [](CalculatorInputs& i) {
         i.premiumMode = true;
         // Equal to the spot of 100, which is already refused: the call premium must be strictly
         // below it.
         i.callPremium = 100;
       },
       "Premium should be less than spot price", kCalcCallPremium},
      {"put above range",
       [](CalculatorInputs& i) {
         i.premiumMode = true;
         // One above the limit. It also exceeds the spot of 100, yet the range message is the one
         // expected.
         i.putPremium = 21400001;
       },
       "Put premium should be between 0 - 21400000", kCalcPutPremium},
  };
  for (const Case& c : cases) {
    CalculatorInputs in = Passing();
    c.change(in);
    const auto refusal = CheckCalculatorRanges(in);
    if (*c.message == 0) {
      EXPECT_FALSE(refusal) << c.name;
      continue;
    }
    // Ends the whole test on failure, since the lines below dereference the refusal; later cases
    // then do not run.
    ASSERT_TRUE(refusal) << c.name;
    EXPECT_EQ(refusal->message, c.message) << c.name;
    EXPECT_EQ(refusal->field, c.field) << c.name;
  }
}

TEST(CalculatorRules, TextChecksAndFigures) {
  EXPECT_TRUE(CalculatorTextValid("72.50", kDigitsAndPoint));
  EXPECT_FALSE(CalculatorTextValid("", kDigitsAndPoint));
  EXPECT_FALSE(CalculatorTextValid("7 2", kDigitsAndPoint));
  EXPECT_TRUE(CalculatorTextValid("7 2", kDigitsPointAndBlank));
  EXPECT_FALSE(CalculatorTextValid("-1", kDigitsAndPoint));
  EXPECT_TRUE(CalculatorTextValid("1234567890x", kDigitsAndPoint));  // only the first 10 count
  // A tiny negative rounds to zero and must not show as "-0.0000".
  EXPECT_EQ(CalculatorFigure(-0.00001), "0.0000");
  EXPECT_EQ(CalculatorFigure(1.23456), "1.2346");
  EXPECT_EQ(CalculatorFigure(std::numeric_limits<double>::quiet_NaN()), "-");
  EXPECT_EQ(DaysBetween(2026, 12, 16, 2026, 12, 16), 0);
  // 15 days remain in December and 28 follow in January, making 43.
  EXPECT_EQ(DaysBetween(2026, 12, 16, 2027, 1, 28), 43);
  // 2024 is a leap year, so February 29 is counted.
  EXPECT_EQ(DaysBetween(2024, 2, 28, 2024, 3, 1), 2);
  EXPECT_EQ(DaysBetween(2026, 12, 16, 2026, 12, 15), -1);
}

TEST(CalculatorRules, VolatilityModePricesAndPremiumModeFindsTheVolatilityBack) {
  CalculatorInputs in = Passing();
  const CalculatorResult priced = CalculateOptionPair(1, in, "25.00", "", "");
  EXPECT_EQ(priced.call.cells[0], "25.00");
  const double call = std::atof(priced.call.cells[1].c_str()), put = std::atof(priced.put.cells[1].c_str());
  // Black-Scholes at the money, 8 %, 25 %, 30 days: 3.19 and 2.54.
  EXPECT_NEAR(call, 3.19, 0.01);
  EXPECT_NEAR(put, 2.54, 0.01);
  EXPECT_GT(std::atof(priced.call.cells[2].c_str()), 0.5);  // call delta
  in.premiumMode = true;
  in.callPremium = call;
  in.putPremium = put;
  const CalculatorResult inverted = CalculateOptionPair(1, in, "", priced.call.cells[1], priced.put.cells[1]);
  // One point of volatility moves these premiums by about 0.11, so the 0.05 tolerance allows for
  // roughly 0.006 of premium lost when the cells were rounded to text.
  EXPECT_NEAR(std::atof(inverted.call.cells[0].c_str()), 25.0, 0.05);
  EXPECT_NEAR(std::atof(inverted.put.cells[0].c_str()), 25.0, 0.05);
  EXPECT_EQ(inverted.call.cells[1], priced.call.cells[1]);
}

TEST(CalculatorRules, APremiumNoVolatilityReachesShowsAMark) {
  CalculatorInputs in = Passing();
  in.premiumMode = true;
  in.callPremium = 0.0001;  // below the call's value at any volatility (deep in the money)
  // With the spot at 100, a call struck at 50 is worth at least about 50, so no volatility can
  // bring it down to 0.0001.
  in.strike = 50;
  in.putPremium = 1;
  const CalculatorResult r = CalculateOptionPair(1, in, "", "0.00", "1.00");
  EXPECT_TRUE(r.call.noVolatility);
  EXPECT_EQ(r.call.cells[0], "-");
  EXPECT_EQ(r.call.cells[2], "-");
}

TEST(CalculatorRules, PremiumsOfContractsTheirSourcesAndTwins) {
  // Zeroed so that the volume starts at 0, which the first expectation relies on to get the close.
  TouchlineRecord t{};
  t.LastTradedPrice = 1250;
  t.Close = 1100;
  EXPECT_EQ(PremiumOfContract(t).source, 2);  // no volume today: the close
  t.Volume = 5;
  EXPECT_EQ(PremiumOfContract(t).value, 1250);
  EXPECT_EQ(PremiumOfContract(t).source, 1);
  EXPECT_EQ(PremiumSourceStatus(1, 2), "Output Calculated on Call Premium(LTP) and Put Premium(Close Price)");
  EXPECT_EQ(PremiumSourceStatus(2, 1), "Output Calculated on Call Premium(Close Price) and Put Premium(LTP)");
  EXPECT_EQ(PremiumSourceStatus(1, 1), "Output Calculated on Premium(LTP)");
  EXPECT_EQ(PremiumSourceStatus(2, 2), "Output Calculated on Premium(Close Price)");
  EXPECT_EQ(PremiumSourceStatus(1, 0), "");
  EXPECT_EQ(TwinScripId("VMX2612CE7200", true), "VMX2612PE7200");
  // The flag tells which side the given id is on: true for a call, false for a put.
  EXPECT_EQ(TwinScripId("VMX2612PE7200", false), "VMX2612CE7200");
  EXPECT_EQ(TwinScripId("FUT", false), "");
}

}  // namespace
