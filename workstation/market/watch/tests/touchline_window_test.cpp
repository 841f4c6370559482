// The market watch window over a small fixture market: the "SH&ORTMKT"
// command shows the top gainers of group "A", a header click sorts them, a
// profile button brings the profile back, and closing the window keeps the
// list's column order in "Column.rsp".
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
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/display_files.h"
#include "workstation/market/watch/movers.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_state.h"

namespace {

using platform::ListView;

// Opens the watch window over six scrips and drives it with the messages a user's actions would
// send. The profile belongs to the fixture and the watch state only points to it, so the window
// can change it and the tests can read the result.
class WatchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("watch_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    // TearDown does not reset the display state, so whatever an earlier test left there is cleared
    // here.
    ResetTouchlineDisplay();
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    Watch().hooks.marketSession = [] { return 3; };
    // The column order is saved in this folder, so both it and the settings file vanish with the
    // folder in TearDown.
    Watch().profileFolder = folder;
    Watch().userIni = folder / "KDP.INI";
    // Scrips 0..5: group "A" but 4 (a 600000 code) and 5 (group "B").
    const int32_t ltp[] = {10500, 10100, 9800, 10000, 10300, 11000};
    ScripMaster().scripMaster.resize(6);
    for (int i = 0; i < 6; ++i) {
      ScripMasterRecord& s = ScripMaster().scripMaster[static_cast<size_t>(i)];
      // Scrip 4 rises by 3 % and scrip 5 by 10 %, so both would rank among the gainers if the code
      // and the group did not keep them out.
      s.ScripCode = i == 4 ? 600001 : 500000 + i;
      s.Segment = 'C';
      s.InMarketWatch = 1;
      std::snprintf(s.ScripId, sizeof s.ScripId, "S%d", i);
      // The group is three characters padded with blanks; no terminator is copied.
      std::memcpy(s.Group, i == 5 ? "B  " : "A  ", 3);
    }
    // 0xFFFF marks an unused column slot. The three columns in use sit at positions 0 to 2, so
    // position 2 in the tests below is column 15, the percent change.
    profiles.touchlineColumns.fill(0xFFFF);
    const uint16_t columns[] = {0, 7, 15};
    std::copy(std::begin(columns), std::end(columns), profiles.touchlineColumns.begin());
    // -1 marks an empty slot, and each of the six is then filled for the first two lists.
    for (auto& list : profiles.scripLists) list.assign(6, -1);
    for (int i = 0; i < 6; ++i) profiles.scripLists[0][static_cast<size_t>(i)] = profiles.scripLists[1][static_cast<size_t>(i)] = i;
    Watch().profiles = &profiles;

    platform::WndClass wc;
    wc.lpszClassName = "WatchWindowOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner = platform::CreateWindowEx(0, "WatchWindowOwner", "", platform::WS_POPUP, 0, 0, 600, 400, 0, 0, 0, nullptr);
    window = CreateTouchlineWindow(owner);
    ASSERT_NE(window, 0);
    // SetUp creates no market maps itself, so the prices can only be written once creating the
    // window has made them. With a close of 10000 the changes are +5, +1, -2, 0, +3 and +10 %.
    for (int i = 0; i < 6; ++i) {
      MarketDataTables().Touchline()[static_cast<size_t>(i)].Close = 10000;
      MarketDataTables().Touchline()[static_cast<size_t>(i)].LastTradedPrice = ltp[i];
      MarketDataTables().ScripDetail()[static_cast<size_t>(i)].NumberOfTrades = 1;
    }
  }
  void TearDown() override {
    // The window goes first, because closing it writes the column order using the watch state and
    // the folder removed below. A test that closes it itself sets the handle to 0 so that it is
    // not destroyed twice.
    if (window) platform::DestroyWindow(window);
    ResetMarketDataTables();
    ResetScripMaster();
    ResetWatch();
    std::filesystem::remove_all(folder);
  }
  std::vector<int> Rows() const {
    std::vector<int> rows;
    const ListView list(Watch().list);
    // The item data is the scrip's index in the scrip master, so the result gives the scrips in
    // the order shown.
    for (int r = 0; r < list.ItemCount(); ++r) rows.push_back(static_cast<int>(list.ItemData(r)));
    return rows;
  }
  std::string Caption() const { return platform::GetWindowText(window); }
  // Builds the notification the list would send to its parent. SendMessage returns only after it
  // is handled, so the structure can live on the stack. The column is a position, not a column
  // number.
  void ClickHeader(int column) {
    platform::NmListView click;
    click.hdr.hwndFrom = Watch().list;
    click.hdr.idFrom = kTouchlineList;
    click.hdr.code = platform::LVN_COLUMNCLICK;
    click.iSubItem = column;
    platform::SendMessage(window, platform::WM_NOTIFY, kTouchlineList, reinterpret_cast<platform::LParam>(&click));
  }

