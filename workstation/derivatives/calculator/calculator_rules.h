// What the option calculator decides without its window: the checks of its
// input texts and values, the days to an expiry, the figures of a call and a
// put priced (Volatility mode) or inverted (Premium mode), the premium a
// contract's touchline gives and the status text of the two premiums' sources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/market_tables.h"

// The calculator's edits (control ids of OPTIONCALCULATOR).
inline constexpr int kCalcSegment = 9469, kCalcDerivativeAsset = 2028, kCalcCurrencyAsset = 9470;
inline constexpr int kCalcStrike = 2007, kCalcExpiry = 2013, kCalcVolatilityMode = 2014, kCalcPremiumMode = 2016;
inline constexpr int kCalcVolatility = 2024, kCalcCallPremium = 2025, kCalcPutPremium = 2026, kCalcSpot = 2009;
inline constexpr int kCalcInterestRate = 1527, kCalcDividendYield = 2015, kCalcStyle = 2003, kCalcTime = 2029;
inline constexpr int kCalcSaveRate = 2030, kCalcCalculate = 2031, kCalcOutput = 2020, kCalcHelp = 2022;
inline constexpr int kCalcStatus = 2033;

inline constexpr std::string_view kDigitsAndPoint = "0123456789.";
inline constexpr std::string_view kDigitsPointAndBlank = "0123456789. ";

// A text check: the first 10 characters, not empty, every one in `allowed`.
bool CalculatorTextValid(std::string_view text, std::string_view allowed);

struct CalculatorInputs {
  double strike = 0, spot = 0, rate = 0, yield = 0, volatility = 0, callPremium = 0, putPremium = 0;
  int days = 0;
  bool premiumMode = false;
};

struct CalculatorRefusal {
  std::string message;
  int field = 0;        // the control that takes the focus
  int secondField = 0;  // a second premium not below the spot (the put, focused last)
};

// The range checks in their order; nothing when every value passes.
std::optional<CalculatorRefusal> CheckCalculatorRanges(const CalculatorInputs& in);

// "%.4f", with "-0.0000" shown as "0.0000" and a value that is no number as "-".
std::string CalculatorFigure(double value);

// Whole days from the trading date to the expiry (negative before it).
int DaysBetween(int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay);

// Columns 1 to 7 of one output row (volatility, premium, delta, gamma, theta,
// vega, rho) as texts.
struct CalculatorRow {
  std::string cells[7];
  bool noVolatility = false;  // Premium mode: no volatility gives the premium
};
struct CalculatorResult {
  CalculatorRow call, put;
};
// `volatilityText`, `callText` and `putText` are the edits' own texts, which
// the window shows beside the computed figures. Model 1 Black-Scholes, 0 binomial.
CalculatorResult CalculateOptionPair(int32_t model, const CalculatorInputs& in, const std::string& volatilityText,
                                     const std::string& callText, const std::string& putText);

// The premium of a contract from its touchline: the LTP when it is above 0
// and the day's volume is not 0 (source 1), else the close (source 2).
struct ContractPremium {
  int32_t value = 0;
  int source = 0;  // 0 none, 1 last traded price, 2 close price
};
ContractPremium PremiumOfContract(const TouchlineRecord& t);

// The status line of a loaded pair by its sources; "" when either is 0.
std::string PremiumSourceStatus(int callSource, int putSource);

// The twin of an option's scrip id: the last 'C' turned to 'P' for a call,
// the last 'P' to 'C' for a put; "" when the id has no such letter.
std::string TwinScripId(std::string_view scripId, bool call);
