// The texts of the order entry window's information lines, made from values
// alone so that they can be checked without the window: fixed-point rates,
// the best buy / best sell line, the position figures and the default rate.
#pragma once

#include <cstdint>
#include <string>

#include "workstation/limits/rounding/price_rounding.h"  // RoundToNearest, RoundToNearest4Wide
#include "workstation/orders/fields/order_entry_fields_state.h"

// Integer part (truncated toward zero), a point and the absolute remainder
// with 2 or 4 digits; a negative value keeps its sign, also above -1.
std::string FixedPointText(int64_t value, bool fourDecimals);
// "%.2f" of hundredths, "%.4f" of ten-thousandths; `format` is the printf form.
std::string RateText(const char* format, int64_t value, bool fourDecimals);

struct BestRatesInput {
  bool spread = false;    // zero or negative prices allowed
  bool currency = false;  // four decimals
  int32_t buyRate = 0;
  int64_t buyQty = 0;
  int32_t sellRate = 0;
  int64_t sellQty = 0;
  char marker = ' ';  // 'Y' appends "# "
};
std::string BestRatesLine(const BestRatesInput& in);

struct PositionTexts {
  std::string avgBuyRate, boughtQty, avgSellRate, soldQty, netQty, netRate;
};
// `lotMultiplier` counts for currency contracts only.
PositionTexts PositionLineTexts(const TradedPosition& position, bool currency, int32_t lotMultiplier, bool spread);

struct DefaultRateInput {
  bool spread = false;
  bool plain = true;  // the scrip's underlying scrip code is its own
  bool currency = false;
  int32_t marketSession = 0;  // 5: post-closing
  int32_t close = 0;
  int32_t oppositeRate = 0;      // best sell for a buy, best buy for a sell
  int64_t oppositeDepthQty = 0;  // the detail record's first level, read for spreads
};
// The rate the side's default puts into the rate field ("" for none).
std::string DefaultRateText(const DefaultRateInput& in);

// "%I64d.%02ld" (".%04ld" for currency) of the face value; empty when 0.
std::string FaceValueText(int64_t faceValue, bool currency);
