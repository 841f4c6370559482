// Time and sale: the capture into each watched scrip's ring, the newest-first
// walk, the trade list's refresh, adding and deleting scrips, the scrip file,
// and a picture of the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/timeandsale/time_and_sale_store.h"
#include "workstation/market/timeandsale/time_and_sale_window.h"

namespace {

namespace fs = std::filesystem;

// SetUp registers codes 500100 to 500108, so kFirstCode + i is the scrip at index i of the master.
constexpr int32_t kFirstCode = 500100;

// The previous price is set 5 below the price, and the time is fixed at 10:15 plus the given
// second. A price of 0 therefore gives a previous price of -5, and both count as missing for an
// ordinary scrip.
TimeAndSaleQuote Quote(int32_t trades, int32_t price, int32_t qty = 10, uint8_t second = 0) {
  TimeAndSaleQuote q;
  q.numberOfTrades = trades;
  q.lastTradedPrice = price;
  q.prevLastTradedPrice = price - 5;
  q.lastTradedQty = qty;
  q.hour = 10;
  q.minute = 15;
  q.second = second;
  return q;
}

// Slot 1 is passed as the current slot, so its NewTrades counts the captures that were really
// stored. Of the first four calls two are stored, the first and the last, which gives entries 0
// and 1 and a count of 2.
TEST(TimeAndSaleStore, CaptureOnlyNewTradesOfWatchedScrips) {
  TimeAndSaleStore store;
  InitTimeAndSaleSlots(store);
  ASSERT_EQ(AddTimeAndSaleScrip(store, 111), 0);
  ASSERT_EQ(AddTimeAndSaleScrip(store, 222), 1);
  EXPECT_EQ(AddTimeAndSaleScrip(store, 111), -1);  // already watched
  CaptureTimeAndSaleTrade(store, 1, 222, Quote(1, 4505, 100, 7));
  CaptureTimeAndSaleTrade(store, 1, 222, Quote(1, 4600));  // the same trade count: no new trade
  CaptureTimeAndSaleTrade(store, 1, 333, Quote(1, 4600));  // not watched
  // The trade count moves from 1 to 2, so the quote is stored although its price is 0. The capture
  // turns that price into -1, the mark for no rate.
  CaptureTimeAndSaleTrade(store, 1, 222, Quote(2, 0));     // no price: -1 for an ordinary scrip
  const TimeAndSaleSlot& slot = store.slots[1];
  EXPECT_EQ(slot.LastTrade, 1);
  EXPECT_EQ(slot.NewTrades, 2);
  EXPECT_EQ(slot.Trades[0].Rate, 4505);
  EXPECT_EQ(slot.Trades[0].Quantity, 100);
  EXPECT_STREQ(slot.Trades[0].Second, "07");
  EXPECT_EQ(slot.Trades[1].Rate, -1);
  EXPECT_EQ(store.slots[0].LastTrade, -1);
  TimeAndSaleQuote spread = Quote(3, 0);
  spread.spread = true;
  // Slot 0 is named as current here while the trade belongs to slot 1. The trade still lands in
  // entry 2 of slot 1, but NewTrades must not move.
  CaptureTimeAndSaleTrade(store, 0, 222, spread);
  EXPECT_EQ(slot.Trades[2].Rate, 0);  // a spread contract keeps its value
  EXPECT_EQ(slot.NewTrades, 2);       // counted only for the current slot
}

// Trade i is stored in entry i - 1, so trade 100 fills entry 99 and trade 101 overwrites trade 1
// in entry 0.
TEST(TimeAndSaleStore, WalkIsNewestFirstAndNeverTwice) {
  TimeAndSaleStore store;
  InitTimeAndSaleSlots(store);
  AddTimeAndSaleScrip(store, 111);
  for (int i = 1; i <= 100; ++i) CaptureTimeAndSaleTrade(store, 0, 111, Quote(i, 1000 + i));
  CaptureTimeAndSaleTrade(store, 0, 111, Quote(101, 2000));  // the 101st wraps to entry 0
  const std::vector<int> walk = WalkTimeAndSaleRing(store.slots[0], false);
  ASSERT_EQ(walk.size(), 100u);
  // Entry 0 holds trade 101, entry 99 trade 100 and entry 1 trade 2, the oldest one left. The walk
  // ends there instead of coming round to entry 0 again.
  EXPECT_EQ(walk[0], 0);
  EXPECT_EQ(walk[1], 99);
  EXPECT_EQ(walk[99], 1);
  EXPECT_EQ(WalkTimeAndSaleRing(store.slots[0], false, 3), (std::vector<int>{0, 99, 98}));
  // A ring not yet full stops at the first entry never written.
  AddTimeAndSaleScrip(store, 222);
  // Each slot compares trade counts with its own last one, so counts 1 to 3 are new for this scrip
  // although the other slot is already at 101.
  for (int i = 1; i <= 3; ++i) CaptureTimeAndSaleTrade(store, 1, 222, Quote(i, 500));
  EXPECT_EQ(WalkTimeAndSaleRing(store.slots[1], false), (std::vector<int>{2, 1, 0}));
}

// Eight scrips fill slots 0 to 7 with codes 100 to 107. Removing slot 1 moves 102 to slot 1 and
// 103 to slot 2, and the trade captured for 103 has to move with its code.
TEST(TimeAndSaleStore, DeletingMovesLaterSlotsUpWithTheirRings) {
  TimeAndSaleStore store;
  InitTimeAndSaleSlots(store);
  for (int i = 0; i < 8; ++i) AddTimeAndSaleScrip(store, 100 + i);
  CaptureTimeAndSaleTrade(store, 3, 103, Quote(1, 777));
  DeleteTimeAndSaleSlot(store, 1);
  EXPECT_EQ(store.slots[1].ScripCode, 102);
  EXPECT_EQ(store.slots[2].ScripCode, 103);
  EXPECT_EQ(store.slots[2].Trades[0].Rate, 777);
  EXPECT_EQ(store.slots[7].ScripCode, -1);
  EXPECT_EQ(store.slots[7].LastTrade, -1);
  EXPECT_EQ(WatchedTimeAndSaleSlots(store), 7);
  // Seven scrips are left in slots 0 to 6, so this is the case with no used slot behind the
  // deleted one.
  DeleteTimeAndSaleSlot(store, 6);  // the last one
  EXPECT_EQ(store.slots[6].ScripCode, -1);
  EXPECT_EQ(WatchedTimeAndSaleSlots(store), 6);
}

// Covers the three file cases: more codes than slots, a file that ends inside a code, and no file
// at all.
TEST(TimeAndSaleStore, ScripFileGivesWholeCodesAtMostEight) {
  const fs::path file = fs::temp_directory_path() / ("kdp-tns-" + testsupport::UniqueNamespace());
  {
    std::ofstream out(file, std::ios::binary);
    for (int32_t code = 1; code <= 10; ++code) out.write(reinterpret_cast<const char*>(&code), 4);
  }
  // Ten codes are in the file and the reader stops after the eighth.
  EXPECT_EQ(ReadTimeAndSaleScripFile(file).size(), 8u);
  {
    // Opening the file again without append mode truncates it, so the ten codes written before are
    // gone.
    std::ofstream out(file, std::ios::binary);
    const int32_t code = 500100;
    out.write(reinterpret_cast<const char*>(&code), 4);
    out.write("\x01\x02", 2);  // a torn code
  }
  EXPECT_EQ(ReadTimeAndSaleScripFile(file), (std::vector<int32_t>{500100}));
  EXPECT_TRUE(ReadTimeAndSaleScripFile(file.string() + ".missing").empty());
  fs::remove(file);
}

TEST(TimeAndSaleStore, CaptureWithoutAStoreDoesNothing) {
  FreeTimeAndSaleData();
  RecordTimeAndSaleTrade(0, kFirstCode);  // no store, no tables: nothing happens
  EXPECT_EQ(TimeAndSaleData(), nullptr);
  ASSERT_EQ(AllocateTimeAndSaleData(), 1);
  // Index 8 is the spare slot behind the eight watched ones. It must exist and be empty, because a
  // delete copies from it.
  EXPECT_EQ(TimeAndSaleData()->slots[8].ScripCode, -1);
  FreeTimeAndSaleData();
}

// Each test gets a profile folder of its own, a script that answers the message boxes and a master
// of nine scrips. A test writes its scrip file first and then opens the window, because the file
// is read while the dialog initialises.
class TimeAndSaleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp-tnsw-" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.txt").c_str(), 1);
    std::ofstream(folder_ / "script.txt") << "box \"Info\" \"Do you want to Delete this scrip ?\" -> YES\n";
    setenv("KDP_MSGBOX_SCRIPT", (folder_ / "script.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
    ResetScripMaster();
    // Nine scrips are one more than can be watched. The code map pairs each code with its index in
    // the master, so the two have to be filled together.
    for (int i = 0; i < 9; ++i) {
      ScripMasterRecord r{};
      r.ScripCode = kFirstCode + i;
      r.Segment = 'E';
      std::snprintf(r.ScripId, sizeof r.ScripId, "SCRIP%d", i);
      std::snprintf(r.DisplayName, sizeof r.DisplayName, "SCRIP%d EQ", i);
      ScripMaster().scripMaster.push_back(r);
      ScripMaster().scripCodeMap.push_back({r.ScripCode, i});
    }
    // The whole state is replaced before the profile folder is set, since the assignment would
    // wipe the folder again.
    TimeAndSaleWindow() = TimeAndSaleWindowState{};
    TimeAndSaleWindow().profileFolder = folder_.string();
    // The store has to exist before a window is opened: without one, the dialog loads no scrips.
    ASSERT_EQ(AllocateTimeAndSaleData(), 1);
  }
  void TearDown() override {
    // Destroying the window writes the scrip file into the folder and releases the store, so it
    // comes before both the store and the folder are cleaned up.
    if (window_) platform::DestroyWindow(window_);
    platform::Message m;
    // Messages still queued are drained so that they don't reach the next test.
    while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
    }
    FreeTimeAndSaleData();
    ResetScripMaster();
    TimeAndSaleWindow() = TimeAndSaleWindowState{};
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // Call this before Open; codes written later are not seen by that window.
  void WriteScrips(std::vector<int32_t> codes) {
    std::ofstream out(folder_ / "TNSScripFile", std::ios::binary);
    for (int32_t code : codes) out.write(reinterpret_cast<const char*>(&code), 4);
  }
  void Open() {
    window_ = CreateTimeAndSaleWindow(0);
    ASSERT_NE(window_, 0u);
  }
  platform::ListView List(int id) const { return platform::ListView(platform::GetDlgItem(window_, id)); }
  // Returns the whole box log so far, so a search also finds boxes from earlier steps of the same
  // test.
  std::string Boxes() {
    std::ifstream in(folder_ / "boxes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The quantity equals the trade number, so the LTQ cell tells which trade a row shows. The
  // second is the number modulo 60: trade 155 gets second 35.
  void Capture(int slot, int trades, int32_t price) {
    CaptureTimeAndSaleTrade(*TimeAndSaleData(), TimeAndSaleCurrentSlot(), kFirstCode + slot,
                            Quote(trades, price, trades, static_cast<uint8_t>(trades % 60)));
  }
  fs::path folder_;
  platform::Hwnd window_ = 0;
};

TEST_F(TimeAndSaleWindowTest, StagedScripsFillTheListsAndTheTimerBringsNewTrades) {
  // Code 999 is not in the master, so it is reported and skipped without using a slot. The other
  // five take slots 0 to 4, four in the left list and SCRIP4 in the right one.
  WriteScrips({kFirstCode, kFirstCode + 1, 999, kFirstCode + 2, kFirstCode + 3, kFirstCode + 4});
  Open();
  EXPECT_NE(Boxes().find("Scrip (999) absent in Scrip Master"), std::string::npos);
  EXPECT_EQ(List(kTnsLeftList).ItemCount(), 4);
  EXPECT_EQ(List(kTnsRightList).ItemCount(), 1);
  EXPECT_EQ(TimeAndSaleCurrentSlot(), 0);
  {
    const auto rows = platform::QueryListViewCells(List(kTnsRightList).Handle(), 0, 0);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_FALSE(rows[0].cells.empty());
    EXPECT_EQ(rows[0].cells[0].text, "SCRIP4 EQ");
  }
  EXPECT_EQ(List(kTnsTradeList).ColumnText(2), "Time(SS:MM:HH)");
  EXPECT_EQ(platform::TimerCount(window_), 1);

  for (int t = 1; t <= 3; ++t) Capture(0, t, 4500 + t);
  // The test calls the timer's refresh directly, so it does not depend on elapsed time.
  AppendNewTimeAndSaleTrades();
  ASSERT_EQ(List(kTnsTradeList).ItemCount(), 3);
  // The top row carries ring index 2, the third trade. Its price of 4503 paise is printed seven
  // characters wide, hence the two leading blanks.
  EXPECT_EQ(TimeAndSaleCellText(0, static_cast<int>(List(kTnsTradeList).ItemData(0)), 0), "  45.03");
  EXPECT_EQ(TimeAndSaleCellText(0, static_cast<int>(List(kTnsTradeList).ItemData(0)), 2), "03:15:10");
  // More than the ring between two refreshes: the list is rebuilt with the last 100.
  for (int t = 4; t <= 150; ++t) Capture(0, t, 4500 + t);
  // 147 trades arrived since the last refresh, more than the ring holds. Trades 51 to 150 are what
  // is left of them.
  AppendNewTimeAndSaleTrades();
  ASSERT_EQ(List(kTnsTradeList).ItemCount(), 100);
  EXPECT_EQ(TimeAndSaleCellText(0, static_cast<int>(List(kTnsTradeList).ItemData(0)), 1), "150");
  EXPECT_EQ(TimeAndSaleCellText(0, static_cast<int>(List(kTnsTradeList).ItemData(99)), 1), "51");
  // A few more: inserted at the top, the list stays at 100.
  for (int t = 151; t <= 155; ++t) Capture(0, t, 4500 + t);
  // Trades 151 to 155 reuse the ring entries of trades 51 to 55. Those were the bottom five rows,
  // and they are the ones trimmed off.
  AppendNewTimeAndSaleTrades();
  EXPECT_EQ(List(kTnsTradeList).ItemCount(), 100);
  EXPECT_EQ(TimeAndSaleCellText(0, static_cast<int>(List(kTnsTradeList).ItemData(0)), 1), "155");

  platform::SendMessage(window_, platform::WM_SYSCOMMAND, kTnsHoursFirst, 0);
  // Trade 155 was captured at second 35. The row itself was not touched; its text is built from
  // the ring when asked for, so the new format shows at once.
  EXPECT_EQ(TimeAndSaleCellText(0, static_cast<int>(List(kTnsTradeList).ItemData(0)), 2), "10:15:35");
  platform::SendMessage(window_, platform::WM_SYSCOMMAND, kTnsLow, 0);
  EXPECT_EQ(TimeAndSaleTimerPeriod(), 1000u);
  // Closing hides the window and stops its timer but does not destroy it, which is why the same
  // handle can be shown again below.
  platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
  EXPECT_FALSE(platform::IsWindowVisible(window_));
  EXPECT_EQ(platform::TimerCount(window_), 0);
  platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 8085, 0);
  EXPECT_TRUE(platform::IsWindowVisible(window_));
  EXPECT_EQ(platform::TimerCount(window_), 1);
}

TEST_F(TimeAndSaleWindowTest, DeletingTheFirstRightRowSelectsTheLastLeftRow) {
  WriteScrips({kFirstCode, kFirstCode + 1, kFirstCode + 2, kFirstCode + 3, kFirstCode + 4, kFirstCode + 5});
  Open();
  // Opening the window selected left row 0. That selection is cleared so that the right row is the
  // sole one.
  List(kTnsLeftList).Select(-1, false);
  List(kTnsRightList).Select(0, true);
  // The script answers the confirmation with YES. Right row 0 is slot 4, so the code in slot 5
  // moves into slot 4 and the right list keeps one row.
  platform::SendMessage(window_, platform::WM_SYSCOMMAND, kTnsDelete, 0);
  EXPECT_EQ(List(kTnsLeftList).ItemCount(), 4);
  EXPECT_EQ(List(kTnsRightList).ItemCount(), 1);
  EXPECT_EQ(TimeAndSaleData()->slots[4].ScripCode, kFirstCode + 5);
  EXPECT_EQ(List(kTnsLeftList).SelectedItems(), (std::vector<int>{3}));
  EXPECT_EQ(TimeAndSaleCurrentSlot(), 3);
  // From the left list: the row above becomes current.
  List(kTnsRightList).Select(-1, false);
  List(kTnsLeftList).Select(-1, false);
  List(kTnsLeftList).Select(2, true);
  // Left row 2 is slot 2. The five remaining scrips become four, so the last one moves from the
  // right list into the left and the right list ends up empty.
  platform::SendMessage(window_, platform::WM_SYSCOMMAND, kTnsDelete, 0);
  EXPECT_EQ(List(kTnsLeftList).ItemCount(), 4);
  EXPECT_EQ(List(kTnsRightList).ItemCount(), 0);
  EXPECT_EQ(TimeAndSaleCurrentSlot(), 1);
  // The watched codes are written back when the window goes.
  platform::DestroyWindow(window_);
  // Cleared so that TearDown does not destroy the window a second time.
  window_ = 0;
  // Codes +4 and +2 were deleted, in that order; the rest keep their original order in the file.
  EXPECT_EQ(ReadTimeAndSaleScripFile(folder_ / "TNSScripFile"),
            (std::vector<int32_t>{kFirstCode, kFirstCode + 1, kFirstCode + 3, kFirstCode + 5}));
  EXPECT_EQ(TimeAndSaleData(), nullptr);  // released with the window
}

TEST_F(TimeAndSaleWindowTest, InsertTakesThePickedScripOnceAndAtMostEight) {
  // This replaces the script from SetUp: the picker is now answered with OK, which takes the row
  // it preselects, index 0 of the master.
  std::ofstream(folder_ / "script.txt") << "dialog \"\" -> OK\n";
  platform::ResetMessageBoxScript();
  WriteScrips({kFirstCode + 1, kFirstCode + 2, kFirstCode + 3});
  Open();
  // Three scrips are watched, so the new one gets slot 3 and becomes the last left row, even
  // though its code is lower than the others.
  platform::SendMessage(window_, platform::WM_SYSCOMMAND, kTnsInsert, 0);  // the picker's first row: SCRIP0
  EXPECT_EQ(List(kTnsLeftList).ItemCount(), 4);
  EXPECT_EQ(TimeAndSaleData()->slots[3].ScripCode, kFirstCode);
  EXPECT_EQ(TimeAndSaleCurrentSlot(), 3);
  EXPECT_EQ(List(kTnsLeftList).SelectedItems(), (std::vector<int>{3}));
  // The picker returns the same scrip again; it is found in slot 3 and refused, so the count stays
  // at 4.
  platform::SendMessage(window_, platform::WM_SYSCOMMAND, kTnsInsert, 0);
  EXPECT_NE(Boxes().find("Scrip is already present"), std::string::npos);
  EXPECT_EQ(WatchedTimeAndSaleSlots(*TimeAndSaleData()), 4);
  // The limit is checked on the rows of the two lists, not on the store. Both are filled by hand
  // here, four more codes and four right rows, to reach eight.
  for (int i = 4; i < 8; ++i) AddTimeAndSaleScrip(*TimeAndSaleData(), kFirstCode + i);
  for (int i = 4; i < 8; ++i) List(kTnsRightList).InsertCallbackItem(i - 4, i, -2);
  platform::SendMessage(window_, platform::WM_SYSCOMMAND, kTnsInsert, 0);
  EXPECT_NE(Boxes().find("Max. 8 Scrips allowed"), std::string::npos);
}

TEST_F(TimeAndSaleWindowTest, ScreenshotOfTimeAndSale) {
  char program[] = "workstation_market_timeandsale_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  // Five scrips put rows into both upper lists, so the picture shows all three lists filled.
  WriteScrips({kFirstCode, kFirstCode + 1, kFirstCode + 2, kFirstCode + 3, kFirstCode + 4});
  Open();
  for (int t = 1; t <= 12; ++t) Capture(0, t, 4500 + (t % 4) * 5);
  AppendNewTimeAndSaleTrades();
  platform::PumpMessages();
  EXPECT_EQ(List(kTnsRightList).ColumnCount(), 1);  // a list without a header still has its column
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // KDP_SCREENSHOT_DIR wins when it is set and not empty; otherwise the picture goes below the
  // build directory.
  const fs::path shots = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program;
  fs::create_directories(shots);
  const auto written = display.WriteScreenshots(shots);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_GT(fs::file_size(written[0]), 4000u);
}

}  // namespace
