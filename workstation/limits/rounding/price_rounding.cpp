/*
 * Turns floating-point amounts into whole numbers by two routes. One judges a value by the digits
 * left after scaling and then truncates x or x + 1; the other adds half a unit, scales and
 * truncates. Both end in Truncated, which checks the range before the cast, so the 32-bit forms
 * can answer nullopt while the 64-bit forms fall back to Saturated. The half-percent band has its
 * own rounding and clamps its result.
 */
#include "workstation/limits/rounding/price_rounding.h"

#include <cmath>
#include <limits>

namespace {

// Truncation toward zero into T; nullopt when the value does not fit T.
template <typename T>
std::optional<T> Truncated(double value) {
  // NaN fails every comparison, so it would slip through the range test below and reach the cast,
  // which is undefined for it.
  if (std::isnan(value)) return std::nullopt;
  const double t = std::trunc(value);
  // -2^(bits-1) is exact in double; 2^(bits-1) is the first value above T's range.
  const double low = double(std::numeric_limits<T>::min());
  // The upper bound is written as -low because the largest int64_t has no exact double and would
  // round up to 2^63, letting that value through.
  if (t < low || t >= -low) return std::nullopt;
  return T(t);
}

int64_t Saturated(double value) {
  // The condition tests whether a value is present, not whether it is non-zero, so a truncated 0
  // is returned here.
  if (const std::optional<int64_t> t = Truncated<int64_t>(value)) return *t;
  if (std::isnan(value)) return 0;
  return value < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// Step 1 takes t = trunc(x * scale) in the result's width; the halves are
// decided by t's last digits, the result is trunc(x + 1) or trunc(x) (away
// from zero for negatives).
template <typename T>
std::optional<T> RoundJudged(double x, int64_t scale) {
  // With scale 100, 2.4999 gives 249, whose 49 is below 50, so the result is 2; 2.5 gives 250 and
  // the result is 3. The scaled value must fit T even when the result itself would.
  const std::optional<T> t = Truncated<T>(x * double(scale));
  if (!t) return std::nullopt;
  const int64_t wide = int64_t(*t);
  if (wide < 0) {
    const bool up = (-wide) % scale >= scale / 2;
    const std::optional<T> r = Truncated<T>(up ? -x + 1.0 : -x);
    if (!r) return std::nullopt;
    return T(-*r);
  }
  return Truncated<T>(wide % scale >= scale / 2 ? x + 1.0 : x);
}

int64_t RoundJudgedWide(double x, int64_t scale) {
  if (const std::optional<int64_t> r = RoundJudged<int64_t>(x, scale)) return *r;
  // Reached when x * scale does not fit 64 bits: 1e17 times 100 exceeds 2^63, yet 1e17 itself fits
  // and is returned truncated.
  return Saturated(x);
}

double Scaled(double rupees, double half, double scale) {
  return rupees < 0 ? -((-rupees + half) * scale) : (rupees + half) * scale;
}

int32_t BandPrice(int32_t price, bool raise) {
  // The step is narrowed to float before it is used, and that can decide on which side of .5 a
  // price falls. For 12345 the step is about 61.725, giving 12407 raised and 12283 lowered.
  const float step = float(double(price) * 0.005);
  const double value = raise ? double(price) + double(step) : double(price) - double(step);
  const double whole = std::trunc(value);
  const double result = value - whole >= 0.5 ? whole + 1.0 : whole;
  // The limits are tested before the cast, which is undefined for a double outside the range.
  if (result >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (result <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(result);
}

}  // namespace

int64_t RoundToNearest(double value) { return RoundJudgedWide(value, 100); }
int64_t RoundToNearest4Wide(double value) { return RoundJudgedWide(value, 10000); }
std::optional<int32_t> RoundToNearest4(double value) { return RoundJudged<int32_t>(value, 10000); }
std::optional<int32_t> RoundFloatToNearest(float value) { return RoundJudged<int32_t>(double(value), 100); }

std::optional<int32_t> FloatToHundredths(float rupees) {
  return Truncated<int32_t>(Scaled(double(rupees), 0.005, 100.0));
}
int64_t DoubleToHundredths(double rupees) { return Saturated(Scaled(rupees, 0.005, 100.0)); }
std::optional<int32_t> FloatToTenThousandths(float rupees) {
  return Truncated<int32_t>(Scaled(double(rupees), 0.00005, 10000.0));
}
int64_t DoubleToTenThousandths(double rupees) { return Saturated(Scaled(rupees, 0.00005, 10000.0)); }

int32_t RaisePriceHalfPercent(int32_t price) { return BandPrice(price, true); }
int32_t LowerPriceHalfPercent(int32_t price) { return BandPrice(price, false); }
