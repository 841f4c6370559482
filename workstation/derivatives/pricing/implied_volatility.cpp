#include <cmath>

#include "workstation/derivatives/pricing/option_pricing.h"

namespace {
constexpr double kLowestVolatility = 0.00001, kHighestVolatility = 100000;
constexpr int kMostIterations = 500;
constexpr double kPriceTolerance = 1e-8;
}  // namespace

// Bisection on the volatility in percent. Each step prices only the middle:
// the prices at the two ends are those of earlier steps. At the highest
// volatilities a long tree overflows; such a price counts as above any premium.
double ImpliedVolatility(int32_t model, double strike, double spot, double ratePercent, double yieldPercent,
                         double premium, double days, int32_t optionType) {
  const auto price = [&](double volatility) {
    return PriceOption(model, strike, spot, ratePercent, yieldPercent, volatility, days, optionType);
  };
  const auto atOrAbove = [&](double p) { return !std::isfinite(p) || premium <= p; };
  double low = kLowestVolatility, high = kHighestVolatility;
  double pLow = price(low);
  double pHigh = price(high);
  double answer = kNoVolatility;
  if (premium >= pLow && atOrAbove(pHigh)) {
    for (int i = 0; i < kMostIterations; ++i) {
      if (std::isfinite(pHigh) && std::fabs(pLow - pHigh) < kPriceTolerance) {
        answer = low;
        break;
      }
      const double mid = (low + high) / 2.0;
      const double pMid = price(mid);
      if (pMid == premium) {
        answer = mid;
        break;
      }
      if (atOrAbove(pMid)) {
        high = mid;
        pHigh = pMid;
      } else {
        low = mid;
        pLow = pMid;
      }
    }
  }
  // The greeks that follow read the run at the answer.
  if (answer != kNoVolatility) price(answer);
  return answer;
}
