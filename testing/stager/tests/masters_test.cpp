/*
 * Stages a small installation and checks that its masters load through the workstation's own
 * start-up code, then compares the result with independent sources. The number of loaded scrips is
 * held against a market generated directly from the same plan. The settlement master found by the
 * workstation's file search is parsed again by a small local reader, and both that answer and the
 * one the stager reports must be the same day.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "testing/generators/master_generator.h"
#include "testing/generators/settlement_master.h"
#include "testing/stager/tests/stager_test_support.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/tests/market_test_support.h"
#include "workstation/shell/scrip_master_loading.h"

namespace {

namespace fs = std::filesystem;
using stagertest::SmallInstallation;
using stagertest::TempFolder;

// Today's settlement number and year from a settlement master, by the
// workstation's rules: ',' fields, "RA" lines skipped, field 3 compared with
// today's "dd-Mon-yyyy", field 2 digits and '/' only.
std::optional<testexchange::SettlementDay> TodayIn(const std::string& bytes, const std::string& today) {
  // The first line with today's date decides: a malformed number there ends the search with no
  // value, and later lines are not tried.
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
    // The size test comes first so that the third field is read only when the line has one.
    if (fields.size() < 3 || fields[0] == "RA" || fields[2] != today) continue;
    const std::string& pair = fields[1];
    if (pair.empty() || pair.find_first_not_of("0123456789/") != std::string::npos) return std::nullopt;
    const size_t slash = pair.find('/');
    if (slash == std::string::npos) return std::nullopt;
    // For "242/2024" the slash is at index 3, giving number 242 and financial year 2024.
    return testexchange::SettlementDay{std::stoi(pair.substr(0, slash)), std::stoi(pair.substr(slash + 1))};
  }
  return std::nullopt;
}

TEST(StageInstallation, MastersLoadWithTheWorkstationsReaders) {
  TempFolder folder;
  teststager::StageOptions o = SmallInstallation(folder.Path());
  o.kdp = teststager::Companion::kMissing;
  const teststager::StagedInstallation s = teststager::StageInstallation(o);
  ASSERT_TRUE(s.ok()) << s.error;
  EXPECT_EQ(s.exchangeDate, "2024-03-05");

  markettest::BoxRecorder boxes;
  ScripMasterState state;
  state.applicationFolder = folder.Path();
  // The date is set by hand to the staged exchange date, so the result does not depend on the day
  // the test runs.
  state.todayDay = 5;
  state.todayMonth = 3;
  state.todayYear = 2024;
  state.createSharedMap = markettest::MemoryMaps();
  boxes.Attach(state);
  ScripLoadingState loading;
  ASSERT_TRUE(LoadMasterFilesAtStartup(state, loading));
  // The front box is read only when the check fails, that is when the list has at least one entry.
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
  EXPECT_TRUE(state.problems.empty());

  // The same market the generator makes for that plan, scrip for scrip.
  testexchange::MarketPlan plan;
  // Date and number of equities must match what was staged, or the totals compared below would
  // differ.
  plan.date = {2024, 3, 5};
  plan.equities = 12;
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  EXPECT_EQ(state.scripMaster.size(), market.equities.size() + market.derivativeContracts.size() +
                                          market.derivativeSpreads.size() + market.currencyContracts.size() +
                                          market.currencySpreads.size());

  // The settlement master the workstation finds holds today's line: 5 March 2024 is
  // the 242nd trading day of the financial year that ends in 2024.
  const fs::path settlement = FindMasterFiles(state, kSettlementMaster);
  // The file names carry day and month, so 0503 is the file for 5 March and 0203 the earlier one
  // kept as the previous path.
  EXPECT_EQ(settlement.filename(), "SETLMAS_0503.TXT");
  EXPECT_EQ(state.previousPath[kSettlementMaster].filename(), "SETLMAS_0203.TXT");
  EXPECT_TRUE(boxes.boxes.empty());
  const auto today = TodayIn(stagertest::ReadFile(settlement), "05-Mar-2024");
  ASSERT_TRUE(today.has_value());
  EXPECT_EQ(today->number, 242);
  EXPECT_EQ(today->financialYear, 2024);
  // The stager's own statement of the day must agree with what was just parsed from the file.
  EXPECT_EQ(s.settlementDay.number, 242);
  EXPECT_EQ(s.settlementDay.financialYear, 2024);
}

}  // namespace
