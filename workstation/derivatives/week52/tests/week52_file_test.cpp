/*
 * Exercises the life of the 52-week file on real files in a temporary folder. The plain tests
 * cover parsing, formatting and the ranked list in memory; the fixture tests cover the choice
 * between day file and 52-week file, then a load into the touchline followed by a write back.
 * Steps within a fixture test build on the files left by the steps before them, so their order
 * matters.
 */
#include "workstation/derivatives/week52/week52_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
  std::stringstream s;
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class Week52Folder : public ::testing::Test {
 protected:
  // The process id keeps parallel test runs apart, and the removal first clears what an aborted
  // run with the same id may have left.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp_week52_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST(Week52Lines, ParseKeepsFieldsAndWriteGivesTheLineBack) {
  WeekHighLowRecord r;
  ParseWeekHighLowLine("000501,A,12345,1,2,11111,13579,15000,9000,12Mar2026,01Jan2026,CARRIED,3,7", r);
  EXPECT_EQ(r.scripCode, 501);
  EXPECT_EQ(r.marker, 'A');
  EXPECT_EQ(r.previousClose, 12345);
  EXPECT_EQ(r.lowerCircuit, 11111);
  EXPECT_EQ(r.upperCircuit, 13579);
  EXPECT_STREQ(r.highDate, "12Mar2026");
  EXPECT_EQ(r.rank, 3);
  EXPECT_EQ(r.field13, 7);
  // The code is padded back to six digits, so 501 reads 000501 again, and the line gains its
  // newline.
  EXPECT_EQ(FormatWeekHighLowLine(r), "000501,A,12345,1,2,11111,13579,15000,9000,12Mar2026,01Jan2026,CARRIED,3,7\n");
  // Missing fields keep their first values; texts are cut to their widths.
  WeekHighLowRecord s;
  // Only twelve fields are given, so rank and field13 keep their 0. A char[10] date holds nine
  // characters and its terminator, and field11 holds thirteen.
  ParseWeekHighLowLine("42, ,-5,,,7,8,9,10,0123456789AB,x,ABCDEFGHIJKLMNOPQ", s);
  EXPECT_EQ(s.previousClose, -5);
  EXPECT_STREQ(s.highDate, "012345678");
  EXPECT_STREQ(s.field11, "ABCDEFGHIJKLM");
  EXPECT_EQ(s.rank, 0);
  EXPECT_EQ(s.field13, 0);
}

TEST(Week52Ranks, TwelveRanksKeepTheTenBestInOrderAndTiesInFileOrder) {
  Week52TableState t;
  ClearRankedScripList(t);
  // Worst rank first: 12 down to 3 fill the ten places, then 2 pushes out 12 and 1 pushes out 11.
  for (int r = 12; r >= 1; --r) AddRankedScrip(t, 100 + r, r);
  ASSERT_EQ(t.rankedCount, 10);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(t.ranked[size_t(k)].rank, k + 1);
  // The list now holds ranks 1 to 10, so 11 would land behind the last place and is refused.
  EXPECT_EQ(AddRankedScrip(t, 999, 11), 0);
  ClearRankedScripList(t);
  AddRankedScrip(t, 1, 5);
  AddRankedScrip(t, 2, 5);
  AddRankedScrip(t, 3, 2);
  EXPECT_EQ(t.ranked[0].masterIndex, 3);
  EXPECT_EQ(t.ranked[1].masterIndex, 1);
  EXPECT_EQ(t.ranked[2].masterIndex, 2);
  // An unused place is recognised by a master index of -1.
  EXPECT_EQ(t.ranked[3].masterIndex, -1);
}

