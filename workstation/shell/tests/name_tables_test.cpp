// The name tables: session and index names by number, the index value table's
// initial rows, the return kinds and the index master search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "workstation/shell/name_tables.h"
#include "testing/support/packed_value.h"

namespace {

using testsupport::Value;

// The tables are shared by the whole process. They are reset before each test for a known start,
// and afterwards so that nothing stays behind for tests without this fixture.
class NameTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetNameTables(); }
  void TearDown() override { ResetNameTables(); }
};

TEST_F(NameTablesTest, NamesByNumberOnlyInsideTheirRange) {
  // The two ranges end at different numbers: session names at 5 and index names at 24. Number 6
  // therefore has an index name but no session name, and 0, 25 and -1 have neither.
  const struct {
    int32_t number;
    std::string session;
    std::string index;
  } cases[] = {
      {0, "", ""},
      {1, "Pre-open / Order Entry Session", "MORVAL"},
      {3, "Continuous Trading Session", "VRX200"},
      {5, "Post Closing Session", "VRXMID"},
      {6, "", "VRXSML"},
      {24, "", "VRXMAT"},
      {25, "", ""},
      {-1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionName(c.number), Value(c.session)) << c.number;
    EXPECT_EQ(IndexShortName(c.number), Value(c.index)) << c.number;
  }
  for (int32_t code = 1; code <= kIndexNameCount; ++code) {
    EXPECT_FALSE(IndexShortName(code).empty()) << code;
    EXPECT_LE(IndexShortName(code).size(), 7u) << code;  // fits its 8-byte entry
  }
}

TEST_F(NameTablesTest, IndexRowsStartFreeAndReturnKindsInTheirOrder) {
  IndexTable& table = NameTables().indexTable;
  auto& rows = table.rows;
  // The first and the last row are filled with values that are not the free ones. A reset that
  // stopped short of either end would leave them behind.
  rows[0] = {1, 2, 3, 4, 5, 5000, 1, 0, "MORVAL", "Morval Index"};
  rows[49] = {1, 1, 1, 1, 1, 12, 7, 3, "X", "Y"};
  table.count = 2;
  InitIndexWindowRows();
  EXPECT_EQ(table.count, 0);
  for (const IndexRow& row : rows) {
    // A free row has -1, not 0, for its code and master position, because 0 is a valid position.
    EXPECT_EQ(Value(row.indexCode), -1);
    EXPECT_EQ(Value(row.masterPosition), -1);
    EXPECT_EQ(Value(row.current), 0);
    EXPECT_EQ(Value(row.close), 0);
    EXPECT_EQ(Value(row.shortName[0]), '\0');
    EXPECT_EQ(Value(row.displayName[0]), '\0');
  }
  InitReturnKindNames();
  // The place in this list is the number of the return kind, so the order is part of what is
  // checked.
  const char* expected[] = {"END OF SESSION", "PCAS", "RRM", "SPOS", "OTHER", "MASSCANCEL"};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_STREQ(NameTables().returnKindNames[i], expected[i]);
}

TEST_F(NameTablesTest, FindIndexByCodeOnlyInALoadedTable) {
  NameTablesState& tables = NameTables();
  tables.indexMaster = {{1, "MORVAL", "Morval", "Morval"}, {17, "VRXRLT", "Realty", "Realty"}};
  EXPECT_EQ(FindIndexByCode(17), -1);  // rows but no successful load
  tables.indexMasterLoaded = true;
  EXPECT_EQ(FindIndexByCode(1), 0);
  EXPECT_EQ(FindIndexByCode(17), 1);
  EXPECT_EQ(FindIndexByCode(2), -1);
  // The loaded flag is still set here, so the search must also cope with an empty table.
  tables.indexMaster.clear();
  EXPECT_EQ(FindIndexByCode(1), -1);
}

}  // namespace
