// The trades window and its list: cell texts, the sorts and their second
// keys, the row colours, showing and hiding with toolbar button 1418, the two
// layouts and their size thresholds, the paint queue drained into the top
// row with the count 535, the selection details, and an offscreen screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/files/trade_files.h"
#include "workstation/trades/pipeline/trade_painting.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/trade_thread.h"
#include "workstation/trades/window/trades_window.h"

using namespace platform;
using namespace tradestest;
namespace fs = std::filesystem;

namespace {

// Starts from a free record and fixes what most callers leave alone: client C1001, client type 30
// and deal code 7, which the cell test expects back as "C1001", "CLIENT" and "7". The rate is a
// whole number whose decimals depend on the scrip's segment.
TradeRecord MakeTrade(const char* scripId, char side, int32_t qty, int32_t rate, int64_t orderId, char kind,
                      uint8_t h, uint8_t m, uint8_t s, uint32_t number = 1, uint32_t flags = 0) {
  TradeRecord t = FreeTradeRecord();
  SetTradeText(t.ScripId, scripId);
  SetTradeText(t.ClientId, "C1001");
  t.Side = side;
  t.Quantity = qty;
  t.Rate = rate;
  t.OrderId = orderId;
  t.Kind = kind;
  t.TradeTime[0] = h;
  t.TradeTime[1] = m;
  t.TradeTime[2] = s;
  t.TradeNumber = number;
  t.TradeFlags = flags;
  t.ClientType = 30;
  t.DealCode = 7;
  return t;
}

// Only the segment and display name are set; the record is zeroed first because the copy brings no
// terminator. The name's length is not checked, so it must fit DisplayName.
ScripMasterRecord Scrip(char segment, const char* name) {
  ScripMasterRecord r{};
  r.Segment = segment;
  std::memcpy(r.DisplayName, name, std::strlen(name));
  return r;
}

TEST(TradesListCells, TextsByColumn) {
  const ScripMasterRecord equity = Scrip('E', "RELIANCE   ");
  const ScripMasterRecord currency = Scrip('X', "USDINR FUT");
  struct Case {
    TradeRecord trade;
    const ScripMasterRecord* scrip;
    int column;
    std::string text;
  };
  // Without a scrip the name falls back to the trade's own id, less its trailing blanks, and the
  // rate stays empty, since the segment that gives its decimals is unknown. An order id loses
  // 10,000,000 only when the kind is 'O' and the id is at least that large: 10,000,123 gives
  // "123O", while 9,999,999 and the 'L' trade keep their digits.
  const Case cases[] = {
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), &equity, 0, "B"},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), &equity, 1, "25"},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), &equity, 2, "RELIANCE"},
      {MakeTrade("AEQ    ", 'B', 25, 12345, 1, 'L', 9, 5, 7), nullptr, 2, "AEQ"},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), &equity, 3, " 123.45"},
      {MakeTrade("CUSD", 'S', 1, 451234, 1, 'L', 9, 5, 7), &currency, 3, " 45.1234"},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), nullptr, 3, ""},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), &equity, 4, "C1001"},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), &equity, 5, "09:05:07"},
      {MakeTrade("AEQ", 'B', 25, 12345, 10'000'123, 'O', 9, 5, 7), &equity, 6, "123O"},
      {MakeTrade("AEQ", 'B', 25, 12345, 9'999'999, 'O', 9, 5, 7), &equity, 6, "9999999O"},
      {MakeTrade("AEQ", 'B', 25, 12345, 10'000'123, 'L', 9, 5, 7), &equity, 6, "10000123L"},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7, 4711), &equity, 7, "4711"},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), &equity, 8, "CLIENT"},
      {MakeTrade("AEQ", 'B', 25, 12345, 1, 'L', 9, 5, 7), &equity, 9, "7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TradeCellText(c.trade, c.scrip, c.column), c.text) << "column " << c.column;
  // The panel's order id text has no odd-lot adjustment.
  EXPECT_EQ(TradeOrderIdText(MakeTrade("AEQ", 'B', 1, 1, 10'000'123, 'O', 0, 0, 0)), "10000123O");
}

