/*
 * Picks the open mode by comparing the day of the file's last write, read in exchange time, with
 * the trading day given.
 */
#include "workstation/derivatives/openinterest/open_interest_log.h"

#include <chrono>

#include "common/exchange_clock.h"

const char* OpenInterestLogMode(const std::filesystem::path& path, int day, int month, int year,
                                int32_t utcOffsetSeconds) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return "w";  // no file yet
  const auto utc = std::chrono::file_clock::to_sys(written);
  // With an offset of 19800 seconds (5 h 30 min), a write at 20:00 UTC counts for the next day, at
  // 01:30.
  const ExchangeDateTime at = ExchangeTimeFromUtc(utc, utcOffsetSeconds);
  const bool sameDay = at.year == year && at.month == month && at.day == day;
  return sameDay ? "a" : "w";
}
