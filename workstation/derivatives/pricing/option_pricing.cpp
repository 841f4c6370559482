/*
 * Prices options in closed form or on a tree, working through one shared PricingState. PriceOption
 * stores the inputs there, converted from percent and days to fractions and years, and calls the
 * model's function, which reads them back and leaves its intermediate values beside them. Calling
 * BlackScholesPrice or BinomialPrice directly therefore prices whatever inputs were stored last.
 * Since a further pricing overwrites the state, a contract's greeks have to be computed before the
 * next one is priced.
 */
#include "workstation/derivatives/pricing/option_pricing.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
std::unique_ptr<PricingState>& Instance() {
  static std::unique_ptr<PricingState> state = std::make_unique<PricingState>();
  return state;
}

double Intrinsic(const PricingState& s, int32_t optionType) {
  return optionType == kOptionCall ? std::max(s.spot - s.strike, 0.0) : std::max(s.strike - s.spot, 0.0);
}
}  // namespace

PricingState& Pricing() { return *Instance(); }
// The old state object is destroyed here, so a reference taken from Pricing() earlier must not be
// used afterwards.
void ResetPricing() { Instance() = std::make_unique<PricingState>(); }

double CumulativeNormal(double x) {
  if (std::isnan(x)) return x;  // no order to test it by: it stays not a number
  // The polynomial below serves positive x only. A negative x is mirrored, which also makes the
  // values at x and -x add up to 1.
  if (x < 0) return 1.0 - CumulativeNormal(-x);
  if (x == 0) return 0.5;
  const double t = 1.0 / (1.0 + 0.2316419 * x);
  const double phi = 0.39894228 * std::exp(-x * x / 2.0);
  const double poly =
      t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
  return 1.0 - phi * poly;
}

double PriceOption(int32_t model, double strike, double spot, double ratePercent, double yieldPercent,
                   double volatilityPercent, double days, int32_t optionType) {
  PricingState& s = Pricing();
  s.model = model;
  s.strike = strike;
  s.spot = spot;
  s.rate = ratePercent / 100.0;
  s.yield = yieldPercent / 100.0;
  s.sigma = volatilityPercent / 100.0;
  s.years = days / 365.0;
  s.optionType = optionType;
  if (model == kModelBlackScholes) return BlackScholesPrice(optionType);
  if (model == kModelBinomial) return BinomialPrice(optionType);
  return -1.0;
}

double BlackScholesPrice(int32_t optionType) {
  PricingState& s = Pricing();
  // Returning here leaves d1, d2 and their probabilities as the previous run set them.
  if (s.years <= 0) return Intrinsic(s, optionType);
  const double discountedStrike = s.strike * std::exp(-s.rate * s.years);
  const double discountedSpot = s.spot * std::exp(-s.yield * s.years);
  if (s.sigma == 0) {
    // Without volatility the price is the limit, the discounted forward's
    // intrinsic value (d1 would be infinite, or 0/0 at the money forward).
    const double forward = discountedSpot - discountedStrike;
    s.d1 = s.d2 = 0;
    s.nD1 = s.nD2 = forward > 0 ? 1.0 : 0.0;
    s.nMinusD1 = s.nMinusD2 = 1.0 - s.nD1;
    return optionType == kOptionCall ? std::max(forward, 0.0) : std::max(-forward, 0.0);
  }
  const double spread = s.sigma * std::sqrt(s.years);
  // Strike 40, spot 42, rate 10%, volatility 20% and half a year give a spread of 0.1414, d1 =
  // (0.0488 + 0.06) / 0.1414 = 0.769 and d2 = 0.628.
  s.d1 = (std::log(s.spot / s.strike) + (s.rate - s.yield + s.sigma * s.sigma / 2.0) * s.years) / spread;
  s.d2 = s.d1 - spread;
  s.nD1 = CumulativeNormal(s.d1);
  s.nMinusD1 = CumulativeNormal(-s.d1);
  s.nD2 = CumulativeNormal(s.d2);
  s.nMinusD2 = CumulativeNormal(-s.d2);
  if (optionType == kOptionCall) return discountedSpot * s.nD1 - discountedStrike * s.nD2;
  return discountedStrike * s.nMinusD2 - discountedSpot * s.nMinusD1;
}

double BinomialPrice(int32_t optionType) {
  PricingState& s = Pricing();
  if (s.years <= 0) return Intrinsic(s, optionType);
  s.dt = s.years / kBinomialSteps;
  const double discount = std::exp(-s.rate * s.dt);
  if (s.sigma == 0) {
    // The tree has no branches: the underlying grows at the rate, and the
    // holder exercises now or at expiry, whichever is worth more today.
    s.latticeBuilt = false;
    const double atExpiry = optionType == kOptionCall ? s.spot - s.strike * std::exp(-s.rate * s.years)
                                                      : s.strike * std::exp(-s.rate * s.years) - s.spot;
    return std::max({atExpiry, Intrinsic(s, optionType), 0.0});
  }
  const double up = std::exp(s.sigma * std::sqrt(s.dt));
  const double down = 1.0 / up;
  const double growth = std::exp(s.rate * s.dt);
  s.upProbability = (growth - down) / (up - down);
  s.downProbability = 1.0 - s.upProbability;
  // When one step's growth exceeds the up factor, no probability up to 1 can match it, so the
  // price is 0 and the flag tells the greeks that there is no tree to read.
  if (s.upProbability > 1) {
    s.latticeBuilt = false;
    return 0.0;
  }
  // Row i uses columns 0 to i, each written below before it is read, so the
  // cells beyond need no clearing.
  auto& asset = s.AssetLattice;
  auto& value = s.ValueLattice;
  asset[0][0] = s.spot;
  for (int i = 1; i <= kBinomialSteps; ++i) {
    // Column 0 holds only down-moves; every other cell is one up-move from its upper left
    // neighbour. As down is 1 / up, asset[2][1] is back at the spot, which the greeks rely on when
    // they use asset[0][0] as the middle of row 2.
    asset[i][0] = down * asset[i - 1][0];
    for (int j = 1; j <= i; ++j) asset[i][j] = up * asset[i - 1][j - 1];
  }
  const double sign = optionType == kOptionCall ? 1.0 : -1.0;
  for (int j = 0; j <= kBinomialSteps; ++j)
    value[kBinomialSteps][j] = std::max(sign * (asset[kBinomialSteps][j] - s.strike), 0.0);
  const double p = s.upProbability, q = s.downProbability;
  for (int i = kBinomialSteps - 1; i >= 0; --i) {
    for (int j = 0; j <= i; ++j) {
      // Works back from expiry: each cell needs the row below it finished, and takes the
      // discounted expectation or the early exercise value, whichever is larger.
      const double continuation = discount * (q * value[i + 1][j] + p * value[i + 1][j + 1]);
      const double exercise = sign * (asset[i][j] - s.strike);
      value[i][j] = exercise > continuation ? exercise : continuation;
    }
  }
  s.latticeBuilt = true;
  return std::max(value[0][0], 0.0);
}
