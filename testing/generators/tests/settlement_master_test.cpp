#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "testing/generators/settlement_master.h"

namespace {

namespace fs = std::filesystem;
using testexchange::SettlementScenario;

TEST(SettlementDayFor, CountsTheTradingDaysOfTheFinancialYear) {
  struct Case {
    testexchange::MasterDate date;
    int32_t number;
    int32_t year;
  } cases[] = {
      {{2024, 4, 1}, 1, 2025},    // a Monday, first day of the year that ends in March 2025
      {{2024, 4, 5}, 5, 2025},    // Friday of the first week
      {{2024, 4, 8}, 6, 2025},    // the weekend does not count
      {{2024, 4, 6}, 6, 2025},    // a Saturday is a special session after Friday's
      {{2024, 3, 5}, 242, 2024},  // March still belongs to the year that ends in it
      {{2024, 3, 29}, 260, 2024}, // the last trading day of that year
  };
  for (const Case& c : cases) {
    const testexchange::SettlementDay day = testexchange::SettlementDayFor(c.date);
    EXPECT_EQ(day.number, c.number) << c.date.month << "/" << c.date.day;
    EXPECT_EQ(day.financialYear, c.year) << c.date.month << "/" << c.date.day;
  }
  EXPECT_EQ(testexchange::SettlementDateText({2014, 3, 5}), "05-Mar-2014");
  EXPECT_EQ(testexchange::SettlementMasterName({2014, 3, 5}), "SETLMAS_0503.TXT");
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WriteSettlementMasters, WritesEachScenarioAndRemovesOtherGenerations) {
  const fs::path folder = fs::temp_directory_path() / ("kdp_setlmas_" + std::to_string(getpid()));
  const std::string today = ",05-Mar-2024,";
  struct Case {
    SettlementScenario scenario;
    bool newestHasGoodToday, previousExists, previousHasToday;
    int32_t found;  // what a correct reader ends with
  } cases[] = {
      {SettlementScenario::kToday, true, true, false, 242},
      {SettlementScenario::kTodayMissing, false, true, false, 0},
      {SettlementScenario::kBlank, false, true, true, 242},
      {SettlementScenario::kBadNumber, true, false, false, 0},  // a good copy after the spoilt one
      {SettlementScenario::kOnlyInPrevious, false, true, true, 242},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "SETLMAS_0101.TXT") << "NA,1/2024,01-Jan-2024\n";  // an old generation
    testexchange::SettlementPlan plan;
    plan.date = {2024, 3, 5};
    plan.scenario = c.scenario;
    testexchange::SettlementFiles files;
    std::string error;
    ASSERT_TRUE(testexchange::WriteSettlementMasters(plan, folder, files, &error)) << error;
    EXPECT_FALSE(fs::exists(folder / "SETLMAS_0101.TXT"));
    EXPECT_EQ(files.newest.filename(), "SETLMAS_0503.TXT");
    const std::string newest = Read(files.newest);
    EXPECT_EQ(newest, files.newestBytes);
    EXPECT_EQ(newest.find("NA,242/2024" + today) != std::string::npos, c.newestHasGoodToday);
    EXPECT_EQ(files.today.number, c.found);
    EXPECT_EQ(fs::exists(folder / "SETLMAS_0203.TXT"), c.previousExists);
    if (c.previousExists) {
      EXPECT_EQ(Read(files.previous).find("NA,242/2024" + today) != std::string::npos, c.previousHasToday);
    }
    if (c.scenario == SettlementScenario::kToday) {
      // The auction line of the day comes before the day's line, which a reader must skip.
      EXPECT_LT(newest.find("RA,742/2024" + today), newest.find("NA,242/2024" + today));
    }
    if (c.scenario == SettlementScenario::kBlank) {
      EXPECT_TRUE(newest.empty());
    }
    if (c.scenario == SettlementScenario::kBadNumber) {
      EXPECT_LT(newest.find("NA,242A/2024" + today), newest.find("NA,242/2024" + today));
    }
  }
  std::string error;
  testexchange::SettlementFiles files;
  testexchange::SettlementPlan bad;
  bad.date = {2024, 13, 1};
  EXPECT_FALSE(testexchange::WriteSettlementMasters(bad, folder, files, &error));
  EXPECT_NE(error.find("invalid exchange date"), std::string::npos);
  fs::remove_all(folder);
}

}  // namespace
