// What the list shows: the selection rule at its thresholds, the sort keys,
// the cell texts and colours, the grouped amounts and the export text.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "workstation/limits/riskmonitor/tests/risk_fixture.h"

using namespace risktest;

namespace {

// Sets just the three percentages that these cases vary; the other figures keep the defaults of
// RiskFigures.
RiskFigures Percents(double buy, double sell, double net) {
  RiskFigures f;
  f.grossBuyPercent = buy;
  f.grossSellPercent = sell;
  f.netValuePercent = net;
  return f;
}

// One row of the selection table: the two choice indices, the row's flag and figures, and the loss
// ratio as a signed percentage in which a loss is negative.
struct RuleCase {
  int risk, loss;
  int32_t flag;
  RiskFigures figures;
  double ratio;
  bool shown;
};

// The three percentages are alternatives: one figure past the limit is enough, so 49.9 beside two
// values of 50 passes "< 50", and 50.01 on the sell side alone passes "> 50". The last two cases
// show that a set risk choice leaves the loss choice unread: 71 % passes with a ratio of 0, and a
// ratio of -95 does not rescue a row at 0 %.
TEST(RiskRowSelection, TheRuleAtItsThresholds) {
  const RuleCase cases[] = {
      {1, 0, 0, Percents(50, 0, 0), 0, false},   // "> 50" at exactly 50
      {1, 0, 0, Percents(0, 50.01, 0), 0, true},
      {1, 0, 2, Percents(0, 0, 0), 0, true},     // flagged: always
      {4, 0, 0, Percents(50, 50, 50), 0, false}, // "< 50" at exactly 50
      {4, 0, 0, Percents(50, 49.9, 50), 0, true},
      {0, 0, 0, Percents(0, 0, 0), 0, true},     // "All" / "All"
      {0, 1, 0, Percents(0, 0, 0), 0, false},    // "All Loss" without a tolerable loss
      {0, 1, 0, Percents(0, 0, 0), -0.1, true},
      {0, 4, 0, Percents(0, 0, 0), -90, false},  // "> 90" needs below -90
      {0, 4, 0, Percents(0, 0, 0), -90.5, true},
      {0, 5, 0, Percents(0, 0, 0), -49, true},   // "< 50": between 0 and -50
      {0, 5, 0, Percents(0, 0, 0), -50, false},
      {2, 4, 0, Percents(71, 0, 0), 0, true},    // utilisation wins over loss
      {2, 4, 0, Percents(0, 0, 0), -95, false},
  };
  for (const RuleCase& c : cases) {
    // A fresh view for each case, so that no choice carries over from the case before.
    RiskViewState view;
    SetRiskChoice(view, c.risk);
    SetLossChoice(view, c.loss);
    EXPECT_EQ(RiskRowShown(view, c.flag, c.figures, c.ratio), c.shown) << c.risk << "/" << c.loss << " " << c.ratio;
  }
}

// An index past either end falls back to 0 instead of being clamped to the nearest entry: 9
// becomes 0, not the last choice. The caption then shows that the index picks the text as well, 1
// giving "> 50" and 0 giving "All".
TEST(RiskRowSelection, ChoicesOutOfRangeReadAsAll) {
  RiskViewState view;
  SetRiskChoice(view, 9);
  SetLossChoice(view, -3);
  EXPECT_EQ(view.riskChoice, 0);
  EXPECT_EQ(view.lossChoice, 0);
  view.level = kLevelTrader;
  SetRiskChoice(view, 1);
  EXPECT_EQ(RiskMonitorCaption(view), "Risk Monitoring Window - Trader View - > 50 / All");
}

// The last three digits form one group and the digits before them go in twos, so 1234567 splits
// into 12, 34 and 567. Zero gives an empty text. INT64_MIN has a magnitude one above INT64_MAX, so
// it has no positive counterpart in 64 bits; both limits are here to cover the widest text and
// that sign case.
TEST(FormatGroupedAmount, GroupsOfTwoAfterTheLastThree) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, ""},           {999, "999"},      {1000, "1,000"},   {12345, "12,345"},
      {123456, "1,23,456"}, {-123456, "-1,23,456"}, {1234567, "12,34,567"},
      {INT64_MAX, "92,23,37,20,36,85,47,75,807"},
      {INT64_MIN, "-92,23,37,20,36,85,47,75,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_STREQ(FormatGroupedAmount(value), text) << value;
}

