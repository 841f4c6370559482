// Rounding and fixed-point conversions shared by the whole workstation: rates
// and values travel as whole hundredths (ten-thousandths for currency) of a
// rupee, and these helpers turn floating-point amounts into them.
//
// The rounding forms judge a value on its first two (four) decimals and round
// halves away from zero: 2.49 -> 2, 2.50 -> 3, -2.50 -> -3. The scaling forms
// add half a unit to the magnitude before truncating: 12.346 -> 1235 paise.
//
// The 32-bit forms answer std::nullopt when the scaled value does not fit 32
// bits (or is not a number); the 64-bit forms saturate at their limits.
#pragma once

#include <cstdint>
#include <optional>

int64_t RoundToNearest(double value);       // two decimals
int64_t RoundToNearest4Wide(double value);  // four decimals
std::optional<int32_t> RoundToNearest4(double value);
std::optional<int32_t> RoundFloatToNearest(float value);

std::optional<int32_t> FloatToHundredths(float rupees);
int64_t DoubleToHundredths(double rupees);
std::optional<int32_t> FloatToTenThousandths(float rupees);
int64_t DoubleToTenThousandths(double rupees);

// The half-percent band around a price in hundredths: the price raised
// (lowered) by 0.5 % and rounded to the nearest hundredth, halves up.
// RaisePriceHalfPercent(100) = 101, LowerPriceHalfPercent(100) = 100.
// A result beyond the 32-bit range stays at its limit.
int32_t RaisePriceHalfPercent(int32_t price);
int32_t LowerPriceHalfPercent(int32_t price);
