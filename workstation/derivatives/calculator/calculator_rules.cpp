/*
 * Checks the option calculator's typed texts and numbers and works out its call and put rows, all
 * without a window. The caller tests the raw texts first, then the parsed values, and then has
 * both options priced or inverted. The greeks come back through the shared Pricing() state, not as
 * return values, so the call and the put are worked one after the other and each is turned into
 * text before the next begins. Small helpers supply the day count, the premium of a contract and
 * the id of its opposite option.
 */
#include "workstation/derivatives/calculator/calculator_rules.h"

#include <cmath>
#include <cstdio>

#include "workstation/derivatives/pricing/option_pricing.h"

bool CalculatorTextValid(std::string_view text, std::string_view allowed) {
  text = text.substr(0, 10);
  if (text.empty()) return false;
  for (char c : text)
    if (allowed.find(c) == std::string_view::npos) return false;
  return true;
}

std::optional<CalculatorRefusal> CheckCalculatorRanges(const CalculatorInputs& in) {
  // The negated comparisons also refuse a NaN, which would slip through "strike <= 0 || strike >=
  // 9999999".
  if (!(in.strike > 0) || !(in.strike < 9999999))
    return CalculatorRefusal{"Strike price should be > 0 and < 9999999", kCalcStrike};
  if (in.days < 0) return CalculatorRefusal{"Please enter date greater than or equal to today", kCalcExpiry};
  if (in.premiumMode) {
    if (in.callPremium < 0 || in.callPremium > 21400000)
      return CalculatorRefusal{"Call premium should be between 0 - 21400000", kCalcCallPremium};
    if (in.putPremium < 0 || in.putPremium > 21400000)
      return CalculatorRefusal{"Put premium should be between 0 - 21400000", kCalcPutPremium};
    // A premium equal to the spot is refused too. With spot 100, call 100 and put 40 the call is
    // named and there is no second field; with put 120 as well, the put becomes the second field.
    // In Premium mode a spot of 0 ends here, before the spot's own check.
    const bool call = in.spot <= in.callPremium, put = in.spot <= in.putPremium;
    if (call || put)
      return CalculatorRefusal{"Premium should be less than spot price", call ? kCalcCallPremium : kCalcPutPremium,
                               call && put ? kCalcPutPremium : 0};
  } else if (in.volatility < 0 || in.volatility > 99999) {
    return CalculatorRefusal{"Volatility should be between 0 - 99999", kCalcVolatility};
  }
  if (in.spot <= 0 || in.spot > 21400000)
    return CalculatorRefusal{"Spot Price should be between 0 - 21400000", kCalcSpot};
  if (!(in.rate > 0) || !(in.rate < 999))
    return CalculatorRefusal{"Interest Rate should be > 0 and < 999", kCalcInterestRate};
  if (in.yield < 0 || in.yield > 9999999)
    return CalculatorRefusal{"Dividend Yield should be between 0 - 9999999", kCalcDividendYield};
  return std::nullopt;
}

std::string CalculatorFigure(double value) {
  if (!std::isfinite(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  // A tiny negative such as -0.00001 rounds to "-0.0000", so the sign is dropped after formatting.
  if (std::string_view(text) == "-0.0000") return "0.0000";
  return text;
}

namespace {

// Days since 1970-01-01 of a civil date.
int64_t DayNumber(int y, int m, int d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the year's end. For 1970-01-01: year 1969, era 4, year of era 369, day of year 306, so 584388
  // + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Has to follow ComputeGreeks directly, because the next option overwrites the shared figures.
// They fill cells 2 to 6, after volatility and premium.
void Greeks(CalculatorRow& row) {
  const PricingState& p = Pricing();
  const double figures[5] = {p.delta, p.gamma, p.theta, p.vega, p.rho};
  for (int g = 0; g < 5; ++g) row.cells[2 + g] = CalculatorFigure(figures[g]);
}

}  // namespace

// Leap days are counted: from 2024-02-28 to 2024-03-01 is 2 days.
int DaysBetween(int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay) {
  return int(DayNumber(toYear, toMonth, toDay) - DayNumber(fromYear, fromMonth, fromDay));
}

CalculatorResult CalculateOptionPair(int32_t model, const CalculatorInputs& in, const std::string& volatilityText,
                                     const std::string& callText, const std::string& putText) {
  CalculatorResult result;
  CalculatorRow* rows[2] = {&result.call, &result.put};
  // With a strike or spot of 0 nothing is priced: the row keeps the edit's own text and its other
  // cells stay empty.
  const bool priced = in.strike != 0 && in.spot != 0;
  for (int32_t type : {kOptionCall, kOptionPut}) {
    // The option type is the index, so the call constant must be 0 and the put constant 1.
    CalculatorRow& row = *rows[type];
    PricingState& p = Pricing();
    // Clears the figures of the previous option, so that none of them can show up in this row.
    p.delta = p.gamma = p.theta = p.vega = p.rho = 0;
    if (!in.premiumMode) {
      row.cells[0] = volatilityText;
      if (!priced) continue;
      row.cells[1] = CalculatorFigure(
          PriceOption(model, in.strike, in.spot, in.rate, in.yield, in.volatility, in.days, type));
      ComputeGreeks(in.strike, in.spot, in.rate, in.yield, in.volatility, in.days, type, model);
      Greeks(row);
      continue;
    }
    row.cells[1] = type == kOptionCall ? callText : putText;
    if (!priced) continue;
    const double premium = type == kOptionCall ? in.callPremium : in.putPremium;
    const double iv = ImpliedVolatility(model, in.strike, in.spot, in.rate, in.yield, premium, in.days, type);
    if (iv < 0) {
      // No volatility gives this premium: nothing to show but a mark.
      row.noVolatility = true;
      static const std::string kMark = "-";
      row.cells[0] = kMark;
      for (int c = 2; c < 7; ++c) row.cells[c] = kMark;
      continue;
    }
    row.cells[0] = CalculatorFigure(iv);
    ComputeGreeks(in.strike, in.spot, in.rate, in.yield, iv, in.days, type, model);
    Greeks(row);
  }
  return result;
}

// An LTP of 250 with volume 0 and a close of 240 gives {240, 2}: a price without trades on the day
// does not count.
ContractPremium PremiumOfContract(const TouchlineRecord& t) {
  const int32_t ltp = t.LastTradedPrice, volume = t.Volume, close = t.Close;
  if (ltp > 0 && volume != 0) return {ltp, 1};
  return {close, 2};
}

std::string PremiumSourceStatus(int callSource, int putSource) {
  if (callSource == 1 && putSource == 1) return "Output Calculated on Premium(LTP)";
  if (callSource == 2 && putSource == 2) return "Output Calculated on Premium(Close Price)";
  if (callSource == 2 && putSource == 1) return "Output Calculated on Call Premium(Close Price) and Put Premium(LTP)";
  if (callSource == 1 && putSource == 2) return "Output Calculated on Call Premium(LTP) and Put Premium(Close Price)";
  return {};
}

// Only the last matching letter changes, so one inside the name survives: "ABC24C100" becomes
// "ABC24P100" for a call.
std::string TwinScripId(std::string_view scripId, bool call) {
  std::string id(scripId);
  const size_t at = id.find_last_of(call ? 'C' : 'P');
  if (at == std::string::npos) return {};
  id[at] = call ? 'P' : 'C';
  return id;
}
