// The admin log report: every section ordinary and lending whole, page
// numbers across sections, the per-page closing rule, the sort by trader,
// the action letters, the refusals (counts that do not fit the file among
// them), and no stored password in any output or box.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "dorvik/reports/admin_log_report.h"
#include "dorvik/reports/admin_log_texts.h"
#include "dorvik/tests/report_test_support.h"
#include "platform/window/message_box.h"
#include "testing/generators/report_files.h"

namespace dorvik {
namespace {

namespace fs = std::filesystem;
using namespace dorvik::testing;

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t AdminLogTextCount(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each test works in a folder named after the process id and the test, so tests running side by
// side do not overwrite each other's files, and TearDown can remove the whole folder.
class AdminLogReport : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dorvik_adminlog_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A failed write is recorded but does not stop the test, and the path is returned either way.
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = folder_ / name;
    EXPECT_TRUE(testexchange::WriteReportFile(path, bytes));
    return path;
  }
  // The options are taken by value because the output settings are overwritten here. The text goes
  // to output_, emptied before each run, so an empty output_ afterwards means that this run
  // printed nothing. The boxes in ui_ are not emptied, which is why tests look at boxes.back() for
  // the latest one.
  AdminLogResult Run(const fs::path& path, AdminLogOptions options = {}, bool lending = false) {
    options.toFile = true;
    if (options.outName.empty()) options.outName = "adminlog.txt";
    options.outputFolder = folder_;
    output_.clear();
    const AdminLogInput input{path, path.filename().string(), lending};
    return RunAdminLogReport(&input, options,
                             [this](const std::string&) -> std::unique_ptr<ReportSink> {
                               return std::make_unique<MemorySink>(output_);
                             },
                             ui_);
  }
  std::string Boxes() const {
    std::string all;
    for (const std::string& b : ui_.boxes) all += b + "\n";
    return all;
  }

