// The market watch list's subclass over the real window: dropping a dragged
// row, the information popup's size and direction, and the corporate action
// rows it shows (the ex-dates against the trading date, the purpose text
// read within its field).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/corporate_actions.h"
#include "workstation/market/watch/list_interaction.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_state.h"

namespace {

using platform::ListView;

// More rows than the 400 pixel high owner leaves room for, which the popup test needs: it asserts
// that the last visible row comes before row 39. The captions also spell the number out as "(Count
// :40)".
constexpr int kScrips = 40;

// Drives the real touchline window with messages and reads the outcome back from the list control
// and the shared state. SetUp fills the global tables, the watch hooks and the profiles first,
// then creates the window and shows it, and only then takes the list handle from Watch(). The
// state is global, so TearDown has to put back what SetUp and the tests changed, or the next test
// in the process starts from it.
class WatchList : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    // Named by process id, so test processes running side by side keep apart, while tests in one
    // process reuse the name after TearDown has removed the folder.
    folder = std::filesystem::temp_directory_path() / ("watch_list_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    ResetListInteraction();
    ResetAuctionTables();
    ResetAuctionWindows();
    // Answers 1 at once, so a message box raised by the code under test cannot stop the run
    // waiting for a click.
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    Watch().hooks.marketSession = [] { return 3; };
    Watch().profileFolder = folder;
    Watch().userIni = folder / "KDP.INI";
    // Day, month, year. The corporate action cases are built around this date: 15 March 2024 is
    // the first ex-date still listed.
    RowActions().tradingDate = [] { return std::array<int, 3>{15, 3, 2024}; };
    ScripMaster().scripMaster.resize(kScrips);
    for (int i = 0; i < kScrips; ++i) {
      ScripMasterRecord& s = ScripMaster().scripMaster[static_cast<size_t>(i)];
      s.ScripCode = 500000 + i;
      s.Segment = 'E';
      s.InMarketWatch = 1;
      // Padded with blanks to 39 characters, as a fixed-width field. The popup test expects "S100-
      // 500000", so the padding has to be trimmed before the id is shown.
      std::snprintf(s.ScripId, sizeof s.ScripId, "%-39s", ("S" + std::to_string(100 + i)).c_str());
      // Exactly twelve characters and no terminator are copied, so a reader has to go by the
      // field's width.
      std::memcpy(s.Isin, "INE000000001", 12);
      std::memset(s.Purpose, ' ', sizeof s.Purpose);
    }
    // 0xFFFF marks an unused column slot. Two slots are filled, ids 0 and 7, so the list opens
    // with two columns and header 1 is "LTP".
    profiles.touchlineColumns.fill(0xFFFF);
    profiles.touchlineColumns[0] = 0;
    profiles.touchlineColumns[1] = 7;
    for (auto& list : profiles.scripLists) list.assign(kScrips, -1);
    // Lists 0 and 1 both hold the scrips in index order, so row r shows scrip r until a sort or a
    // drop changes it.
    for (int i = 0; i < kScrips; ++i) profiles.scripLists[0][static_cast<size_t>(i)] = profiles.scripLists[1][static_cast<size_t>(i)] = i;
    // A borrowed pointer to the fixture's own member: TearDown destroys the window and resets the
    // watch while that member is still alive.
    Watch().profiles = &profiles;
    platform::WndClass wc;
    wc.lpszClassName = "WatchListOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner = platform::CreateWindowEx(0, "WatchListOwner", "", platform::WS_POPUP, 0, 0, 600, 400, 0, 0, 0, nullptr);
    window = CreateTouchlineWindow(owner);
    ASSERT_NE(window, 0);
    platform::SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
    list = Watch().list;
  }
  void TearDown() override {
    // The handle is still 0 when SetUp stopped early at its assertion, hence the test. The
    // touchline window goes before its owner.
    if (window) platform::DestroyWindow(window);
    platform::DestroyWindow(owner);
    platform::Message m;
    // Empties the queue, so that nothing posted during this test is left for the next one to
    // dispatch.
    while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
    }
    RowActions().tradingDate = nullptr;
    ResetListInteraction();
    ResetAuctionTables();
    ResetAuctionWindows();
    ResetMarketDataTables();
    ResetScripMaster();
    ResetWatch();
    std::filesystem::remove_all(folder);
  }
  static ScripMasterRecord& S(int i) { return ScripMaster().scripMaster[static_cast<size_t>(i)]; }
  // The first n rows as scrip indices, read from the item data and not from the row text. It stops
  // at the item count, so a short list gives a shorter vector and not a bad read.
  std::vector<int> Rows(int n) const {
    std::vector<int> rows;
    const ListView view(list);
    for (int r = 0; r < n && r < view.ItemCount(); ++r) rows.push_back(static_cast<int>(view.ItemData(r)));
    return rows;
  }
  // A drag of `from` released in the middle of row `to` (rows counted from the top row).
  void Drag(int from, int to) {
    BeginTouchlineRowDrag(from);
    const int h = TouchlineRowHeight(list);
    // The extra row steps over the header, taken to be as high as a row, and the half row lands in
    // the middle. With a height of 20, row 2 gives 3 * 20 + 10 = 70.
    const int y = (to + 1) * h + h / 2;
    // A mouse message carries y in the high word of its parameter and x in the low word, here 0.
    // Only the release is sent, because the drag was started by the direct call above.
    platform::SendMessage(list, platform::WM_LBUTTONUP, 0, static_cast<platform::LParam>(y) << 16);
  }
  // Index -1 addresses all rows, so the old selection is cleared first and the given row ends up
  // as the only one selected, with the focus on it too.
  void Focus(int row) {
    const ListView view(list);
    view.Select(-1, false);
    view.Select(row);
    view.SetFocusedItem(row);
  }

  // Declared first, so it is built before the other members and destroyed after them; the window
  // calls in SetUp and TearDown need it alive.
  platform::ScopedWindowSystem system;
  std::filesystem::path folder;
  ProfileMasterState profiles;
  platform::Hwnd owner = 0, window = 0, list = 0;
};

