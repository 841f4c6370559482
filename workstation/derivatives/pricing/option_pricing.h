// The option pricing engine: a Black-Scholes model with a continuous dividend
// yield (style "EU"), a 255-step binomial tree with early exercise (style
// "AM"), their greeks and the volatility that gives a premium. Rates, yields
// and volatilities are passed in percent per year, time in calendar days.
//
// The engine keeps the intermediate values of its last pricing in one
// `PricingState`, and the greeks are read from them: price a contract first,
// then ask for its greeks.
#pragma once

#include <cstdint>

inline constexpr int32_t kModelBinomial = 0, kModelBlackScholes = 1;
inline constexpr int32_t kOptionCall = 0, kOptionPut = 1;
inline constexpr int kBinomialSteps = 255;
// What `ImpliedVolatility` answers for a premium that no volatility gives.
inline constexpr double kNoVolatility = -1.0;

struct PricingState {
  // The inputs of the last `PriceOption`, rates and volatility as fractions, time in years.
  int32_t model = 0;
  double strike = 0, spot = 0, rate = 0, yield = 0, sigma = 0, years = 0;
  int32_t optionType = 0;
  // The last Black-Scholes run that got past the expiry test.
  double d1 = 0, d2 = 0, nD1 = 0, nMinusD1 = 0, nD2 = 0, nMinusD2 = 0;
  // The last binomial run that got past the expiry test. Row i is the tree
  // after i steps, column j its number of up-moves (columns 0 to i in use).
  double dt = 0, upProbability = 0, downProbability = 0;
  bool latticeBuilt = false;  // false when the last run built no tree (the price was a limit)
  double AssetLattice[kBinomialSteps + 1][kBinomialSteps + 2];
  double ValueLattice[kBinomialSteps + 1][kBinomialSteps + 2];
  // The results of the last `ComputeGreeks`.
  double delta = 0, gamma = 0, theta = 0, vega = 0, rho = 0;
};

// The engine's one state, for the life of the program (the lattices are not
// allocated per pricing).
PricingState& Pricing();
void ResetPricing();

// Prices model 1 (Black-Scholes) or 0 (binomial); -1.0 for any other model.
double PriceOption(int32_t model, double strike, double spot, double ratePercent, double yieldPercent,
                   double volatilityPercent, double days, int32_t optionType);
double BlackScholesPrice(int32_t optionType);
double BinomialPrice(int32_t optionType);
// The standard normal distribution function (Abramowitz and Stegun 26.2.17).
double CumulativeNormal(double x);
// Delta, gamma, theta (per day), vega and rho into `Pricing()`, from the run
// `PriceOption` or `ImpliedVolatility` just made for the same contract.
void ComputeGreeks(double strike, double spot, double ratePercent, double yieldPercent, double volatilityPercent,
                   double days, int32_t optionType, int32_t model);
// The volatility in percent at which the model's price is the premium, or
// `kNoVolatility` when no volatility reaches it. Leaves `Pricing()` priced at
// the answer, ready for `ComputeGreeks`.
double ImpliedVolatility(int32_t model, double strike, double spot, double ratePercent, double yieldPercent,
                         double premium, double days, int32_t optionType);
