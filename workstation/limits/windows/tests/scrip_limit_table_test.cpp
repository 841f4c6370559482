/*
 * Feeds hand-built download messages to the code that fills the scrip limit table, and checks the
 * rows, the callbacks and the final verdict. Pages add rows, scrips absent from the master are
 * skipped but counted, and the end message carries a total that must equal stored plus skipped
 * entries. A mismatch empties the table. The last test reads a group limits reply in the same way,
 * with its entry count held within the bytes received.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/limits/windows/scrip_limit_table.h"

namespace {

struct Entry {
  int32_t code, buy, sell;
};

// Builds a page: code 22005, 601 and the entry count, then 12 bytes an entry. A count of -1 means
// the true number; another value lets a test announce more entries than it supplies. The loop
// stops at 50 entries, which end at byte 12 + 50 * 12 = 612.
std::vector<uint8_t> Page(const std::vector<Entry>& entries, int32_t count = -1) {
  std::vector<uint8_t> p(kScripDownloadPageBytes, 0);
  protocol::StoreLe32(p.data(), 22005);
  protocol::StoreLe32(p.data() + 4, 601);
  protocol::StoreLe32(p.data() + 8, uint32_t(count < 0 ? int32_t(entries.size()) : count));
  for (size_t i = 0; i < entries.size() && i < 50; ++i) {
    protocol::StoreLe32(p.data() + 12 + i * 12, uint32_t(entries[i].code));
    protocol::StoreLe32(p.data() + 16 + i * 12, uint32_t(entries[i].buy));
    protocol::StoreLe32(p.data() + 20 + i * 12, uint32_t(entries[i].sell));
  }
  return p;
}

// The total sits at offset 4 and 601 at offset 8, the reverse of a page, where 601 comes before
// the count.
std::vector<uint8_t> End(int32_t total) {
  std::vector<uint8_t> e(kScripDownloadEndBytes, 0);
  protocol::StoreLe32(e.data(), 22015);
  protocol::StoreLe32(e.data() + 4, uint32_t(total));
  protocol::StoreLe32(e.data() + 8, 601);
  return e;
}

// Codes below 1000 are in the master at index code - 1; others are absent.
ScripLookup Lookup() {
  // Names follow the index and not the code, so code 2 appears as "SCRIP1".
  return {[](int32_t code) { return code > 0 && code < 1000 ? code - 1 : -1; },
          [](int32_t index) { return "SCRIP" + std::to_string(index); }};
}

// The table and the download state last for the whole test, so several downloads can follow one
// another. The recorded codes and rows pile up over them and are not cleared between calls.
class ScripLimitDownloadTest : public ::testing::Test {
 protected:
  void Run(const std::vector<std::vector<Entry>>& pages) {
    for (const auto& p : pages) {
      const auto bytes = Page(p);
      download_.Page(table_, bytes.data(), bytes.size(), Lookup(), [this](int32_t c) { absent_.push_back(c); },
                     [this](int32_t r) { stored_.push_back(r); });
    }
  }
  bool Finish(int32_t total) {
    const auto bytes = End(total);
    return download_.End(table_, bytes.data(), bytes.size());
  }
  ScripLimitTable table_;
  ScripLimitDownload download_;
  std::vector<int32_t> absent_, stored_;
};

// Two rows stored and two scrips skipped make the total of 4. The stored rows are 0 and 1, so a
// skipped entry leaves no gap in the table.
TEST_F(ScripLimitDownloadTest, SkippedScripsStillMatchTheTotal) {
  Run({{{1, 100, -1}, {5000, 1, 1}, {2, 0, 50}}, {{7000, 2, 2}}});
  EXPECT_EQ(absent_, (std::vector<int32_t>{5000, 7000}));
  EXPECT_EQ(stored_, (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(Finish(4));
  ASSERT_EQ(table_.Count(), 2);
  EXPECT_EQ(table_.Row(0)->scripCode, 1);
  EXPECT_EQ(table_.Row(0)->sellLimitQty, -1);
  EXPECT_STREQ(table_.Row(1)->scripId, "SCRIP1");
  EXPECT_EQ(table_.Row(1)->masterIndex, 1);
  // The next download counts its own skipped entries from 0.
  download_.QuerySent();
  Run({{{1, 1, 1}}});
  // Carrying over the two earlier skips would make 3 and fail the match.
  EXPECT_TRUE(Finish(1));
}

// Two entries against a total of 3: the rows already stored are thrown away, so no partial list
// remains.
TEST_F(ScripLimitDownloadTest, MismatchEmptiesTheTable) {
  Run({{{1, 1, 1}, {2, 2, 2}}});
  EXPECT_FALSE(Finish(3));
  EXPECT_EQ(table_.Count(), 0);
  EXPECT_FALSE(download_.UnderWay());
}

TEST_F(ScripLimitDownloadTest, AnEndWithoutPagesStartsAnEmptyDownload) {
  Run({{{1, 1, 1}}});
  EXPECT_TRUE(Finish(1));
  int starts = 0;
  // Set after the first download, so the count covers just the one started by the end message.
  download_.onStart = [&starts] { ++starts; };
  EXPECT_TRUE(Finish(0));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(table_.Count(), 0);
}

TEST_F(ScripLimitDownloadTest, TheFiftyFirstRowGrowsTheTableKeepingEveryRow) {
  std::vector<Entry> first, second;
  for (int32_t c = 1; c <= 50; ++c) first.push_back({c, c, c});
  second.push_back({51, 51, 51});
  Run({first, second});
  EXPECT_TRUE(Finish(51));
  EXPECT_EQ(table_.Capacity(), 100u);  // full at 50 rows: 50 more
  // Limits equal to the code make row r hold r + 1, so a row lost or moved while growing shows up.
  for (int32_t r = 0; r < 51; ++r) EXPECT_EQ(table_.Row(r)->buyLimitQty, r + 1);
}

TEST_F(ScripLimitDownloadTest, APageCountBeyondItsEntriesIsBounded) {
  const auto bytes = Page({{1, 1, 1}}, 9999);
  // 24 bytes are the 12-byte header and one entry, so the length wins over the announced 9999.
  // Both callbacks may be null.
  download_.Page(table_, bytes.data(), 24, Lookup(), nullptr, nullptr);  // one entry received
  EXPECT_EQ(table_.Count(), 1);
  const auto full = Page({{2, 2, 2}}, 9999);
  download_.Page(table_, full.data(), full.size(), Lookup(), nullptr, nullptr);
  // At most 50 entries are read: the rest of the zeroed page names code 0, absent.
  EXPECT_EQ(table_.Count(), 2);
  // 50 entries read less the one found; the first page skipped none.
  EXPECT_EQ(download_.Skipped(), 49);
}

// Entries start at offset 54 and take 20 bytes: 4 for the name and 8 for either limit. An
// announced 30 is cut to 25, and a reply ending 5 bytes into the third entry yields two.
TEST(GroupLimitsReply, EntriesAreBoundedByCountAndLength) {
  std::vector<uint8_t> r(kGroupDownloadReplyBytes, 0);
  protocol::StoreLe32(r.data(), 22012);
  std::memcpy(r.data() + 10, "Done", 4);
  protocol::StoreLe32(r.data() + 50, 30);  // more than 25
  for (int i = 0; i < 25; ++i) {
    std::memcpy(r.data() + 54 + i * 20, "A", 1);
    protocol::StoreLe64(r.data() + 58 + i * 20, uint64_t(i));
    protocol::StoreLe64(r.data() + 66 + i * 20, uint64_t(-1));
  }
  const GroupLimitsReply all = ReadGroupLimitsReply(r.data(), r.size());
  EXPECT_EQ(all.head.text, "Done");
  ASSERT_EQ(all.entries.size(), 25u);
  EXPECT_EQ(all.entries[3].buyLakhs, 3);
  EXPECT_EQ(all.entries[3].sellLakhs, -1);
  EXPECT_EQ(ReadGroupLimitsReply(r.data(), 54 + 2 * 20 + 5).entries.size(), 2u);
}

}  // namespace
