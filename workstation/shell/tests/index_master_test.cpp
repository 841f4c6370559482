/*
 * Builds index master files in memory from 32-byte records and checks how they are parsed, shown
 * and loaded. Record lays out the bytes that ParseIndexMaster takes apart again. The load test
 * goes through a real file into the shared name tables, which have to be reset and given free rows
 * before LoadIndexMaster fills them.
 */
#include "workstation/shell/index_master.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace {

std::string Record(uint32_t code, const char* shortName, const char* longName) {
  std::string r(32, '\0');
  // The code takes bytes 0 to 3 and the short name starts at 4. At most six characters are copied,
  // so byte 10 stays NUL. The long name fills the last 21 bytes, padded with blanks.
  std::memcpy(r.data(), &code, 4);
  std::memcpy(r.data() + 4, shortName, std::min<size_t>(std::strlen(shortName), 6));
  std::string padded(longName);
  padded.resize(21, ' ');
  std::memcpy(r.data() + 11, padded.data(), 21);
  return r;
}

TEST(IndexMaster, RecordsOfThirtyTwoBytesWithDoubledAmpersands) {
  // Three records make 96 bytes, and the four left over form no entry. The third name doubles to
  // "A&&B&&C&&D&&E&&F&&G", 19 characters. A twentieth would be half of the next pair, so the cut
  // falls before it.
  std::string bytes = Record(1, "MORVAL", "MORVAL SENSITIVE") + Record(2, "METAL", "METAL & MINING") +
                      Record(3, "BANK", "A&B&C&D&E&F&G&H&I&J&") + std::string(4, 'x');  // 100 bytes
  ASSERT_EQ(bytes.size(), 100u);
  const std::vector<IndexMasterEntry> e = ParseIndexMaster(bytes);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(uint32_t(e[0].code), 1u);
  EXPECT_STREQ(e[0].shortName, "MORVAL");
  EXPECT_STREQ(e[1].longName, "METAL & MINING");
  EXPECT_STREQ(e[1].displayName, "METAL && MINING");
  // Cut at 20 characters without splitting a pair.
  EXPECT_STREQ(e[2].displayName, "A&&B&&C&&D&&E&&F&&G");
  EXPECT_EQ(IndexDisplayName("NO AMPERSAND   "), "NO AMPERSAND");
}

TEST(IndexMaster, FiftyOneRecordsFillTheFiftyRowsOnly) {
  std::string bytes;
  for (uint32_t c = 1; c <= 51; ++c) bytes += Record(c, "IDX", "INDEX");
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("SNPINDICES_" + std::to_string(::getpid()) + ".Mas");
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  ResetNameTables();
  InitIndexWindowRows();
  ScripMasterState master;
  ASSERT_TRUE(LoadIndexMaster(master, file));
  // The master keeps all 51 entries while the window table stops at 50. Code 51 is thus found at
  // position 50 of the master but has no window row.
  EXPECT_EQ(NameTables().indexMaster.size(), 51u);
  EXPECT_EQ(int32_t(NameTables().indexTable.rows[49].indexCode), 50);
  EXPECT_EQ(NameTables().indexTable.count, 50);
  EXPECT_EQ(FindIndexWindowRow(50), 49);
  EXPECT_EQ(FindIndexWindowRow(51), -1);
  EXPECT_TRUE(NameTables().indexMasterLoaded);
  EXPECT_EQ(FindIndexByCode(51), 50);
  std::filesystem::remove(file);
  std::vector<std::string> boxes;
  master.showBox = [&](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
    boxes.emplace_back(text);
    return 1;
  };
  // With the file removed, the second load must fail, show one box and take back the loaded flag
  // set by the first.
  EXPECT_FALSE(LoadIndexMaster(master, file));
  EXPECT_FALSE(NameTables().indexMasterLoaded);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Error Opening [", 0), 0u);
}

}  // namespace
