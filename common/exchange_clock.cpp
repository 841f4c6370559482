/*
 * Turns a UTC instant into the exchange's date and time fields and back, with settings read from
 * environment variables. The parsers reject a malformed value as a whole, and the settings then
 * keep the default offset or leave the fixed date or time unset. ExchangeNow first shifts the real
 * instant by the offset, then lays a fixed date or time of day over the result. The set of fault
 * texts already reported is shared by all callers and guarded by a mutex.
 */
#include "common/exchange_clock.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/kernel/diagnostics.h"

namespace {

using std::chrono::days;
using std::chrono::system_clock;

// Takes digits alone, so a sign, a space or empty text gives nullopt. The sum is not checked for
// overflow: the callers pass at most five characters.
std::optional<int> Digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool ValidDate(const ExchangeDate& date) {
  // The year bounds come first; ok() then rejects month 0 or 30 February, and accepts 29 February
  // in leap years only.
  if (date.year < 1900 || date.year > 9999) return false;
  std::chrono::year_month_day ymd{std::chrono::year(date.year), std::chrono::month(static_cast<unsigned>(date.month)),
                                  std::chrono::day(static_cast<unsigned>(date.day))};
  return ymd.ok();
}

// The whole text is the key, so a fault met again at each reading is reported once, while a
// different combination of faults is reported anew. The lock covers both the set and the
// diagnostic.
void ReportOnce(const std::string& problems) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  if (reported.insert(problems).second) platform::Diagnostic("exchange clock: %s", problems.c_str());
}

}  // namespace

std::optional<ExchangeDate> ParseExchangeDate(std::string_view text) {
  ExchangeDate date;
  // The length picks the form: ten characters with two hyphens are year first, eight are day
  // first, so 15032024 gives day 15, month 3, year 2024.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    auto year = Digits(text.substr(0, 4));
    auto month = Digits(text.substr(5, 2));
    auto day = Digits(text.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    date = {*year, *month, *day};
  } else if (text.size() == 8) {
    auto day = Digits(text.substr(0, 2));
    auto month = Digits(text.substr(2, 2));
    auto year = Digits(text.substr(4, 4));
    if (!year || !month || !day) return std::nullopt;
    date = {*year, *month, *day};
  } else {
    return std::nullopt;
  }
  if (!ValidDate(date)) return std::nullopt;
  return date;
}

std::optional<ExchangeTimeOfDay> ParseExchangeTimeOfDay(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  auto hour = Digits(text.substr(0, 2));
  auto minute = Digits(text.substr(3, 2));
  auto second = Digits(text.substr(6, 2));
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return ExchangeTimeOfDay{*hour, *minute, *second};
}

std::optional<int32_t> ParseExchangeUtcOffset(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The sign is already gone here, so a lone "+" is empty and fails, and five characters are
  // enough for 86399.
  if (text.empty() || text.size() > 5) return std::nullopt;
  auto seconds = Digits(text);
  if (!seconds || *seconds > 86399) return std::nullopt;
  return negative ? -*seconds : *seconds;
}

ExchangeClockSettings ExchangeClockSettingsFromEnvironment(std::string* problems) {
  ExchangeClockSettings settings;
  std::string found;
  auto complain = [&](const char* name, const char* value, const char* form) {
    if (!found.empty()) found += "; ";
    found += std::string(name) + "=\"" + value + "\" is not " + form + " and is not used";
  };
  // An empty variable counts as unset and raises no complaint.
  if (const char* offset = std::getenv("KDP_EXCHANGE_UTC_OFFSET"); offset && *offset) {
    if (auto parsed = ParseExchangeUtcOffset(offset)) {
      settings.utcOffsetSeconds = *parsed;
    } else {
      complain("KDP_EXCHANGE_UTC_OFFSET", offset, "a number of seconds within a day");
    }
  }
  if (const char* today = std::getenv("KDP_TODAY"); today && *today) {
    if (auto parsed = ParseExchangeDate(today)) {
      settings.today = parsed;
    } else {
      complain("KDP_TODAY", today, "a date as yyyy-mm-dd or ddmmyyyy");
    }
  }
  if (const char* now = std::getenv("KDP_NOW"); now && *now) {
    if (auto parsed = ParseExchangeTimeOfDay(now)) {
      settings.now = parsed;
    } else {
      complain("KDP_NOW", now, "a time as hh:mm:ss");
    }
  }
  // Written even when nothing was found, so text left from an earlier call is cleared.
  if (problems) *problems = found;
  return settings;
}

