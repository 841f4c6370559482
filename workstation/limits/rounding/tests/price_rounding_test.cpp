/*
 * Pins the rounding and scaling helpers to worked values: halves in both signs, digits just short
 * of a half, and the last values that fit each width. One table feeds the 32-bit and 64-bit
 * rounding forms alike, so they must agree wherever both can answer. The out-of-range cases
 * separate the two failure styles, nullopt for 32 bits and the type's limit for 64.
 */
#include "workstation/limits/rounding/price_rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PriceRounding, RoundingFormsJudgeTheirDecimals) {
  struct Case {
    double value;
    int64_t two;   // RoundToNearest
    int64_t four;  // RoundToNearest4Wide
  } cases[] = {
      {0.5, 1, 1},    {0.49, 0, 0},  {-0.5, -1, -1}, {-0.49, 0, 0},     {2.49, 2, 2},
      {2.50, 3, 3},   {-2.50, -3, -3}, {2.4999, 2, 2}, {1.00005, 1, 1}, {1.5, 2, 2},
      {0.0, 0, 0},    {123456789.5, 123456790, 123456790},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToNearest(c.value), c.two) << c.value;
    EXPECT_EQ(RoundToNearest4Wide(c.value), c.four) << c.value;
    // The four-decimal form needs value * 10000 to fit 32 bits, which ends near 214748.36.
    if (c.value > 200000.0) continue;  // beyond the 32-bit forms (below)
    EXPECT_EQ(RoundToNearest4(c.value), std::optional<int32_t>(int32_t(c.four))) << c.value;
    EXPECT_EQ(RoundFloatToNearest(float(c.value)), std::optional<int32_t>(int32_t(c.two))) << c.value;
  }
}

TEST(PriceRounding, ScalingFormsAddHalfAUnitToTheMagnitude) {
  EXPECT_EQ(FloatToHundredths(0.004f), 0);
  EXPECT_EQ(FloatToHundredths(0.006f), 1);
  EXPECT_EQ(FloatToHundredths(-19.99f), -1999);
  EXPECT_EQ(FloatToHundredths(0.005f), 0);  // the float nearest 0.005 lies just below it
  // Negative zero is not below 0, so it takes the positive branch: 0.005 * 100 is 0.5, which
  // truncates to 0.
  EXPECT_EQ(FloatToHundredths(-0.0f), 0);
  EXPECT_EQ(DoubleToHundredths(12.346), 1235);
  EXPECT_EQ(DoubleToHundredths(-12.346), -1235);
  EXPECT_EQ(DoubleToTenThousandths(83.12346), 831235);
  EXPECT_EQ(FloatToTenThousandths(1.5f), 15000);
}

TEST(PriceRounding, ThirtyTwoBitFormsReportOutOfRangeInsteadOfWrapping) {
  // Scaled by 10000 this is 2147483647, the last value that fits; the next ten-thousandth is 2^31
  // and is refused.
  EXPECT_EQ(RoundToNearest4(214748.3647), 214748);
  EXPECT_EQ(RoundToNearest4(214748.3648), std::nullopt);
  EXPECT_EQ(RoundToNearest4(-214748.3649), std::nullopt);
  // 3.0e7 would fit 32 bits, but the scaled 3.0e9 does not, and the scaled value decides.
  EXPECT_EQ(RoundFloatToNearest(3.0e7f), std::nullopt);
  EXPECT_EQ(FloatToHundredths(2.2e7f), std::nullopt);
  EXPECT_EQ(FloatToTenThousandths(-3.0e5f), std::nullopt);
  EXPECT_EQ(RoundToNearest4(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  // The wide forms stay at their limits rather than overflow.
  EXPECT_EQ(RoundToNearest(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(DoubleToHundredths(-1e300), std::numeric_limits<int64_t>::min());
}

// A price of 100 has a step of 0.5, so 100.5 goes up to 101 and 99.5 back up to 100. For a price
// of 1 the step is too small to move it either way.
TEST(PriceRounding, HalfPercentBand) {
  struct Case {
    int32_t price, up, down;
  } cases[] = {{100, 101, 100}, {0, 0, 0}, {200, 201, 199}, {12345, 12407, 12283}, {1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(RaisePriceHalfPercent(c.price), c.up) << c.price;
    EXPECT_EQ(LowerPriceHalfPercent(c.price), c.down) << c.price;
  }
  EXPECT_EQ(RaisePriceHalfPercent(std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
}

}  // namespace
