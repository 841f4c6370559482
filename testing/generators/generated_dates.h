// What the generators write dates with: two-digit fields, the months' short
// titles and the day number of a date.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "testing/generators/master_generator.h"

namespace testexchange {

// `v` in two digits, its last two ("07", "26" for 2026).
inline std::string TwoDigits(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v % 100);
  return text;
}

inline constexpr const char* kMonthTitle[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a proleptic Gregorian date.
inline int64_t DayNumber(const MasterDate& d) {
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (d.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return int64_t(era) * 146097 + doe - 719468;
}

}  // namespace testexchange