  // Declared ahead of the window handles and alive through SetUp and TearDown, as both need the
  // window system.
  platform::ScopedWindowSystem system;
  std::filesystem::path folder;
  ProfileMasterState profiles;
  platform::Hwnd owner = 0, window = 0;
};

TEST_F(WatchWindow, ShortMarketShowsGainersSortsAndGoesBackToTheProfile) {
  platform::SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
  ASSERT_EQ(Caption(), "Advance Touchline -- MW # 1 (Count :6)");

  // Gainers of "A" only, highest first: not the 600000 code, not group "B".
  platform::SendMessage(window, platform::WM_COMMAND, 8067, 0);
  // Of group "A", scrip 0 has +5 % and scrip 1 has +1 %. Scrip 2 fell and scrip 3 is unchanged, so
  // neither is a gainer.
  EXPECT_EQ(Caption(), "Advance Touchline - Top Gainers : A Group - Count 2");
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));

  // In the movers view a header click sorts nothing: the ranking stands.
  ClickHeader(2);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(ListView(Watch().list).HeaderImage(2), kSortImageNone);

  // MW # 1 again: its rows and caption, the header images cleared.
  platform::SendMessage(window, platform::WM_COMMAND, 8037, 0);
  EXPECT_EQ(Caption(), "Advance Touchline -- MW # 1 (Count :6)");
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(ListView(Watch().list).HeaderImage(2), kSortImageNone);

  // There the "% Change" header sorts: lowest first on the first click.
  ClickHeader(2);
  // By percent change: -2, 0, +1, +3, +5, +10. Scrips 4 and 5 take part again because the profile
  // is not limited by code or group.
  EXPECT_EQ(Rows(), (std::vector<int>{2, 3, 1, 4, 0, 5}));
  EXPECT_EQ(ListView(Watch().list).HeaderImage(2), kSortImageAscending);

  // Closing keeps the column order; the next window starts from it.
  ASSERT_TRUE(ListView(Watch().list).SetColumnOrder({2, 0, 1}));
  platform::DestroyWindow(window);
  window = 0;
  std::ifstream in(folder / "Column.rsp", std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), "2|0|1|");
  // The flag is part of the watch state and outlives the window; clearing it lets the new window
  // go through its first show again.
  Watch().firstShowDone = false;
  window = CreateTouchlineWindow(owner);
  EXPECT_EQ(ListView(Watch().list).ColumnOrder(), (std::vector<int>{2, 0, 1}));
  // The profile's columns were 0, 7, 15; taken in the order 2, 0, 1 they become 15, 0, 7.
  EXPECT_EQ(profiles.touchlineColumns[0], 15);
  EXPECT_EQ(profiles.touchlineColumns[1], 0);
  EXPECT_EQ(profiles.touchlineColumns[2], 7);
}

TEST_F(WatchWindow, TheGroupComboFirstItemEmptiesTheMovers) {
  platform::SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
  platform::SendMessage(window, platform::WM_COMMAND, 8067, 0);
  ASSERT_EQ(Rows().size(), 2u);
  const platform::ComboBox groups(platform::GetDlgItem(window, 8044));
  // Setting the selection from code sends no notification, so the change is reported by hand, with
  // the notification code in the high word of the parameter and the control's id in the low word.
  auto choose = [&](int item) {
    groups.SetCurSel(item);
    platform::SendMessage(window, platform::WM_COMMAND,
                          static_cast<platform::WParam>(platform::CBN_SELCHANGE) << 16 | 8044, 0);
  };
  choose(0);  // "- Group -"
  EXPECT_TRUE(Rows().empty());
  choose(2);  // "B"
  // Scrip 5 is the only one in group "B". Choosing it after the empty view shows that the first
  // item does not end the movers view.
  EXPECT_EQ(Rows(), (std::vector<int>{5}));
}