  fs::path folder_;
  ScriptedUi ui_;
  std::string output_;
};

// Codes with no letter of their own, such as 0, 3 and 22, give a blank and not an error.
TEST(AdminLogRules, ActionLettersAndOrders) {
  const std::pair<int16_t, char> letters[] = {{1, 'U'}, {2, 'U'}, {10, 'U'}, {15, 'U'}, {9, 'A'}, {11, 'D'},
                                              {16, 'W'}, {19, 'W'}, {21, 'W'}, {0, ' '}, {3, ' '}, {22, ' '}};
  for (const auto& [code, letter] : letters) EXPECT_EQ(ActionCodeLetter(code), letter) << code;
  AdminLogEntry a, b;
  a.traderId = 3, a.hour = 10, a.minute = 5;
  b.traderId = 1, b.hour = 11;
  // The same pair is ordered both ways: trader 3 comes after trader 1, though 10:05 is before
  // 11:00. With trader and time then made equal, the comparison by time gives 0.
  EXPECT_EQ(CompareAdminLogByTrader(a, b), 1);
  EXPECT_EQ(CompareAdminLogByTime(a, b), -1);
  b.traderId = 3, b.hour = 10, b.minute = 5;
  EXPECT_EQ(CompareAdminLogByTime(a, b), 0);
}

// The default plan has nine records in four sections. At two records a page, the section of three
// needs two pages and the other three one page each, so the numbers run from 1 to 5 and do not
// start again at a new section.
TEST_F(AdminLogReport, FourSectionsWithPageNumbersRunningOn) {
  testexchange::AdminLogPlan plan;
  const fs::path path = Write("Ad151226101.adl", plan.Bytes());
  AdminLogOptions options;
  options.recordsPerPage = "2";
  const AdminLogResult r = Run(path, options);
  // A finished print ends as kCancelled, the same value as many refusals below, so the last box
  // has to be checked to know that the printing succeeded.
  ASSERT_EQ(r.end, AdminLogEnd::kCancelled) << Boxes();
  EXPECT_EQ(ui_.boxes.back(), "Success: Printing Complete");
  // One page each, the general activities two (three records, two a page).
  for (const char* page : {"Page: 1\n", "Page: 2\n", "Page: 3\n", "Page: 4\n", "Page: 5\n"})
    EXPECT_EQ(AdminLogTextCount(output_, page), 1u) << page;
  EXPECT_EQ(AdminLogTextCount(output_, "Page: 6\n"), 0u);
  EXPECT_NE(output_.find("RESET PASSWORD"), std::string::npos);
  EXPECT_NE(output_.find("********"), std::string::npos);
  ExpectGolden("admin_log_ordinary.txt", output_);
  // The confirmation counts the ticked sections.
  EXPECT_NE(Boxes().find("DO YOU WISH TO CONTINUE: File Name : Ad151226101.adl"), std::string::npos);
  EXPECT_NE(Boxes().find("No Of Records : 9\n"), std::string::npos);
}

// All four counts are 2, so the missing group-wise heading cannot be put down to a count of zero.
// The third argument of Run marks the file as a lending one.
TEST_F(AdminLogReport, LendingSchemeFileHasNoGroupWiseSection) {
  testexchange::AdminLogPlan plan;
  plan.counts = {2, 2, 2, 2};
  const fs::path path = Write("SAd151226101.adl", plan.Bytes());
  ASSERT_EQ(Run(path, {}, true).end, AdminLogEnd::kCancelled) << Boxes();
  EXPECT_NE(output_.find("ZAG SHARE HOLDING LTD."), std::string::npos);
  EXPECT_NE(output_.find("BorrLimit|Lend limit"), std::string::npos);
  EXPECT_EQ(output_.find("Gross Groupwise Limits Log"), std::string::npos);
  ExpectGolden("admin_log_lending.txt", output_);
}

// Only the first section is ticked and filled, so that the end of the output is the end of that
// section. Both sizes fit one page, but the closing rule with its form feed ends the output for 24
// records and not for 25.
TEST_F(AdminLogReport, ClosingRuleAtTwentyFourNotTwentyFiveRecords) {
  const std::string rule =
      "|___|______|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|______|______|______|__________|__________|__________|______|_____|_|"
      "________________|\n\f";
  AdminLogOptions traders;
  traders.ticked = {true, false, false, false};
  for (int records : {24, 25}) {
    testexchange::AdminLogPlan plan;
    plan.counts = {records, 0, 0, 0};
    ASSERT_EQ(Run(Write("Ad151226101.adl", plan.Bytes()), traders).end, AdminLogEnd::kCancelled);
    // The size is compared first because the subtraction is unsigned and would wrap round on an
    // output shorter than the rule.
    EXPECT_EQ(output_.size() > rule.size() && output_.compare(output_.size() - rule.size(), rule.size(), rule) == 0,
              records == 24)
        << records;
    EXPECT_EQ(AdminLogTextCount(output_, "Page:"), 1u);
  }
}

TEST_F(AdminLogReport, SortByTraderThenTime) {
  testexchange::AdminLogPlan plan;
  plan.counts = {3, 0, 0, 0};
  std::vector<uint8_t> bytes = plan.Bytes();
  // Keeps the first 36 bytes of the generated file and puts three hand-made entries in place of
  // what followed. Their number must stay equal to the first count in the plan, as counts that do
  // not fit the file are refused.
  bytes.resize(36);
  for (const auto& [trader, hour, minute, second] :
       {std::tuple{3, 10, 5, 0}, std::tuple{1, 11, 0, 0}, std::tuple{3, 9, 59, 59}}) {
    const std::vector<uint8_t> e = testexchange::TraderLimitsLogEntry(trader, hour, minute, second, 1, "X", "R");
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  AdminLogOptions options;
  options.sort = AdminLogSort::kTraderId;
  options.ticked = {true, false, false, false};
  ASSERT_EQ(Run(Write("Ad151226101.adl", bytes), options).end, AdminLogEnd::kCancelled);
  // The entries go in as trader 3 at 10:05, trader 1 at 11:00 and trader 3 at 09:59, and should
  // come out as trader 1, then trader 3 at 09:59, then at 10:05. The search for the third starts
  // past the second, so finding it proves that both entries of trader 3 were printed.
  const size_t first = output_.find("|001|"), second = output_.find("|003|"), third = output_.find("|003|", second + 1);
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(output_.find("|09:59|"), output_.find("|10:05|"));
}

TEST_F(AdminLogReport, RefusalsAndNoPasswordText) {
  testexchange::AdminLogPlan plan;
  // Counts beyond the file, a negative count.
  std::vector<uint8_t> bytes = plan.Bytes();
  // One byte short is enough: the last record is no longer whole, and the file is refused instead
  // of being printed up to there.
  bytes.resize(bytes.size() - 1);
  EXPECT_EQ(Run(Write("Ad1.adl", bytes)).end, AdminLogEnd::kCancelled);
  EXPECT_EQ(ui_.boxes.back(), std::string("Admin Log: ") + kAdminLogCountsDoNotFit);
  testexchange::AdminLogPlan negative;
  negative.counts = {-1, 0, 0, 0};
  EXPECT_EQ(Run(Write("Ad2.adl", negative.Bytes())).end, AdminLogEnd::kCancelled);
  EXPECT_EQ(ui_.boxes.back(), std::string("Admin Log: ") + kAdminLogCountsDoNotFit);
  EXPECT_TRUE(output_.empty());
  // An admin deletion log offered by the "Ad*.adl" pattern.
  testexchange::ReportFilePlan deletion;
  // The file name of this other kind of log also begins with "Ad" and ends in ".adl", so the name
  // cannot keep it out; the check of the counts against the file does.
  deletion.what = "admin-deletion-log";
  deletion.header = testexchange::GoldenHeader('J', 'J');
  deletion.records = 3;
  EXPECT_EQ(Run(Write("Adel151226101.adl", testexchange::GenerateReportFile(deletion).bytes)).end,
            AdminLogEnd::kCancelled);
  EXPECT_EQ(ui_.boxes.back(), std::string("Admin Log: ") + kAdminLogCountsDoNotFit);
  // Nothing in any section; a file shorter than its header.
  testexchange::AdminLogPlan empty;
  // A file whose counts are all zero and a file of three bytes get the same box, so the text does
  // not tell an empty log from a cut-off one.
  empty.counts = {0, 0, 0, 0};
  EXPECT_EQ(Run(Write("Ad3.adl", empty.Bytes())).end, AdminLogEnd::kCancelled);
  EXPECT_EQ(ui_.boxes.back(), std::string("Admin Log: ") + kAdminLogZeroRecords);
  EXPECT_EQ(Run(Write("Ad4.adl", {1, 2, 3})).end, AdminLogEnd::kCancelled);
  EXPECT_EQ(ui_.boxes.back(), std::string("Admin Log: ") + kAdminLogZeroRecords);
  // Records per page 0 and 51: 50.
  const fs::path good = Write("Ad5.adl", plan.Bytes());
  // Both values are replaced by 50 and the run goes on; perPageReplaced is how the caller learns
  // of the change.
  for (const char* lines : {"0", "51"}) {
    AdminLogOptions options;
    options.recordsPerPage = lines;
    const AdminLogResult r = Run(good, options);
    EXPECT_TRUE(r.perPageReplaced);
    EXPECT_EQ(r.recordsPerPage, 50);
  }
  // No section ticked; the output's name; a No.
  AdminLogOptions none;
  // The empty braces clear all four ticks. The run ends as kKept here, unlike the refusals of a
  // file, which end as kCancelled.
  none.ticked = {};
  EXPECT_EQ(Run(good, none).end, AdminLogEnd::kKept);
  EXPECT_EQ(ui_.boxes.back(), "No Option Selected: Please specify required printing option");
  AdminLogOptions badName;
  badName.outName = "a b";
  EXPECT_EQ(Run(good, badName).end, AdminLogEnd::kOutputRefused);
  // A No to the confirmation also ends as kCancelled, so the empty output is what shows that
  // nothing was printed.
  ui_.answers = {platform::IDNO};
  EXPECT_EQ(Run(good).end, AdminLogEnd::kCancelled);
  EXPECT_TRUE(output_.empty());
  // Load File's checks.
  EXPECT_FALSE(CheckAdminLogFile(folder_ / "Ad5.ADL", ui_));
  // The good file was written as Ad5.adl, so the name asked for differs from it only in the letter
  // case of the extension.
  EXPECT_EQ(ui_.boxes.back(), std::string("Invalid File: ") + kAdminLogInvalidFormat);
  EXPECT_FALSE(CheckAdminLogFile(folder_ / "missing.adl", ui_));
  EXPECT_TRUE(CheckAdminLogFile(good, ui_));
  // Every print above: no stored password in an output or a box.
  ASSERT_EQ(Run(good).end, AdminLogEnd::kCancelled);
  // Run does not empty the boxes, so this search covers those of the earlier refusals as well as
  // those of the last print.
  for (const char* secret : {"oldpw1", "newpw1", "newpw2"}) {
    EXPECT_EQ(output_.find(secret), std::string::npos) << secret;
    EXPECT_EQ(Boxes().find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace dorvik
