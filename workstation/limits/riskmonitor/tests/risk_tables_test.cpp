// The risk monitor tables: the build, its result texts, the roll-up of
// limits into groups and branches, the updates after trades and limit
// changes and the percentages.
#include <gtest/gtest.h>

#include <cstring>

#include "workstation/limits/riskmonitor/tests/risk_fixture.h"

using namespace risktest;

namespace {

// Checks the tables behind the monitor with sums small enough to work out by hand. Limits and
// trades belong to a trader, whose row points to its group row, which in turn points to its branch
// row, and each change must arrive at all three levels. The tests list traders, call Build, then
// either report trades or change limits_ and apply them. Failed builds are judged by their return
// value, their boxes and the state they leave.
class RiskTables : public RiskTest {};

TEST_F(RiskTables, BuildsGroupsAndBranchesSortedWithNotAssignedFirst) {
  Trader(101, "NORTH", "G1", 10, 20, 5, 1000);
  Trader(102, "NORTH", "G1", 30, 40, 6, 2000);
  Trader(103, "NORTH", "G2", 1, 1, 1);
  Trader(104, "", "");
  ASSERT_EQ(Build(), 1);
  const RiskMonitorState& s = RiskMonitor();
  ASSERT_EQ(s.traderCount, 4);
  ASSERT_EQ(s.groupCount, 3);
  ASSERT_EQ(s.branchCount, 2);
  // Empty names become " Not Assigned"; the leading blank sorts ahead of letters and digits, which
  // puts this row first.
  EXPECT_STREQ(s.groups[0].branch, " Not Assigned");
  EXPECT_STREQ(s.groups[0].group, " Not Assigned");
  EXPECT_STREQ(s.groups[1].group, "G1");
  EXPECT_STREQ(s.branches[0].branch, " Not Assigned");
  EXPECT_STREQ(s.branches[1].branch, "NORTH");
  // Two traders of one group share its row; the branch sums both groups.
  EXPECT_EQ(TraderRow(101).groupRow, TraderRow(102).groupRow);
  // The limits of 101 and 102 add up: 10 + 30 bought, 20 + 40 sold and 5 + 6 net. The branch also
  // takes in the 1 of trader 103, giving 41.
  EXPECT_EQ(GroupRow(101).grossBuyLimit, 40);
  EXPECT_EQ(GroupRow(101).grossSellLimit, 60);
  EXPECT_EQ(GroupRow(101).netLimit, 11);
  EXPECT_DOUBLE_EQ(GroupRow(101).tolerableLoss, 3000);
  EXPECT_EQ(BranchRow(103).grossBuyLimit, 41);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(RiskTables, NoTradersShowsTheFirstResultTextAndStaysPending) {
  EXPECT_EQ(Build(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "! Error !: No TRADERS Found\nPlease open Traders Limits Details window\nClosing Window");
  // With no traders the trader table still counts as allocated, and the build stays marked as
  // pending.
  EXPECT_EQ(RiskMonitor().buildPending, 1);
  EXPECT_TRUE(RiskMonitor().tradersAllocated);
}

TEST_F(RiskTables, LimitsNotDownloadedBuildsNothingSilently) {
  Trader(101, "NORTH", "G1");
  downloaded_ = false;
  // A trader is listed, yet the missing download stops the build before any group is made, and
  // without a box.
  EXPECT_EQ(Build(), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(RiskMonitor().groupCount, 0);
}

TEST_F(RiskTables, AFailedBranchGroupAllocationReportsBothTexts) {
  Trader(101, "NORTH", "G1");
  // The hook refuses by table name, so only the groups fail. The box for that table comes first,
  // then the general one.
  RiskMonitor().refuseAllocation = [](std::string_view table) { return table == "groups"; };
  EXPECT_EQ(Build(), 0);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0], "! Error !: Risk Monitor - Branch-Group Memory Allocation Failure");
  EXPECT_EQ(boxes_[1], "! Error !: Exiting Due to Memory Allocate Failure");
}

TEST_F(RiskTables, ATradeMovesTraderGroupAndBranchAlike) {
  Trader(101, "NORTH", "G1");
  Trader(102, "NORTH", "G1");
  Trader(103, "NORTH", "G2");
  ASSERT_EQ(Build(), 1);
  Trade(101, 0, 75000, 0);
  Trade(103, 1, 0, 20000);
  // Row 0 already held 75000, so the group may rise only by the difference of 75000. Adding the
  // full 150000 would give 225000 instead of the 150000 expected below.
  Trade(101, 0, 150000, 50000);  // the row's day so far
  EXPECT_DOUBLE_EQ(TraderRow(101).grossBuyValue, 150000);
  EXPECT_DOUBLE_EQ(TraderRow(101).netValue, 100000);
  EXPECT_DOUBLE_EQ(GroupRow(101).grossBuyValue, 150000);
  EXPECT_DOUBLE_EQ(GroupRow(101).netValue, 100000);
  EXPECT_DOUBLE_EQ(BranchRow(101).grossBuyValue, 150000);
  // 50000 sold by 101 and 20000 by 103 make 70000, which leaves the branch a net of 80000.
  EXPECT_DOUBLE_EQ(BranchRow(101).grossSellValue, 70000);
  EXPECT_DOUBLE_EQ(BranchRow(101).netValue, 80000);
  EXPECT_DOUBLE_EQ(TraderRow(101).grossBuyPercent, 15.0);  // 1.5 lakhs of 10
  EXPECT_DOUBLE_EQ(GroupRow(101).grossBuyPercent, 7.5);    // of 20
}

TEST_F(RiskTables, FourAndFiveDigitTraderIdsAndMoreThanAThousandTraders) {
  // The ids run from 50 to 75000 in steps of 50, so the registry must cope with large ids and wide
  // gaps between them.
  for (int32_t id = 1; id <= 1500; ++id) Trader(id * 50, "B", "G");
  ASSERT_EQ(Build(), 1);
  Trade(75000, 7, 100000, 0);
  EXPECT_DOUBLE_EQ(TraderRow(75000).grossBuyValue, 100000);
  EXPECT_DOUBLE_EQ(GroupRow(75000).grossBuyValue, 100000);
  EXPECT_EQ(RiskMonitor().traderCount, 1500);
}

TEST_F(RiskTables, AnUnknownTraderChangesNothing) {
  Trader(101, "NORTH", "G1");
  ASSERT_EQ(Build(), 1);
  Trade(555, 3, 100000, 0);
  EXPECT_DOUBLE_EQ(GroupRow(101).grossBuyValue, 0);
  // The id is read from the digits after the dash: no digits, no dash or six digits give an empty
  // result, while five digits still work, as 75000 shows above.
  for (const char* id : {"Trd Id-", "no dash", "Trd Id-123456"}) EXPECT_FALSE(TraderIdOfClient(id)) << id;
  EXPECT_EQ(TraderIdOfClient("Trd Id-200"), 200);
}

// Limits are in lakhs, bought and sold in rupees, and the expected results in percent.
struct PercentCase {
  int32_t buyLimit, netLimit;
  double bought, sold;
  double buyPercent, netPercent;
};

TEST_F(RiskTables, PercentagesOfTheTrader) {
  const PercentCase cases[] = {
      {10, 5, 5 * kLakh, 0, 50, 100},    // net 5 lakhs of 5
      {-1, -1, 2 * kLakh, 0, -200, 0},   // no limit: -200 %, no net figure
      {0, 0, 3 * kLakh, 0, 0, 0},        // limit 0: nothing
      {10, 3, 0, 3 * kLakh, 0, 100},     // net -3 lakhs of 3: 100 %
  };
  for (const PercentCase& c : cases) {
    ResetRiskMonitor();
    SetUp();
    Trader(101, "B", "G", c.buyLimit, 10, c.netLimit);
    ASSERT_EQ(Build(), 1);
    Trade(101, 0, c.bought, c.sold);
    EXPECT_DOUBLE_EQ(TraderRow(101).grossBuyPercent, c.buyPercent) << c.buyLimit;
    EXPECT_DOUBLE_EQ(TraderRow(101).netValuePercent, c.netPercent) << c.netLimit;
  }
}

TEST_F(RiskTables, AGroupWithANegativeNetLimitGetsAPositivePercentage) {
  Trader(101, "B", "G", -1, -1, -1);
  ASSERT_EQ(Build(), 1);
  Trade(101, 0, 2 * kLakh, 0);
  EXPECT_EQ(GroupRow(101).netLimit, -1);
  // 2 lakhs against -1 would be -200; the group row drops the sign, while the trader row shows 0
  // for the same limit.
  EXPECT_DOUBLE_EQ(GroupRow(101).netValuePercent, 200);
  EXPECT_DOUBLE_EQ(TraderRow(101).netValuePercent, 0);
}

TEST_F(RiskTables, ARaisedLimitHalvesThePercentageAndGrowsTheGroupSum) {
  Trader(101, "B", "G", 10);
  Trader(102, "B", "G", 10);
  ASSERT_EQ(Build(), 1);
  Trade(101, 0, 5 * kLakh, 0);
  EXPECT_DOUBLE_EQ(TraderRow(101).grossBuyPercent, 50);
  limits_[0].grossBuyLimit = 20;
  // Changing limits_ does not touch the tables. This call carries the new limit into the trader
  // row and both sums, where 10 + 10 becomes 20 + 10, and only then does the recalculation give 5
  // of 20, or 25 percent.
  ApplyRiskMonitorLimits(101);
  RecalculateRiskMonitorPercentages(101);
  EXPECT_DOUBLE_EQ(TraderRow(101).grossBuyPercent, 25);
  EXPECT_EQ(GroupRow(101).grossBuyLimit, 30);
  EXPECT_EQ(BranchRow(101).grossBuyLimit, 30);
}

// A later download lists the traders in another order: each trader still
// takes its own limits, never those of the row of the same index.
TEST_F(RiskTables, LimitsOfADownloadInAnotherOrderGoToTheirOwnTrader) {
  Trader(101, "B", "G", 10);
  Trader(102, "B", "G", 40);
  ASSERT_EQ(Build(), 1);
  std::swap(limits_[0], limits_[1]);
  limits_[0].grossBuyLimit = 80;  // 102's row, now first
  // The row has to be found by trader id: going by index would give 101 the 80 that now stands
  // first. The group then sums 10 + 80 = 90.
  ApplyRiskMonitorLimits(101);
  ApplyRiskMonitorLimits(102);
  EXPECT_EQ(TraderRow(101).grossBuyLimit, 10);
  EXPECT_EQ(TraderRow(102).grossBuyLimit, 80);
  EXPECT_EQ(GroupRow(101).grossBuyLimit, 90);
}

TEST_F(RiskTables, ARebuildKeepsTraderValuesAndZeroesGroupPercentages) {
  Trader(101, "B", "G", 10);
  ASSERT_EQ(Build(), 1);
  Trade(101, 0, 5 * kLakh, 0);
  // The second build keeps the trader's figures and sums the group's value from them again. The
  // group's percentage is 0 right after it, although 5 lakhs of 10 would be 50.
  ASSERT_EQ(Build(), 1);
  EXPECT_DOUBLE_EQ(TraderRow(101).grossBuyPercent, 50);
  EXPECT_DOUBLE_EQ(GroupRow(101).grossBuyValue, 5 * kLakh);
  EXPECT_DOUBLE_EQ(GroupRow(101).grossBuyPercent, 0);
}

}  // namespace