TEST_F(WatchList, ADroppedRowMovesAndResetsTheSortButNotOntoItself) {
  SortTouchlineByHeader(1);  // "LTP": a sort image on the header
  ASSERT_NE(ListView(list).HeaderImage(1), kSortImageNone);
  // Taken after the sort and not assumed, so the expected orders below don't depend on how the
  // sort places equal prices.
  const std::vector<int> before = Rows(5);
  Drag(1, 1);
  EXPECT_EQ(Rows(5), before);
  EXPECT_NE(ListView(list).HeaderImage(1), kSortImageNone) << "a drop onto itself keeps the sort";
  EXPECT_FALSE(TouchlineDrag().dragging);

  // The dragged row is taken out and put in at the target, and the rows between move up: a b c d e
  // becomes b c a d e. This order is no longer a sorted one, so the header image has to go, and
  // the focus follows the row to 2.
  Drag(0, 2);
  EXPECT_EQ(Rows(5), (std::vector<int>{before[1], before[2], before[0], before[3], before[4]}));
  EXPECT_EQ(ListView(list).HeaderImage(1), kSortImageNone);
  EXPECT_EQ(ListView(list).FocusedItem(), 2);

  // Far below the rows: the last row; an empty list has no target.
  EXPECT_EQ(TouchlineDropRow(list, 100000), kScrips - 1);
  ListView(list).DeleteAllItems();
  // Height 40 would hit a row in a filled list; with no rows the answer is -1, which a caller must
  // not use as an index.
  EXPECT_EQ(TouchlineDropRow(list, 40), -1);
  // There is no item left to measure, so the height falls back to the default and stays usable as
  // a divisor.
  EXPECT_EQ(TouchlineRowHeight(list), kDefaultRowHeight);
}

