// The scrip-wise window and the details window in process: rows found by
// their entry index, the totals, the details opened from a row, its cells,
// the square-off checks, and the saves as golden text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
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
#include "testing/support/child_process.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/positions/client/client_details_window.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/scrip/np_details_store.h"
#include "workstation/trades/positions/scrip/np_details_window.h"
#include "workstation/trades/positions/scrip/scrip_position_window.h"

using namespace platform;

namespace {

// Creates the real windows and drives them with messages; boxes, file choices and square-off
// requests end in the members below instead of on screen.
class PositionWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTrades();
    ResetScripMaster();
    ResetClientPositions();
    ResetScripPositionWindow();
    ResetNpDetailsWindow();
    FreeNpDetails();
    NpDetails().memoryLimitRows = kNpMemoryLimitRows;
    AddScrip(500010, 'E', "ABB", "ABB LTD");
    AddScrip(500020, 'E', "INFY", "INFOSYS");
    AddScrip(500030, 'E', "INFY2", "infosys");  // a name that differs only in case
    ASSERT_EQ(AllocTradeBook(), 1);
    Trades().lastTradeIndex = InitTradeRecords(0);
    // One entry per scrip, so it has to follow the AddScrip calls that set the size.
    ASSERT_TRUE(AllocNetPositionEntries(int32_t(ScripMaster().scripMaster.size())));
    TradesServices& services = Trades().services;
    services.isAdministrator = [] { return false; };
    // Looks at `window_` when called, so it can be set before the window exists; until then it
    // answers 0.
    services.findWindow = [this](std::string_view name) { return name == "MPOSITION" ? window_ : Hwnd(0); };
    // Delivered at once, so a test can check the list right after a trade without pumping
    // messages.
    services.sendMessage = [](Hwnd h, uint32_t m, WParam w, LParam l) { return SendMessage(h, m, w, l); };
    services.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    ClientPositions().lastTradedPrice = [](int32_t) { return 1100; };
    // The caption is put in front of the text, which lets a test check both with one string.
    auto box = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    ScripPositionWindowState& s = ScripPositionWindow();
    s.showBox = box;
    s.chooseSaveFile = [this](Hwnd) { return savePath_; };
    s.checkToolbarButton = [](int, bool) {};
    s.enableToolbarButton = [](int, bool) {};
    NpDetailsWindowState& d = NpDetailsWindow();
    d.showBox = box;
    d.chooseSaveFile = [this](Hwnd, int) { return savePath_; };
    d.announce = [](Hwnd) {};
    d.mayTrade = [] { return true; };
    d.logonHeader = [] { return ScripClientwiseHeader{"", 1001, 15, 12, 26, 9, 5, 7, 101}; };
    SquareOffOpener() = [this](const SquareOffPreset& p) { presets_.push_back(p); };
    // A folder name of its own keeps test processes running side by side from overwriting each
    // other's SAVE.CSV.
    folder_ = std::filesystem::temp_directory_path() / ("npdetails_" + testsupport::UniqueNamespace());
    std::filesystem::create_directories(folder_);
    savePath_ = (folder_ / "SAVE.CSV").string();
    // Created last, when the hooks and the entries it may use are in place.
    window_ = CreateScripPositionWindow(0);
    ASSERT_NE(window_, 0u);
  }
  // The details window goes first, then the window it was opened from. The opener is cleared
  // because it captures this fixture, which is about to end.
  void TearDown() override {
    if (NpDetailsWindow().window) DestroyWindow(NpDetailsWindow().window);
    if (window_) DestroyWindow(window_);
    SquareOffOpener() = nullptr;
    std::filesystem::remove_all(folder_);
  }
  static void AddScrip(int32_t code, char segment, const char* id, const char* name) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.Segment = segment;
    r.LotMultiplier = 1;
    std::memset(r.ScripId, ' ', 39);
    std::memcpy(r.ScripId, id, std::strlen(id));
    std::memcpy(r.DisplayName, name, std::strlen(name));
    ScripMaster().scripMaster.push_back(r);
  }
  // Books a trade as trade processing does: the record at the count, the entry row, then the count.
  void Book(int32_t scrip, const char* client, char side, int32_t qty, int32_t rate) {
    // The order matters: the entry row and the details are brought up to date from a record the
    // count does not include yet, and the commit comes last.
    TradeRecord* t = TradeBeingBooked();
    ASSERT_NE(t, nullptr);
    *t = FreeTradeRecord();
    std::memcpy(t->ScripId, ScripMaster().scripMaster[size_t(scrip)].ScripId, 39);
    SetTradeText(t->ClientId, client);
    t->TradeNumber = uint32_t(TradeCount() + 1);
    t->ClientType = 30;
    t->Side = side;
    t->Quantity = qty;
    t->Rate = rate;
    t->Kind = 'N';
    UpdateNetPositionEntry(scrip);
    // Only an open details window whose scrip matches takes the trade; the message tells it which
    // row changed.
    if (NpDetailsWindow().window && TradeBelongsToNpDetails(*t)) {
      const int32_t row = AddTradeToNpDetails(*t);
      SendMessage(NpDetailsWindow().window, ipc::AM_NPDETAILS_ROW, 0, LParam(row));
    }
    CommitBookedTrade();
  }
  std::vector<std::string> Row(Hwnd list, int item, int columns) {
    std::vector<std::string> cells;
    for (int c = 0; c < columns; ++c) cells.push_back(ListView(list).ItemText(item, c));
    return cells;
  }
  // Selects and focuses the row, then sends the IDOK command that Enter gives in a dialog.
  void OpenDetailsOf(int item) {
    const ListView list(GetDlgItem(window_, kScripPositionList));
    list.Select(item);
    list.SetFocusedItem(item);
    SendMessage(window_, WM_COMMAND, IDOK, 0);
    ASSERT_NE(NpDetailsWindow().window, 0u);
  }
  std::string Saved() {
    // Binary mode keeps the line ends as written, so the golden texts compare byte for byte.
    std::ifstream in(savePath_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Hwnd window_ = 0;
  std::filesystem::path folder_;
  std::string savePath_;
  std::vector<std::string> boxes_;
  std::vector<SquareOffPreset> presets_;
};

// Totals traced: buys 1510 + 10 + 20 = 1540 and sells 840, so net is 700 and gross 2380. ABB's own
// net is 1510 - 840 = 670, and 670 / 7 gives the 96 in the last column.
TEST_F(PositionWindowsTest, RowsTotalsAndNamesThatDifferOnlyInCase) {
  EXPECT_EQ(GetWindowText(window_), "Net Position - Scrip Wise");
  Book(0, "C1", 'B', 10, 10000);
  Book(0, "C1", 'B', 5, 10200);
  Book(0, "C2", 'S', 8, 10500);
  const Hwnd list = GetDlgItem(window_, kScripPositionList);
  ListView(list).Select(0);  // the selection stays on its scrip while rows come and sort
  Book(1, "C1", 'B', 1, 1000);
  Book(2, "C1", 'B', 2, 1000);
  ASSERT_EQ(ListView(list).SelectedItems().size(), 1u);
  // The item data is the entry index, which stays 0 for ABB wherever sorting puts the row.
  EXPECT_EQ(ListView(list).ItemData(ListView(list).SelectedItems()[0]), LParam(0));
  ASSERT_EQ(ListView(list).ItemCount(), 3);
  EXPECT_EQ(Row(list, 0, 9), (std::vector<std::string>{"ABB LTD", "500010", "15", " 100.67", "8", " 105.00", "7",
                                                         "670", "96"}));
  // Locale order: the lower-case name first; each row keeps its own scrip.
  EXPECT_EQ(Row(list, 1, 3), (std::vector<std::string>{"infosys", "500030", "2"}));
  EXPECT_EQ(Row(list, 2, 3), (std::vector<std::string>{"INFOSYS", "500020", "1"}));
  EXPECT_EQ(GetDlgItemText(window_, kTotalNetField), "  700.00");
  EXPECT_EQ(GetDlgItemText(window_, kGrossBuyField), "    1540.00");
  EXPECT_EQ(GetDlgItemText(window_, kGrossSellField), "     840.00");
  EXPECT_EQ(GetDlgItemText(window_, kTotalGrossField), "    2380.00");
  SendMessage(window_, ipc::AM_LOGGED_OFF, 0, 0);
  EXPECT_EQ(GetDlgItemText(window_, kTotalNetField), "0");
}

// The last price is 11.00. C1 bought 100 at 10 and sold 40 at 12: 40 x 2 = 80 realised, 60 x 1 =
// 60 unrealised, 140 together, break-even 520 / 60 = 8.67. C2 is flat, so its net quantity,
// break-even and unrealised cells are empty while its realised 10 stays.
TEST_F(PositionWindowsTest, DetailsOpenOnEnterAndFollowNewTrades) {
  Book(0, "C1", 'B', 100, 1000);
  Book(0, "C1", 'S', 40, 1200);
  Book(0, "C2", 'B', 10, 1000);
  Book(0, "C2", 'S', 10, 1100);
  OpenDetailsOf(0);
  const Hwnd details = NpDetailsWindow().window;
  EXPECT_EQ(GetWindowText(details), "Net Position Details - ABB LTD");
  const Hwnd list = GetDlgItem(details, kNpDetailsList);
  ASSERT_EQ(ListView(list).ColumnCount(), 12);
  ASSERT_EQ(ListView(list).ItemCount(), 2);
  Book(0, "C3", 'B', 1, 1000);  // a new client while the window is open
  ASSERT_EQ(ListView(list).ItemCount(), 3);
  EXPECT_EQ(Row(list, 0, 12), (std::vector<std::string>{"C1", "CLIENT", "100", " 10.00", "40", " 12.00", "60", "520",
                                                         "8.67", "140", "80", "60"}));
  EXPECT_EQ(Row(list, 1, 12), (std::vector<std::string>{"C2", "CLIENT", "10", " 10.00", "10", " 11.00", "", "-10", "",
                                                         "10", "10", ""}));
  EXPECT_EQ(Row(list, 2, 12)[11], "1");
  // A rectification moves C3's trade to C1: the rows are built again.
  SetTradeText(TradeAt(TradeCount() - 1)->ClientId, "C1");
  // Takes the index of the changed trade, here the last one booked. C3 has no trade left and loses
  // its row, and C1's buys become 100 + 1 = 101.
  RefreshNpDetailsAfterTradeChange(TradeCount() - 1);
  ASSERT_EQ(ListView(list).ItemCount(), 2);
  EXPECT_EQ(Row(list, 0, 3)[2], "101");
}

// C1 is 60 long, C2 flat and C3 25 short, in that row order, which gives one row for each outcome
// of the check.
TEST_F(PositionWindowsTest, SquareOffChecksAndPresets) {
  Book(0, "C1", 'B', 100, 1000);
  Book(0, "C1", 'S', 40, 1200);
  Book(0, "C2", 'B', 10, 1000);
  Book(0, "C2", 'S', 10, 1100);
  Book(0, "C3", 'S', 25, 1000);
  OpenDetailsOf(0);
  const Hwnd details = NpDetailsWindow().window;
  const ListView list(GetDlgItem(details, kNpDetailsList));
  auto squareOff = [&](std::vector<int> rows) {
    // Clears the selection left by the call before; otherwise the rows would add up and the
    // single-row check would refuse them.
    list.Select(-1, false);
    for (int r : rows) list.Select(r);
    SendMessage(details, WM_COMMAND, kNpDetailsSquareOffButton, 0);
    return GetDlgItemText(details, kNpDetailsStatusLine);
  };
  EXPECT_EQ(squareOff({0, 1}), "Select single row to square off");
  EXPECT_EQ(squareOff({1}), "Invalid NetQty");
  EXPECT_EQ(squareOff({0}), "");
  EXPECT_EQ(squareOff({2}), "");
  // The two refused attempts must not reach the opener, so only C1 and C3 are recorded.
  ASSERT_EQ(presets_.size(), 2u);
  EXPECT_TRUE(presets_[0].sell);
  // The quantity is positive in both presets, and the direction is carried by `sell` alone: a long
  // row is sold, a short one bought.
  EXPECT_EQ(presets_[0].quantity, 60);
  EXPECT_EQ(presets_[0].clientId, "C1");
  EXPECT_FALSE(presets_[1].sell);
  EXPECT_EQ(presets_[1].quantity, 25);
}

TEST_F(PositionWindowsTest, SavesAsGoldenText) {
  // An empty list is refused with a box before any file is created.
  SendMessage(window_, WM_SYSCOMMAND, kScripPositionCsvItem, 0);
  EXPECT_EQ(boxes_.back(), "MESSAGE: No Scrips Present");
  EXPECT_FALSE(std::filesystem::exists(savePath_));
  Book(0, "C1", 'B', 100, 1000);
  // The comma in the client id tests the quoting: the CSV puts the field in quotes, while the
  // pipe-separated save writes it as it is.
  Book(0, "C,2", 'S', 40, 1200);
  SendMessage(window_, WM_SYSCOMMAND, kScripPositionCsvItem, 0);
  EXPECT_EQ(Saved(),
            "Scrip Id,Scrip Code,Buy Qty,Buy Average Rate,Sell Qty,Sell Average Rate,Net Qty,Net Value,BEP\n"
            "ABB LTD,500010,100, 10.00,40, 12.00,60,520,9\n");
  EXPECT_EQ(boxes_.back(), "MESSAGE: Net Position saved in file : " + savePath_);
  OpenDetailsOf(0);
  const Hwnd details = NpDetailsWindow().window;
  SendMessage(details, WM_SYSCOMMAND, kNpDetailsCsvItem, 0);
  const std::string id = "ABB" + std::string(36, ' ');
  // C,2 comes first though it was booked second. It is 40 short at 12.00 against a last price of
  // 11.00, so 40 x 1 = 40 is unrealised and the realised cell is empty.
  EXPECT_EQ(Saved(),
            "Scrip Id,Client,Client Type,BQty,BAvRate,SQty,SAvRate,NetQty,NetValue,BEP,Net P/L,Real P/L,Unreal P/L\n" +
                id + ",\"C,2\",CLIENT,,,40, 12.00,-40,-480,12.00,40,,40\n" + id +
                ",C1,CLIENT,100, 10.00,,,100,1000,10.00,100,,100\n");
  SendMessage(details, WM_SYSCOMMAND, kNpDetailsPipeSaveItem, 0);
  // This save writes zeros where the CSV has empty cells, and rates in hundredths: 12.00 is 1200.
  EXPECT_EQ(Saved(), "SCRIPCLIENTWISE|" + id + "|1001|15/12/26|9:5:7|101\n" +
                         "C,2|CLIENT|0|0|40|1200|-40|     -480.00|1200\n" + "C1|CLIENT|100|1000|0|0|100|     1000.00|1000\n");
}

// Needs no real screen, as the display is started in off-screen mode.
TEST_F(PositionWindowsTest, ScreenshotOfBothWindows) {
  char program[] = "workstation_trades_positions_scrip_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Book(0, "C1", 'B', 100, 1000);
  Book(0, "C1", 'S', 40, 1200);
  Book(1, "C2", 'S', 25, 1000);
  SendMessage(window_, ipc::AM_SHOW_TOGGLE, 0, 0);
  OpenDetailsOf(0);
  // Lets the waiting messages, painting among them, run before the pictures are taken.
  PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // The environment variable chooses the folder; unset or empty, the pictures go below the build
  // directory.
  const std::filesystem::path folder =
      dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / program;
  std::filesystem::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 2u);
  // A size floor only: it catches an empty picture file, not a wrong picture.
  for (const auto& file : written) EXPECT_GT(std::filesystem::file_size(file), 4000u);
}

}  // namespace
