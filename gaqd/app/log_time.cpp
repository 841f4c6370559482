#include "gaqd/app/log_time.h"

#include <cstdio>

namespace {

constexpr int32_t kDayMs = 86400000;

int32_t MsOfDay(int h, int m, int s, int ms) { return ((h * 60 + m) * 60 + s) * 1000 + ms; }

}  // namespace

LogTimeTexts FormatLogTime(const ExchangeDateTime& local, const HostTimeOffset& offset, int32_t sequence) {
  int64_t t = MsOfDay(local.hour, local.minute, local.second, local.millisecond);
  if (offset.set) t += offset.totalMs;
  t %= kDayMs;
  if (t < 0) t += kDayMs;
  LogTimeTexts out;
  out.millisecond = static_cast<int>(t % 1000);
  out.second = static_cast<int>(t / 1000 % 60);
  out.minute = static_cast<int>(t / 60000 % 60);
  out.hour = static_cast<int>(t / 3600000);
  // Seven characters hold -999999 to 9999999; a number outside keeps its
  // last digits, so the text keeps its 20 characters.
  long shown = sequence;
  if (shown > 9999999 || shown < -999999) shown %= (shown > 0 ? 10000000 : 1000000);
  char text[48];
  std::snprintf(text, sizeof text, "%2d:%2d:%2d:%3d:%7ld", out.hour, out.minute, out.second, out.millisecond, shown);
  out.longText = text;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", out.hour, out.minute, out.second, out.millisecond);
  out.clockText = text;
  return out;
}

HostTimeOffset OffsetFromHostTime(int hostHour, int hostMinute, int hostSecond, int hostMillisecond,
                                  const ExchangeDateTime& local) {
  int32_t d = MsOfDay(hostHour, hostMinute, hostSecond, hostMillisecond) -
              MsOfDay(local.hour, local.minute, local.second, local.millisecond);
  d %= kDayMs;
  if (d >= kDayMs / 2) d -= kDayMs;
  if (d < -kDayMs / 2) d += kDayMs;
  return HostTimeOffset{true, d};
}

OffsetParts PartsOf(const HostTimeOffset& offset) {
  const int32_t t = offset.totalMs;
  OffsetParts p;
  p.hours = t / 3600000;
  p.minutes = t / 60000 % 60;
  p.seconds = t / 1000 % 60;
  p.milliseconds = t % 1000;
  return p;
}