ExchangeDateTime ExchangeTimeFromUtc(system_clock::time_point utc, int32_t utcOffsetSeconds) {
  auto local = std::chrono::time_point_cast<std::chrono::milliseconds>(utc) + std::chrono::seconds(utcOffsetSeconds);
  // Floor rather than truncation keeps local - day from going negative before 1970. With offset
  // 19800, 20:00 UTC on 14 March 2024 becomes 01:30 on 15 March, weekday 5.
  auto day = std::chrono::floor<days>(local);
  std::chrono::year_month_day ymd{day};
  std::chrono::hh_mm_ss clock{local - day};
  ExchangeDateTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(clock.hours().count());
  out.minute = static_cast<int>(clock.minutes().count());
  out.second = static_cast<int>(clock.seconds().count());
  out.millisecond = static_cast<int>(clock.subseconds().count());
  out.weekday = static_cast<int>(std::chrono::weekday(day).c_encoding());
  return out;
}

system_clock::time_point UtcFromExchangeTime(const ExchangeDateTime& time, int32_t utcOffsetSeconds) {
  std::chrono::year_month_day ymd{std::chrono::year(time.year), std::chrono::month(static_cast<unsigned>(time.month)),
                                  std::chrono::day(static_cast<unsigned>(time.day))};
  // The fields are added up as durations and the offset is then taken off: 01:30 on 15 March with
  // 19800 gives 20:00 UTC on 14 March.
  auto local = std::chrono::sys_days(ymd) + std::chrono::hours(time.hour) + std::chrono::minutes(time.minute) +
               std::chrono::seconds(time.second) + std::chrono::milliseconds(time.millisecond);
  return local - std::chrono::seconds(utcOffsetSeconds);
}

ExchangeDateTime ExchangeNow(const ExchangeClockSettings& settings, system_clock::time_point utc) {
  ExchangeDateTime now = ExchangeTimeFromUtc(utc, settings.utcOffsetSeconds);
  if (settings.today) {
    now.year = settings.today->year;
    now.month = settings.today->month;
    now.day = settings.today->day;
    std::chrono::year_month_day ymd{std::chrono::year(now.year), std::chrono::month(static_cast<unsigned>(now.month)),
                                    std::chrono::day(static_cast<unsigned>(now.day))};
    // The weekday still belongs to the real date and must be worked out again for the fixed one.
    now.weekday = static_cast<int>(std::chrono::weekday(std::chrono::sys_days(ymd)).c_encoding());
  }
  if (settings.now) {
    now.hour = settings.now->hour;
    now.minute = settings.now->minute;
    now.second = settings.now->second;
    now.millisecond = 0;
  }
  return now;
}

// Reads the environment at every call, so a changed variable takes effect at the next reading.
ExchangeDateTime ExchangeNow() {
  std::string problems;
  ExchangeClockSettings settings = ExchangeClockSettingsFromEnvironment(&problems);
  if (!problems.empty()) ReportOnce(problems);
  return ExchangeNow(settings, system_clock::now());
}

std::function<ExchangeDateTime()> ExchangeClockOnceFromEnvironment() {
  std::string problems;
  ExchangeClockSettings settings = ExchangeClockSettingsFromEnvironment(&problems);
  if (!problems.empty()) ReportOnce(problems);
  // The closure holds its own copy of the settings; the system clock is still read at each call.
  return [settings] { return ExchangeNow(settings, system_clock::now()); };
}
