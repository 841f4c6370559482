// The market watch's profiles over a small scrip master and the real window:
// the profile file reader, "&Default Profile...", adding and removing a scrip,
// and the type-ahead of the scrip combos on the manual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/kernel/clock.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_profiles.h"
#include "workstation/market/watch/watch_state.h"

namespace {

using platform::ListView;

// Scrip ids in scrip master order; the last is 39 characters long.
const std::vector<std::string> kIds = {"AAA", "ABC", "ABD", "BCD", "CAT", std::string(39, 'Z')};

// Each test starts from six scrips, a profile MW # 1 that shows scrips 0 and 3, and a real
// touchline window already filled from it. The state lives in process-wide objects such as Watch()
// and ScripMaster(), so SetUp and TearDown both reset it to keep tests from seeing each other's
// scrips. Watch() holds a pointer to the fixture's own profiles, which is why the window must be
// gone before the fixture is.
class WatchProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    // The process id keeps test processes that run side by side apart. Tests of one process reuse
    // the name, which works because TearDown removes the folder.
    folder = std::filesystem::temp_directory_path() / ("watch_profiles_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    transcript = folder / "boxes.log";
    setenv("KDP_MSGBOX_LOG", transcript.c_str(), 1);
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    ResetWatchProfiles();
    // Boxes that come through this hook are answered with 1 at once and leave no trace. The boxes
    // the tests look for are read from the transcript.
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    Watch().hooks.marketSession = [] { return 3; };
    Watch().profileFolder = folder;
    Watch().userIni = folder / "KDP.INI";
    ScripMaster().scripMaster.resize(kIds.size());
    for (size_t i = 0; i < kIds.size(); ++i) {
      ScripMasterRecord& s = ScripMaster().scripMaster[i];
      s.ScripCode = 500000 + static_cast<int32_t>(i);
      // The id is padded with blanks to 39 characters, so "AAA" is stored with 36 blanks behind it
      // and a lookup by the bare id has to allow for them. Only the last id fills the field by
      // itself.
      std::snprintf(s.ScripId, sizeof s.ScripId, "%-39s", kIds[i].c_str());
      std::snprintf(s.DisplayName, sizeof s.DisplayName, "%s", kIds[i].c_str());
    }
    profiles.touchlineColumns.fill(0xFFFF);
    profiles.touchlineColumns[0] = 0;
    // A list has one slot for each scrip and -1 marks its end. With two scrips set below, four
    // free slots remain for the tests to add to.
    for (auto& list : profiles.scripLists) list.assign(kIds.size(), -1);
    // MW # 1 shows scrips 0 and 3.
    for (size_t l : {0u, 1u}) {
      profiles.scripLists[l][0] = 0;
      profiles.scripLists[l][1] = 3;
    }
    // The marks in the scrip master have to agree with the lists: the tests check that loading and
    // removing clear them again.
    ScripMaster().scripMaster[0].InMarketWatch = ScripMaster().scripMaster[3].InMarketWatch = 1;
    Watch().profiles = &profiles;
    platform::WndClass wc;
    wc.lpszClassName = "WatchProfilesOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner = platform::CreateWindowEx(0, "WatchProfilesOwner", "", platform::WS_POPUP, 0, 0, 600, 400, 0, 0, 0, nullptr);
    window = CreateTouchlineWindow(owner);
    ASSERT_NE(window, 0);
    // The message is handled before SendMessage returns, so the rows are in the list when the test
    // body starts.
    platform::SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
  }
  void TearDown() override {
    // The window is 0 when its creation failed and SetUp stopped at the assertion; TearDown runs
    // all the same.
    if (window) platform::DestroyWindow(window);
    platform::DestroyWindow(owner);
    platform::Message m;
    // Messages left in the queue are thrown away undispatched, so that none reaches the next test.
    while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
    }
    unsetenv("KDP_MSGBOX_LOG");
    ResetWatchProfiles();
    ResetMarketDataTables();
    ResetScripMaster();
    ResetWatch();
    std::filesystem::remove_all(folder);
  }
  std::vector<int> Rows() const {
    // The item data of a row is the scrip's index in the scrip master, so the result shows which
    // scrips are on show and in what order.
    std::vector<int> rows;
    const ListView list(Watch().list);
    for (int r = 0; r < list.ItemCount(); ++r) rows.push_back(static_cast<int>(list.ItemData(r)));
    return rows;
  }
  // The profile's list up to its end mark.
  std::vector<int> Profile(size_t n = 1) const {
    std::vector<int> rows;
    for (int32_t i : profiles.scripLists[n]) {
      if (i == -1) break;
      rows.push_back(i);
    }
    return rows;
  }
  std::string Boxes() const {
    // If no box was written there is no file, and the result is an empty string.
    std::ifstream in(transcript);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void WriteProfileFile(const std::string& bytes) const {
    // Binary mode keeps the carriage returns and line feeds as the test wrote them. The stream is
    // a temporary and closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(folder / "MarketWatch1.spr", std::ios::binary) << bytes;
  }

  // Declared first, so it is there before SetUp makes a window and goes after the other members.
  platform::ScopedWindowSystem system;
  std::filesystem::path folder, transcript;
  ProfileMasterState profiles;
  platform::Hwnd owner = 0, window = 0;
};

