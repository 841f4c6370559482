/*
 * Checks the conversions between UTC and exchange time and the environment variables that override
 * the date, the time and the offset. Instants are passed in as fixed UTC values or pinned through
 * the environment, so the machine's clock decides no result. The variables belong to the whole
 * process, so the fixture unsets them around each test; within a test they stay set until changed.
 */
#include "common/exchange_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using std::chrono::system_clock;

system_clock::time_point Utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  return std::chrono::sys_days(std::chrono::year(y) / m / d) + std::chrono::hours(hh) + std::chrono::minutes(mm) +
         std::chrono::seconds(ss);
}

std::string Text(const ExchangeDateTime& t) {
  char out[40];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d.%03d w%d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond, t.weekday);
  return out;
}

class ExchangeClockTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    ::unsetenv("KDP_TODAY");
    ::unsetenv("KDP_NOW");
    ::unsetenv("KDP_EXCHANGE_UTC_OFFSET");
  }
};

TEST_F(ExchangeClockTest, IsUtcPlusTheOffset) {
  ExchangeClockSettings settings;  // +19800 s
  // 03:44:30 plus 5 h 30 min is 09:14:30, and the milliseconds carry over.
  EXPECT_EQ(Text(ExchangeNow(settings, Utc(2024, 3, 15, 3, 44, 30) + std::chrono::milliseconds(250))),
            "2024-03-15 09:14:30.250 w5");
  EXPECT_EQ(Text(ExchangeNow(settings, Utc(2024, 12, 31, 20, 0, 0))), "2025-01-01 01:30:00.000 w3");
  settings.utcOffsetSeconds = -3600;
  // A negative offset takes 00:30 on 1 March back to 23:30 on leap day.
  EXPECT_EQ(Text(ExchangeNow(settings, Utc(2024, 3, 1, 0, 30, 0))), "2024-02-29 23:30:00.000 w4");

  // The weekday is left 0 although the date is a Friday; the conversion goes by the date and time
  // alone.
  ExchangeDateTime open{2024, 3, 15, 9, 15, 0, 0, 0};
  EXPECT_EQ(UtcFromExchangeTime(open, kDefaultExchangeUtcOffsetSeconds), Utc(2024, 3, 15, 3, 45, 0));
}

TEST_F(ExchangeClockTest, TodayAndNowFixTheDateAndTimeFromTheEnvironment) {
  ::setenv("KDP_TODAY", "2024-03-15", 1);
  ::setenv("KDP_NOW", "09:15:00", 1);
  EXPECT_EQ(Text(ExchangeNow()), "2024-03-15 09:15:00.000 w5");

  ::setenv("KDP_TODAY", "01042024", 1);  // the system's own ddmmyyyy
  ::unsetenv("KDP_NOW");
  std::string problems;
  ExchangeClockSettings settings = ExchangeClockSettingsFromEnvironment(&problems);
  EXPECT_EQ(problems, "");
  // With the date alone fixed, the time still comes from the instant: 04:00:05 UTC gives 09:30:05,
  // and the weekday follows the fixed date.
  ExchangeDateTime t = ExchangeNow(settings, Utc(2030, 7, 7, 4, 0, 5));  // the time of day still runs
  EXPECT_EQ(Text(t), "2024-04-01 09:30:05.000 w1");

  ::setenv("KDP_EXCHANGE_UTC_OFFSET", "-18000", 1);
  ::setenv("KDP_NOW", "23:59:59", 1);
  settings = ExchangeClockSettingsFromEnvironment();
  EXPECT_EQ(settings.utcOffsetSeconds, -18000);
  // KDP_TODAY is still set from the step above, so both parts are fixed and the instant and offset
  // no longer show.
  EXPECT_EQ(Text(ExchangeNow(settings, Utc(2030, 7, 7, 4, 0, 5))), "2024-04-01 23:59:59.000 w1");
}

TEST_F(ExchangeClockTest, ValuesThatDoNotParseAreReportedAndNotUsed) {
  const char* badDates[] = {"2024-02-30", "15-03-2024", "31132024", "2024/03/15", "1503202", ""};
  for (const char* date : badDates) EXPECT_FALSE(ParseExchangeDate(date)) << date;
  EXPECT_TRUE(ParseExchangeDate("29022024"));
  const char* badTimes[] = {"24:00:00", "9:15:00", "09:60:00", "09:15", "09:15:00 "};
  for (const char* time : badTimes) EXPECT_FALSE(ParseExchangeTimeOfDay(time)) << time;
  // 86400 seconds is a whole day, which is already out of range.
  EXPECT_FALSE(ParseExchangeUtcOffset("86400"));
  EXPECT_FALSE(ParseExchangeUtcOffset("5h"));
  EXPECT_EQ(ParseExchangeUtcOffset("+19800"), 19800);

  ::setenv("KDP_TODAY", "2024-13-01", 1);
  ::setenv("KDP_NOW", "noon", 1);
  ::setenv("KDP_EXCHANGE_UTC_OFFSET", "IST", 1);
  std::string problems;
  ExchangeClockSettings settings = ExchangeClockSettingsFromEnvironment(&problems);
  // A rejected value leaves its setting as if the variable were unset, so one bad value does not
  // stop the settings from being made.
  EXPECT_FALSE(settings.today);
  EXPECT_FALSE(settings.now);
  EXPECT_EQ(settings.utcOffsetSeconds, kDefaultExchangeUtcOffsetSeconds);
  EXPECT_NE(problems.find("KDP_TODAY=\"2024-13-01\""), std::string::npos) << problems;
  EXPECT_NE(problems.find("KDP_NOW=\"noon\""), std::string::npos) << problems;
  EXPECT_NE(problems.find("KDP_EXCHANGE_UTC_OFFSET=\"IST\""), std::string::npos) << problems;
}

}  // namespace
