/*
 * Checks a strip line's parts: the change in whole points, the arrow, and a row that has a name
 * but no current value. The line test writes row 1 of the shared name tables, so it resets them
 * first.
 */
#include "workstation/marketinfo/indices/all_index_strip.h"

#include <gtest/gtest.h>

#include <cstring>

#include "workstation/shell/name_tables.h"

namespace {

TEST(AllIndexStrip, ChangePointsRoundAtHalfAPoint) {
  // Values are in hundredths: 1250 apart is 12.50 points and rounds to 13, 1249 to 12. A fall
  // gives 13 as well, without a sign.
  struct Case {
    int32_t value, reference, points;
  } cases[] = {{101250, 100000, 13}, {101249, 100000, 12}, {98750, 100000, 13}, {100000, 100000, 0}};
  for (const Case& c : cases) EXPECT_EQ(IndexChangePoints(c.value, c.reference), c.points) << c.value;
}

TEST(AllIndexStrip, LinesShowValueArrowAndChangeOnlyForAValue) {
  ResetNameTables();
  InitIndexWindowRows();
  IndexRow& r = NameTables().indexTable.rows[1];
  std::strcpy(r.displayName, "METAL");
  r.close = 100000;
  EXPECT_EQ(AllIndexStripLine(1).name, " METAL" + std::string(27, ' '));
  EXPECT_TRUE(AllIndexStripLine(1).value.empty());
  EXPECT_EQ(AllIndexStripLine(1).arrow, 0);
  r.current = 98750;
  EXPECT_EQ(AllIndexStripLine(1).value, "  987.50 ");
  EXPECT_EQ(AllIndexStripLine(1).arrow, -1);
  EXPECT_EQ(AllIndexStripLine(1).change, " 13" + std::string(11, ' '));
  r.current = r.close;  // unchanged: the up arrow and 0
  EXPECT_EQ(AllIndexStripLine(1).arrow, 1);
  EXPECT_EQ(AllIndexStripLine(1).change, " 0" + std::string(11, ' '));
}

}  // namespace
