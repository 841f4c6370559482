// The market watch walk after an index changes: the first visible row whose
// contract lies on the index is repainted, rows off the page are not looked
// at, and a hidden watch is left alone when only a visible one counts.
#include "workstation/marketinfo/indices/index_watch_rows.h"

#include <gtest/gtest.h>

#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"

using namespace platform;

namespace {

constexpr int kRows = 400;

class IndexWatchRows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scrip 0 lies on no index, scrips 1 and 2 on index 11, scrip 3 on index 12.
    const int32_t underlyings[] = {500000, 11, 11, 12};
    ScripMaster().scripMaster.clear();
    for (const int32_t u : underlyings) {
      ScripMasterRecord r{};
      r.ScripCode = 600000 + int32_t(ScripMaster().scripMaster.size());
      r.UnderlyingScripCode = u;
      ScripMaster().scripMaster.push_back(r);
    }
    WndClass wc;
    wc.lpszClassName = "IndexWatchRowsOwner";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(wc);
    owner = CreateWindowEx(0, "IndexWatchRowsOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, 0, 0, 0, nullptr);
    list = ListView(CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 600, 400, owner,
                                   static_cast<HMenu>(1), 0, nullptr));
    list.InsertColumn(0, "Scrip", 90);
    // Rows 5 and 7 on index 11; index 12 only far below the page.
    for (int i = 0; i < kRows; ++i) list.InsertCallbackItem(i, i == 5 || i == 7 ? (i == 5 ? 1 : 2) : i == kRows - 1 ? 3 : 0);
    Watch().window = owner;
    Watch().list = list.Handle();
  }
  void TearDown() override {
    Watch().window = Watch().list = 0;
    DestroyWindow(owner);
    ScripMaster().scripMaster.clear();
  }
  Hwnd owner = 0;
  ListView list;
};

TEST_F(IndexWatchRows, OnlyTheFirstVisibleRowOnTheIndexIsRepainted) {
  ASSERT_LT(list.CountPerPage(), kRows - 1);
  EXPECT_EQ(RepaintWatchRowOnIndex(11, true), 5);
  EXPECT_EQ(RepaintWatchRowOnIndex(12, false), -1);  // off the visible page
  EXPECT_EQ(RepaintWatchRowOnIndex(99, false), -1);
  ShowWindow(owner, SW_HIDE);
  EXPECT_EQ(RepaintWatchRowOnIndex(11, true), -1);
  EXPECT_EQ(RepaintWatchRowOnIndex(11, false), 5);  // whatever the watch's visibility
}

}  // namespace
