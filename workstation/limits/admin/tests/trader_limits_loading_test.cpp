#include <gtest/gtest.h>

#include <cstring>

#include "workstation/limits/admin/trader_limits_files.h"
#include "workstation/limits/admin/trader_limits_loading.h"

namespace {

const std::string kHeader = "TraderWise Limits|1001|5-3-2026|\nh2\nh3\n";

TraderLimitRecord Downloaded(int32_t id) {
  TraderLimitRecord r;
  r.traderId = id;
  std::strcpy(r.alias, "KDPTRADER");
  SetFlagsFromRights(r, 0x1FFFFFFF, false);
  r.grossBuy = 500;
  return r;
}

const TraderLimitRecord* Main(int32_t id) {
  static TraderLimitRecord rows[] = {Downloaded(101), Downloaded(102)};
  for (const TraderLimitRecord& r : rows)
    if (r.traderId == id) return &r;
  return nullptr;
}

std::string Line(const std::string& replace, int field) {
  std::vector<std::string> f = {"101", "KDPTRADER", "N", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y",
                                "Y",   "Y",         "N", "N", "500", "400", "250", "", "-1", "", "-1", "2500.50",
                                "GRP1", "BR1"};
  if (field > 0) f[size_t(field - 1)] = replace;
  std::string line;
  for (const std::string& s : f) line += s + "|";
  return line + "\n";
}

TEST(LoadTraderLimits, FileLinesToRowsOrErrors) {
  struct Case {
    std::string value;
    int field;
    std::string error;  // empty: the row is kept
  };
  const Case cases[] = {
      {"", 0, ""},
      {"999", 1, "Line No. 1 Field No.1 : Invalid Trader Id->999"},
      {"X", 3, "Line No. 1 Field No.3 : Invalid option only Y/N allowed"},
      {"-1", 20, "Line No. 1 Field No.20 : Non-Numeric Gross Buy Limit->-1"},
      {"2000000001", 20, "Line No. 1 Field No.20 : Gross Buy Limit exceeds 200 Lakh Crores"},
      {"-1", 22, ""},  // the export's "no limit"
      {"1e3", 22, "Line No. 1 Field No.22 : Non-Numeric Net Value->1e3"},
      {"1000000000000", 25, "Line No. 1 Field No.25 : Single Order Quantity exceeds 999999999"},
      {"1.2.3", 27, "Line No. 1 Field No.27 : More than 1 decimal in Tolerable Loss"},
      {"2000000000", 27, ""},
      {"ABCDEFGHIJKLMNOP", 28, "Line No. 1 Field No.28 : Trader Group Name Length greater than 15 chars"},
      {" Not Assigned", 29, "Line No. 1 Field No.29 : Trader Group exists without Branch"},
  };
  for (const Case& c : cases) {
    const TraderLimitsLoad load = LoadTraderLimitsText(kHeader + Line(c.value, c.field), true, Main);
    if (c.error.empty()) {
      EXPECT_EQ(load.rows.size(), 1u) << c.field << " " << (load.errors.empty() ? "" : load.errors[0]);
    } else {
      ASSERT_FALSE(load.errors.empty()) << c.field;
      EXPECT_EQ(load.errors[0], c.error);
      EXPECT_TRUE(load.rows.empty());
    }
  }
}

TEST(LoadTraderLimits, ValuesAsTheFileSaysThem) {
  TraderLimitsLoad load = LoadTraderLimitsText(kHeader + Line("", 0), true, Main);
  ASSERT_EQ(load.rows.size(), 1u);
  const TraderLimitRecord& r = load.rows[0];
  EXPECT_EQ(r.netBuyQty, -1);        // empty
  EXPECT_EQ(r.singleOrderQty, 0);    // empty
  EXPECT_EQ(r.netValue, 250);
  EXPECT_STREQ(r.traderGroup, "GRP1");
  // Unrestricted rights make every right 'Y'; an unrestricted quantity limit makes the quantities -1.
  load = LoadTraderLimitsText(kHeader + Line("Y", 3), true, Main);
  ASSERT_EQ(load.rows.size(), 1u);
  EXPECT_EQ(BuildRightsFromLoadedRow(load.rows[0], 0x1FFFFFFF), 0x1FFFFFFFu);
  // A blank line ends the load.
  load = LoadTraderLimitsText(kHeader + Line("", 0) + "\n" + Line("", 0), true, Main);
  EXPECT_EQ(load.dataLines, 1);
}

// A line of fewer than the 29 fields sets only the fields it has; the rest
// of its row stays as it was: as the rejected line before it left the row,
// or as a fresh row.
TEST(LoadTraderLimits, AShortLineLeavesTheLaterFieldsOfItsRowAsTheyWere) {
  TraderLimitsLoad load =
      LoadTraderLimitsText(kHeader + Line("999", 1) + "102|NEWNAME\n" + "101\n", true, Main);
  EXPECT_EQ(load.errors, std::vector<std::string>{"Line No. 1 Field No.1 : Invalid Trader Id->999"});
  ASSERT_EQ(load.rows.size(), 2u);
  EXPECT_EQ(load.rows[0].traderId, 102);
  EXPECT_STREQ(load.rows[0].alias, "NEWNAME");
  EXPECT_EQ(load.rows[0].grossBuy, 500);  // the rejected line's
  EXPECT_EQ(load.rows[0].netValue, 250);
  EXPECT_STREQ(load.rows[0].branch, "BR1");
  EXPECT_EQ(load.rows[1].traderId, 101);
  EXPECT_STREQ(load.rows[1].alias, "");  // a fresh row
  EXPECT_EQ(load.rows[1].grossBuy, 0);
  EXPECT_EQ(load.rows[1].unrestrictedRights, ' ');

  // A pipe file read with the CSV choice: one field a line, so its third
  // header line is trader 0 and a data line keeps its trader id alone.
  load = LoadTraderLimitsText(kHeader + Line("", 0), false, Main);
  EXPECT_EQ(load.errors, std::vector<std::string>{"Line No. 1 Field No.1 : Invalid Trader Id->0"});
  ASSERT_EQ(load.rows.size(), 1u);
  EXPECT_EQ(load.rows[0].traderId, 101);
  EXPECT_STREQ(load.rows[0].alias, "");
  EXPECT_EQ(load.rows[0].grossBuy, 0);
}

TEST(LoadTraderLimits, AnExportReadsBackWithAllFieldsInPlace) {
  TraderLimitRecord rows[] = {Downloaded(101), Downloaded(102)};
  std::strcpy(rows[1].branch, "BR1");
  std::strcpy(rows[1].traderGroup, "GRP1");
  rows[1].tolerableLoss = 12.5;
  for (bool trd : {true, false}) {
    const std::string text = TraderLimitsExportText(rows, trd, 1001, {5, 3, 2026});
    const TraderLimitsLoad load = LoadTraderLimitsText(text, trd, Main);
    ASSERT_EQ(load.rows.size(), 2u) << trd << " " << (load.errors.empty() ? "" : load.errors[0]);
    EXPECT_EQ(load.rows[1].grossBuy, 500);
    EXPECT_EQ(load.rows[1].tolerableLoss, 12.5);
    EXPECT_STREQ(load.rows[1].branch, "BR1");
    EXPECT_STREQ(load.rows[0].branch, "");  // " Not Assigned" reads back as none
  }
}

}  // namespace
