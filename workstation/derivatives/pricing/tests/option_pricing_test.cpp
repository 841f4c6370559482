// The pricing engine against textbook values: both models, their greeks,
// the implied volatility search and the limits where a formula breaks down.
#include <gtest/gtest.h>

#include <cmath>

#include "workstation/derivatives/pricing/option_pricing.h"

namespace {

// Filled by position in the tables, with the strike before the spot as in PriceOption's arguments;
// swapping the two would still compile.
struct Contract {
  const char* name;
  double strike, spot, ratePercent, yieldPercent, volatilityPercent, days;
  int32_t type;
};

struct BlackScholesCase {
  Contract contract;
  double price, delta, gamma, theta, vega, rho;
};

// Premiums and greeks (theta per day, vega and rho per percentage point) of
// the closed form with the exact normal distribution.
const BlackScholesCase kBlackScholesCases[] = {
    {{"call six months", 40, 42, 10, 0, 20, 182.5, kOptionCall}, 4.759422, 0.779131, 0.049963, -0.012491, 0.088134,
     0.139820},
    {{"put six months", 40, 42, 10, 0, 20, 182.5, kOptionPut}, 0.808599, -0.220869, 0.049963, -0.002066, 0.088134,
     -0.050425},
    {{"call with a yield", 100, 100, 5, 3, 25, 90, kOptionCall}, 5.148783, 0.536557, 0.031735, -0.029405, 0.195624,
     0.119606},
    {{"put with a yield", 100, 100, 5, 3, 25, 90, kOptionPut}, 4.660472, -0.456073, 0.031735, -0.024033, 0.195624,
     -0.123948},
    {{"call at rate 0", 110, 100, 0, 0, 30, 30, kOptionCall}, 0.608689, 0.143402, 0.026303, -0.032428, 0.064857,
     0.011286},
};

// The price tolerance grows with the amounts multiplied by the approximated probabilities: for
// spot 42 and strike 40 it is 7.5e-8 * 82, about 6.2e-6.
TEST(BlackScholesPrice, PricesAndGreeksMatchTheClosedForm) {
  for (const BlackScholesCase& c : kBlackScholesCases) {
    SCOPED_TRACE(c.contract.name);
    const Contract& k = c.contract;
    EXPECT_NEAR(PriceOption(kModelBlackScholes, k.strike, k.spot, k.ratePercent, k.yieldPercent,
                            k.volatilityPercent, k.days, k.type),
                c.price, 7.5e-8 * (k.spot + k.strike));  // the approximation's error, once per term
    // Must follow the pricing of the same contract directly, since the Black-Scholes greeks read
    // d1 and the probabilities that run left in the state.
    ComputeGreeks(k.strike, k.spot, k.ratePercent, k.yieldPercent, k.volatilityPercent, k.days, k.type,
                  kModelBlackScholes);
    const PricingState& s = Pricing();
    EXPECT_NEAR(s.delta, c.delta, 1e-5);
    EXPECT_NEAR(s.gamma, c.gamma, 1e-5);
    EXPECT_NEAR(s.theta, c.theta, 1e-5);
    EXPECT_NEAR(s.vega, c.vega, 1e-5);
    EXPECT_NEAR(s.rho, c.rho, 1e-5);
  }
}

// With rate and yield 0, call minus put is spot * (N(d1) + N(-d1)) - strike * (N(d2) + N(-d2)).
// CumulativeNormal mirrors negative arguments, so both sums are 1 whatever the polynomial's error,
// and spot 80 gives -20. That is why the tolerance can be as tight as 1e-12.
TEST(BlackScholesPrice, CallAndPutKeepParityWithoutRatesWhateverTheApproximation) {
  for (double spot : {80.0, 100.0, 125.0}) {
    const double call = PriceOption(kModelBlackScholes, 100, spot, 0, 0, 35, 45, kOptionCall);
    const double put = PriceOption(kModelBlackScholes, 100, spot, 0, 0, 35, 45, kOptionPut);
    EXPECT_NEAR(call - put, spot - 100, 1e-12) << spot;
  }
}

TEST(BinomialPrice, AmericanPutMatchesTheTextbookTree) {
  // 365 * 5 / 12 days come to exactly five twelfths of a year once PriceOption divides by 365.
  EXPECT_NEAR(PriceOption(kModelBinomial, 50, 50, 10, 0, 40, 365.0 * 5 / 12, kOptionPut), 4.28, 0.01);
}

TEST(BinomialPrice, CallWithoutYieldIsCloseToBlackScholesAndItsGreeksComeInItsOwnUnits) {
  const double european = PriceOption(kModelBlackScholes, 100, 100, 5, 0, 20, 365, kOptionCall);
  ComputeGreeks(100, 100, 5, 0, 20, 365, kOptionCall, kModelBlackScholes);
  // A copy, not a reference: the binomial run below writes its greeks into the same state and
  // would otherwise be compared with itself.
  const PricingState closedForm = Pricing();
  const double american = PriceOption(kModelBinomial, 100, 100, 5, 0, 20, 365, kOptionCall);
  EXPECT_NEAR(american, european, 0.01);
  ComputeGreeks(100, 100, 5, 0, 20, 365, kOptionCall, kModelBinomial);
  const PricingState& tree = Pricing();
  EXPECT_NEAR(tree.delta, closedForm.delta, 0.01);
  EXPECT_NEAR(tree.gamma, closedForm.gamma, 0.001);
  EXPECT_NEAR(tree.theta, closedForm.theta, 0.001);
  // The tree's vega and rho are the change per point divided by 100 once more.
  EXPECT_NEAR(tree.vega * 100, closedForm.vega, 0.01);
  EXPECT_NEAR(tree.rho * 100, closedForm.rho, 0.02);
}

TEST(BinomialPrice, RateFarAboveVolatilityPricesZero) {
  // One step of 1/255 year grows by 1.003536, while the up and down factors are only 1.000626 and
  // 0.999374. The up probability comes to about 3.3, so BinomialPrice returns exactly 0 without
  // building a tree.
  EXPECT_EQ(PriceOption(kModelBinomial, 100, 100, 90, 0, 1, 365, kOptionPut), 0.0);
}

TEST(PriceOption, UnknownModelPricesMinusOne) {
  EXPECT_EQ(PriceOption(2, 100, 100, 5, 0, 20, 30, kOptionCall), -1.0);
}

// The 30-day run first gives the state a known delta. Pricing at 0 days returns the intrinsic
// value, 110 - 100 = 10 for the call and 0 for the put, and ComputeGreeks returns before writing,
// so that delta has to survive even though a put was asked for.
TEST(PriceOption, AtExpiryBothModelsGiveIntrinsicValueAndTheGreeksStay) {
  for (int32_t model : {kModelBlackScholes, kModelBinomial}) {
    PriceOption(model, 100, 110, 5, 0, 20, 30, kOptionCall);
    ComputeGreeks(100, 110, 5, 0, 20, 30, kOptionCall, model);
    const double delta = Pricing().delta;
    EXPECT_EQ(PriceOption(model, 100, 110, 5, 0, 20, 0, kOptionCall), 10.0) << model;
    EXPECT_EQ(PriceOption(model, 100, 110, 5, 0, 20, 0, kOptionPut), 0.0) << model;
    ComputeGreeks(100, 110, 5, 0, 20, 0, kOptionPut, model);
    EXPECT_EQ(Pricing().delta, delta) << model;
  }
}

// Without volatility both models price the limit, with greeks of 0 and never
// a value that is not a number, even at the money forward (d1 = 0/0).
TEST(PriceOption, ZeroVolatilityPricesTheLimitWithoutNotANumber) {
  struct Case {
    int32_t model, type;
    double strike, spot, rate, yield, expected;
  };
  const double discountedStrike = 100 * std::exp(-0.05);
  // The discounted strike is 95.123, so the first call is worth 4.877. In the tree's put with spot
  // 90, waiting until expiry is worth 95.123 - 90 = 5.123 and exercising now 10, so 10 is
  // expected.
  const Case cases[] = {
      {kModelBlackScholes, kOptionCall, 100, 100, 5, 0, 100 - discountedStrike},
      {kModelBlackScholes, kOptionPut, 100, 100, 5, 0, 0},
      {kModelBlackScholes, kOptionCall, 100, 100, 5, 5, 0},  // at the money forward
      {kModelBlackScholes, kOptionPut, 100, 100, 5, 5, 0},
      {kModelBinomial, kOptionCall, 100, 100, 5, 0, 100 - discountedStrike},
      {kModelBinomial, kOptionPut, 100, 90, 5, 0, 10},  // exercised at once
      {kModelBinomial, kOptionCall, 100, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << "/" << c.type << " rate " << c.rate << " yield " << c.yield);
    // Pricing at 20% volatility first leaves greeks in the state that are not all 0, so the zeros
    // checked at the end must have been written by the second ComputeGreeks.
    PriceOption(c.model, 100, 100, 5, 0, 20, 365, c.type);
    ComputeGreeks(100, 100, 5, 0, 20, 365, c.type, c.model);
    EXPECT_NEAR(PriceOption(c.model, c.strike, c.spot, c.rate, c.yield, 0, 365, c.type), c.expected, 1e-12);
    ComputeGreeks(c.strike, c.spot, c.rate, c.yield, 0, 365, c.type, c.model);
    const PricingState& s = Pricing();
    for (double greek : {s.delta, s.gamma, s.theta, s.vega, s.rho}) EXPECT_EQ(greek, 0.0);
  }
}

// One percent of a zero rate would be a step of 0 and rho would be 0/0. BinomialGreeks steps by
// 0.01 points there, and a call gains from a higher rate.
TEST(ComputeGreeks, BinomialRhoAtRateZeroIsAFiniteRise) {
  PriceOption(kModelBinomial, 100, 100, 0, 0, 20, 90, kOptionCall);
  ComputeGreeks(100, 100, 0, 0, 20, 90, kOptionCall, kModelBinomial);
  EXPECT_TRUE(std::isfinite(Pricing().rho));
  EXPECT_GT(Pricing().rho, 0.0);
}

TEST(CumulativeNormal, IsSymmetricAndHalfAtZero) {
  EXPECT_EQ(CumulativeNormal(0), 0.5);
  for (double x : {0.1, 0.35, 1.0, 1.96, 4.0}) {
    EXPECT_NEAR(CumulativeNormal(x) + CumulativeNormal(-x), 1.0, 1e-15) << x;
    // The error function gives the reference value; 7.5e-8 is the error bound of the polynomial.
    EXPECT_NEAR(CumulativeNormal(x), 0.5 * (1 + std::erf(x / std::sqrt(2.0))), 7.5e-8) << x;
  }
  EXPECT_TRUE(std::isnan(CumulativeNormal(std::nan(""))));
}

// A round trip: the premium is priced at 25% and the search has to return to 25, for both models
// and both option types.
TEST(ImpliedVolatility, FindsTheVolatilityThatGaveThePremium) {
  for (int32_t model : {kModelBlackScholes, kModelBinomial}) {
    for (int32_t type : {kOptionCall, kOptionPut}) {
      const double premium = PriceOption(model, 100, 100, 6, 0, 25, 60, type);
      EXPECT_NEAR(ImpliedVolatility(model, 100, 100, 6, 0, premium, 60, type), 25.0, 1e-5) << model << type;
      // Left priced at the answer, so the greeks are those of the contract.
      EXPECT_NEAR(Pricing().sigma, 0.25, 1e-7);
    }
  }
}

// Most cases fail the first test, as the premium lies outside the prices at the lowest and highest
// volatility. The tree's call at 5 passes it: at tiny volatilities the up probability exceeds 1
// and the price is 0, then it jumps to at least the exercise value of 10. The bisection closes in
// on that jump, the two end prices never meet, and the iterations run out with no answer.
TEST(ImpliedVolatility, PremiumNoVolatilityReachesHasNone) {
  struct Case {
    int32_t model, type;
    double premium;
  };
  // Below the intrinsic value, or above the underlying (a call) or the strike (a put).
  const Case cases[] = {{kModelBlackScholes, kOptionCall, 5}, {kModelBlackScholes, kOptionCall, 130},
                        {kModelBlackScholes, kOptionPut, 101}, {kModelBinomial, kOptionCall, 5},
                        {kModelBinomial, kOptionPut, 101}};
  for (const Case& c : cases) {
    EXPECT_EQ(ImpliedVolatility(c.model, 100, 110, 6, 0, c.premium, 60, c.type), kNoVolatility)
        << c.model << "/" << c.type << " " << c.premium;
  }
}

}  // namespace
