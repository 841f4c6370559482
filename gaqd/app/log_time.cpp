/*
 * Turns the gateway's local time plus the host offset into the two log texts, and derives that
 * offset from a host time. All the arithmetic works on one count of milliseconds of the day,
 * wrapped to stay between midnight and midnight. FormatLogTime builds both texts from scratch,
 * while LogTimeFormatter keeps the hour, minute and second part and reformats it when the adjusted
 * second changes.
 */
#include "gaqd/app/log_time.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kDayMs = 86400000;

int32_t MsOfDay(int h, int m, int s, int ms) { return ((h * 60 + m) * 60 + s) * 1000 + ms; }

// Wraps into 0 to 86399999. With an offset of -500, 00:00:00.200 becomes -300 and then 86399700,
// which is 23:59:59.700. The 64-bit sum leaves room for any offset.
int32_t AdjustedMsOfDay(const ExchangeDateTime& local, const HostTimeOffset& offset) {
  int64_t t = MsOfDay(local.hour, local.minute, local.second, local.millisecond);
  if (offset.set) t += offset.totalMs;
  t %= kDayMs;
  if (t < 0) t += kDayMs;
  return static_cast<int32_t>(t);
}

// Seven characters hold -999999 to 9999999; a number outside keeps its last
// digits, so the long text keeps its 20 characters.
long ShownSequence(int32_t sequence) {
  // The remainder keeps the sign: 12345678 shows as 2345678 and -1234567 as -234567.
  long shown = sequence;
  if (shown > 9999999 || shown < -999999) shown %= (shown > 0 ? 10000000 : 1000000);
  return shown;
}

void PutTwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

// `width` must be at least 1, because the first digit is written before the bound is tested; that
// also makes zero print as "0". Negating as unsigned keeps the most negative value from
// overflowing.
void PutRightAligned(char* out, int width, long value) {
  const bool negative = value < 0;
  unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  int at = width;
  do {
    out[--at] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && at > 0);
  if (negative && at > 0) out[--at] = '-';
  while (at > 0) out[--at] = ' ';
}

int32_t LogTimeFormatter::Adjust(const ExchangeDateTime& local, const HostTimeOffset& offset) {
  const int32_t t = AdjustedMsOfDay(local, offset);
  // second_ starts at -1, which no time of day equals, so the first call fills both heads.
  if (t / 1000 != second_) {
    second_ = t / 1000;
    const int hour = t / 3600000, minute = t / 60000 % 60, second = t / 1000 % 60;
    std::snprintf(longHead_, sizeof longHead_, "%2d:%2d:%2d:", hour, minute, second);
    std::snprintf(clockHead_, sizeof clockHead_, "%02d:%02d:%02d:", hour, minute, second);
  }
  return t;
}

// Nine characters of head, three of milliseconds, a colon and seven of sequence make 20. Only the
// last eleven are written anew on each call.
void LogTimeFormatter::LongText(const ExchangeDateTime& local, const HostTimeOffset& offset, int32_t sequence,
                                char (&out)[20]) {
  const int32_t t = Adjust(local, offset);
  std::memcpy(out, longHead_, 9);
  PutRightAligned(out + 9, 3, t % 1000);
  out[12] = ':';
  PutRightAligned(out + 13, 7, ShownSequence(sequence));
}

LogTimeTexts LogTimeFormatter::Format(const ExchangeDateTime& local, const HostTimeOffset& offset, int32_t sequence) {
  char text[20];
  // LongText has to run before clockHead_ is copied below, since it is what refreshes that head.
  LongText(local, offset, sequence, text);
  const int32_t t = AdjustedMsOfDay(local, offset);
  LogTimeTexts out;
  out.millisecond = t % 1000;
  out.second = t / 1000 % 60;
  out.minute = t / 60000 % 60;
  out.hour = t / 3600000;
  out.longText.assign(text, sizeof text);
  char clock[12];
  std::memcpy(clock, clockHead_, 9);
  clock[9] = static_cast<char>('0' + out.millisecond / 100);
  PutTwoDigits(clock + 10, out.millisecond % 100);
  out.clockText.assign(clock, sizeof clock);
  return out;
}

LogTimeTexts FormatLogTime(const ExchangeDateTime& local, const HostTimeOffset& offset, int32_t sequence) {
  const int32_t t = AdjustedMsOfDay(local, offset);
  LogTimeTexts out;
  out.millisecond = t % 1000;
  out.second = t / 1000 % 60;
  out.minute = t / 60000 % 60;
  out.hour = t / 3600000;
  const long shown = ShownSequence(sequence);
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
  // Brings the difference into half a day either way. Host 00:00:01 against local 23:59:59 gives
  // -86398000, which becomes 2000, two seconds ahead. Exactly half a day comes out as -43200000.
  d %= kDayMs;
  if (d >= kDayMs / 2) d -= kDayMs;
  if (d < -kDayMs / 2) d += kDayMs;
  return HostTimeOffset{true, d};
}

// Division truncates toward zero, so -61500 gives 0 hours, -1 minute, -1 second and -500
// milliseconds.
OffsetParts PartsOf(const HostTimeOffset& offset) {
  const int32_t t = offset.totalMs;
  OffsetParts p;
  p.hours = t / 3600000;
  p.minutes = t / 60000 % 60;
  p.seconds = t / 1000 % 60;
  p.milliseconds = t % 1000;
  return p;
}
