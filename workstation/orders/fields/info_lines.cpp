/*
 * Formats prices, quantities and position figures for the order entry window, using only the
 * values passed in. Rates arrive as integers, in hundredths or, for currency, ten-thousandths, and
 * an empty string means there is nothing to show. Spreads follow separate rules because their
 * prices may be zero or negative, so a rate's sign cannot tell whether it exists.
 */
#include "workstation/orders/fields/info_lines.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

std::string FixedPointText(int64_t value, bool fourDecimals) {
  const int64_t scale = fourDecimals ? 10000 : 100;
  // Negating as unsigned also works for the smallest int64_t, which has no positive counterpart.
  // The sign is printed separately, so -5 with two decimals gives "-0.05".
  const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  char text[48];
  std::snprintf(text, sizeof text, fourDecimals ? "%s%" PRIu64 ".%04" PRIu64 : "%s%" PRIu64 ".%02" PRIu64,
                value < 0 ? "-" : "", magnitude / uint64_t(scale), magnitude % uint64_t(scale));
  return text;
}

std::string RateText(const char* format, int64_t value, bool fourDecimals) {
  char text[64];
  std::snprintf(text, sizeof text, format, double(value) / (fourDecimals ? 10000.0 : 100.0));
  return text;
}

std::string BestRatesLine(const BestRatesInput& in) {
  std::string line;
  char part[96];
  const char* buyForm = in.currency ? "B : %" PRId64 " @%8.4f" : "B : %" PRId64 " @%8.2f";
  const char* sellForm = in.currency ? " // S : %" PRId64 " @%8.4f" : " // S : %" PRId64 " @%8.2f";
  const double scale = in.currency ? 10000.0 : 100.0;
  // A spread side needs only a quantity. Otherwise a zero rate drops the side and a negative one
  // prints the quantity with a bare "@".
  if (in.spread) {
    if (in.buyQty > 0) {
      std::snprintf(part, sizeof part, buyForm, in.buyQty, double(in.buyRate) / scale);
      line += part;
    }
    if (in.sellQty > 0) {
      std::snprintf(part, sizeof part, sellForm, in.sellQty, double(in.sellRate) / scale);
      line += part;
    }
  } else {
    if (in.buyQty > 0) {
      if (in.buyRate > 0) {
        std::snprintf(part, sizeof part, buyForm, in.buyQty, double(in.buyRate) / scale);
        line += part;
      } else if (in.buyRate < 0) {
        std::snprintf(part, sizeof part, "B : %" PRId64 "@", in.buyQty);
        line += part;
      }
    }
    if (in.sellQty > 0) {
      if (in.sellRate > 0) {
        std::snprintf(part, sizeof part, sellForm, in.sellQty, double(in.sellRate) / scale);
        line += part;
      } else if (in.sellRate < 0) {
        std::snprintf(part, sizeof part, " // S : %" PRId64 "@", in.sellQty);
        line += part;
      }
    }
  }
  if (in.marker == 'Y') line += "# ";
  return line;
}

PositionTexts PositionLineTexts(const TradedPosition& p, bool currency, int32_t lotMultiplier, bool spread) {
  PositionTexts out;
  if (spread) return out;
  // Falls back to 1 so that a missing multiplier cannot cause a division by zero.
  const double lots = currency && lotMultiplier > 0 ? double(lotMultiplier) : 1.0;
  auto average = [&](double value, int32_t qty) -> std::string {
    if (qty < 1) return "";
    if (currency) return FixedPointText(RoundToNearest4Wide(value / (double(qty) * lots) * 10000.0), true);
    return FixedPointText(RoundToNearest(value / double(qty) * 100.0), false);
  };
  auto count = [](int64_t qty) -> std::string { return qty < 1 ? "" : std::to_string(qty); };
  out.avgBuyRate = average(p.buyValue, p.buyQty);
  out.avgSellRate = average(p.sellValue, p.sellQty);
  out.boughtQty = count(p.buyQty);
  out.soldQty = count(p.sellQty);
  // Widened before subtracting, so the difference cannot overflow 32 bits.
  const int64_t net = int64_t(p.buyQty) - int64_t(p.sellQty);
  if (net != 0) out.netQty = std::to_string(net);
  const double difference = p.buyValue - p.sellValue;
  // Bought 50 for 12000 and sold 100 for 25000: -13000 / -50 gives a net rate of 260.
  if (net != 0 && difference != 0) {
    if (currency) {
      out.netRate = FixedPointText(RoundToNearest4Wide(difference / double(net) / lots * 10000.0), true);
    } else {
      out.netRate = FixedPointText(RoundToNearest(difference / double(net) * 100.0), false);
    }
  }
  return out;
}

std::string DefaultRateText(const DefaultRateInput& in) {
  const char* format = in.currency ? "%0.4f" : "%0.2f";
  // In session 5 a plain scrip takes its close and never falls through to the opposite side's
  // rate.
  if (in.plain && in.marketSession == 5) {
    if (in.spread || in.close > 0) return RateText(format, in.close, in.currency);
    return "";
  }
  // Quantity, not rate, shows that a spread has an opposite side.
  if (in.spread) return in.oppositeDepthQty > 0 ? RateText(format, in.oppositeRate, in.currency) : "";
  return in.oppositeRate > 0 ? RateText(format, in.oppositeRate, in.currency) : "";
}

std::string FaceValueText(int64_t faceValue, bool currency) {
  if (faceValue == 0) return "";
  return FixedPointText(faceValue, currency);
}