// The sort by key gives every column's order, ties included, exactly as a
// stable sort through the comparison: scrip ids equal but for case, equal
// quantities, rates, times, order ids and client types, trade numbers past
// 2^31, negative deal codes.
TEST(TradesListSorting, TheSortByKeyKeepsTheComparisonsOrderInEveryColumnAndDirection) {
  struct Row {
    const char* scrip;
    const char* client;
    char side;
    int32_t qty, rate;
    int64_t order;
    uint8_t h, m;
    uint32_t number;
    uint16_t type;
    int32_t deal;
  };
  // The first and eighth rows are the same in every field, so only stability can order them. Trade
  // number 4,000,000,000 is read as signed, -294,967,296, and so sorts below 1; order id
  // 9,000,000,000 does not fit in 32 bits and would show up a key that was cut short.
  const Row rows[] = {
      {"abc", "C2", 'S', 10, 500, 9, 9, 0, 4000000000u, 90, 7},      {"ABC", "c2", 'B', 10, -5, 1, 9, 0, 3, 20, -1},
      {"Abd", "C1", 'B', 25, 500, 5, 8, 59, 3, 30, 7},               {"ab", "C1", 'S', 10, 0, 9, 9, 0, 2147483648u, 40, 0},
      {"abc", "C10", 'B', 3, 500, 1, 10, 0, 7, 90, 7},               {"", "", 'S', 25, 100, 9'000'000'000, 0, 0, 1, 30, 2},
      {"ABC", "C2", 'B', -4, -5, 5, 8, 59, 3, 20, -1},                {"abc", "C2", 'S', 10, 500, 9, 9, 0, 4000000000u, 90, 7},
      {"zz", "C1", 'B', 10, 500, 9'000'000'000, 23, 59, 0, 99, 7},   {"Abd", "C1", 'S', 25, 100, 5, 8, 59, 5, 30, 7},
  };
  std::vector<TradeRecord> trades;
  for (const Row& r : rows) {
    TradeRecord t = MakeTrade(r.scrip, r.side, r.qty, r.rate, r.order, 'L', r.h, r.m, 0, r.number);
    SetTradeText(t.ClientId, r.client);
    t.ClientType = r.type;
    t.DealCode = r.deal;
    trades.push_back(t);
  }
  // The pointers are taken only once the vector is full, since a push_back that reallocates would
  // leave earlier ones dangling.
  std::vector<const TradeRecord*> pointers;
  for (const TradeRecord& t : trades) pointers.push_back(&t);
  for (int column = 0; column < kTradesListColumnCount; ++column) {
    // One ranking per column serves both directions. A row's rank is found by its place in
    // `pointers`, so the index passed to TradesListSortKey must be the trade's index here.
    const TradesListRanks ranks = RankTradesListTexts(pointers, column);
    for (bool descending : {false, true}) {
      std::vector<size_t> want(trades.size()), got(trades.size());
      for (size_t i = 0; i < trades.size(); ++i) want[i] = got[i] = i;
      std::stable_sort(want.begin(), want.end(), [&](size_t a, size_t b) {
        return CompareTradesListRows(trades[a], trades[b], column, descending) < 0;
      });
      std::stable_sort(got.begin(), got.end(), [&](size_t a, size_t b) {
        const LvSortKey x = TradesListSortKey(trades[a], ranks, a, column);
        const LvSortKey y = TradesListSortKey(trades[b], ranks, b, column);
        // Descending swaps the operands instead of negating the result: equal keys are then not
        // less either way, and the stable sort keeps their index order.
        return descending ? y < x : x < y;
      });
      EXPECT_EQ(got, want) << "column " << column << (descending ? " descending" : "");
    }
  }
}

TEST(TradesListSorting, KeysSecondKeysAndDirections) {
  const TradeRecord a = MakeTrade("AAA", 'B', 10, 100, 5, 'L', 9, 0, 0);
  const TradeRecord b = MakeTrade("BBB", 'S', 10, 200, 5, 'L', 8, 0, 0);
  struct Case {
    int column;
    bool descending;
    int expected;  // a against b
  };
  // Both trades share quantity, order id and client type, so columns 1, 6 and 8 are settled by the
  // second key alone: "AAA" before "BBB" gives -1, and 9:00 after 8:00 gives 1.
  const Case cases[] = {
      {0, false, -1},  // 'B' before 'S'
      {1, false, -1},  // equal quantities: by scrip id
      {1, true, 1},    // ... in the same direction
      {2, false, -1}, {3, false, -1}, {3, true, 1},
      {5, false, 1},   // 9:00 after 8:00
      {6, false, 1},   // equal order ids: by time of day, not by scrip id
      {8, false, -1},  // equal client types: by scrip id
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareTradesListRows(a, b, c.column, c.descending), c.expected) << "column " << c.column;
  EXPECT_EQ(CompareTradeTimes(a, b), 3600);

  // Each click flips the flag of its column, so Time can answer ascending at first only because
  // its flag starts out as descending; column 1 starts out as ascending.
  TradesListSort sort;
  EXPECT_EQ(sort.Column(), kTradesTimeColumn);
  sort.Click(kTradesTimeColumn);
  EXPECT_FALSE(sort.descending[kTradesTimeColumn]);  // the first click on Time: ascending
  sort.Click(1);
  EXPECT_TRUE(sort.descending[1]);                   // any other column: descending first
  EXPECT_EQ(sort.Column(), 1);
}

TEST(TradesListColours, ByKindAndSide) {
  ProfileMasterState profiles;
  const ColorRef row[] = {0x111111, 0x000022, 0x330000, 0x004400, 0x550000, 0x666666};
  // Entries 0 to 5 are background, buy, sell, buy spread, sell spread and spread background. Six
  // different values make a mixed-up entry show in the cases below, where flag 32 or 64 alone
  // picks the spread colours.
  for (int i = 0; i < 6; ++i) profiles.colourTable[kTradesColourRow][i] = row[i];
  const TradesColours colours = TradesColoursOf(&profiles);
  struct Case {
    char side;
    uint32_t flags;
    ColorRef background;
    std::optional<ColorRef> text;
  };
  const Case cases[] = {{'B', 0, 0x111111, 0x000022},  {'S', 0, 0x111111, 0x330000},
                        {'B', 32, 0x666666, 0x004400}, {'S', 64, 0x666666, 0x550000},
                        {'X', 0, 0x111111, std::nullopt}};
  for (const Case& c : cases) {
    const TradeCellColours got = TradeRowColours(MakeTrade("A", c.side, 1, 1, 1, 'L', 0, 0, 0, 1, c.flags), colours);
    EXPECT_EQ(got.background, c.background);
    EXPECT_EQ(got.text, c.text);
  }
  // Until a colour profile gives the row, the defaults.
  EXPECT_EQ(TradesColoursOf(nullptr).spreadBackground, 0x5F5F5Fu);
  // The assignment wipes the state in place before it is read; a row whose six entries are all 0
  // counts as not given, so the defaults return.
  EXPECT_EQ(TradesColoursOf(&(profiles = ProfileMasterState{})).background, DefaultTradesColours().background);
}

// Each test gets a real but hidden trades window over the book of the base fixture, with message
// boxes, toolbar checks and beeps recorded. Trades enter by Confirm, which runs the pipeline and
// its paint queue, or by BookDirect, after which the test calls RefillTradeRows itself.
class TradesWindowTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    for (ScripMasterRecord& r : ScripMaster().scripMaster) std::memcpy(r.DisplayName, r.ScripId, sizeof r.DisplayName);
    ResetTradePipeline();
    ResetTradesWindow();
    TradesWindowState& s = TradesWindow();
    // The hooks go in after the resets, and before the window is created so that its creation
    // already runs against them.
    s.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    s.checkToolbarButton = [this](int command, bool check) {
      toolbar_.push_back(std::to_string(command) + (check ? " checked" : " unchecked"));
    };
    s.enableToolbarButton = [](int, bool) {};
    s.beep = [this] { ++beeps_; };
    Trades().hooks.insertTradeRow = InsertTradeRow;
    Trades().hooks.refillTradeList = RefillTradeRows;
    window_ = CreateTradesInfoWindow(0);
    ASSERT_NE(window_, 0u);
    TradePipeline().paintReceiver = window_;
  }
  void TearDown() override {
    // A test that destroys the window itself sets window_ to 0 so that this is skipped. The window
    // goes before the resets, while the state its destruction uses is still there.
    if (window_) DestroyWindow(window_);
    ResetTradesWindow();
    ResetTradePipeline();
    TradesTest::TearDown();
  }
  // A confirmation through the trade thread's half, then 25036 to the window.
  void Confirm(std::initializer_list<Trade> trades) {
    // Both halves run on the test's own thread, and SendMessage returns only after the window has
    // handled the message, so the rows can be checked right after Confirm.
    ProcessQueuedTrade(QueueEntryOf(MessageOf(trades)));
    SendMessage(window_, ipc::AM_PUQ_READY, 0, 0);
  }
  ListView List() const { return ListView(GetDlgItem(window_, kTradesList)); }
  std::string Cell(int row, int column) const { return List().ItemText(row, column); }

  Hwnd window_ = 0;
  std::vector<std::string> toolbar_;
  int beeps_ = 0;
};