// Pictures of a live watch for people reading a headless run: the profile in
// the advance and the classic view, then the top gainers; the cells flash
// where the values moved since the previous update.
TEST_F(WatchWindow, ScreenshotsOfTheAdvanceClassicAndMoversViews) {
  // The display takes a modifiable argument list, so the name is a char array and the list ends
  // with a null pointer.
  char program[] = "workstation_watch_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  // The renderer shows windows made while it runs; the shipped colours, names to show.
  platform::DestroyWindow(window);
  const uint32_t colours[7] = {0xFFFFFF, 0x008000, 0x0000FF, 0x000000, 0x000000, 0xFF0000, 0x0000FF};
  for (size_t k = 0; k < 7; ++k) profiles.colourTable[0][k] = colours[k];
  for (int i = 0; i < 6; ++i)
    std::snprintf(ScripMaster().scripMaster[static_cast<size_t>(i)].DisplayName,
                  sizeof ScripMaster().scripMaster[0].DisplayName, "SCRIP%d", i);
  Watch().firstShowDone = false;
  window = CreateTouchlineWindow(owner);
  ASSERT_NE(window, 0);
  const int32_t ltp[] = {10500, 10100, 9800, 10000, 10300, 11000};
  for (int i = 0; i < 6; ++i) {
    TouchlineRecord& t = MarketDataTables().Touchline()[static_cast<size_t>(i)];
    t.Close = t.ReferenceClose = 10000;
    t.LastTradedPrice = ltp[i];
    MarketDataTables().ScripDetail()[static_cast<size_t>(i)].NumberOfTrades = 1;
    t.BestBuyRate = t.LastTradedPrice - 5;
    t.BestSellRate = t.LastTradedPrice + 5;
    t.BestBuyQty = 100 * (i + 1);
    t.BestSellQty = 50 * (i + 2);
    PreviousTouchlineEntry& p = MarketDataTables().previousTouchline[static_cast<size_t>(i)];
    // Even scrips had 10 less and so rise, odd ones had 10 more and so fall. On the next line
    // scrips 0 and 3 keep their price, while the others come down by 20.
    p.PrevBuyQty = t.BestBuyQty + (i % 2 ? 10 : -10);
    p.PrevLastPrice = t.LastTradedPrice + (i % 3 == 0 ? 0 : 20);
  }
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An empty variable counts as unset. This local folder hides the fixture's member of the same
  // name, so TearDown does not delete the pictures.
  const std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir)
                                                   : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / program;
  std::filesystem::create_directories(folder);
  // Pending messages are handled first so that the picture shows the finished state. A failed
  // ASSERT leaves only this lambda, and the test goes on with the next view.
  auto shoot = [&](const std::string& caption) {
    platform::PumpMessages();
    ASSERT_EQ(Caption(), caption);
    const auto shots = display.WriteScreenshots(folder);
    ASSERT_EQ(shots.size(), 1u) << caption;
    // Just the number of files and their size are checked, not what the pictures show.
    EXPECT_GT(std::filesystem::file_size(shots[0]), 2000u) << caption;
  };
  platform::SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
  shoot("Advance Touchline -- MW # 1 (Count :6)");
  // The command switches between the two views, so sending it a second time brings the advance
  // view back before the movers are shown.
  platform::SendMessage(window, platform::WM_SYSCOMMAND, 8065, 0);
  shoot("Classic Touchline -- MW # 1 (Count :6)");
  platform::SendMessage(window, platform::WM_SYSCOMMAND, 8065, 0);
  platform::SendMessage(window, platform::WM_COMMAND, 8067, 0);
  shoot("Advance Touchline - Top Gainers : A Group - Count 2");
  platform::SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
  platform::DestroyWindow(window);
  window = 0;
  platform::Message m;
  // Takes the remaining messages off the queue without dispatching them, while the display session
  // still exists.
  while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
  }
}

}  // namespace