TEST(ScripProfileReader, LinesFollowTheFeedCarriageReturnAndLengthRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line is cut at 80 characters: 85 give one line of 80 and one of 5. A line feed right after
  // the 80th character ends that line and adds no empty one, so "S" is the second line and not the
  // third.
  const Case cases[] = {
      {"no final line feed", "AAA\nBCD", {"AAA", "BCD"}},
      {"carriage returns dropped", "AAA\r\nBCD\r\n", {"AAA", "BCD"}},
      {"a file ending in a carriage return", "AAA\r", {"AAA"}},
      {"an empty line", "AAA\n\nBCD\n", {"AAA", "", "BCD"}},
      {"a line of 85 goes on as a second line", std::string(85, 'Q') + "\n", {std::string(80, 'Q'), "QQQQQ"}},
      {"exactly 80", std::string(80, 'R') + "\nS", {std::string(80, 'R'), "S"}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScripProfileLines(c.bytes), c.lines) << c.name;
}

TEST_F(WatchProfiles, TheDefaultProfileIsReadAgainFromItsFile) {
  // Unknown ids skipped, an id of 45 characters cut to its first 39.
  WriteProfileFile("CAT\r\nNOSUCH\r\n" + std::string(45, 'Z') + "\r\nABC");
  // CAT is scrip 4, the cut id is scrip 5 and ABC is scrip 1. The rows keep the order of the file,
  // not that of the scrip master, and the last line counts without a line feed.
  LoadWatchProfileFile();
  EXPECT_EQ(Rows(), (std::vector<int>{4, 5, 1}));
  EXPECT_EQ(Profile(), (std::vector<int>{4, 5, 1}));
  // Scrip 0 was in the profile from SetUp but is not in the file, so its mark must go; CAT's must
  // come.
  EXPECT_EQ(int16_t(ScripMaster().scripMaster[0].InMarketWatch), 0);
  EXPECT_EQ(int16_t(ScripMaster().scripMaster[4].InMarketWatch), 1);
  EXPECT_TRUE(ProfilingWindow().profileReloaded);
  // The count is that of the rows, 3, not of the four lines in the file.
  EXPECT_EQ(platform::GetWindowText(window), "Advance Touchline -- MW # 1 (Count :3)");

  // No file: the box, then an empty profile.
  std::filesystem::remove(folder / "MarketWatch1.spr");
  LoadWatchProfileFile();
  EXPECT_NE(Boxes().find("Error Reading File"), std::string::npos) << Boxes();
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Profile().empty());
}

TEST_F(WatchProfiles, AddingAndRemovingFollowTheSelectionAndTheProfile) {
  const ListView list(Watch().list);
  ASSERT_EQ(Rows(), (std::vector<int>{0, 3}));
  // Adding takes an index in the scrip master, while removing further down takes a row of the
  // list.
  AddScripToProfile(4);  // no selection: at the end
  EXPECT_EQ(Rows(), (std::vector<int>{0, 3, 4}));
  // Row 1 holds scrip 3, so the next scrip goes in between 0 and 3.
  list.Select(1);
  AddScripToProfile(1);  // before the selected row
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(Profile(), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(int16_t(ScripMaster().scripMaster[1].InMarketWatch), 1);
  EXPECT_EQ(platform::GetWindowText(window), "Advance Touchline -- MW # 1 (Count :4)");

  // Row -1, as when nothing is selected, is ignored.
  RemoveScripFromProfile(-1);
  EXPECT_EQ(Rows().size(), 4u);
  RemoveScripFromProfile(2);  // scrip 3
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(Profile(), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(int16_t(ScripMaster().scripMaster[3].InMarketWatch), 0);

  // A row whose scrip the rows on show do not hold: the box, nothing changes.
  int32_t removed = -2;
  // The start value -2 is no index, so a hook that was not called can be told from one handed -1.
  ProfilingWindow().removeProfiledScrip = [&](int32_t index) { removed = index; };
  // Puts scrip 2 in the list control alone, behind the window's back, so that the control and the
  // profile disagree on row 3.
  list.InsertCallbackItem(3, 2);
  RemoveScripFromProfile(3);
  EXPECT_NE(Boxes().find("DID GOT THE INDEX while deleting"), std::string::npos) << Boxes();
  // The hook still gets scrip 2, although the row stays and the profile is untouched.
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 4, 2}));
  EXPECT_EQ(Profile(), (std::vector<int>{0, 1, 4}));
}

