// The market watch's row actions over a fixture market: the saved touchline
// file (its text, the file dialog's answers, a file that cannot be opened or
// written), "Save &Profile.." in the list's order, and what the movers and
// auction views refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/display_files.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/ui/save_file_chooser.h"

namespace {

namespace fs = std::filesystem;
using platform::ListView;

// Runs the touchline window over three scrips whose saved text can be worked out by hand. Message
// boxes and file dialogs are answered from a rules file written by Script and logged to boxes.txt,
// which Transcript reads back whole. A test therefore notes the log's length before an action and
// looks only at what was added after it.
class RowActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    folder_ = fs::temp_directory_path() / ("row_actions_" + testsupport::UniqueNamespace());
    // The PROFILE subfolder must exist before a save is tried, because the saved files are
    // expected inside it.
    fs::create_directories(folder_ / "PROFILE");
    SetSaveFileInstallFolder(folder_);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.txt").c_str(), 1);
    // The reset follows the change of the environment variable here, in Script and in TearDown;
    // keep that order when adding another setting.
    platform::ResetMessageBoxScript();
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    ResetTouchlineDisplay();
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    Watch().hooks.marketSession = [] { return 3; };
    Watch().profileFolder = folder_ / "PROFILE";
    Watch().userIni = folder_ / "PROFILE" / "KDP.INI";
    ScripMaster().scripMaster.resize(3);
    // One short id, one longer than the saved file's 11 characters, and one for the currency
    // segment, whose prices are written with two decimals.
    const char* ids[] = {"ALPHA", "A_VERY_LONG_SCRIP_ID", "USDINR"};
    for (int i = 0; i < 3; ++i) {
      ScripMasterRecord& s = ScripMaster().scripMaster[static_cast<size_t>(i)];
      s.ScripCode = 500000 + i;
      s.Segment = i == 2 ? 'X' : 'E';
      s.InMarketWatch = 1;
      std::snprintf(s.ScripId, sizeof s.ScripId, "%s", ids[i]);
    }
    profiles_.touchlineColumns.fill(0xFFFF);
    profiles_.touchlineColumns[0] = 0;
    profiles_.touchlineColumns[1] = 7;
    // Four slots for three scrips, so both a hole in the middle and a spare place at the end can
    // be tested.
    for (auto& list : profiles_.scripLists) list.assign(4, -1);
    // A hole in the list: a slot holding -1 is not saved.
    profiles_.scripLists[0] = profiles_.scripLists[1] = {0, -1, 1, 2};
    Watch().profiles = &profiles_;
    RowActions().tradingDate = [] { return std::array<int, 3>{14, 3, 2026}; };
    RowActions().exchangeClock = [] { return std::pair<int, int>{10, 30}; };
    // In hundredths: 1234567 appears in the saved header as 12345.67.
    RowActions().morvalIndex = [] { return 1234567; };