TEST_F(Week52Folder, TheFileChoiceOfItsFourCases) {
  const fs::path day = folder_ / "DP161226", week = folder_ / "52WHLC";
  // Neither: nothing to load.
  EXPECT_FALSE(Prepare52WeekFile(folder_ / "DP161226", folder_ / "52WHLC", "161226"));
  // A stale 52WHLC alone is deleted.
  Write(week, "151226\n000501,A,1,0,0,0,0,0,0,,,,0,0\n");
  // The stamp 151226 differs from the wanted 161226, so the file counts as an earlier day's.
  EXPECT_FALSE(Prepare52WeekFile(folder_ / "DP161226", folder_ / "52WHLC", "161226"));
  EXPECT_FALSE(fs::exists(week));
  // The day file alone becomes 52WHLC, stamped.
  Write(day, "HEADER OF THE DAY FILE\n000501,A,1,0,0,0,0,0,0,,,,0,0\n");
  ASSERT_EQ(Prepare52WeekFile(folder_ / "DP161226", folder_ / "52WHLC", "161226"), week);
  EXPECT_FALSE(fs::exists(day));
  // The stamp and its comma replace exactly seven characters, "HEADER ", and leave the length of
  // the file unchanged.
  EXPECT_EQ(Read(week), "161226,OF THE DAY FILE\n000501,A,1,0,0,0,0,0,0,,,,0,0\n");
  // A current 52WHLC alone loads; with a new day file that one is dropped.
  EXPECT_EQ(Prepare52WeekFile(folder_ / "DP161226", folder_ / "52WHLC", "161226"), week);
  Write(day, "NEW\n");
  EXPECT_EQ(Prepare52WeekFile(folder_ / "DP161226", folder_ / "52WHLC", "161226"), week);
  EXPECT_FALSE(fs::exists(day));
  // The old data row is still there, so the day file was dropped and not adopted.
  EXPECT_NE(Read(week).find("000501"), std::string::npos);
}

TEST_F(Week52Folder, LoadSeedsTheTouchlineAndTheCloseWritesTheDateFirst) {
  ScripMasterState m;
  for (int32_t code : {501, 502}) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    m.scripCodeMap.push_back({code, int32_t(m.scripMaster.size())});
    m.scripMaster.push_back(r);
  }
  // Touchline rows run parallel to the master: 501 is row 0 and 502 is row 1.
  std::vector<TouchlineRecord> touch(2);
  touch[0].Week52Row = touch[1].Week52Row = -1;
  touch[1].Close = 777;
  const fs::path week = folder_ / "52WHLC";
  Write(week,
        "161226,header\n"
        "000501,A,12000,0,0,10800,13200,15000,9000,12Mar2026,01Jan2026,X,2,0\n"
        "000777,B,5,0,0,0,0,0,0,,,,1,0\n"  // not in the master: kept, touches nothing
        "000001,I,2500000,0,0,0,0,0,0,,,,0,0\n"
        "000502,A,3000,0,0,2700,3300,0,0,,,,1,0");  // no newline at the end
  Week52TableState t;
  std::vector<std::pair<int32_t, int32_t>> indexCloses;
  // The false is marketBeforeOpen, which keeps the load from overwriting Close.
  Week52Sources s{m, touch, false, [&](int32_t code, int32_t close) { indexCloses.push_back({code, close}); }};
  ASSERT_EQ(Load52WeekFile(week, t, s), Week52Load::kLoaded);
  EXPECT_TRUE(t.loaded);
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(touch[0].ReferenceClose, 12000);
  EXPECT_EQ(touch[0].LowerCircuit, 10800);
  EXPECT_EQ(touch[0].Week52Row, 0);
  EXPECT_EQ(touch[1].Close, 777);  // the market is open: the close stays
  // Week52Row counts data lines from 0 without the header, so 502 on the fourth data line gets 3.
  EXPECT_EQ(touch[1].Week52Row, 3);
  // 502 with rank 1 leads 501 with rank 2. 000777 also has rank 1 but is not in the master, so it
  // never enters the list.
  EXPECT_EQ(t.ranked[0].masterIndex, 1);
  EXPECT_EQ(t.ranked[1].masterIndex, 0);
  EXPECT_EQ(indexCloses, (std::vector<std::pair<int32_t, int32_t>>{{1, 2500000}}));
  t.rows[3].lowerCircuit = 2650;  // a circuit broadcast of the day
  ASSERT_TRUE(Write52WeekFile(week, "161226", t));
  EXPECT_EQ(Read(week),
            "161226\n"
            "000501,A,12000,0,0,10800,13200,15000,9000,12Mar2026,01Jan2026,X,2,0\n"
            "000777,B,5,0,0,0,0,0,0,,,,1,0\n"
            "000001,I,2500000,0,0,0,0,0,0,,,,0,0\n"
            "000502,A,3000,0,0,2650,3300,0,0,,,,1,0\n");
  EXPECT_FALSE(fs::exists(folder_ / "52WHLC.new"));
  Write(week, "161226\n");
  Week52TableState empty;
  // A stamp line alone is a readable file without data, reported differently from a file that
  // cannot be opened.
  EXPECT_EQ(Load52WeekFile(week, empty, s), Week52Load::kNoRows);
  EXPECT_EQ(Load52WeekFile(folder_ / "none", empty, s), Week52Load::kUnreadable);
  // The folder does not exist, so the temporary file cannot be created.
  EXPECT_FALSE(Write52WeekFile(folder_ / "no_folder" / "52WHLC", "161226", t));
}

}  // namespace