TEST_F(TradesWindowTest, TheTemplateHasItsCaptionColumnsAndCompactLayout) {
  EXPECT_EQ(GetWindowText(window_), "Saudas");
  EXPECT_FALSE(IsWindowVisible(window_));
  ASSERT_EQ(List().ColumnCount(), kTradesListColumnCount);
  for (int c = 0; c < kTradesListColumnCount; ++c) EXPECT_EQ(List().ColumnText(c), kTradesListColumns[size_t(c)].header);
}

TEST_F(TradesWindowTest, CommandShowsAndHidesWithToolbarButton1418) {
  SendMessage(window_, ipc::AM_SHOW_TOGGLE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(window_));
  SendMessage(window_, ipc::AM_SHOW_TOGGLE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(toolbar_, (std::vector<std::string>{"1418 checked", "1418 unchecked"}));
}

TEST_F(TradesWindowTest, ThePaintQueueFillsTheTopRowAndTheCount) {
  AddOrder(kEquity, 501, 10);
  AddOrder(kEquity, 502, 10);
  Confirm({{.number = 11, .quantity = 4, .rate = 12345, .orderId = 501}});
  Confirm({{.number = 12, .side = 'S', .quantity = 6, .rate = 12400, .orderId = 502}});
  ASSERT_EQ(List().ItemCount(), 2);
  // The newest trade takes row 0 and pushes trade 11 down to row 1, whose rate 12345 reads "
  // 123.45".
  EXPECT_EQ(Cell(0, 7), "12");
  EXPECT_EQ(Cell(0, 0), "S");
  EXPECT_EQ(Cell(1, 3), " 123.45");
  EXPECT_EQ(GetDlgItemText(window_, kTradesCount), "2");
  // The same confirmation again: nothing new.
  Confirm({{.number = 12, .side = 'S', .quantity = 6, .rate = 12400, .orderId = 502}});
  EXPECT_EQ(List().ItemCount(), 2);
}

TEST_F(TradesWindowTest, HeaderClicksSortAndTheRefreshKeepsTheSort) {
  ClickTradesHeader(1);
  EXPECT_EQ(beeps_, 1);  // the empty book refuses
  EXPECT_EQ(GetDlgItemText(window_, kTradesStatusLine), "No records present!");
  BookDirect("AEQ", 1, 'B', 'L', 30);
  BookDirect("AEQ", 2, 'B', 'L', 10);
  BookDirect("AEQ", 3, 'B', 'L', 20);
  RefillTradeRows();
  ClickTradesHeader(1);  // descending quantity
  // 30 on top also shows that the refused click left the direction alone: had it flipped the flag,
  // this second click would flip it back and put 10 first.
  EXPECT_EQ(Cell(0, 1), "30");
  EXPECT_EQ(Cell(2, 1), "10");
  ClickTradesHeader(1);  // ascending
  EXPECT_EQ(Cell(0, 1), "10");
  InsertTradeRow(0);  // a row at the top, then the timer's refresh
  // The inserted row sits on top whatever the sort. The refresh puts it in order without
  // refilling: three booked trades would fill only rows 0 to 2, and row 3 is still there.
  SendMessage(window_, ipc::AM_TRADESINFO_REFRESH, 0, 0);
  EXPECT_EQ(Cell(0, 1), "10");
  EXPECT_EQ(Cell(3, 1), "30");
}

TEST_F(TradesWindowTest, SelectionDetailsShowTheOrderAndItsAssociatedTrades) {
  // Trades 1 and 2 share order 10,000,123 and trade 3 has order 77, so the associated count is 2,
  // the selected trade included. The panel gives the full "10000123O" where the list's own column
  // would give "123O".
  BookDirect("AEQ", 1, 'B', 'O', 1, 100, 10'000'123);
  BookDirect("AEQ", 2, 'B', 'O', 1, 100, 10'000'123);
  BookDirect("AEQ", 3, 'B', 'L', 1, 100, 77);
  RefillTradeRows();
  // The row is looked up by its data because its place in the list depends on the sort.
  const int row = List().FindItemByData(0);
  List().Select(row);
  List().SetFocusedItem(row);
  ShowTradeSelectionDetails(true);
  EXPECT_EQ(GetDlgItemText(window_, kTradesOrderIdField), "10000123O");
  EXPECT_EQ(GetDlgItemText(window_, kTradesAssociatedCount), "2");
  EXPECT_EQ(GetDlgItemText(window_, kTradesSelectedCount), "1");
  EXPECT_EQ(GetDlgItemText(window_, kTradesScripField), "AEQ");
}

// The log-off's write fails (the folder takes no new file): the status line
// says so and the files stay owed; the destruction's write, with the folder
// usable again, holds every trade. User type 5 writes nothing at log-off.
TEST_F(TradesWindowTest, AFailedLogOffWriteIsToldAndTheDestructionWritesEveryTrade) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("trades_window_files_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ResetTradeFiles();
  TradeFilesContext& c = TradeFiles().context;
  c.session = [] { return TradeFileSession{}; };
  c.normalFile = [&] { return dir / "Tr151226.B101"; };
  c.oddLotFile = [&] { return dir / "TO151226.B101"; };
  c.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
  c.startSlipTimer = [] { return true; };
  c.stopSlipTimer = [] {};
  c.log = [](std::string_view) {};
  ASSERT_EQ(OpenTradeFiles(), 0);
  AddOrder(kEquity, 601, 10);
  Confirm({{.number = 21, .orderId = 601}, {.number = 22, .orderId = 601}});

  // Category 5 skips the write altogether: the file stays at 0 bytes and, as nothing failed, the
  // status line stays empty.
  HostLink().userCategory = 5;
  SendMessage(window_, ipc::AM_LOGGED_OFF, 0, 0);
  EXPECT_EQ(std::filesystem::file_size(dir / "Tr151226.B101"), 0u);
  EXPECT_EQ(GetDlgItemText(window_, kTradesStatusLine), "");

  HostLink().userCategory = 0;
  // A folder with the name of the new file stops that file from being made, even for a user whom
  // permissions would not stop. The write then fails without touching the real file, which stays
  // at 0 bytes.
  std::filesystem::create_directories(dir / "Tr151226.B101.new");
  SendMessage(window_, ipc::AM_LOGGED_OFF, 0, 0);
  EXPECT_EQ(GetDlgItemText(window_, kTradesStatusLine), std::string(kTradeFilesWriteFailedText));
  EXPECT_TRUE(TradeFilesOpen());
  EXPECT_EQ(std::filesystem::file_size(dir / "Tr151226.B101"), 0u);

  std::filesystem::remove(dir / "Tr151226.B101.new");
  DestroyWindow(window_);
  window_ = 0;
  EXPECT_FALSE(TradeFilesOpen());
  // 312 bytes: 24, then 144 for each of the trades 21 and 22, so the failed write lost neither.
  EXPECT_EQ(std::filesystem::file_size(dir / "Tr151226.B101"), 24u + 2 * 144u);
  ResetTradeFiles();
  std::filesystem::remove_all(dir);
}

TEST_F(TradesWindowTest, ExpandAndCollapseSwitchTheLayouts) {
  ExpandTradesWindow();
  Rect r{};
  GetWindowRect(window_, &r);
  EXPECT_EQ(r.bottom - r.top, 462);
  // The WS_VISIBLE bit of the control itself is read because IsWindowVisible also asks for visible
  // parents, and this test never shows the window.
  EXPECT_TRUE(GetWindowStyle(GetDlgItem(window_, 1752)) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowStyle(GetDlgItem(window_, kTradesExpand)) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowStyle(GetDlgItem(window_, kTradesCollapse)) & WS_VISIBLE);
  CollapseTradesWindow();
  GetWindowRect(window_, &r);
  EXPECT_EQ(r.bottom - r.top, 270);
  EXPECT_TRUE(GetWindowStyle(GetDlgItem(window_, kTradesExpand)) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowStyle(GetDlgItem(window_, 1752)) & WS_VISIBLE);
}

TEST_F(TradesWindowTest, AHandedBackConfirmationIsCopiedBeforeItIsBooked) {
  const protocol::TradeConfirmMessage parked = MessageOf({{.number = 21, .orderId = 601}});
  AddOrder(kEquity, 601, 10);
  // The test keeps ownership of the heap copy and passes only a pointer, so the handler must
  // neither free it nor hold on to it after SendMessage returns.
  auto store = std::make_unique<protocol::TradeConfirmMessage>(parked);
  SendMessage(window_, ipc::AM_RETRY_PARKED_TRADE, 1, reinterpret_cast<LParam>(store.get()));
  EXPECT_EQ(TradeCount(), 1);
  EXPECT_EQ(List().ItemCount(), 1);
}

TEST_F(TradesWindowTest, ScreenshotWithTrades) {
  char program[] = "workstation_trades_window_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  AddOrder(kEquity, 701, 10);
  AddOrder(kCurrency, 702, 10);
  Confirm({{.number = 31, .quantity = 4, .rate = 12345, .orderId = 701}});
  Confirm({{.code = kCurrency, .number = 32, .side = 'S', .quantity = 1, .rate = 451234, .orderId = 702}});
  SendMessage(window_, ipc::AM_SHOW_TOGGLE, 0, 0);
  // Painting is driven by queued messages, so they are run before the picture is taken.
  PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const fs::path folder = (dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_GT(fs::file_size(written[0]), 4000u);
}

}  // namespace
