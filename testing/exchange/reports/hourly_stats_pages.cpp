/*
 * Builds the text of hourly statistics pages from nothing but a scrip code, a row number and a
 * date, and reads the scrip code back out of a request path. Rows are pure arithmetic on code and
 * row number, so a test can call SampleHourlyRow itself and expect the very figures the page
 * carries. Amounts stay whole hundredths until they are put into text.
 */
#include "testing/exchange/reports/hourly_stats_pages.h"

#include <cstdio>

namespace testreports {
namespace {

std::string Money(int64_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  return text;
}

}  // namespace

// For code 1000, row 0, the level is 5000 + 3 * 25 = 5075, the close 5115, the high 5140, the low
// 5055 and the value 100 * 5097 = 509700.
HourlyRowValues SampleHourlyRow(int32_t code, int row) {
  HourlyRowValues r;
  const int start = 9 * 60 + 15 + 60 * row;
  r.fromHour = start / 60;
  r.fromMinute = start % 60;
  r.toHour = (start + 60) / 60;
  r.toMinute = (start + 60) % 60;
  const int32_t level = 5000 + (code % 997) * 25;  // 50.00 .. 299.00
  r.open = level + 15 * row;
  r.close = r.open + ((code + row) % 3 == 0 ? -35 : 40);
  r.high = (r.open > r.close ? r.open : r.close) + 25;
  r.low = (r.open < r.close ? r.open : r.close) - 20;
  r.trades = 10 + (code + 7 * row) % 40;
  r.quantity = 100 * (1 + (code + 3 * row) % 25);
  // Widened before multiplying, as quantity times price can pass 32 bits.
  r.value = int64_t(r.quantity) * ((r.low + r.high) / 2);
  return r;
}

std::string HourlyRowText(const HourlyRowValues& r) {
  char times[32];
  std::snprintf(times, sizeof times, "%02d:%02d,%02d:%02d", r.fromHour, r.fromMinute, r.toHour, r.toMinute);
  return std::string(times) + "," + Money(r.open) + "," + Money(r.high) + "," + Money(r.low) + "," +
         Money(r.close) + "," + std::to_string(r.trades) + "," + std::to_string(r.quantity) + "," + Money(r.value);
}

std::string HourlyStatsBody(int32_t code, std::string_view date, int rows) {
  std::string body = std::to_string(code) + "|" + std::string(date);
  for (int i = 0; i < rows; ++i) body += "#" + HourlyRowText(SampleHourlyRow(code, i));
  return body + "#END";
}

std::string HourlyStatsBodyWithNulls(int32_t code, std::string_view date) {
  std::string body = std::to_string(code) + "|" + std::string(date);
  body += "#" + HourlyRowText(SampleHourlyRow(code, 0));
  HourlyRowValues one = SampleHourlyRow(code, 1);
  // The fixed times are those SampleHourlyRow gives rows 1 and 2, and must change with its 09:15
  // start.
  body += "#10:15,11:15,null," + Money(one.high) + "," + Money(one.low) + "," + Money(one.close) + "," +
          std::to_string(one.trades) + "," + std::to_string(one.quantity) + "," + Money(one.value);
  HourlyRowValues two = SampleHourlyRow(code, 2);
  body += "#11:15,12:15," + Money(two.open) + "," + Money(two.high) + "," + Money(two.low) + "," +
          Money(two.close) + "," + std::to_string(two.trades) + "," + std::to_string(two.quantity) + ",null";
  return body + "#END";
}

int32_t ScripCodeOfPath(std::string_view path) {
  if (path.substr(0, kHourlyStatsPath.size()) != kHourlyStatsPath) return -1;
  const std::string_view digits = path.substr(kHourlyStatsPath.size());
  // Nine digits at most keep the sum below within an int32_t.
  if (digits.empty() || digits.size() > 9) return -1;
  int32_t code = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return code;
}

}  // namespace testreports