TEST_F(WatchProfiles, TypeAheadSelectsByPrefixUntilItsTimerEmptiesIt) {
  // Set up before the first key, so that the type-ahead's timer runs on this clock and the test
  // decides when it is due.
  platform::ScopedManualClock clock;
  const platform::Hwnd combo =
      platform::CreateWindowEx(0, platform::WC_COMBOBOX, "", platform::WS_CHILD | platform::CBS_DROPDOWNLIST | platform::CBS_OWNERDRAWFIXED,
                               0, 0, 100, 100, owner, static_cast<platform::HMenu>(kAddScripCombo), 0, nullptr);
  const platform::ComboBox box(combo);
  // The combo is owner-drawn and its items carry only data. Item i stands for scrip i, so CurSel()
  // below can be read as an index in the scrip master.
  for (size_t i = 0; i < kIds.size(); ++i) box.AddData(i);
  InstallAddScripComboTypeAhead(combo);
  // Letters are typed in lower case and the prefix comes back in upper case, which is how it
  // matches the ids.
  auto type = [&](char c) { platform::SendMessage(combo, platform::WM_CHAR, static_cast<platform::WParam>(c), 0); };
  type('a');
  type('b');
  EXPECT_EQ(TypedScripPrefix(), "AB");
  EXPECT_EQ(box.CurSel(), 1);  // "ABC", the first with the prefix
  type('d');
  EXPECT_EQ(box.CurSel(), 2);
  // 1.5 seconds after the first letter the prefix is emptied; the next starts anew.
  clock->Advance(std::chrono::milliseconds(1499));
  // Moving the clock only makes the timer due; pumping delivers it. At 1499 ms the prefix must
  // still be there, at 1501 ms it must be gone.
  platform::PumpMessages();
  EXPECT_EQ(TypedScripPrefix(), "ABD");
  clock->Advance(std::chrono::milliseconds(2));
  platform::PumpMessages();
  EXPECT_EQ(TypedScripPrefix(), "");
  type('c');
  EXPECT_EQ(box.CurSel(), 4);
  clock->Advance(std::chrono::milliseconds(1600));
  platform::PumpMessages();

  // 39 typed: the dialog's combo starts again, the window's ignores the rest.
  for (int i = 0; i < 39; ++i) type('z');
  // 39 letters are the whole of the last id, so scrip 5 is selected and the prefix is full.
  EXPECT_EQ(box.CurSel(), 5);
  type('a');
  EXPECT_EQ(TypedScripPrefix(), "A");
  clock->Advance(std::chrono::milliseconds(1600));
  // Both combos type into the one prefix, so it is emptied before the window's combo takes its
  // turn.
  platform::PumpMessages();
  const platform::Hwnd watchCombo = platform::GetDlgItem(window, kWatchScripCombo);  // the window installed its type-ahead
  for (int i = 0; i < 40; ++i)
    platform::SendMessage(watchCombo, platform::WM_CHAR, static_cast<platform::WParam>('z'), 0);
  // The 40th letter was dropped, where the dialog's combo would have started a new prefix with it.
  EXPECT_EQ(TypedScripPrefix(), std::string(39, 'Z'));
  EXPECT_EQ(platform::ComboBox(watchCombo).CurSel(), 5);
  // One second is enough here, while the dialog's combo still kept its prefix after 1499 ms.
  clock->Advance(std::chrono::milliseconds(1000));
  platform::PumpMessages();
  EXPECT_EQ(TypedScripPrefix(), "");
  platform::DestroyWindow(combo);
}

}  // namespace