// A line whose fixed figures sit where the cell texts have to round: 69.5 becomes "70%", and 75000
// and -123456.7 divided by 100000 become "0.75" and "-1.23". The names are copied with strcpy, so
// they must stay shorter than the row's arrays.
RiskDisplayRow TraderLine(double profit, double tolerable) {
  RiskDisplayRow row;
  std::strcpy(row.branch, "NORTH");
  std::strcpy(row.group, "G1");
  row.traderId = 101;
  row.traderFigures.profitLoss = profit;
  row.traderFigures.grossBuyPercent = 69.5;
  row.traderFigures.grossBuyValue = 75000;
  row.traderFigures.netValue = -123456.7;
  row.tolerableLoss = tolerable;
  return row;
}

// Column 4 shows the loss as a share of the tolerable loss: -2500 of 10000 is "25%", and a profit
// leaves it blank. Without a tolerable loss it reads "0%" whatever the sign of the amount, as the
// 999.5 case shows. Column 5 rounds to whole rupees before grouping, so 999.5 gains a comma as
// "1,000", and 0.004 reads "0" although FormatGroupedAmount(0) is empty.
TEST(RiskCellText, ColumnsOfATraderLine) {
  const struct {
    double profit, tolerable;
    const char* lossText;
    const char* profitText;
  } cases[] = {
      {2000, 10000, "", "2,000"},
      {-2500, 10000, "25%", "-2,500"},
      {-2500, 0, "0%", "-2,500"},
      {-123456.7, 1e9, "0%", "-1,23,457"},
      {999.5, 0, "0%", "1,000"},
      {0.004, 0, "0%", "0"},
  };
  for (const auto& c : cases) {
    const RiskDisplayRow row = TraderLine(c.profit, c.tolerable);
    EXPECT_EQ(RiskCellText(row, 4, kLevelTrader), c.lossText) << c.profit;
    EXPECT_EQ(RiskCellText(row, 5, kLevelTrader), c.profitText) << c.profit;
  }
  const RiskDisplayRow row = TraderLine(0, 0);
  EXPECT_EQ(RiskCellText(row, 1, kLevelTrader), "NORTH");
  EXPECT_EQ(RiskCellText(row, 3, kLevelTrader), "101");
  EXPECT_EQ(RiskCellText(row, 7, kLevelTrader), "-1.23");
  EXPECT_EQ(RiskCellText(row, 8, kLevelTrader), "70%");
  EXPECT_EQ(RiskCellText(row, 10, kLevelTrader), "0.75");
  // A branch line stands for no single trader, so its trader ID cell is blank rather than a
  // number.
  RiskDisplayRow branch;
  EXPECT_EQ(RiskCellText(branch, 3, kLevelBranch), "");
}

