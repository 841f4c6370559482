// The engine's window and group tables: their first sizes, their growth and
// the group table built from a scrip master in the locale order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstation/limits/engine/tests/limit_fixture.h"

namespace {

std::vector<std::string> TableGroupNames(const LimitEngine& engine) {
  std::vector<std::string> names;
  for (const GroupLimitRecord& g : engine.GroupRows()) names.emplace_back(g.groupName);
  return names;
}

TEST(LimitTables, GroupTableHoldsEachGroupOnceInTheLocaleOrderAndGrowsByTen) {
  LimitWorld w;
  // Twelve groups in master order, some twice, lower and upper case mixed:
  // a byte order would put every capital first.
  const char* groups[] = {"b", "A", "Z", "a", "B1", "A", "c", "T", "b", "K", "d", "M", "e", "C"};
  w.scrips.clear();
  int32_t code = 600000;
  for (const char* g : groups) {
    w.scrips.push_back(LimitWorld::Scrip(code, ("S" + std::to_string(code)).c_str(), 'E', g));
    ++code;
  }
  ASSERT_EQ(w.engine.AllocGroupLimitData(), 1);
  EXPECT_EQ(w.engine.GroupCapacity(), 10u);
  EXPECT_EQ(w.engine.BuildGroupLimitTable(), 1);

  EXPECT_EQ(TableGroupNames(w.engine),
            (std::vector<std::string>{"a", "A", "b", "B1", "c", "C", "d", "e", "K", "M", "T", "Z"}));
  EXPECT_EQ(w.engine.GroupCapacity(), 20u);
  for (const GroupLimitRecord& g : w.engine.GroupRows()) {
    EXPECT_EQ(g.traderId, 0) << g.groupName;
    EXPECT_EQ(g.buyLimitLakhs, -1.0);
    EXPECT_EQ(g.sellLimitLakhs, -1.0);
    EXPECT_EQ(g.availBuyValue, -1.0);
    EXPECT_EQ(g.availSellValue, -1.0);
  }
  // Every lookup by name finds the row the sort put it in.
  const std::vector<std::string> names = TableGroupNames(w.engine);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(w.engine.FindGroupRow(names[i]), int32_t(i));

  // A second build adds nothing: the groups are already there.
  w.engine.BuildGroupLimitTable();
  EXPECT_EQ(TableGroupNames(w.engine), names);
}

TEST(LimitTables, GroupRowsInitialisedAgainAnswerTheirLastRow) {
  LimitWorld w;
  w.engine.SetGroupLimit(w.engine.GroupRows()[0].groupName, 101, 5.0, 6.0);
  EXPECT_EQ(w.engine.InitGroupLimitRows(0, 3), 2);
  const GroupLimitRecord first = w.engine.GroupRows()[0];
  EXPECT_EQ(first.traderId, 0);
  EXPECT_EQ(first.buyLimitLakhs, -1.0);
  // Past the table's rows nothing is touched.
  EXPECT_EQ(w.engine.InitGroupLimitRows(int32_t(w.engine.GroupCapacity()), 10), int32_t(w.engine.GroupCapacity()) - 1);
}

TEST(LimitTables, WindowTableStartsWithFiftyZeroedRowsAndGrowsByFifty) {
  LimitWorld w;
  ASSERT_EQ(w.engine.AllocScripLimitData(), 1);
  EXPECT_EQ(w.engine.WindowCapacity(), 50u);
  EXPECT_TRUE(w.engine.WindowRows().empty());
  EXPECT_EQ(w.engine.FindScripLimitRow(0), -1);  // no row in use, though 50 are zeroed

  for (int32_t i = 0; i < 51; ++i) {
    ScripWiseLimitRecord row;
    row.scripCode = 700000 + i;
    row.buyLimitQty = i;
    EXPECT_EQ(w.engine.AddWindowRow(row), i);
  }
  EXPECT_EQ(w.engine.WindowCapacity(), 100u);
  EXPECT_EQ(w.engine.FindScripLimitRow(700050), 50);
  EXPECT_EQ(w.engine.WindowRows()[50].buyLimitQty, 50);

  // A new download starts the list again; the rows stay allocated.
  w.engine.InitScripLimitRecords(0);
  EXPECT_TRUE(w.engine.WindowRows().empty());
  EXPECT_EQ(w.engine.FindScripLimitRow(700000), -1);
  EXPECT_EQ(w.engine.WindowCapacity(), 100u);
}

TEST(LimitTables, SelfTableIsMadeForTheMasterAndKeepsARowPerRecord) {
  LimitWorld w;
  ASSERT_EQ(w.engine.AllocSelfLimitData(3), 1);
  for (int32_t i = 0; i < kScripCount; ++i) w.engine.SetSelfLimitRow(i, w.scrips[size_t(i)]);
  const ScripWiseLimitRecord last = w.engine.SelfRow(kScripCount - 1);
  EXPECT_EQ(last.scripCode, int32_t(w.scrips[kScripCount - 1].ScripCode));
  EXPECT_EQ(last.masterIndex, kScripCount - 1);
  EXPECT_EQ(last.limitKind, 'Y');
}

}  // namespace
