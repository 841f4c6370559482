/*
 * Covers the tables that hold downloaded trader limits, the cells and colours made from their
 * rows, the rights test and the grouping of amounts. Page() builds the bytes of a download page,
 * StoreLimitsDownloadRecord puts its entries into the shared tables, and the tests read them back
 * through TraderLimitTablesState. As that state outlives a test, the fixture resets it before and
 * after each of its tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/admin/group_amount_text.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_tables.h"

namespace {

// A page of `count` traders from `first` on, claiming `claimed` entries.
std::vector<uint8_t> Page(int32_t first, int count, int32_t claimed, const char* alias = "  TRD  ") {
  // A 12-byte header, with the claimed count at offset 4, is followed by entries of 52 bytes:
  // trader id at 0, alias at 4, rights at 16 and seven limits from 24. A page of 18 is 12 + 936 =
  // 948 bytes.
  std::vector<uint8_t> page(12 + 52 * size_t(count), 0);
  protocol::StoreLe32(page.data(), 22003);
  protocol::StoreLe32(page.data() + 4, uint32_t(claimed));
  for (int i = 0; i < count; ++i) {
    uint8_t* e = page.data() + 12 + 52 * i;
    protocol::StoreLe32(e, uint32_t(first + i));
    // The alias has 12 bytes, offsets 4 to 15; a longer one would run into the rights at 16.
    std::memcpy(e + 4, alias, std::min<size_t>(std::strlen(alias), 12));
    // Odd entries lack bit 27, which makes them restricted; even entries are unrestricted.
    protocol::StoreLe32(e + 16, i % 2 ? 0x17FFFFFFu : 0x1FFFFFFFu);
    for (int k = 0; k < 7; ++k) protocol::StoreLe32(e + 24 + 4 * k, uint32_t(k == 0 ? 500 : -1));
  }
  return page;
}

struct TablesTest : ::testing::Test {
  void SetUp() override {
    ResetTraderLimitTables();
    ASSERT_EQ(AllocTraderLimitTables(), 1);
  }
  void TearDown() override { ResetTraderLimitTables(); }
};

// Pages of 18, 18 and 14 fill rows 0 to 49, so the last page begins exactly at row 50. Its entry n
// belongs at row 50 + n: trader 2003 at 53, 2017 at 67.
TEST_F(TablesTest, PageArrivingAtRow50GrowsAndLosesNoRow) {
  for (int p = 0; p < 2; ++p) ASSERT_EQ(StoreLimitsDownloadRecord(Page(1000 + 18 * p, 18, 18)), 1);
  ASSERT_EQ(StoreLimitsDownloadRecord(Page(1036, 14, 14)), 1);
  const TraderLimitTables& t = TraderLimitTablesState();
  ASSERT_EQ(t.nextRow, 50);
  ASSERT_EQ(StoreLimitsDownloadRecord(Page(2000, 18, 18)), 1);
  EXPECT_EQ(t.nextRow, 68);
  EXPECT_EQ(t.rowCount, 68);
  EXPECT_EQ(t.lastIndex, 107);
  EXPECT_EQ(t.main[53].traderId, 2003);
  EXPECT_EQ(t.main[54].traderId, 2004);
  EXPECT_EQ(t.details[67].traderId, 2017);
  EXPECT_STREQ(t.main[67].alias, "TRD");  // trimmed
  EXPECT_EQ(FindTraderRow(2017, 0), 67);
  EXPECT_EQ(FindTraderRow(4242, 0), -1);
}

TEST_F(TablesTest, CountIsBoundedByEighteenAndTheBytesSent) {
  // Claims 200 entries but carries 3: three are stored, the page is refused.
  EXPECT_EQ(StoreLimitsDownloadRecord(Page(1, 3, 200)), 0);
  EXPECT_EQ(TraderLimitTablesState().nextRow, 3);
  EXPECT_EQ(StoreLimitsDownloadRecord(std::vector<uint8_t>(8, 0)), 0);  // shorter than the header
  EXPECT_EQ(StoreLimitsDownloadRecord(Page(10, 2, -7)), 0);  // a negative count stores nothing
  EXPECT_EQ(TraderLimitTablesState().nextRow, 3);
}

TEST_F(TablesTest, FlagsColoursAndCells) {
  ASSERT_EQ(StoreLimitsDownloadRecord(Page(101, 2, 2)), 1);
  const TraderLimitRecord& unrestricted = TraderLimitTablesState().main[0];
  // A copy, so that clearing its active flag below does not alter the table.
  TraderLimitRecord restricted = TraderLimitTablesState().main[1];
  EXPECT_EQ(unrestricted.unrestrictedRights, 'Y');
  EXPECT_EQ(restricted.unrestrictedRights, 'N');
  EXPECT_EQ(TraderRowColour(unrestricted), 0u);
  // Colours are in 0x00BBGGRR order, so blue is the high byte and red the low one.
  EXPECT_EQ(TraderRowColour(restricted), 0x00FF0000u);  // blue
  // The same row was blue a moment ago: being inactive takes precedence over being restricted.
  restricted.active = 'N';
  EXPECT_EQ(TraderRowColour(restricted), 0x000000FFu);  // red
  EXPECT_EQ(TraderLimitCellText(unrestricted, 17), "500");
  EXPECT_EQ(TraderLimitCellText(unrestricted, 19), "");           // no net value limit
  EXPECT_EQ(TraderLimitCellText(unrestricted, 20), "No Limit");
  EXPECT_EQ(TraderLimitCellText(unrestricted, 25), "");           // " Not Assigned"
}

TEST(TraderRights, CompositeTest) {
  // Not a plain comparison with 0x1FFFFFFF: the word still counts as unrestricted without bit 24
  // or bit 23, but not without bit 27 or with bit 31 set.
  const std::pair<uint32_t, bool> cases[] = {{0x1FFFFFFF, true}, {0x1EFFFFFF, true}, {0x1F7FFFFF, true},
                                             {0x17FFFFFF, false}, {0x16FFFFFF, false}, {0x9FFFFFFF, false}};
  for (auto [word, unrestricted] : cases) EXPECT_EQ(trader_rights::IsUnrestricted(word), unrestricted) << std::hex << word;
}

TEST(GroupAmountText, LakhGrouping) {
  // The last three digits form one group and those before them go in pairs, so 12345678 becomes
  // 1,23,45,678. Outer blanks are dropped; negative amounts and text that is no number come back
  // as they were.
  const std::pair<const char*, const char*> cases[] = {
      {"123456.78", "1,23,456.78"}, {"123456", "1,23,456"}, {"1000.00", "1,000.00"}, {"  999 ", "999"},
      {"-5000", "-5000"},           {"12345678", "1,23,45,678"}, {"abc", "abc"}};
  for (auto [in, out] : cases) {
    std::string text = in;
    GroupAmountText(text);
    EXPECT_EQ(text, out) << in;
  }
}

}  // namespace
