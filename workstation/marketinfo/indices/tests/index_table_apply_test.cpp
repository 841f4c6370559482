/*
 * Feeds hand-built broadcast records to the index table and checks which rows change, then how a
 * row's numbers become text. The fixture lists codes 1 and 11 in rows 0 and 1 and gives only code
 * 1 a master entry. Its tests build records with Record, apply them, and look at the returned row
 * positions or at the rows in the shared name tables.
 */
#include "workstation/marketinfo/indices/index_table_apply.h"

#include <gtest/gtest.h>

#include <cstring>

#include "workstation/shell/name_tables.h"

namespace {

struct Entry {
  int32_t code, high, low, open, close, current;
  const char* name;
};

// A record of the message's layout with these entries.
std::vector<uint8_t> Record(uint32_t message, std::initializer_list<Entry> entries, int32_t code = 0) {
  const bool older = message == kMorvalDetailMessage || message == kAllIndicesDetailMessage;
  // The two older messages hold the count at 6 and 32-byte entries from 16 on; the others hold it
  // at 26 and 40-byte entries from 28 on.
  const size_t countAt = older ? 6 : 26, at = older ? 16 : 28, size = older ? 32 : 40;
  std::vector<uint8_t> r(2048, 0);
  // A `code` of 0 stands for the message's own code; another value makes a record whose code does
  // not fit its message.
  const int32_t recordCode = code ? code : IndexRecordCode(message);
  std::memcpy(r.data(), &recordCode, 4);
  const int16_t count = int16_t(entries.size());
  std::memcpy(r.data() + countAt, &count, 2);
  size_t k = 0;
  for (const Entry& e : entries) {
    uint8_t* p = r.data() + at + k++ * size;
    const int32_t v[6] = {e.code, e.high, e.low, e.open, e.close, e.current};
    std::memcpy(p, v, sizeof v);
    // At most 7 characters go into zeroed bytes, so a NUL follows the name.
    std::strncpy(reinterpret_cast<char*>(p + 24), e.name, 7);
  }
  return r;
}

class IndexTableApply : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNameTables();
    InitIndexWindowRows();
    IndexTable& t = NameTables().indexTable;
    t.rows[0].indexCode = 1;
    t.rows[1].indexCode = 11;
    t.count = 2;
    IndexMasterEntry m{};
    m.code = 1;
    std::strcpy(m.displayName, "MORVAL S&&P");
    NameTables().indexMaster.push_back(m);
    NameTables().indexMasterLoaded = true;
  }
  const IndexRow& Row(int n) { return NameTables().indexTable.rows[size_t(n)]; }
};

TEST_F(IndexTableApply, EntriesFillTheirRowsAndTheMasterNamesThem) {
  const auto r = Record(kMorvalDetailMessage, {{1, 500, 400, 450, 470, 480, "MORVAL"}, {99, 1, 1, 1, 1, 1, "NONE"},
                                               {11, 20, 10, 15, 12, 18, "VRXCAP"}});
  // The result holds row positions, not index codes. Code 99 has no row and is passed over without
  // stopping the entries after it.
  EXPECT_EQ(ApplyIndexBroadcast(kMorvalDetailMessage, r, 2), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Row(0).high, 500);
  EXPECT_EQ(Row(0).previousClose, 470);
  EXPECT_EQ(Row(0).current, 480);
  EXPECT_STREQ(Row(0).displayName, "MORVAL S&&P");
  EXPECT_EQ(Row(0).masterPosition, 0);
  EXPECT_STREQ(Row(1).displayName, "VRXCAP");  // the master lacks code 11
  EXPECT_EQ(int32_t(Row(1).masterPosition), -1);
}

TEST_F(IndexTableApply, FromClosingOnThePreviousCloseStays) {
  ApplyIndexBroadcast(kPcasMorvalDetailMessage, Record(kPcasMorvalDetailMessage, {{1, 9, 9, 9, 470, 9, "M"}}), 3);
  // Only the close and the last argument differ from the first call: with 3 the close 470 became
  // the previous close too, with 4 the new 490 reaches the close alone.
  ApplyIndexBroadcast(kPcasMorvalDetailMessage, Record(kPcasMorvalDetailMessage, {{1, 9, 9, 9, 490, 9, "M"}}), 4);
  EXPECT_EQ(Row(0).close, 490);
  EXPECT_EQ(Row(0).previousClose, 470);
}

TEST_F(IndexTableApply, WrongCodeNoEntriesAndTooManyEntriesAreBounded) {
  EXPECT_TRUE(ApplyIndexBroadcast(kAllIndicesDetailMessage, Record(kAllIndicesDetailMessage, {{1, 1, 1, 1, 1, 1, "M"}}, 1947), 2).empty());
  EXPECT_TRUE(ApplyIndexBroadcast(kAllIndicesDetailMessage, Record(kAllIndicesDetailMessage, {}), 2).empty());
  EXPECT_TRUE(ApplyIndexBroadcast(999, Record(kAllIndicesDetailMessage, {{1, 1, 1, 1, 1, 1, "M"}}), 2).empty());
  auto r = Record(kPcasAllIndicesDetailMessage, {{11, 1, 1, 1, 1, 1, "V"}});
  const int16_t huge = 30000;
  std::memcpy(r.data() + 26, &huge, 2);
  EXPECT_EQ(ApplyIndexBroadcast(kPcasAllIndicesDetailMessage, r, 2).size(), 1u);  // 24 entries read, one known
  // The first entry would take bytes 28 to 67, so 40 bytes end inside it.
  r.resize(40);  // torn: no whole entry
  EXPECT_TRUE(ApplyIndexBroadcast(kPcasAllIndicesDetailMessage, r, 2).empty());
}

TEST(IndexTexts, ValuesAndChanges) {
  EXPECT_EQ(IndexValueText(0), std::string(11, ' '));
  EXPECT_EQ(IndexValueText(1234567), "   12345.67");
  struct Case {
    int32_t current, close;
    const char* change;
    int sign;
  } cases[] = {{0, 0, "", 0}, {5, -1, "", 0}, {0, 100, "-100.00 %", -1}, {100, 100, "+0.00 %", 0}, {110, 100, "+10.00 %", 1}};
  // A close of 0 or -1 leaves the text blank, while a current value of 0 against a close of 100
  // counts as a full fall.
  for (const Case& c : cases) {
    const IndexChange got = IndexChangeText(c.current, c.close);
    EXPECT_EQ(got.text.size(), 33u);
    const std::string want = *c.change ? c.change : " ";
    EXPECT_EQ(got.text.substr(33 - want.size()), want) << c.current << "/" << c.close;
    EXPECT_EQ(got.sign, c.sign);
  }
}

}  // namespace
