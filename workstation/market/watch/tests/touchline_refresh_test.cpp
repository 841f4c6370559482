// The market watch's timer pass over a real list: only the visible rows whose
// scrip is marked changed are repainted and unmarked, marks out of view are
// kept for when the row scrolls in, an underlying that traded repaints the
// derivative row showing its premium, and a short last page is still visited.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/touchline_refresh.h"
#include "workstation/market/watch/watch_state.h"

namespace {

// Must stay above 50, the longest list filled below, because Fill uses the row number as the scrip
// index.
constexpr int kScrips = 60;

// Sets up a real report list in a plain owner window and hands both to the watch state. The tests
// mark scrips in the tables, run one refresh pass, then look at the marks and at the list's
// invalid area.
class WatchRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    ResetAuctionTables();
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    ScripMaster().scripMaster.resize(kScrips);
    ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), kScrips), 1);
    ASSERT_EQ(CreateScripDetailMap(MarketDataTables(), kScrips), 1);
    for (int i = 0; i < kScrips; ++i) ScripMaster().scripMaster[static_cast<size_t>(i)].ScripCode = 500000 + i;
    platform::WndClass wc;
    wc.lpszClassName = "WatchRefreshOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner = platform::CreateWindowEx(0, "WatchRefreshOwner", "", platform::WS_POPUP, 0, 0, 400, 300, 0, 0, 0, nullptr);
    // The height of 200 limits how many rows fit on a page; the first test asserts the bounds it
    // needs.
    list = platform::CreateWindowEx(0, platform::WC_LISTVIEW, "", platform::WS_CHILD | platform::LVS_REPORT, 0, 0, 400,
                                    200, owner, static_cast<platform::HMenu>(8036), 0, nullptr);
    platform::ListView(list).InsertColumn(0, "LTP", 80);
    // RefreshTouchlineRows takes no arguments; it works on the list found here.
    Watch().window = owner;
    Watch().list = list;
  }
  void TearDown() override {
    // Destroying the owner also destroys its child list, and this happens while the state and
    // tables still exist.
    platform::DestroyWindow(owner);
    ResetWatch();
    ResetAuctionTables();
    ResetMarketDataTables();
    ResetScripMaster();
  }
  static ScripMasterRecord& S(int i) { return ScripMaster().scripMaster[static_cast<size_t>(i)]; }
  static TouchlineRecord& T(int i) { return MarketDataTables().Touchline()[static_cast<size_t>(i)]; }
  // Rows 0..n-1 showing scrips `first`.. in order (-1 slots where asked).
  void Fill(int n, int first = 0) {
    const platform::ListView view(list);
    // Emptying first lets one test fill the list several times. The second argument of the
    // insertion is the scrip index the row carries, not its text.
    view.DeleteAllItems();
    for (int r = 0; r < n; ++r) view.InsertCallbackItem(r, first + r);
  }
  // Rows whose rectangle lies in the list's invalid area.
  std::vector<int> Invalidated() const {
    platform::Rect area{};
    std::vector<int> rows;
    // No update area means nothing was invalidated, which gives an empty result.
    if (!platform::GetUpdateRect(list, &area, false)) return rows;
    const platform::ListView view(list);
    for (int r = 0; r < view.ItemCount(); ++r) {
      const platform::Rect rect = view.ItemRect(r);
      // The update area is one rectangle around everything invalid, so rows lying between two
      // repainted ones are reported as well. The strict comparisons leave out a row that only
      // touches its edge.
      if (rect.bottom > area.top && rect.top < area.bottom && rect.top >= 0) rows.push_back(r);
    }
    return rows;
  }

  // As a member it is constructed before SetUp runs and destroyed after TearDown, so the windows
  // exist only within its lifetime.
  platform::ScopedWindowSystem system;
  platform::Hwnd owner = 0, list = 0;
};

