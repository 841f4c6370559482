/*
 * Exercises ModifyLoadedRows, which checks a form of text fields and writes it into the selected
 * rows of a loaded limits table. Each test starts from a form that passes and three known rows,
 * changes what it is about, makes the call and compares the rows afterwards. A refused call must
 * leave the rows identical byte for byte; an accepted one is judged by the converted values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "workstation/limits/admin/loaded_rows_modify.h"
#include "workstation/limits/admin/trader_limits_loading.h"

namespace {

// Passes every check, so a case that spoils one field is refused for that field alone. Branch and
// group are in lower case so that their change to capitals shows in the stored row.
LoadedRowsForm Valid() {
  LoadedRowsForm f;
  f.trader = "101";
  f.name = "NEWNAME";
  f.grossBuy = "500";
  f.grossSell = "400";
  f.netValue = "250";
  f.netBuyQty = "-1";
  f.netSellQty = "100";
  f.singleOrderQty = "10";
  f.singleOrderValue = "50";
  f.tolerableLoss = "2500.50";
  f.branch = "br1";
  f.group = "grp1";
  f.oddLot = true;
  return f;
}

// Traders 101, 102 and 103. Gross buy 7 and alias "OLD" differ from the 500 and "NEWNAME" of
// Valid(), so a write to a row can be told from no write.
std::vector<TraderLimitRecord> Rows() {
  std::vector<TraderLimitRecord> rows(3, ClearedLoadedRow());
  for (int i = 0; i < 3; ++i) {
    rows[size_t(i)].traderId = 101 + i;
    rows[size_t(i)].grossBuy = 7;
    std::strcpy(rows[size_t(i)].alias, "OLD");
  }
  return rows;
}

// Trader 103 is left out although the third row holds it. Selecting that row still succeeds below,
// so this lookup is for the form's Trader field and not for the ids in the rows.
bool Downloaded(int32_t trader) { return trader == 101 || trader == 102; }

// Compares the whole record, so a field added to it later is covered without a change here.
bool Same(const TraderLimitRecord& a, const TraderLimitRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every refusal names its check and leaves every row as it was, also the rows
// and fields before the failing check.
TEST(ModifyLoadedRows, RefusalsChangeNoRow) {
  struct Case {
    // A pointer to member lets one table spoil any field of the form through f.*c.field.
    std::string LoadedRowsForm::*field;
    std::string value;
    std::string reply;
  };
  // Numbers sit just past a bound, such as 2000000001, or do not fit an integer type: 5000000000
  // is too large for 32 bits, and twenty nines for 64, yet both must get the ordinary reply for
  // that field. The branch of 16 letters is one over its limit. The last case fails because
  // Valid() still supplies a group.
  const Case cases[] = {
      {&LoadedRowsForm::grossBuy, "12a", "Non-Numeric Buy Limit"},
      {&LoadedRowsForm::grossBuy, "", "Invalid Gross Buy Limit"},
      {&LoadedRowsForm::grossBuy, "2000000001", "Gross Buy Limit exceeds 200 Lakh Crores"},
      {&LoadedRowsForm::grossBuy, "99999999999999999999", "Gross Buy Limit exceeds 200 Lakh Crores"},
      {&LoadedRowsForm::grossSell, "-1", "Non-Numeric Sell Limit"},
      {&LoadedRowsForm::trader, "999", "Invalid Trader Id"},
      {&LoadedRowsForm::trader, "0", "Invalid Trader Id"},
      {&LoadedRowsForm::trader, "1x", "Non-Numeric Trader Id"},
      {&LoadedRowsForm::netValue, "1000000001", "Net Value exceeds 100 Lakh Crores"},
      {&LoadedRowsForm::netBuyQty, "-2", "Invalid Net Buy Qty specified"},
      {&LoadedRowsForm::netBuyQty, "", "Invalid Net Buy Qty specified"},
      {&LoadedRowsForm::netSellQty, "5000000000", "Invalid Net Sell Qty specified"},
      {&LoadedRowsForm::singleOrderQty, "-2", "Invalid Single Order Quantity specified"},
      {&LoadedRowsForm::singleOrderValue, "12x", "Non-Numeric Single Order Value Value specified"},
      {&LoadedRowsForm::singleOrderValue, "", "Invalid Single Order Value specified"},
      {&LoadedRowsForm::tolerableLoss, "1.2.3", "More than 1 decimal in Tolerable Loss"},
      {&LoadedRowsForm::tolerableLoss, "2000000000.5", "Tolerable Loss exceeds 200 Crores"},
      {&LoadedRowsForm::branch, "ABCDEFGHIJKLMNOP", "Branch Name Length greater than 15"},
      {&LoadedRowsForm::branch, "", "Trader Group exists without Branch"},
  };
  for (const Case& c : cases) {
    LoadedRowsForm f = Valid();
    f.*c.field = c.value;
    std::vector<TraderLimitRecord> rows = Rows();
    const std::vector<TraderLimitRecord> before = rows;
    const int selected[] = {0};
    const ModifyOutcome out = ModifyLoadedRows(f, selected, rows, Downloaded);
    EXPECT_FALSE(out.written) << c.value;
    EXPECT_EQ(out.reply, c.reply) << c.value;
    // Looks at the two unselected rows as well, so a write outside the selection is also caught.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(Same(rows[i], before[i])) << c.reply << " row " << i;
  }
}

TEST(ModifyLoadedRows, OneRowTakesNameBranchGroupManyRowsDoNot) {
  std::vector<TraderLimitRecord> rows = Rows();
  // Selections are row indexes, not trader ids: index 1 is trader 102, while the form says 101.
  const int one[] = {1};
  ASSERT_TRUE(ModifyLoadedRows(Valid(), one, rows, Downloaded).written);
  EXPECT_STREQ(rows[1].alias, "NEWNAME");
  EXPECT_STREQ(rows[1].branch, "BR1");
  EXPECT_STREQ(rows[1].traderGroup, "GRP1");
  EXPECT_EQ(rows[1].traderId, 102);  // the Trader field is only checked
  EXPECT_EQ(rows[1].grossBuy, 500);
  EXPECT_EQ(rows[1].netBuyQty, -1);
  EXPECT_DOUBLE_EQ(rows[1].tolerableLoss, 2500.50);
  EXPECT_EQ(rows[1].oddLot, 'Y');
  EXPECT_EQ(rows[1].basket, 'N');
  EXPECT_EQ(rows[0].grossBuy, 7);

  LoadedRowsForm f = Valid();
  // An empty net value is accepted and stored as -1, unlike an empty gross buy or net buy
  // quantity, which the table above expects to be refused.
  f.netValue = "";
  f.singleOrderQty = f.singleOrderValue = "-1";  // the file's "no limit" kept
  f.unrestrictedRights = true;
  // With a single row selected, this empty branch beside group "grp1" would be refused.
  f.branch = "";  // not read for several rows
  rows = Rows();
  const int all[] = {0, 1, 2};
  ASSERT_TRUE(ModifyLoadedRows(f, all, rows, Downloaded).written);
  for (const TraderLimitRecord& r : rows) {
    EXPECT_STREQ(r.alias, "OLD");
    EXPECT_EQ(r.netValue, -1);
    EXPECT_EQ(r.singleOrderQty, -1);
    EXPECT_EQ(r.singleOrderValue, -1);
    EXPECT_EQ(r.basket, 'Y');
    EXPECT_EQ(r.grossSell, 400);
  }
}

TEST(ModifyLoadedRows, GroupWithBranchNotAssignedStoresNoBranch) {
  LoadedRowsForm f = Valid();
  // The leading space belongs to the text. Unlike an empty branch, this choice passes the check
  // beside a group, and is then stored as an empty string.
  f.branch = " Not Assigned";
  std::vector<TraderLimitRecord> rows = Rows();
  const int one[] = {0};
  ASSERT_TRUE(ModifyLoadedRows(f, one, rows, Downloaded).written);
  EXPECT_STREQ(rows[0].branch, "");
  EXPECT_STREQ(rows[0].traderGroup, "GRP1");
}

}  // namespace
