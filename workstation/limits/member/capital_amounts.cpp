#include "workstation/limits/member/capital_amounts.h"

#include <cinttypes>
#include <cstdio>

namespace {
constexpr int64_t kPaisePerCrore = 1'000'000'000;
constexpr int64_t kPaisePerLakh = 10'000'000;
}  // namespace

std::string CollateralAmountText(int64_t paise) {
  char text[48];
  if (paise / kPaisePerCrore >= 1)
    std::snprintf(text, sizeof text, "%8.2fC", double(paise) / double(kPaisePerCrore));
  else
    std::snprintf(text, sizeof text, "%8.2fL", double(paise) / double(kPaisePerLakh));
  return text;
}

std::string LakhsText(int64_t paise) {
  char text[48];
  std::snprintf(text, sizeof text, "%8.2f", double(float(paise) / float(kPaisePerLakh)));
  return text;
}

std::string RupeesText(int64_t paise) {
  // The quotient alone loses the sign of amounts under one rupee ("-0.05"
  // would read "0.05"), so the sign is written from the amount itself.
  const uint64_t magnitude = paise < 0 ? uint64_t(0) - uint64_t(paise) : uint64_t(paise);
  char text[48];
  std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64, paise < 0 ? "-" : "", magnitude / 100, magnitude % 100);
  return text;
}