TEST_F(WatchRefresh, OnlyVisibleMarkedRowsAreRepaintedAndUnmarked) {
  struct Case {
    const char* name;
    int rows;
    bool scrollToEnd;
    // Fill starts at scrip 0 here, so row r shows scrip r and S(r) is its record.
    std::vector<int> marked;  // rows whose scrip changed
  };
  const Case cases[] = {
      {"a long list at its top", 50, false, {0, 2, 40, 49}},
      {"scrolled to the end, a short last page", 50, true, {0, 45, 49}},
      {"fewer rows than a page", 3, false, {0, 1, 2}},
      {"an empty list", 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.rows);
    const platform::ListView view(list);
    if (c.scrollToEnd) view.EnsureVisible(c.rows - 1);
    // Marks out of view outlive a pass by design, so those of the previous case have to be cleared
    // by hand.
    for (auto& s : ScripMaster().scripMaster) s.RefreshPending = 0;
    for (int r : c.marked) S(r).RefreshPending = 1;
    // Filling and scrolling invalidate the list themselves; validating it afterwards leaves only
    // what the refresh pass adds.
    platform::ValidateRect(list, nullptr);
    const int top = view.TopIndex(), perPage = view.CountPerPage();
    // The marked rows rely on these bounds: rows 0 to 2 must fit on one page, and row 40 must lie
    // below the first one.
    ASSERT_GT(perPage, 3);
    ASSERT_LT(perPage + 1, 40);
    RefreshTouchlineRows();
    std::vector<int> repainted;
    for (int r : c.marked) {
      // The range includes top + perPage, one row more than the page count, because the count
      // covers whole rows and a partly shown one may follow. With top 0 and 10 per page, rows 0 to
      // 10 are refreshed.
      const bool visible = r >= top && r <= top + perPage;
      EXPECT_EQ(int32_t(S(r).RefreshPending), visible ? 0 : 1) << "row " << r;
      if (visible) repainted.push_back(r);
    }
    // Only emptiness is compared, since the invalid rectangle may span unmarked rows between the
    // marked ones.
    EXPECT_EQ(Invalidated().empty(), repainted.empty());
    if (c.scrollToEnd) {
      EXPECT_EQ(int32_t(S(c.rows - 1).RefreshPending), 0) << "the last row of a short page";
    }
  }
  // A changed scrip out of view is repainted once it scrolls in.
  Fill(50);
  S(45).RefreshPending = 1;
  RefreshTouchlineRows();
  EXPECT_EQ(int32_t(S(45).RefreshPending), 1);
  platform::ListView(list).EnsureVisible(49);
  // Nothing is marked again in between; the mark kept by the first pass is what makes this one
  // repaint the row.
  RefreshTouchlineRows();
  EXPECT_EQ(int32_t(S(45).RefreshPending), 0);
}

