#include "workstation/market/details/details_texts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
  std::snprintf(text, sizeof text, "%-8.2f %c", value / 100.0, unit ? unit : ' ');
  return text;
}

std::string DetailsChangeText(int32_t lastTraded, int32_t previousClose, int32_t referenceClose, int marketStatus,
                              bool week52Loaded) {
  int32_t base = 0;
  if (marketStatus >= 1 && marketStatus <= 3) base = previousClose;
  else if (marketStatus > 3 && week52Loaded) base = referenceClose;
  if (lastTraded <= 0 || base <= 0) return {};
  const bool up = lastTraded >= base;
  const float percent = (up ? float(lastTraded - base) : float(base - lastTraded)) / float(base) * 100.0f;
  const long hundredths = std::lround(percent * 100.0f);
  char text[40];
  std::snprintf(text, sizeof text, "%c%ld.%02ld %%", up ? '+' : '-', hundredths / 100, hundredths % 100);
  return text;
}

std::string DetailsNetPositionText(int32_t buyQty, double buyValue, int32_t sellQty, double sellValue) {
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
  return away / open * 100.0 > 9.0;
}