    platform::WndClass wc;
    wc.lpszClassName = "RowActionsOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner_ = platform::CreateWindowEx(0, "RowActionsOwner", "", platform::WS_POPUP, 0, 0, 600, 400, 0, 0, 0, nullptr);
    window_ = CreateTouchlineWindow(owner_);
    ASSERT_NE(window_, 0);
    platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
    const int32_t ltp[] = {10525, 99, 642862};
    for (int i = 0; i < 3; ++i) {
      TouchlineRecord& t = MarketDataTables().Touchline()[static_cast<size_t>(i)];
      // Each price differs from the last price by its own amount (-5, +5, -1, +10, -10), so two
      // columns swapped in the saved text would show up.
      t.BestBuyRate = ltp[i] - 5;
      t.BestSellRate = ltp[i] + 5;
      t.Open = ltp[i] - 1;
      t.High = ltp[i] + 10;
      t.Low = ltp[i] - 10;
      t.LastTradedPrice = ltp[i];
      t.Volume = 100 * (i + 1);
    }
  }
  void TearDown() override {
    if (window_) platform::DestroyWindow(window_);
    // The tests install lambdas that refer to their own local counters, so the whole set of hooks
    // is replaced here.
    RowActions() = RowActionHooks{};
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    SetSaveFileInstallFolder({});
    ResetMarketDataTables();
    ResetScripMaster();
    ResetWatch();
    std::error_code ignored;
    // The overload with an error code doesn't throw when something can't be removed. A symbolic
    // link in the folder is removed itself; its target is left alone.
    fs::remove_all(folder_, ignored);
  }
  void Script(const std::string& rules) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the rules are put to use.
    std::ofstream(folder_ / "script.txt") << rules;
    setenv("KDP_MSGBOX_SCRIPT", (folder_ / "script.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  // When nothing has been logged yet there is no file to read, and the result is an empty string
  // of length 0, which still works as a starting offset.
  std::string Transcript() const {
    std::ifstream in(folder_ / "boxes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void SysCommand(uint32_t command) { platform::SendMessage(window_, platform::WM_SYSCOMMAND, command, 0); }

  fs::path folder_;
  ProfileMasterState profiles_;
  platform::Hwnd owner_ = 0, window_ = 0;
};

TEST_F(RowActionsTest, TheSavedTouchlineFile) {
  // After the id and code come best buy, best sell, open, high, low, last and volume. Equity
  // prices are written as stored, while the currency row is divided by 100: 642862 - 5 = 642857
  // becomes 6428.57. The empty slot between the first two scrips leaves no line.
  EXPECT_EQ(TouchlineSaveText(),
            "Date  = 14-03-26|Time  = 10:30|Index = 12345.67|\n"
            "ALPHA|500000|10520|10530|10524|10535|10515|10525|100|\n"
            "A_VERY_LONG|500001|94|104|98|109|89|99|200|\n"  // the id cut at 11 characters
            "USDINR|500002|6428.57|6428.67|6428.61|6428.72|6428.52|6428.62|300|\n");
}

TEST_F(RowActionsTest, SaveSaysSavedOnlyWhenTheWholeFileIsWritten) {
  // A folder with the chosen name makes the open itself fail.
  fs::create_directories(folder_ / "PROFILE" / "ADIR.SAV");
  // /dev/full opens normally and refuses the data with "no space left". A short text may sit in a
  // buffer until the flush or close, so a save that checked only the open would report success.
  fs::create_symlink("/dev/full", folder_ / "PROFILE" / "FULL.SAV");
  // Each rule answers one dialog, in the order of the cases below, so a new case needs its rule at
  // the same place. "TOUCH" has no extension and is expected to be saved as TOUCH.SAV.
  Script("save \"*\" -> \"TOUCH\" once\n"
         "save \"*\" -> CANCEL once\n"
         "save \"*\" -> \"ADIR.SAV\" once\n"
         "save \"*\" -> \"FULL.SAV\" once\n");
  const std::string profile = (folder_ / "PROFILE").string();
  struct Case {
    const char* what;
    bool saved;
    std::string box;  // "" none
  };
  const Case cases[] = {
      {"written", true, "Touchline data saved in file : " + profile + "/TOUCH.SAV"},
      {"cancelled: nothing, no box", false, ""},
      {"a folder of that name", false, "Can't Open Save-file :  " + profile + "/ADIR.SAV"},
      {"a full disk", false, "Can't Write Save-file :  " + profile + "/FULL.SAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log grows over the whole test, so an earlier case's box would otherwise be found again
    // in a later one.
    const size_t before = Transcript().size();
    EXPECT_EQ(SaveTouchlineFile(), c.saved);
    const std::string boxes = Transcript().substr(before);
    if (c.box.empty()) {
      // Only box entries are looked for, so other lines the dialog may leave in the log don't fail
      // the cancelled case.
      EXPECT_EQ(boxes.find("box "), std::string::npos) << boxes;
    } else {
      EXPECT_NE(boxes.find("text=\"" + c.box + "\""), std::string::npos) << boxes;
    }
    // Checked in both directions: the success text must be there after a full write and absent in
    // the three other cases.
    EXPECT_EQ(boxes.find("Touchline data saved") != std::string::npos, c.saved) << boxes;
  }
  std::ifstream in(folder_ / "PROFILE" / "TOUCH.SAV");
  std::stringstream written;
  written << in.rdbuf();
  // The text can be built a second time and compared, because the date, clock and index hooks give
  // fixed answers.
  EXPECT_EQ(written.str(), TouchlineSaveText());
}

TEST_F(RowActionsTest, SaveProfileKeepsTheListsOrder) {
  // The rows dragged into a new order: 2, 0, 1.
  const ListView list(Watch().list);
  ASSERT_EQ(list.ItemCount(), 3);
  // Writing the item data directly gives the same state as dragged rows: the list's order now
  // differs from the stored profile.
  list.SetItemData(0, 2);
  list.SetItemData(1, 0);
  list.SetItemData(2, 1);
  int saved = 0;
  RowActions().profileSaved = [&] { ++saved; };
  SysCommand(kTouchlineSaveProfileCommand);
  // The rows are stored in the order shown and the rest is filled with -1, so the hole that stood
  // in slot 1 ends up behind the scrips.
  EXPECT_EQ(profiles_.scripLists[1], (std::vector<int32_t>{2, 0, 1, -1}));
  EXPECT_EQ(profiles_.scripLists[0], (std::vector<int32_t>{2, 0, 1, -1}));
  EXPECT_EQ(saved, 1);

  // An empty list changes nothing.
  list.DeleteAllItems();
  SysCommand(kTouchlineSaveProfileCommand);
  // An empty list must stop with the warning before anything is written; otherwise four -1 entries
  // would wipe the stored profile. The saved hook isn't called again either.
  EXPECT_NE(Transcript().find("caption=\"WARNING\" text=\"No Scrip to be profiled\""), std::string::npos);
  EXPECT_EQ(profiles_.scripLists[1], (std::vector<int32_t>{2, 0, 1, -1}));
  EXPECT_EQ(saved, 1);
}

TEST_F(RowActionsTest, TheMoversAndAuctionViewsRefuseWhatTheyCannotDo) {
  int dialogs = 0;
  RowActions().openAddScripDialog = [&](int) { ++dialogs; };
  struct Case {
    const char* what;
    bool movers, auction;
    std::function<void()> act;
    std::string box;
  };
  // Sends the parent the notification the list would send for a key press. The structure is on the
  // stack, which works because SendMessage returns only after the handler is done.
  auto key = [&](uint32_t vk) {
    platform::NmLvKeyDown k;
    k.hdr.hwndFrom = Watch().list;
    k.hdr.idFrom = kTouchlineList;
    k.hdr.code = platform::LVN_KEYDOWN;
    k.wVKey = static_cast<uint16_t>(vk);
    platform::SendMessage(window_, platform::WM_NOTIFY, kTouchlineList, reinterpret_cast<platform::LParam>(&k));
  };
  const Case cases[] = {
      {"save, movers", true, false, [&] { SysCommand(kTouchlineSaveCommand); }, "Can't Save TouchLine for Market Movers!!"},
      {"save, auction", false, true, [&] { SysCommand(kTouchlineSaveCommand); }, "Can't Save TouchLine for Auction!!"},
      {"profile, movers", true, false, [&] { SysCommand(kTouchlineSaveProfileCommand); },
       "Can't Save TouchLine Profile for Market Movers!!"},
      {"profile, auction", false, true, [&] { SysCommand(kTouchlineSaveProfileCommand); },
       "Can't Save TouchLine Profile for Auction!!"},
      {"insert, movers", true, false, [&] { key(platform::VK_INSERT); },
       "Scrip Addition functionality not available for Market Reports!"},
      {"delete, movers", true, false, [&] { key(platform::VK_DELETE); },
       "Scrip Deletion functionality not available for Market Reports!"},
      {"insert, auction: nothing", false, true, [&] { key(platform::VK_INSERT); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WatchState& w = Watch();
    w.moversView = c.movers;
    // The condition covers both views, so it reads (movers or auction) ? 0 : 1. Movers and auction
    // are shown with no numbered profile active.
    w.activeProfile = c.movers || c.auction ? 0 : 1;
    w.marketsCombo = c.auction ? 1 : 0;
    const size_t before = Transcript().size();
    c.act();
    const std::string boxes = Transcript().substr(before);
    // An empty text stands for a refusal without a box: Insert in the auction view does nothing
    // and says nothing.
    if (c.box.empty()) {
      EXPECT_EQ(boxes.find("box "), std::string::npos) << boxes;
    } else {
      EXPECT_NE(boxes.find("text=\"" + c.box + "\""), std::string::npos) << boxes;
    }
  }
  // Counted over all the cases, so a view that showed its refusal and still opened the dialog
  // would fail here.
  EXPECT_EQ(dialogs, 0);
  // In a profile with the " Scrip ID" column, Insert opens the dialog.
  Watch().moversView = false;
  Watch().marketsCombo = 0;
  // With both special views off and profile 1 active, the same key goes through, which shows that
  // the refusals came from the view and not from the way the key is sent.
  Watch().activeProfile = 1;
  key(platform::VK_INSERT);
  EXPECT_EQ(dialogs, 1);
}

}  // namespace
