// The exchange's date and time: one source for every program of the suite and
// for the test exchange, so that file names, generated masters and the host
// simulators agree, whatever the machine's time zone.
//
// The exchange's time is UTC plus the setting "exchange UTC offset": the
// environment variable KDP_EXCHANGE_UTC_OFFSET, in seconds with an optional
// sign (default +19800, five and a half hours; at most 86399 either way).
// For tests, and inherited by every program a test starts:
//   KDP_TODAY  fixes the date, as yyyy-mm-dd ("2024-03-15") or as the system's
//              own ddmmyyyy ("15032024");
//   KDP_NOW    fixes the time of day, as hh:mm:ss ("09:15:00"); the clock then
//              stands still at that time (milliseconds 0).
// Either may be set alone. A value that does not parse is reported once in the
// program's diagnostics and not used.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct ExchangeDate {
  int year = 0;   // four digits
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

struct ExchangeTimeOfDay {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

struct ExchangeDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 0;  // 0 Sunday .. 6 Saturday
};

inline constexpr int32_t kDefaultExchangeUtcOffsetSeconds = 19800;

struct ExchangeClockSettings {
  int32_t utcOffsetSeconds = kDefaultExchangeUtcOffsetSeconds;
  std::optional<ExchangeDate> today;
  std::optional<ExchangeTimeOfDay> now;
};

// The settings as the environment gives them; `problems`, when given, receives
// one line per value that did not parse (and was therefore not used).
ExchangeClockSettings ExchangeClockSettingsFromEnvironment(std::string* problems = nullptr);

// The exchange's date and time now.
ExchangeDateTime ExchangeNow();
// A clock of the exchange's date and time whose settings are read from the
// environment once, here (and a fault in them reported then), not at every
// reading: for a program's logs, which read it for every record.
std::function<ExchangeDateTime()> ExchangeClockOnceFromEnvironment();
// The same for given settings and a given UTC instant.
ExchangeDateTime ExchangeNow(const ExchangeClockSettings& settings, std::chrono::system_clock::time_point utc);

// A UTC instant (a host's time stamp, say) as the exchange's date and time.
ExchangeDateTime ExchangeTimeFromUtc(std::chrono::system_clock::time_point utc, int32_t utcOffsetSeconds);
// The UTC instant of an exchange date and time (weekday ignored).
std::chrono::system_clock::time_point UtcFromExchangeTime(const ExchangeDateTime& time, int32_t utcOffsetSeconds);

// Parsers of the settings' forms; nullopt for anything else, impossible dates included.
std::optional<ExchangeDate> ParseExchangeDate(std::string_view text);
std::optional<ExchangeTimeOfDay> ParseExchangeTimeOfDay(std::string_view text);
std::optional<int32_t> ParseExchangeUtcOffset(std::string_view text);
