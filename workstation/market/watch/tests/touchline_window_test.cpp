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
#include "platform/window/controls/listview.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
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

class WatchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    folder = std::filesystem::temp_directory_path() / ("watch_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    ResetTouchlineDisplay();
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    Watch().hooks.marketSession = [] { return 3; };
    Watch().profileFolder = folder;
    Watch().userIni = folder / "KDP.INI";
    // Scrips 0..5: group "A" but 4 (a 600000 code) and 5 (group "B").
    const int32_t ltp[] = {10500, 10100, 9800, 10000, 10300, 11000};
    ScripMaster().scripMaster.resize(6);
    for (int i = 0; i < 6; ++i) {
      ScripMasterRecord& s = ScripMaster().scripMaster[static_cast<size_t>(i)];
      s.ScripCode = i == 4 ? 600001 : 500000 + i;
      s.Segment = 'C';
      s.InMarketWatch = 1;
      std::snprintf(s.ScripId, sizeof s.ScripId, "S%d", i);
      std::memcpy(s.Group, i == 5 ? "B  " : "A  ", 3);
    }
    profiles.touchlineColumns.fill(0xFFFF);
    const uint16_t columns[] = {0, 7, 15};
    std::copy(std::begin(columns), std::end(columns), profiles.touchlineColumns.begin());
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
    for (int i = 0; i < 6; ++i) {
      MarketDataTables().Touchline()[static_cast<size_t>(i)].Close = 10000;
      MarketDataTables().Touchline()[static_cast<size_t>(i)].LastTradedPrice = ltp[i];
      MarketDataTables().ScripDetail()[static_cast<size_t>(i)].NumberOfTrades = 1;
    }
  }
  void TearDown() override {
    if (window) platform::DestroyWindow(window);
    ResetMarketDataTables();
    ResetScripMaster();
    ResetWatch();
    std::filesystem::remove_all(folder);
  }
  std::vector<int> Rows() const {
    std::vector<int> rows;
    const ListView list(Watch().list);
    for (int r = 0; r < list.ItemCount(); ++r) rows.push_back(static_cast<int>(list.ItemData(r)));
    return rows;
  }
  std::string Caption() const { return platform::GetWindowText(window); }
  void ClickHeader(int column) {
    platform::NmListView click;
    click.hdr.hwndFrom = Watch().list;
    click.hdr.idFrom = kTouchlineList;
    click.hdr.code = platform::LVN_COLUMNCLICK;
    click.iSubItem = column;
    platform::SendMessage(window, platform::WM_NOTIFY, kTouchlineList, reinterpret_cast<platform::LParam>(&click));
  }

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
  EXPECT_EQ(Caption(), "Advance Touchline - Top Gainers : A Group - Count 2");
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));

  // The "% Change" header: lowest first on the first click.
  ClickHeader(2);
  EXPECT_EQ(Rows(), (std::vector<int>{1, 0}));
  EXPECT_EQ(ListView(Watch().list).HeaderImage(2), kSortImageAscending);

  // MW # 1 again: its rows and caption, the header images cleared.
  platform::SendMessage(window, platform::WM_COMMAND, 8037, 0);
  EXPECT_EQ(Caption(), "Advance Touchline -- MW # 1 (Count :6)");
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(ListView(Watch().list).HeaderImage(2), kSortImageNone);

  // Closing keeps the column order; the next window starts from it.
  ASSERT_TRUE(ListView(Watch().list).SetColumnOrder({2, 0, 1}));
  platform::DestroyWindow(window);
  window = 0;
  std::ifstream in(folder / "Column.rsp", std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), "2|0|1|");
  Watch().firstShowDone = false;
  window = CreateTouchlineWindow(owner);
  EXPECT_EQ(ListView(Watch().list).ColumnOrder(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(profiles.touchlineColumns[0], 15);
  EXPECT_EQ(profiles.touchlineColumns[1], 0);
  EXPECT_EQ(profiles.touchlineColumns[2], 7);
}

}  // namespace
