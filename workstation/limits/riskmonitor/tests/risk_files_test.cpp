// The flags file and the "RM Settings" keys, with the custom thresholds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/files/profile.h"
#include "workstation/limits/riskmonitor/custom_settings.h"
#include "workstation/limits/riskmonitor/tests/risk_fixture.h"

using namespace risktest;

namespace {

// Checks the risk monitor's files in both directions: state is saved and the text on disk
// compared, or text is put on disk and the state compared after loading. Flags belong to rows of
// the trader, group and branch tables, so those cases add traders and call Build before they save
// or load. The settings cases need no tables, only RiskView() and the path from RiskFiles(). The
// check of typed thresholds touches no file and so runs without the fixture.
class RiskFiles_ : public RiskTest {
 protected:
  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // loader opens the file.
  void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
};

TEST_F(RiskFiles_, FlagsFileRoundTrip) {
  Trader(101, "NORTH", "G1");
  Trader(102, "", "");
  ASSERT_EQ(Build(), 1);
  RiskMonitorState& s = RiskMonitor();
  // Rows are sorted with " Not Assigned" first, so groups[0] belongs to trader 102 and groups[1]
  // is NORTH with G1. A group's key is its branch and group names joined without a separator,
  // hence NORTHG1=1 below.
  s.traders[0].flag = 2;
  s.groups[1].flag = 1;
  ASSERT_EQ(SaveRiskMonitorFlags(), 1);
  EXPECT_EQ(Read(RiskFiles().flagsFile()),
            "[COUNTS]\nTrader=2\nGroup=2\nBranch=2\n"
            "[TRADER]\n101=2\n102=0\n"
            "[GROUP]\n Not Assigned Not Assigned=0\nNORTHG1=1\n"
            "[BRANCH]\n Not Assigned=0\nNORTH=0\n");
  // Clearing the flags in memory means the values found after the load can only have come from the
  // file.
  s.traders[0].flag = 0;
  s.groups[1].flag = 0;
  ASSERT_EQ(LoadRiskMonitorFlags(), 1);
  EXPECT_EQ(TraderRow(101).flag, 2);
  EXPECT_EQ(s.groups[1].flag, 1);
  // The flagged totals count marked rows and do not add up flag values: trader 101 with flag 2
  // counts as 1.
  EXPECT_EQ(s.flagged.trader, 1);
  EXPECT_EQ(s.flagged.group, 1);
  EXPECT_EQ(s.flagged.branch, 0);
}

TEST_F(RiskFiles_, AMissingCountsSectionOrAnOddFlagLoadsNothing) {
  Trader(101, "NORTH", "G1");
  Trader(102, "NORTH", "G1");
  ASSERT_EQ(Build(), 1);
  Write(RiskFiles().flagsFile(), "[TRADER]\n101=2\n[BRANCH]\nNORTH=1\n");
  ASSERT_EQ(LoadRiskMonitorFlags(), 1);
  EXPECT_EQ(TraderRow(101).flag, 0);
  Write(RiskFiles().flagsFile(), "[counts]\ntrader=1\n[TRADER]\n 101 = 7\n102=-1\n");
  ASSERT_EQ(LoadRiskMonitorFlags(), 1);
  EXPECT_EQ(TraderRow(101).flag, 0);
  EXPECT_EQ(TraderRow(102).flag, 0);
  // Unusable content still returns 1 and leaves the flags at 0; only the absent file makes the
  // load return 0.
  std::filesystem::remove(RiskFiles().flagsFile());
  EXPECT_EQ(LoadRiskMonitorFlags(), 0);
}

TEST_F(RiskFiles_, ANameThatCannotBeAKeyIsReportedNotWritten) {
  Trader(101, "NORTH=1", "G1");
  Trader(102, "[SOUTH", "G2");
  ASSERT_EQ(Build(), 1);
  ASSERT_EQ(SaveRiskMonitorFlags(), 1);
  const std::string text = Read(RiskFiles().flagsFile());
  EXPECT_EQ(text.find("NORTH=1"), std::string::npos);
  EXPECT_EQ(text.find("\n[SOUTH"), std::string::npos);
  // A '=' would split the key, and a leading '[' would read as a section header. The save still
  // returns 1 and shows a single box for the whole run, though two traders have such names.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("NORTH=1"), std::string::npos);
}

TEST_F(RiskFiles_, ACreateFailureNamesTheFile) {
  // The folder "missing" is never created, so opening the file for writing has to fail.
  RiskFiles().flagsFile = [this] { return (folder_ / "missing" / "BGT1001").string(); };
  EXPECT_EQ(SaveRiskMonitorFlags(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "! WRITE Error !: " + RiskFiles().flagsFile() + "\nFile Open Failed");
}

TEST_F(RiskFiles_, SettingsTextAndOutOfRangeValues) {
  RiskView().riskChoice = 3;
  RiskView().lossChoice = 5;
  RiskView().flaggedOnTop = 1;
  SaveRiskMonitorSettings();
  EXPECT_EQ(Read(RiskFiles().settingsFile()), "[RM Settings]\nRiskPercentDD=3\nPLPercentDD=5\nFlagOnTop=1\n");
  // The file holds the choice indexes, not the percentages. After this reset the load must derive
  // the thresholds again: choice 3 gives 90 and choice 5 gives -50.
  RiskView() = RiskViewState{};
  LoadRiskMonitorSettings();
  EXPECT_EQ(RiskView().riskThreshold, 90);
  EXPECT_EQ(RiskView().lossThreshold, -50);
  EXPECT_EQ(RiskView().flaggedOnTop, 1);
  Write(RiskFiles().settingsFile(), "[RM Settings]\nRiskPercentDD=17\nPLPercentDD=-2\nFlagOnTop=5\n");
  LoadRiskMonitorSettings();
  EXPECT_EQ(RiskView().riskChoice, 0);
  EXPECT_EQ(RiskView().lossChoice, 0);
  EXPECT_EQ(RiskView().flaggedOnTop, 0);
}

TEST(CustomThresholds, ValidationInOrder) {
  // fault is the zero-based index of the first bad field, or -1 when all pass, while the messages
  // count from 1. "-5" fails on its minus sign as an illegal character, before any comparison.
  // Thresholds must rise strictly, so 80 after 80 is refused, and that kind of refusal does not
  // beep.
  const struct {
    std::array<std::string, 3> typed;
    int fault;
    const char* message;
    bool beep;
  } cases[] = {
      {{"80", "90", "100"}, -1, "", false},
      {{" 85 ", "90", "100"}, -1, "", false},
      {{"", "90", "100"}, 0, "Threshold 1 Percent : can not be blank", true},
      {{"8 5", "90", "100"}, 0, "Threshold 1 Percent : Illegal characters", true},
      {{"80", "9%", "100"}, 1, "Threshold 2 Percent : Illegal characters", true},
      {{"80", "80", "100"}, 1, "Threshold 2 Percent should be greater than Threshold 1 Percent.", false},
      {{"80", "90", "-5"}, 2, "Threshold 3 Percent : Illegal characters", true},
      {{"80", "90", "  "}, 2, "Threshold 3 Percent : can not be blank", true},
      {{"80", "90", "90"}, 2, "Threshold 3 Percent should be greater than Threshold 2 Percent.", false},
  };
  for (const auto& c : cases) {
    const ThresholdCheck check = ValidateCustomThresholds(c.typed);
    EXPECT_EQ(check.valid, c.fault < 0) << c.message;
    EXPECT_EQ(check.fault, c.fault) << c.message;
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.beep, c.beep) << c.message;
  }
  EXPECT_EQ(ValidateCustomThresholds({" 85 ", "90", "100"}).texts[0], "85");
}

TEST_F(RiskFiles_, LoadedThresholdsResetWhenOutOfOrder) {
  // Loading fills an absent or non-numeric key with its default, as "x" becomes 80. A falling pair
  // such as 95, 90 resets all three values, while the equal pair 80, 80 is kept.
  const struct {
    const char* file;
    std::array<int32_t, 3> values;
  } cases[] = {
      {"", {80, 90, 100}},
      {"[RM Settings]\nCust.Threshold 1=95\nCust.Threshold 2=90\nCust.Threshold 3=100\n", {80, 90, 100}},
      {"[RM Settings]\nCust.Threshold 1=80\nCust.Threshold 2=80\nCust.Threshold 3=100\n", {80, 80, 100}},
      {"[RM Settings]\nCust.Threshold 1=x\nCust.Threshold 2=85\nCust.Threshold 3=99\n", {80, 85, 99}},
  };
  for (const auto& c : cases) {
    Write(RiskFiles().settingsFile(), c.file);
    const CustomThresholds t = LoadCustomThresholds();
    EXPECT_EQ(t.values, c.values) << c.file;
    // The load also writes its values back. With "x" in the file atoi would give 0, so reading 80
    // here shows that the key was rewritten.
    char value[8] = {};
    platform::GetPrivateProfileString("RM Settings", "Cust.Threshold 1", "", value, sizeof value,
                                      RiskFiles().settingsFile().c_str());
    EXPECT_EQ(std::atoi(value), c.values[0]) << c.file;
  }
}

}  // namespace
