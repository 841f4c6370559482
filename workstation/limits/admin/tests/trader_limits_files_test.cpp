/*
 * Checks the text files of the trader limits: the export in its pipe and comma forms, and the
 * trader info file with group, branch and tolerable loss. The export is a plain function of the
 * rows passed in and is compared as exact text. The info file works on shared tables, so those
 * tests set up the downloaded rows first, load the text, and clear the info table at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "workstation/limits/admin/trader_limits_files.h"

namespace {

// The limits not set here keep the record's defaults, which the export writes as -1, and the empty
// group and branch come out as " Not Assigned".
TraderLimitRecord Row(int32_t id, const char* alias) {
  TraderLimitRecord r;
  r.traderId = id;
  std::strncpy(r.alias, alias, sizeof r.alias - 1);
  SetFlagsFromRights(r, 0x1FFFFFFF, false);
  r.grossBuy = 500;
  r.grossSell = 400;
  r.tolerableLoss = 2500.5;
  return r;
}

TEST(TraderLimitsExport, TrdAndCsvTextsExactly) {
  const TraderLimitRecord rows[] = {Row(101, "KDPTRADER")};
  const std::string trd = TraderLimitsExportText(rows, true, 1001, {5, 3, 2026});
  EXPECT_EQ(trd,
            "TraderWise Limits|1001|5-3-2026|\n"
            "Trader|Name|Unrest. Rights|ScripMasDnload|ReserveFld|ActiveStatus|Oddlot|Basket|ReserveFld|Stoploss|6A7A|"
            "MemQuery|ReserveFld|Auction|ClientRectify|ReserveFld|BlockDeal\n"
            "Unrest.QtyLmt|Unrest.GroupLmt|GrossBuy|GrossSell|NetVal|NetBuyQty|NetSellQty|SingleOrdQty|SingleOrdVal|"
            "TolerableLoss(Rs)|TraderGroup|Branch|\n"
            "101|KDPTRADER|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|N|N|500|400|-1|-1|-1|-1|-1|2500.50| Not Assigned| Not Assigned|\n");
  const std::string csv = TraderLimitsExportText(rows, false, 1001, {5, 3, 2026});
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "TraderWise Limits,1001,5-3-2026,\n");
  EXPECT_NE(csv.find("\n101,KDPTRADER,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,N,N,500,400,-1,-1,-1,-1,-1,2500.50, Not Assigned, Not Assigned,\n"),
            std::string::npos);
  // With no rows the text ends after the headings.
  EXPECT_EQ(TraderLimitsExportText({}, true, 1001, {5, 3, 2026}).find("101|"), std::string::npos);
}

TEST(TraderLimitsExport, SeparatorsInNamesAreReplacedSoNoFieldShifts) {
  TraderLimitRecord r = Row(102, "A|B,C");
  std::strcpy(r.branch, "BR\n1");
  int replaced = 0;
  const std::string trd = TraderLimitsExportText({&r, 1}, true, 1001, {1, 1, 2026}, &replaced);
  // The pipe and the comma in the alias and the line break in the branch. Both separators are
  // replaced whichever form is written.
  EXPECT_EQ(replaced, 3);
  const std::string line = trd.substr(trd.find("102|"));
  // Each of the 29 fields ends with a pipe; one left in "A|B,C" would make 30 and move every later
  // field.
  EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 29);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_FALSE(IsStorableAssignment("BR,1"));
  EXPECT_FALSE(IsStorableAssignment("BR\n"));
  EXPECT_TRUE(IsStorableAssignment("NORTH"));
}

TEST(TraderInfoFile, LinesBecomeEntriesAndTheTableIsCompleted) {
  ResetTraderLimitTables();
  ASSERT_EQ(AllocTraderLimitTables(), 1);
  TraderLimitTables& t = TraderLimitTablesState();
  t.main[0] = Row(101, "A");
  t.main[1] = Row(300, "B");
  t.nextRow = 2;
  // The blank line is passed over without being counted, and only the line starting with "x" is
  // skipped. "BR1 " loses its trailing blank, and "5,,," is kept with nothing assigned and a loss
  // of 0.
  const int skipped = LoadTraderInfoText("101,GRP1,BR1 ,2500.5\n\nx,BAD,LINE,1\n5,,,\n");
  EXPECT_EQ(skipped, 1);
  // Entries are in order of trader id, not of lines, so 101 is at index 1. Trader 300 is not in
  // the text; its entry comes from the downloaded row, along with the loss of 2500.5.
  ASSERT_EQ(TraderInfoTable().size(), 3u);  // 5, 101 and the downloaded 300
  EXPECT_EQ(TraderInfoTable()[1].branch, "BR1");
  EXPECT_STREQ(t.main[0].branch, "BR1");
  EXPECT_EQ(TraderInfoText(),
            "5, Not Assigned, Not Assigned,0.000000\n"
            "101,GRP1,BR1,2500.500000\n"
            "300, Not Assigned, Not Assigned,2500.500000\n");
  // " All" and -1 leave group and trader open, so the branch alone decides. The result is the
  // number of matches, and searchMainIndex holds their row numbers in the main table.
  EXPECT_EQ(FilterTraderLimits(" All", "BR1", -1), 1);
  EXPECT_EQ(t.searchMainIndex[0], 0);
  EXPECT_EQ(FilterTraderLimits("GRP9", "BR9", 300), 1);  // a trader ignores branch and group
  EXPECT_EQ(t.searchMainIndex[0], 1);
  ResetTraderLimitTables();
  TraderInfoTable().clear();
}

TEST(TraderInfoFile, GrowsPastAThousandTraders) {
  std::string text;
  for (int i = 1; i <= 1200; ++i) text += std::to_string(i) + ",G,B,0\n";
  // No tables are allocated after this reset: the text loads without downloaded rows, and the 1200
  // entries all come from it.
  ResetTraderLimitTables();
  EXPECT_EQ(LoadTraderInfoText(text), 0);
  EXPECT_EQ(TraderInfoTable().size(), 1200u);
  TraderInfoTable().clear();
}

}  // namespace
