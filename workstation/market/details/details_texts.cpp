/*
 * Turns scaled integer prices, quantities and closes into the short strings and the one red-mark
 * decision that the details fields need. The functions share no state and can be called in any
 * order. Those that return text build it in a bounded local buffer or a string, and mostly answer
 * with an empty string when a figure has nothing to show.
 */
#include "workstation/market/details/details_texts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

std::string DetailsPriceText(int32_t value, char segment) {
  if (value <= 0) return {};
  char text[32];
  if (segment == 'X') std::snprintf(text, sizeof text, "%8.4f", value / 10000.0);
  else std::snprintf(text, sizeof text, "%8.2f", value / 100.0);
  return text;
}

std::string DetailsValueText(int32_t value, char unit, char segment) {
  if (segment == 'X') {
    if (unit == 'c' || unit == 'C') unit = 'C';
    else if (unit == 'l' || unit == 'L') unit = 'L';
  }
  char text[48];
  // A zero unit is replaced by a space, because a zero character written by %c would end the text
  // early.
  std::snprintf(text, sizeof text, "%-8.2f %c", value / 100.0, unit ? unit : ' ');
  return text;
}

std::string DetailsChangeText(int32_t lastTraded, int32_t previousClose, int32_t referenceClose, int marketStatus,
                              bool week52Loaded) {
  int32_t base = 0;
  if (marketStatus >= 1 && marketStatus <= 3) base = previousClose;
  else if (marketStatus > 3 && week52Loaded) base = referenceClose;
  // base is still 0 when neither branch above applied, so this one check also covers a missing
  // close.
  if (lastTraded <= 0 || base <= 0) return {};
  const bool up = lastTraded >= base;
  // The smaller price is subtracted from the larger so that the / and % below work on a
  // non-negative number. 10125 against 10000 gives 1.25, then 125 hundredths, then "+1.25 %".
  const float percent = (up ? float(lastTraded - base) : float(base - lastTraded)) / float(base) * 100.0f;
  const long hundredths = std::lround(percent * 100.0f);
  char text[40];
  std::snprintf(text, sizeof text, "%c%ld.%02ld %%", up ? '+' : '-', hundredths / 100, hundredths % 100);
  return text;
}

std::string DetailsNetPositionText(int32_t buyQty, double buyValue, int32_t sellQty, double sellValue) {
  // Widened before subtracting, since two 32-bit quantities of opposite sign could overflow.
  const int64_t net = int64_t(buyQty) - sellQty;
  const double difference = buyValue - sellValue;
  std::string text = net == 0 ? std::string() : std::to_string(net);
  text += "@";
  if (net == 0 || difference == 0) return text;
  const long long average = std::llround(difference / double(net) * 100.0);
  char figure[48];
  std::snprintf(figure, sizeof figure, "%s%lld.%02lld", average < 0 ? "-" : "", std::llabs(average) / 100,
                std::llabs(average) % 100);
  return text + figure;
}

bool DetailsCircuitMarked(int32_t open, int32_t limit, bool lower) {
  if (open <= 0) return false;
  const double away = lower ? double(open) - limit : double(limit) - open;
  // With an open of 10000, a lower limit of 9000 is 10 % away and marked, while 9200 is 8 % away
  // and not.
  return away / open * 100.0 > 9.0;
}

std::string DetailsSignedPriceText(int32_t value, char segment) {
  char text[32];
  if (segment == 'X') std::snprintf(text, sizeof text, "%8.4f", value / 10000.0);
  else std::snprintf(text, sizeof text, "%8.2f", value / 100.0);
  return text;
}

std::string DetailsContractChangeText(int32_t lastTraded, int32_t previousClose, int32_t referenceClose,
                                      int marketStatus, bool week52Loaded, int32_t lastTradedQty) {
  int32_t base = 0;
  if (marketStatus >= 1 && marketStatus <= 3) base = previousClose;
  else if (marketStatus > 3 && week52Loaded) base = referenceClose;
  if (lastTradedQty < 1 || base == 0) return {};
  const bool up = lastTraded >= base;
  // A contract's base may be negative. From -200 to -150 is a rise of 50 over 200, "+25.00 %".
  const double divisor = std::fabs(double(base));
  const float percent = float((up ? double(lastTraded) - base : double(base) - lastTraded) / divisor * 100.0);
  const long hundredths = std::lround(percent * 100.0f);
  char text[40];
  std::snprintf(text, sizeof text, "%c%ld.%02ld %%", up ? '+' : '-', hundredths / 100, hundredths % 100);
  return text;
}

std::string DetailsCaptionText(std::string_view id, int32_t code, std::string_view name, int listingState,
                               int phase, int pcasPhase, bool contract, int aggregation) {
  const char* state = "[%ld : %s]";
  // The first match wins, so phase 20 has no effect on a scrip in listing state 1 or 2.
  if (listingState == 1) state = "[%ld : %s] IPO";
  else if (listingState == 2) state = "[%ld : %s] Relist";
  else if (contract && listingState == 3) state = "[%ld : %s] Call Auction";
  else if (!contract && (listingState == 3 || phase == 20))
    state = pcasPhase == 1 ? "[%ld : %s] PCAS - Order Entry" : pcasPhase == 2 ? "[%ld : %s] PCAS - Matching"
                                                                               : "[%ld : %s] PCAS";
  // A string_view need not end in a zero character, which %s relies on.
  const std::string shownName(name);
  char head[160];
  std::snprintf(head, sizeof head, state, static_cast<long>(code), shownName.c_str());
  std::string caption = "Details -- " + std::string(id) + head;
  if (aggregation >= 0) caption += "-- Aggregation Level: " + std::to_string(aggregation);
  return caption;
}