TEST_F(WatchList, ThePopupIsSizedForItsLinesAndOpensUpwardsNearTheBottom) {
  const ListView view(list);
  struct Case {
    const char* name;
    int row;
    bool upwards;
  };
  // The top index plus a full page, less one: with 15 rows a page and row 0 on top, row 14.
  const int lastVisible = view.TopIndex() + view.CountPerPage() - 1;
  // Without rows below the page, the last visible row might not lie near the bottom edge, and the
  // upward case would prove nothing.
  ASSERT_LT(lastVisible, kScrips - 1);
  const Case cases[] = {{"the first row", 0, false}, {"the last visible row", lastVisible, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Focus(c.row);
    // Both cases send the same point, 0,0, yet each expects its own row's text: the popup goes by
    // the focused row, not by the click.
    platform::SendMessage(list, platform::WM_RBUTTONDOWN, 0, 0);
    const platform::Hwnd popup = TouchlineDrag().popup;
    ASSERT_NE(popup, 0);
    EXPECT_EQ(platform::GetDlgCtrlID(popup), kScripInfoPopup);
    EXPECT_EQ(platform::GetWindowText(popup),
              "S" + std::to_string(100 + c.row) + "- " + std::to_string(500000 + c.row) + "\r\nISIN No- INE000000001\r\n");
    platform::TextMetric m{};
    // The metrics come from the popup's own device context, since the expected size is counted in
    // its text lines and average character widths. The context is handed back before the rectangle
    // is read.
    const platform::Hdc dc = platform::GetDC(popup);
    platform::GetTextMetrics(dc, &m);
    platform::ReleaseDC(popup, dc);
    platform::Rect r{};
    platform::GetWindowRect(popup, &r);
    ASSERT_GT(m.tmHeight, 0);
    EXPECT_EQ(r.Height(), (m.tmHeight + m.tmExternalLeading) * 6);  // two lines and four more
    EXPECT_EQ(r.Width(), m.tmAveCharWidth * 25);
    platform::Point corner{r.left, r.top};
    // GetWindowRect answers in screen coordinates and ItemRect in the list's client coordinates,
    // so the corner is converted before the two are compared.
    platform::ScreenToClient(list, &corner);
    const platform::Rect item = view.ItemRect(c.row);
    // Downwards, the popup's top edge meets the row's bottom. Upwards, its top lies a full popup
    // height above the row, so its bottom edge meets the row's top and the row stays readable.
    EXPECT_EQ(corner.y, c.upwards ? item.top - r.Height() : item.bottom);
  }
  // Over the list again: the popup goes.
  platform::SendMessage(list, platform::WM_NCHITTEST, 0, 0);
  EXPECT_EQ(TouchlineDrag().popup, 0u);
}

TEST_F(WatchList, CorporateActionRowsReadTheRecordWithinItsFields) {
  struct Case {
    const char* name;
    char segment;
    const char* exDividend;
    bool listed;
  };
  // An ex-date is listed from the trading date onwards. "2024-04-01" has a smaller day than the
  // 15th but a later month, so days alone cannot decide. Segment 'X' holds its dates day first,
  // and text that is no date gives no row.
  const Case cases[] = {
      {"on the trading date", 'E', "2024-03-15", true},
      {"the day before", 'E', "2024-03-14", false},
      {"a later month", 'E', "2024-04-01", true},
      {"a currency date, day first", 'X', "15-03-2024", true},
      {"not a date", 'E', "2024-xx-15", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S(0).Segment = c.segment;
    std::snprintf(S(0).ExDividendDate, sizeof S(0).ExDividendDate, "%s", c.exDividend);
    CorporateActionTable rows{};
    const int n = BuildScripCorporateActionRows(0, rows);
    // An assertion and not an expectation, because rows[0] is read next and means something only
    // when a row was built.
    ASSERT_EQ(n, c.listed ? 1 : 0);
    if (c.listed) {
      EXPECT_STREQ(rows[0].name, "Ex-Dividend");
      // Year-first dates are turned round for display, so "2024-04-01" shows as "01-04-2024"; a
      // segment 'X' date is already day first and passes unchanged.
      EXPECT_STREQ(rows[0].start, c.segment == 'X' ? "15-03-2024" : ReverseDateParts(c.exDividend).c_str());
    }
  }
  // Back to an equity scrip without an ex-dividend date, so that the count of two below comes from
  // the book closure and the record date alone.
  S(0).Segment = 'E';
  S(0).ExDividendDate[0] = '\0';

  // A purpose that fills its field to the end (no terminator): book closure
  // and record date read from it, nothing past it.
  std::memcpy(S(0).Purpose, "BC FINAL DIVIDEND-RD BONUS 1:1X", 31);
  std::snprintf(S(0).BookClosureStart, sizeof S(0).BookClosureStart, "2024-03-20");
  std::snprintf(S(0).BookClosureEnd, sizeof S(0).BookClosureEnd, "2024-03-22");
  std::snprintf(S(0).RecordDate, sizeof S(0).RecordDate, "2024-03-19");
  CorporateActionTable rows{};
  // Book closure comes first although the record date, the 19th, is earlier than its start on the
  // 20th: the rows follow a fixed order, not the dates.
  ASSERT_EQ(BuildScripCorporateActionRows(0, rows), 2);
  EXPECT_STREQ(rows[0].name, "Book Closure");
  EXPECT_STREQ(rows[0].start, "20-03-2024");
  EXPECT_STREQ(rows[0].end, "22-03-2024");
  // The purpose is split at the dash. Each part loses its "BC " or "RD " mark and goes to the row
  // of that kind.
  EXPECT_STREQ(rows[0].purpose, "FINAL DIVIDEND");
  EXPECT_STREQ(rows[1].name, "Record Date");
  EXPECT_STREQ(rows[1].start, "19-03-2024");
  EXPECT_STREQ(rows[1].purpose, "BONUS 1:1X");
  const ScripInfoText info = BuildScripInfoText(0);
  // The plain popup text has two lines; with two actions the count is eight, so the actions bring
  // six more.
  EXPECT_EQ(info.lines, 2 + 4 + 2);
  EXPECT_EQ(ReverseDateParts(""), "");
}

TEST_F(WatchList, TheAuctionMarketIsMissingSoTheMarketsComboReturns) {
  // The auction cannot start: the auction side gives the touchline back through the watch's own hooks.
  AuctionMarket().startOfAuction = [] {
    // Both request flags are dropped before the watch is called back, so the watch no longer finds
    // an auction asked for when it shows its own profile again.
    AuctionWindows().requested = AuctionWindows().askedByWatch = false;
    AuctionMarket().showWatchProfile();
    AuctionMarket().enableMarketsCombo();
    return 0;
  };
  const platform::Hwnd markets = platform::GetDlgItem(window, 8103);
  // Setting the selection from code sends no notification, so the change message a user's click
  // would cause is sent by hand, with the code in the high word and control id 8103 in the low
  // word.
  platform::ComboBox(markets).SetCurSel(1);
  platform::SendMessage(window, platform::WM_COMMAND, static_cast<platform::WParam>(platform::CBN_SELCHANGE) << 16 | 8103, 0);
  EXPECT_EQ(platform::ComboBox(markets).CurSel(), 0);
  EXPECT_TRUE(platform::IsWindowEnabled(window));
  EXPECT_TRUE(platform::IsWindowEnabled(markets));
  // Trying the auction and failing must leave the watch where it was: profile 1 active, its
  // caption and count back, window and combo enabled.
  EXPECT_EQ(Watch().activeProfile, 1);
  EXPECT_EQ(platform::GetWindowText(window), "Advance Touchline -- MW # 1 (Count :40)");
  EXPECT_FALSE(SendAuctionMarketPictureQuery(0));
  // The hook lives in global state and TearDown makes no call that names AuctionMarket(), so the
  // test clears it itself.
  AuctionMarket().startOfAuction = {};
}

TEST_F(WatchList, TheAuctionViewListsTheAuctionScripsAndItsKeysMoveTheAuctionWindows) {
  AuctionTablesState& a = AuctionTables();
  a.scrips.resize(2);
  a.touchlines.resize(2);
  // Codes outside the watch's own 500000 to 500039, so a lookup here cannot be answered by a watch
  // scrip.
  a.scrips[0].scripCode = 500100;
  a.scrips[1].scripCode = 500101;
  // Called once the codes are in place; the lookup of 500101 further down depends on them.
  a.Index();
  a.connected = true;
  AuctionWindows().requested = true;
  int passed = 0;
  // Holds a reference to a local counter, so the hook has to be removed before the test returns,
  // as the last line does.
  RowActions().passScripToOrderWindows = [&](int32_t) { ++passed; };
  const platform::Hwnd markets = platform::GetDlgItem(window, 8103);
  platform::ComboBox(markets).SetCurSel(1);
  platform::SendMessage(window, platform::WM_COMMAND, static_cast<platform::WParam>(platform::CBN_SELCHANGE) << 16 | 8103, 0);
  EXPECT_EQ(platform::GetWindowText(window), "Advance Touchline -- Auction (Count :2)");
  EXPECT_EQ(ListView(list).ColumnCount(), 9);  // ids 22 to 30
  EXPECT_EQ(Watch().columnIds[0], 22);
  EXPECT_EQ(Watch().columnIds[8], 30);
  // -1 ends the list of column ids after the nine auction columns.
  EXPECT_EQ(Watch().columnIds[9], -1);
  EXPECT_EQ(platform::ComboBox(markets).CurSel(), 1);

  // A released key moves the offer entry and the details window, not the order entry.
  Focus(1);
  // 0x28 is the down arrow. Sending the release alone doesn't move the focus, so the handler works
  // on row 1, focused just before.
  platform::SendMessage(list, platform::WM_KEYUP, 0x28, 0);
  EXPECT_EQ(AuctionWindows().offerEntryScrip, 1);
  EXPECT_EQ(a.detailsScrip, 1);
  EXPECT_EQ(passed, 0);
  EXPECT_EQ(FindAuctionScrip(500101), 1);

  // MW # 1 again: the saved columns come back.
  platform::SendMessage(window, platform::WM_COMMAND, 8037, 0);
  EXPECT_EQ(ListView(list).ColumnCount(), 2);
  EXPECT_EQ(Watch().columnIds[0], 0);
  EXPECT_EQ(platform::GetWindowText(window), "Advance Touchline -- MW # 1 (Count :40)");
  Focus(0);
  // The same key in an ordinary profile now reaches the order windows, so the counter goes from 0
  // to 1.
  platform::SendMessage(list, platform::WM_KEYUP, 0x28, 0);
  EXPECT_EQ(passed, 1);
  RowActions().passScripToOrderWindows = nullptr;
}

}  // namespace
