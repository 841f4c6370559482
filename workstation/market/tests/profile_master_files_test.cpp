/*
 * Runs the loaders of the workstation's profile files against files written into a temporary
 * installation and checks the tables they fill. A fixture prepares the master state so that the
 * loaders find those files and their message boxes are recorded. The tests write a file, call one
 * loader, then read the tables, and for colours and scrip lists also the files the loader wrote
 * back. Scrip profiles need the scrip master filled first, because their lists hold row indices
 * into it.
 */
#include <gtest/gtest.h>

#include "platform/files/profile.h"
#include "workstation/market/master_text.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/market/tests/market_test_support.h"

namespace {

using markettest::BoxRecorder;
using markettest::Prepare;
using markettest::TempInstall;

struct ProfileFixture {
  TempInstall install;
  BoxRecorder boxes;
  ScripMasterState state;
  ProfileMasterState profiles;
  ProfileFixture() { Prepare(state, install, boxes); }
  // The rows are sorted after the last append, so an index taken during the loop would not
  // survive. Tests therefore turn a list's index back into an id rather than expect fixed numbers.
  void Scrips(std::vector<std::string> ids) {
    for (const std::string& id : ids) {
      ScripMasterRecord& r = state.scripMaster[size_t(AppendScripRecord(state))];
      SetPadded(r.ScripId, id, 39);
    }
    SortRows(state.scripMaster, CompareScripId);
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(install.Root() / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST(LoadWindowMaster, OffersEveryLineItReads) {
  ProfileFixture f;
  std::string lines;
  for (int i = 1; i <= 7; ++i) lines += std::to_string(100 + i) + "|WINDOW" + std::to_string(i) + "|Y|N\r\n";
  f.install.Write("Profile/WINDOW.MAS", lines);
  LoadWindowMaster(f.state, f.profiles);
  ASSERT_EQ(f.profiles.windowMasterCount, 6);  // at most six rows, and the last read is offered
  EXPECT_EQ(uint16_t(f.profiles.windowMaster[5].Id), 106);
  EXPECT_STREQ(f.profiles.windowMaster[5].Name, "WINDOW6");
  EXPECT_EQ(f.profiles.windowMaster[5].Flag1, 'Y');
  EXPECT_EQ(f.profiles.windowMaster[5].Flag2, 'N');
}

TEST(LoadColumnMaster, SkipsEmptyFieldsAndCountsTouchlineColumns) {
  ProfileFixture f;
  f.install.Write("Profile/COLUMN.MAS", "1|1|Scrip Code|60\n2|1|Scrip Id|90\n3||Caption|70\n4|2|Other|50\n");
  f.profiles.columnMaster[2].Width = 33;
  LoadColumnMaster(f.state, f.profiles);
  ASSERT_EQ(f.profiles.columnMasterCount, 4);
  EXPECT_EQ(uint16_t(f.profiles.columnMaster[2].Kind), 0);          // from the caption's text
  EXPECT_STREQ(f.profiles.columnMaster[2].Caption, "70");  // from the width's text
  EXPECT_EQ(uint16_t(f.profiles.columnMaster[2].Width), 33);         // kept
  CountColumnsPerWindow(f.profiles);
  EXPECT_EQ(f.profiles.touchlineColumnCount, 2);
}

TEST(OpenColourProfile, AppliesDefaultsAndTheTimeAndSaleResetOnce) {
  ProfileFixture f;
  std::string cells;
  for (int i = 0; i < 95; ++i) cells += (i == 5 ? "0" : std::to_string(1000 + i)) + "\r\n";
  f.install.Write("Profile/default.cpr", cells);
  OpenColourProfile(f.state, f.profiles);
  EXPECT_EQ(f.profiles.colourTable[0][5], 0xFF0000u);  // 0 in the file: the default
  EXPECT_EQ(f.profiles.colourTable[0][6], 1006u);
  EXPECT_EQ(f.profiles.colourTable[4][1], 0x008000u);  // reset: the time-and-sale defaults
  // The lines fill the table in rows of ten, so [9][5] would be the line with index 95, the first
  // one the file lacks.
  EXPECT_EQ(f.profiles.colourTable[9][5], 0u);         // beyond the file's 95 lines
  std::string ini = (f.install.Root() / "PROFILE/KDP.INI").string();
  char flag[4] = {};
  platform::GetPrivateProfileString("TNS", "TIME & SALE", "", flag, sizeof flag, ini.c_str());
  EXPECT_STREQ(flag, "N");
  EXPECT_EQ(f.Read("Profile/default.cpr").substr(0, 12), "1000\r\n1001\r\n");
  // The next start takes the file's values.
  ProfileMasterState again;
  OpenColourProfile(f.state, again);
  EXPECT_EQ(again.colourTable[4][1], 0x008000u);  // as rewritten
  EXPECT_EQ(again.colourTable[0][5], 0xFF0000u);
}

TEST(LoadScripProfile, FillsTheThreeListsFromCopiesOfTheDefault) {
  ProfileFixture f;
  f.Scrips({"ALPHA", "BETA", "GAMMA", "DELTA"});
  // NOSUCH is not in the scrip master and leaves no gap, so ALPHA follows GAMMA directly. The x
  // stands at position 45, past the 39 characters compared.
  f.install.Write("Profile/default.spr", "GAMMA\r\nNOSUCH\r\nALPHA" + std::string(40, ' ') + "x\r\n");
  // This file exists beforehand and keeps its own content; only the missing MarketWatch files are
  // made.
  f.install.Write("Profile/MarketWatch3.spr", "BETA\nGAMMA\n");
  LoadScripProfile(f.state, f.profiles, f.install.Root() / "Profile/MarketWatch1.spr");
  EXPECT_EQ(f.Read("Profile/MarketWatch1.spr"), f.Read("Profile/default.spr"));
  EXPECT_TRUE(std::filesystem::exists(f.install.Root() / "Profile/MarketWatch2.spr"));
  auto id = [&](int32_t index) { return std::string(TrimRightBlanks(TextOf(f.state.scripMaster[size_t(index)].ScripId))); };
  const auto& lists = f.profiles.scripLists;
  EXPECT_EQ(id(lists[1][0]), "GAMMA");
  EXPECT_EQ(id(lists[1][1]), "ALPHA");  // only the first 39 characters count
  EXPECT_EQ(lists[1][2], -1);
  EXPECT_EQ(lists[2][0], -1);
  EXPECT_EQ(id(lists[3][0]), "BETA");
  EXPECT_EQ(id(lists[3][1]), "GAMMA");
  EXPECT_EQ(lists[0], lists[1]);
  // GAMMA stands in several lists, yet the value is 1: it is a mark, not a count.
  EXPECT_EQ(int16_t(f.state.scripMaster[size_t(lists[3][1])].InMarketWatch), 1);
}

TEST(LoadScripProfile, SaysSoWhenNoProfileOpens) {
  ProfileFixture f;
  f.Scrips({"ALPHA"});
  LoadScripProfile(f.state, f.profiles, f.install.Root() / "Profile/MarketWatch1.spr");
  EXPECT_TRUE(f.boxes.Saw("Error Reading Scrip Profile File"));
  for (const auto& list : f.profiles.scripLists) EXPECT_EQ(list, std::vector<int32_t>(1, -1));
}

TEST(LoadColumnProfile, ReadsIdsUpToTheEndOfTheFile) {
  ProfileFixture f;
  f.profiles.touchlineColumns.fill(7);
  // The length is given because the second byte is zero and would end a plain C string. The pairs
  // are read low byte first: 02 01 gives 0x0102.
  f.install.Write("Profile/default.clp", std::string("\x01\x00\x02\x01\xFF\xFF\x09", 7));
  LoadColumnProfile(f.state, f.profiles, "default.clp");
  EXPECT_EQ(f.profiles.touchlineColumns[0], 1);
  EXPECT_EQ(f.profiles.touchlineColumns[1], 0x0102);
  EXPECT_EQ(f.profiles.touchlineColumns[2], 0xFFFF);
  EXPECT_EQ(f.profiles.touchlineColumns[3], 7);  // the odd byte is no value
  LoadColumnProfile(f.state, f.profiles, "missing.clp");
  EXPECT_TRUE(f.boxes.Saw("Opening Column Profile File Failed"));
}

}  // namespace