TEST(RiskCellColour, ThresholdsShadesAndFlagColours) {
  RiskViewState view;
  view.colourThresholds[0] = 50;
  view.colourThresholds[1] = 70;
  view.colourThresholds[2] = 90;
  RiskDisplayRow row = TraderLine(0, 0);
  EXPECT_EQ(RiskCellColour(row, 8, 0, view).back, platform::RGB(0xFF, 0xA5, 0x00));  // 69.5 rounds to 70
  row.traderFigures.grossBuyPercent = 49.4;
  EXPECT_EQ(RiskCellColour(row, 8, 0, view).back, platform::RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(RiskCellColour(row, 8, 1, view).back, platform::RGB(0xEE, 0xEE, 0xEE));
  row.traderFigures.grossBuyPercent = 95;
  EXPECT_EQ(RiskCellColour(row, 8, 1, view).back, platform::RGB(0xFF, 0x46, 0x47));
  // The flag sets the text colour in each column, not just in the flag or percentage cells.
  row.flag = kRiskFlagHigh;
  for (int column = 0; column < kRiskColumnCount; ++column)
    EXPECT_EQ(RiskCellColour(row, column, 0, view).text, platform::RGB(0x99, 0x00, 0x00));
}

// Fixture for the sort order. Lines fills the shared display rows, a test then sets level and
// direction in the shared RiskView(), and Sorted runs the order under those settings, so both must
// be set before Sorted is called.
class RiskSorting : public RiskTest {
 protected:
  // Display rows straight from a list of (trader, flag, % GBuy).
  void Lines(std::initializer_list<std::tuple<int32_t, int32_t, double>> lines) {
    // Clearing first makes the row indices match the positions in the given list.
    RiskMonitor().display.clear();
    for (const auto& [id, flag, percent] : lines) {
      RiskDisplayRow row;
      row.traderId = id;
      row.flag = flag;
      row.traderFigures.grossBuyPercent = percent;
      RiskMonitor().display.push_back(row);
    }
  }
  // Sorts indices into the display rows rather than the rows themselves, because the comparators
  // take row indices as LParam values. It runs the comparator and the sort key over the same
  // starting order, checks that they agree and answers the trader IDs in the resulting order.
  std::vector<int32_t> Sorted(platform::LParam key, bool flaggedFirst) {
    std::vector<platform::LParam> order;
    for (size_t i = 0; i < RiskMonitor().display.size(); ++i) order.push_back(platform::LParam(i));
    // The sort is stable, so rows that compare equal stay in display order; the agreement check
    // below relies on that for ties.
    std::stable_sort(order.begin(), order.end(), [&](platform::LParam a, platform::LParam b) {
      return (flaggedFirst ? CompareRiskDisplayRowsFlaggedFirst(a, b, key) : CompareRiskDisplayRows(a, b, key)) < 0;
    });
    std::vector<int32_t> ids;
    for (platform::LParam i : order) ids.push_back(RiskMonitor().display[size_t(i)].traderId);
    // The list's sort by key gives the same order.
    std::vector<platform::LParam> byKey;
    // Starts again from 0, 1, 2 and so on; starting from the sorted order would hide a tie that
    // the key fails to treat as one.
    for (size_t i = 0; i < RiskMonitor().display.size(); ++i) byKey.push_back(platform::LParam(i));
    // The context is made once per sort and shared by all key computations of that sort.
    const RiskSortContext context = MakeRiskSortContext(key, flaggedFirst);
    std::stable_sort(byKey.begin(), byKey.end(), [&](platform::LParam a, platform::LParam b) {
      return RiskDisplaySortKey(a, context) < RiskDisplaySortKey(b, context);
    });
    // A non-fatal check, so the IDs are still returned and the caller's own expectation is
    // evaluated too.
    EXPECT_EQ(byKey, order) << "key " << key << (flaggedFirst ? " flagged first" : "");
    return ids;
  }
};

// Every key, level and direction: ties in flags, names and figures.
TEST_F(RiskSorting, TheSortByKeyKeepsTheComparatorsOrder) {
  // -0.0 and 0 compare equal as doubles but differ in their bits, so a sort key that told them
  // apart would break the tie between 100 and 105.
  Lines({{103, 0, 20}, {101, 1, 80}, {104, 2, 20}, {102, 2, 50}, {100, 1, -0.0}, {105, 0, 0}});
  auto& d = RiskMonitor().display;
  const char* branches[] = {"east", "NORTH", "east", " Not Assigned", "NORTH", "east"};
  for (size_t i = 0; i < d.size(); ++i) {
    std::strcpy(d[i].branch, branches[i]);
    std::strcpy(d[i].group, i % 2 ? "G1" : "G2");
    // The cast to int matters: i % 3 is unsigned, and subtracting 1 from 0 would wrap to a huge
    // number. The profits cycle through -100, 0 and 100, while the tolerable loss alternates
    // between 0 and 1000, so losses occur with and without a limit.
    d[i].traderFigures.profitLoss = double(int(i % 3) - 1) * 100;
    d[i].tolerableLoss = i % 2 ? 1000 : 0;
    // Copied after the profit is set, so that the branch and group figures hold the same values as
    // the trader's and an order by figures has something to work on at those levels.
    d[i].branchFigures = d[i].groupFigures = d[i].traderFigures;
  }
  // Key -1 asks for the level's own order instead of a column. The results are dropped on purpose:
  // the comparison inside Sorted is the check.
  for (int32_t level : {kLevelTrader, kLevelBranch, kLevelBranchGroup, kLevelBranchGroupTrader})
    for (int32_t descending : {0, 1})
      for (platform::LParam key = -1; key < kRiskColumnCount; ++key)
        for (bool flaggedFirst : {false, true}) {
          RiskView().level = level;
          RiskView().descending = descending;
          Sorted(key, flaggedFirst);
        }
}

TEST_F(RiskSorting, KeysDirectionsAndFlaggedFirst) {
  Lines({{103, 0, 20}, {101, 1, 80}, {104, 2, 20}, {102, 2, 50}});
  RiskView().level = kLevelTrader;
  // With key -1 the trader level orders by trader ID.
  EXPECT_EQ(Sorted(-1, false), (std::vector<int32_t>{101, 102, 103, 104}));
  // 103 and 104 tie at 20 % and stand in the same order here and in the descending run below:
  // reversing the direction does not reverse ties.
  EXPECT_EQ(Sorted(8, false), (std::vector<int32_t>{103, 104, 102, 101}));
  EXPECT_EQ(Sorted(0, true), (std::vector<int32_t>{103, 101, 104, 102}));  // the flag key as the plain one
  RiskView().descending = 1;
  // With flagged rows first, the flag outranks the key: 104 and 102 carry flag 2, 101 carries 1
  // and 103 carries 0. The descending trader ID decides only within one flag value, putting 104
  // before 102.
  EXPECT_EQ(Sorted(3, true), (std::vector<int32_t>{104, 102, 101, 103}));
  EXPECT_EQ(Sorted(8, false), (std::vector<int32_t>{101, 102, 103, 104}));
  RiskView().descending = 0;
  RiskView().level = kLevelBranchGroupTrader;  // figures never order this view
  // The rows were given no branch or group names, so they all tie in this view and come out in the
  // order in which they were listed.
  EXPECT_EQ(Sorted(8, false), (std::vector<int32_t>{103, 101, 104, 102}));
}

// Column 4 runs against the usual direction: without the descending setting the ratios come out as
// 30, 0 and -50. Row 103 has the biggest loss in rupees, yet it sits in the middle because its
// ratio counts as 0.
TEST_F(RiskSorting, TheLossRatioRunsLargestFirst) {
  Lines({{101, 0, 0}, {102, 0, 0}, {103, 0, 0}});
  auto& d = RiskMonitor().display;
  d[0].traderFigures.profitLoss = -500;  // -50 %
  d[0].tolerableLoss = 1000;
  d[1].traderFigures.profitLoss = 300;  // +30 %
  d[1].tolerableLoss = 1000;
  d[2].traderFigures.profitLoss = -900;  // no tolerable loss: 0
  EXPECT_EQ(Sorted(4, false), (std::vector<int32_t>{102, 103, 101}));
}

// A space (0x20) sorts before capitals and capitals before small letters, so " Not Assigned" leads
// and "east" comes last. A comparison that ignored case would put "east" before "NORTH".
TEST_F(RiskSorting, BranchNamesInByteOrder) {
  RiskMonitor().display.resize(3);
  std::strcpy(RiskMonitor().display[0].branch, "east");
  std::strcpy(RiskMonitor().display[1].branch, "NORTH");
  std::strcpy(RiskMonitor().display[2].branch, " Not Assigned");
  RiskView().level = kLevelBranch;
  std::vector<platform::LParam> order = {0, 1, 2};
  std::sort(order.begin(), order.end(), [](auto a, auto b) { return CompareRiskDisplayRows(a, b, -1) < 0; });
  EXPECT_EQ(order, (std::vector<platform::LParam>{2, 1, 0}));
}

class RiskViews : public RiskTest {};

TEST_F(RiskViews, ViewsFilterAndExportEachLevel) {
  Trader(101, "NORTH", "G1", 10, 10, 5, 10000);
  Trader(102, "NORTH, EAST", "G2", 10, 10, 5);
  ASSERT_EQ(Build(), 1);
  // The 600000 traded is 60 % of 10 lakh and 120 % of 5 lakh, the two percentages in the second
  // line of the export below.
  Trade(101, 0, 6 * kLakh, 0);
  RiskViewState view;
  SetRiskChoice(view, 1);  // "> 50": only 101's 60 %
  for (int32_t level : {kLevelTrader, kLevelBranchGroup, kLevelBranch}) {
    view.level = level;
    // The display is allocated again before each fill, because the rows depend on the level. The
    // filter works on the level's own figures: NORTH with G1 holds all of the trade, so one row
    // passes at each of the three levels.
    ASSERT_EQ(AllocateRiskMonitorDisplay(level), 1);
    EXPECT_EQ(FillRiskDisplayRows(view), 1) << level;
  }
  view.level = kLevelTrader;
  SetRiskChoice(view, 0);
  ASSERT_EQ(AllocateRiskMonitorDisplay(kLevelTrader), 1);
  ASSERT_EQ(FillRiskDisplayRows(view), 2);
  // The rows are handed over in reverse to show that the export follows the given order, not the
  // display order. The branch name with a comma is quoted so that it stays one field.
  std::vector<const RiskDisplayRow*> rows = {&RiskMonitor().display[1], &RiskMonitor().display[0]};
  EXPECT_EQ(RiskExportText(rows, kLevelTrader),
            "Flag,Branch,Trader Group,Trader ID,% Tol. Loss,Profit/Loss (Rs),% NetVal,NetVal (Rs),% GBuy,% GSell,"
            "GBuy (Rs),GSell (Rs),\n"
            "0, \"NORTH, EAST\", G2, 102, 0.000000, 0.000000, 0.000000, 0.000000, 0.000000, 0.000000, 0.000000, "
            "0.000000\n"
            "0, NORTH, G1, 101, 0.000000, 0.000000, 120.000000, 600000.000000, 60.000000, 0.000000, 600000.000000, "
            "0.000000\n");
  ASSERT_EQ(AllocateRiskMonitorDisplay(kLevelBranch), 1);
  view.level = kLevelBranch;
  ASSERT_EQ(FillRiskDisplayRows(view), 2);
  // The earlier pointers referred to the display as filled for the trader level, so they are
  // replaced after the new allocation and fill.
  rows = {&RiskMonitor().display[0]};
  // An export without rows yields just the heading; cutting off its length leaves the data line.
  // At branch level the group and trader fields stay empty but keep their commas, so the columns
  // still line up.
  const std::string branchLine = RiskExportText(rows, kLevelBranch).substr(RiskExportText({}, kLevelBranch).size());
  EXPECT_EQ(branchLine.rfind("0, NORTH, , , ", 0), 0u) << branchLine;
}

// The count is of flagged rows, not of calls. Row 1 is marked low and then high and still counts
// once, giving 2; clearing row 0 brings it to 1. The mark also reaches the trader's own row behind
// the display, and each level keeps a separate count, so the branch count stays 0.
TEST_F(RiskViews, MarkingKeepsTheFlaggedCounts) {
  Trader(101, "NORTH", "G1");
  Trader(102, "NORTH", "G1");
  ASSERT_EQ(Build(), 1);
  RiskViewState view;
  ASSERT_EQ(AllocateRiskMonitorDisplay(kLevelTrader), 1);
  ASSERT_EQ(FillRiskDisplayRows(view), 2);
  MarkRiskDisplayRow(0, kRiskFlagHigh, kLevelTrader);
  MarkRiskDisplayRow(1, kRiskFlagLow, kLevelTrader);
  MarkRiskDisplayRow(1, kRiskFlagHigh, kLevelTrader);
  EXPECT_EQ(FlaggedCountOf(kLevelTrader), 2);
  MarkRiskDisplayRow(0, kRiskFlagNone, kLevelTrader);
  EXPECT_EQ(FlaggedCountOf(kLevelTrader), 1);
  EXPECT_EQ(TraderRow(102).flag, kRiskFlagHigh);
  EXPECT_EQ(FlaggedCountOf(kLevelBranch), 0);
}

}  // namespace