TEST_F(WatchRefresh, AnUnderlyingThatTradedRepaintsItsDerivativeRow) {
  // Row 0 the future on row 3's scrip; nothing marked changed.
  Fill(6);
  S(0).Segment = 'F';
  S(0).UnderlyingScripCode = S(3).ScripCode;
  // The pass looks at this flag and at the underlying's current and previous prices.
  // RefreshPending stays 0 throughout, so it cannot be the cause of the repaint.
  S(3).UnderlyingWatched = 'Y';
  struct Case {
    const char* name;
    int32_t ltp, previous;
    std::vector<int> repainted;
  };
  const Case cases[] = {{"traded", 10100, 10000, {0}}, {"unchanged", 10000, 10000, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T(3).LastTradedPrice = c.ltp;
    T(3).PrevLastTradedPrice = c.previous;
    // Clears what Fill, or the case before, left invalid; otherwise the "unchanged" case would
    // find rows to report.
    platform::ValidateRect(list, nullptr);
    RefreshTouchlineRows();
    // Row 3 shows the underlying itself and is in view, yet only row 0 is expected, because no
    // scrip is marked.
    EXPECT_EQ(Invalidated(), c.repainted);
  }
}

// Indexes -1 and 65 lie on either side of the 60 scrips. The valid row comes last, so its cleared
// mark proves that bad rows are skipped and do not end the pass.
TEST_F(WatchRefresh, RowsOutsideTheTablesAreNeverRead) {
  const platform::ListView view(list);
  view.InsertCallbackItem(0, -1);
  view.InsertCallbackItem(1, kScrips + 5);
  view.InsertCallbackItem(2, 1);
  S(1).RefreshPending = 1;
  RefreshTouchlineRows();
  EXPECT_EQ(int32_t(S(1).RefreshPending), 0);
}

TEST_F(WatchRefresh, TheAuctionViewRedrawsChangedAuctionRows) {
  AuctionTablesState& a = AuctionTables();
  a.scrips.resize(2);
  a.touchlines.resize(2);
  a.touchlines[0].ChangedMark = 1;
  a.touchlines[1].ChangedMark = 1;
  // With this choice the rows' item data index the auction tables in place of the scrip master.
  // Both auction vectors share that index and are sized alike.
  Watch().marketsCombo = 1;
  const platform::ListView view(list);
  view.InsertCallbackItem(0, 0);
  view.InsertCallbackItem(1, 7);  // not below the auction scrip count
  view.InsertCallbackItem(2, 1);
  S(0).RefreshPending = 1;  // the scrip master's marks are not the auction view's
  RefreshTouchlineRows();
  // Row 1 carries index 7, past the two auction scrips, and must not keep the pass from reaching
  // row 2.
  EXPECT_EQ(a.touchlines[0].ChangedMark, 0);
  EXPECT_EQ(a.touchlines[1].ChangedMark, 0);
  EXPECT_EQ(int32_t(S(0).RefreshPending), 1);
}

TEST_F(WatchRefresh, AuctionOfferCellsFlashAgainstTheirPreviousValues) {
  AuctionTablesState& a = AuctionTables();
  a.scrips.resize(1);
  a.touchlines.resize(1);
  Watch().columnIds.fill(-1);
  Watch().columnIds[0] = 23;  // best offer rate
  Watch().columnIds[1] = 24;  // best offer quantity
  Watch().columnCount = 2;
  struct Case {
    const char* name;
    // The position in the list: 0 is the offer rate and 1 the offer quantity, as set in columnIds
    // above.
    int column;
    int32_t row, previous, now;
    bool classic;
    platform::LResult result;
    uint32_t back;  // the background asked for (unchecked with the default result)
  };
  const uint32_t up = TouchlineColourOf(kUptrendFlash), down = TouchlineColourOf(kDowntrendFlash);
  const uint32_t plain = TouchlineColourOf(kBackground);
  // An offer that drops to 0 is no fall: 120 to 0 stays plain. Row 1 is past the single auction
  // scrip, so the list is told to draw it by default.
  const Case cases[] = {
      {"rate rose", 0, 0, 100, 120, false, platform::CDRF_NEWFONT, up},
      {"quantity fell", 1, 0, 50, 40, false, platform::CDRF_NEWFONT, down},
      {"unchanged", 0, 0, 120, 120, false, platform::CDRF_NEWFONT, plain},
      {"no offer", 0, 0, 120, 0, false, platform::CDRF_NEWFONT, plain},
      {"classic never flashes", 0, 0, 100, 120, true, platform::CDRF_NEWFONT, plain},
      {"a row past the auction scrips", 0, 1, 100, 120, false, platform::CDRF_DODEFAULT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AuctionTouchlineRecord& r = a.touchlines[0];
    // Rate and quantity get the same pair of values, so each case needs only one previous and one
    // current number whichever column it draws.
    r.PrevBestOfferRate = r.PrevBestOfferQty = c.previous;
    r.OfferLevels[0] = {c.now, c.now};
    Watch().classic = c.classic;
    platform::NmLvCustomDraw draw{};
    draw.nmcd.dwDrawStage = platform::CDDS_ITEMPREPAINT | platform::CDDS_SUBITEM;
    draw.nmcd.lItemlParam = c.row;
    draw.iSubItem = c.column;
    EXPECT_EQ(DrawTouchlineCell(&draw), c.result);
    // With the default result the colours are not looked at.
    if (c.result == platform::CDRF_NEWFONT) {
      EXPECT_EQ(draw.clrTextBk, c.back);
    }
  }
}

}  // namespace
