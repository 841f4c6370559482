#include <cmath>
#include <numbers>

#include "workstation/derivatives/pricing/option_pricing.h"

namespace {
void SetGreeks(PricingState& s, double delta, double gamma, double thetaPerYear, double vega, double rho) {
  s.delta = delta;
  s.gamma = gamma;
  s.theta = thetaPerYear / 365.0;
  s.vega = vega / 100.0;
  s.rho = rho / 100.0;
}

void BlackScholesGreeks(PricingState& s, double strike, double spot, double r, double q, double sigma, double t,
                        int32_t optionType) {
  const double phi = std::exp(-s.d1 * s.d1 / 2.0) / std::sqrt(2.0 * std::numbers::pi);
  const double carry = std::exp(-q * t), discount = std::exp(-r * t), rootT = std::sqrt(t);
  const double gamma = phi * carry / (spot * sigma * rootT);
  const double vega = spot * rootT * phi * carry;
  const double decay = -spot * phi * sigma * carry / (2.0 * rootT);
  if (optionType == kOptionCall) {
    SetGreeks(s, carry * s.nD1, gamma, decay + q * spot * s.nD1 * carry - r * strike * discount * s.nD2, vega,
              strike * t * discount * s.nD2);
  } else {
    SetGreeks(s, (s.nD1 - 1.0) * carry, gamma,
              decay - q * spot * s.nMinusD1 * carry + r * strike * discount * s.nMinusD2, vega,
              -strike * t * discount * s.nMinusD2);
  }
}

// Finite differences on the tree of the last binomial run; vega and rho by
// pricing again with the volatility and the rate raised by one percent.
void BinomialGreeks(PricingState& s, double strike, double spot, double ratePercent, double yieldPercent,
                    double volatilityPercent, double days, int32_t optionType) {
  if (!s.latticeBuilt) {
    SetGreeks(s, 0, 0, 0, 0, 0);
    return;
  }
  const auto& a = s.AssetLattice;
  const auto& v = s.ValueLattice;
  const double v00 = v[0][0];
  const double delta = (v[1][1] - v[1][0]) / (a[1][1] - a[1][0]);
  const double gamma =
      ((v[2][2] - v[2][1]) / (a[2][2] - a[0][0]) - (v[2][1] - v[2][0]) / (a[0][0] - a[2][0])) /
      (0.5 * (a[2][2] - a[2][0]));
  const double theta = (v[2][1] - v00) / (2.0 * s.dt);
  const double vega = (PriceOption(kModelBinomial, strike, spot, ratePercent, yieldPercent, volatilityPercent * 1.01,
                                   days, optionType) -
                       v00) /
                      (0.01 * volatilityPercent);
  // At a rate of 0 one percent of it is no move at all: raise it by a hundredth of a point instead.
  const double rateStep = ratePercent == 0 ? 0.01 : 0.01 * ratePercent;
  const double rho = (PriceOption(kModelBinomial, strike, spot, ratePercent + rateStep, yieldPercent,
                                  volatilityPercent, days, optionType) -
                      v00) /
                     rateStep;
  SetGreeks(s, delta, gamma, theta, vega, rho);
}
}  // namespace

void ComputeGreeks(double strike, double spot, double ratePercent, double yieldPercent, double volatilityPercent,
                   double days, int32_t optionType, int32_t model) {
  PricingState& s = Pricing();
  if (days == 0 || spot == 0) return;
  if (volatilityPercent == 0) {
    // The price is a limit that does not move with the inputs the greeks measure.
    SetGreeks(s, 0, 0, 0, 0, 0);
    return;
  }
  if (model == kModelBlackScholes) {
    BlackScholesGreeks(s, strike, spot, ratePercent / 100.0, yieldPercent / 100.0, volatilityPercent / 100.0,
                       days / 365.0, optionType);
  } else if (model == kModelBinomial) {
    BinomialGreeks(s, strike, spot, ratePercent, yieldPercent, volatilityPercent, days, optionType);
  }
}
