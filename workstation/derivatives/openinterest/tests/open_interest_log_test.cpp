/*
 * Runs the mode choice on a real file in a temporary folder: absent, just written, and with its
 * last write moved back a day.
 */
#include "workstation/derivatives/openinterest/open_interest_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "common/exchange_clock.h"

namespace {

TEST(OpenInterestLog, TheSameDaysFileIsAppendedToAndAnEarlierDaysStartedAgain) {
  // The seed and some bits of the variable's own address go into the name, so that two runs are
  // unlikely to share a folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("oi_log_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "_" + std::to_string(reinterpret_cast<uintptr_t>(&folder) & 0xFFFFF));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "OIBCast.csv";
  EXPECT_STREQ(OpenInterestLogMode(file, 16, 12, 2026, 19800), "w");  // none yet
  std::ofstream(file) << "Q,1\n";
  const auto now = std::chrono::system_clock::now();
  const ExchangeDateTime today = ExchangeTimeFromUtc(now, 19800);
  EXPECT_STREQ(OpenInterestLogMode(file, today.day, today.month, today.year, 19800), "a");
  const ExchangeDateTime yesterday = ExchangeTimeFromUtc(now - std::chrono::hours(24), 19800);
  // Moving the last write back 24 hours makes the same file yesterday's: today's date now gives
  // "w" and yesterday's gives "a".
  std::filesystem::last_write_time(
      file, std::chrono::file_clock::from_sys(now - std::chrono::hours(24)));
  EXPECT_STREQ(OpenInterestLogMode(file, today.day, today.month, today.year, 19800), "w");
  EXPECT_STREQ(OpenInterestLogMode(file, yesterday.day, yesterday.month, yesterday.year, 19800), "a");
  std::filesystem::remove_all(folder);
}

}  // namespace
