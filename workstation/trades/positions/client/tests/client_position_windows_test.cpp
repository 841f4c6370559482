#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/trades/positions/client/client_details_window.h"
#include "workstation/trades/positions/client/client_position_refresh.h"
#include "workstation/trades/positions/client/client_position_window.h"
#include "workstation/trades/positions/client/tests/client_positions_fixture.h"

using namespace positionstest;
using namespace platform;

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ClientPositionWindowsTest : public ClientPositionsTest {
 protected:
  void SetUp() override {
    ClientPositionsTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("kdp-cpos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ResetClientPositionWindow();
    ClientPositionWindowServices& v = ClientPositionWindow().services;
    v.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_ += std::string(caption) + ": " + std::string(text) + "\n";
      return 1;
    };
    v.chooseSaveFile = [this](Hwnd, int kind) { return (folder_ / ("save" + std::to_string(kind))).string(); };
    v.checkToolbarButton = [this](int command, bool check) { if (command == 1424) pressed_ = check; };
    v.enableToolbarButton = [](int, bool) {};
    v.fileContext = [] {
      PositionFileContext c;
      c.memberId = 1001;
      c.traderId = 101;
      c.now = {2026, 12, 15, 14, 5, 9};
      return c;
    };
    v.netPositionFile = [this] { return (folder_ / "CP151226.101").string(); };
    v.userType = [] { return 0; };
    v.mainWindow = [] { return Hwnd{0}; };
    SquareOffOpener() = [this](const SquareOffPreset& p) { presets_.push_back(p); };
    prices_ = {{kAeq, 10300}, {kBeq, 5000}};
    Book({kAeq, 'B', 10, 10000});
    Book({kAeq, 'B', 5, 10200});
    Book({kAeq, 'S', 8, 10500});
    Book({kBeq, 'B', 3, 5000, "0999", 20});
    window_ = CreateClientPositionWindow(0);
    ASSERT_NE(window_, 0u);
    SendMessage(window_, ipc::AM_CPOSITION_REBUILD, 0, 0);
  }
  void TearDown() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (Hwnd d = ClientPositionWindow().details) DestroyWindow(d);
    SquareOffOpener() = {};
    ResetClientPositionWindow();
    std::filesystem::remove_all(folder_);
    ClientPositionsTest::TearDown();
  }
  ListView List() const { return ListView(GetDlgItem(window_, kClientWiseList)); }
  Hwnd OpenDetailsOf(int item) {
    List().Select(-1, false);
    List().Select(item);
    List().SetFocusedItem(item);
    SendMessage(window_, WM_COMMAND, IDOK, 0);
    return ClientPositionWindow().details;
  }

  std::filesystem::path folder_;
  Hwnd window_ = 0;
  bool pressed_ = false;
  std::vector<SquareOffPreset> presets_;
};

}  // namespace

TEST_F(ClientPositionWindowsTest, RebuildListsEachClientSortedWithItsTexts) {
  EXPECT_EQ(GetWindowText(window_), "Net Position - Client Wise");
  const ListView list = List();
  ASSERT_EQ(list.ColumnCount(), 8);
  EXPECT_EQ(list.ColumnText(2), "Gr.Purchase");
  ASSERT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(list.ItemText(0, 0), "0999");
  EXPECT_EQ(list.ItemText(0, 1), "OWN");
  EXPECT_EQ(list.ItemText(1, 0), "1001");
  EXPECT_EQ(list.ItemText(1, 2), " 1510.00");
  EXPECT_EQ(list.ItemText(1, 4), "670");
  EXPECT_EQ(list.ItemText(1, 6), "0");  // profits wait for the refresh
}

TEST_F(ClientPositionWindowsTest, ShowRefreshesProfitsAndTotals) {
  SendMessage(window_, ipc::AM_SHOW_TOGGLE, 1424, 0);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(pressed_);
  EXPECT_EQ(List().ItemText(1, 5), "51");
  EXPECT_EQ(List().ItemText(1, 6), "35");
  EXPECT_EQ(List().ItemText(1, 7), "16");
  EXPECT_EQ(GetDlgItemText(window_, kGrandRealisedField), "35");
  EXPECT_EQ(GetDlgItemText(window_, kGrandUnrealisedField), "16");
  EXPECT_EQ(GetDlgItemText(window_, kGrandNetField), "51");
  SendMessage(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_FALSE(pressed_);
}

TEST_F(ClientPositionWindowsTest, FedTradesAppearOnRefreshAndRowMessages) {
  TradeRecord* slot = TradeBeingBooked();
  *slot = RecordOf({kBeq, 'B', 1, 5000, "2002"}, 77);
  FeedTradeToClientWindows(*slot);
  CommitBookedTrade();
  SendMessage(window_, ipc::AM_CPOSITION_REFRESH, 0, 0);
  ASSERT_EQ(List().ItemCount(), 3);
  EXPECT_EQ(List().ItemText(2, 0), "2002");
  slot = TradeBeingBooked();
  *slot = RecordOf({kBeq, 'B', 1, 5000, "2002"}, 78);
  FeedTradeToClientWindows(*slot);
  CommitBookedTrade();
  SendMessage(window_, ipc::AM_CPOSITION_ROW, 0, 2);
  EXPECT_EQ(List().ItemText(2, 2), " 100.00");
}

TEST_F(ClientPositionWindowsTest, DetailsShowTheClientsScripsAndSquareOff) {
  const Hwnd details = OpenDetailsOf(1);
  ASSERT_NE(details, 0u);
  EXPECT_EQ(GetWindowText(details), " Net Position Details - 1001 - CLIENT");
  const ListView list(GetDlgItem(details, kClientDetailsList));
  ASSERT_EQ(list.ColumnCount(), 11);
  ASSERT_EQ(list.ItemCount(), 1);
  EXPECT_EQ(list.ItemText(0, 0), "Aeq Ltd");
  EXPECT_EQ(list.ItemText(0, 3), "100.67");
  EXPECT_EQ(list.ItemText(0, 6), "7");
  EXPECT_EQ(list.ItemText(0, 8), "96");
  EXPECT_EQ(GetDlgItemText(details, kDetailsRealisedField), "35");
  EXPECT_EQ(GetDlgItemText(window_, kGrandNetField), "51");

  SendMessage(details, WM_COMMAND, kDetailsSquareOffButton, 0);
  EXPECT_EQ(GetDlgItemText(details, kDetailsStatusLine), kSelectSingleRowText);
  list.Select(0);
  SendMessage(details, WM_COMMAND, kDetailsSquareOffButton, 0);
  ASSERT_EQ(presets_.size(), 1u);
  EXPECT_TRUE(presets_[0].sell);
  EXPECT_EQ(presets_[0].quantity, 7);
  EXPECT_EQ(presets_[0].clientId, "1001");
  EXPECT_EQ(presets_[0].scripIndex, kAeq);

  // Closing the position makes it flat: NetQty and BEP empty, Real P/L = sell value - buy value.
  TradeRecord* slot = TradeBeingBooked();
  *slot = RecordOf({kAeq, 'S', 7, 10300}, 99);
  FeedTradeToClientWindows(*slot);
  CommitBookedTrade();
  SendMessage(details, ipc::AM_CPDETAILS_ROW, 0, 0);
  EXPECT_EQ(list.ItemText(0, 6), "");
  EXPECT_EQ(list.ItemText(0, 8), "");
  EXPECT_EQ(list.ItemText(0, 9), "51");
  SendMessage(details, WM_COMMAND, kDetailsSquareOffButton, 0);
  EXPECT_EQ(GetDlgItemText(details, kDetailsStatusLine), kInvalidNetQtyText);
}

TEST_F(ClientPositionWindowsTest, SavesWriteCheckedFiles) {
  SendMessage(window_, WM_SYSCOMMAND, kClientWiseCsvItem, 0);
  EXPECT_EQ(Read(folder_ / "save30"),
            "Client,Client Type,Gr.Purchase,Gr.Sale,NetValue,Net P/L,Real P/L,Unreal P/L\n"
            "0999,OWN, 150.00,,150,0,0,0\n"
            "1001,CLIENT, 1510.00, 840.00,670,0,0,0\n");
  EXPECT_NE(boxes_.find("MESSAGE: Net Position saved in file : " + (folder_ / "save30").string()), std::string::npos);

  const Hwnd details = OpenDetailsOf(1);
  SendMessage(details, WM_SYSCOMMAND, kDetailsPipeSaveItem, 0);
  EXPECT_EQ(Read(folder_ / "save9"),
            "CLIENTSCRIPWISE|1001|1001|15/12/26|14:05:09|101|5100\n"
            "AEQ|CLIENT|5100|15|10067|8|10500|7|      670.00|9571\n");

  // A save into a folder that does not exist fails with its box and no success message.
  boxes_.clear();
  ClientPositionWindow().services.chooseSaveFile = [this](Hwnd, int) { return (folder_ / "none" / "x.csv").string(); };
  SendMessage(window_, WM_SYSCOMMAND, kClientWiseCsvItem, 0);
  EXPECT_NE(boxes_.find("ERROR: Can't Open Client Position Save file :  "), std::string::npos);
  EXPECT_EQ(boxes_.find("saved in file"), std::string::npos);

  DestroyWindow(window_);
  window_ = 0;
  EXPECT_EQ(Read(folder_ / "CP151226.101"),
            "CLIENTWISE|1001|15/12/26|101\n"
            "0999|OWN|15000|0|15000|\n"
            "1001|CLIENT|151000|84000|67000|\n");
}

// Log-off (1128) saves the rows and clears the window; the exit after it keeps that file.
TEST_F(ClientPositionWindowsTest, LogOffSavesThenClears) {
  SendMessage(window_, ipc::AM_LOGGED_OFF, 0, 0);
  EXPECT_EQ(List().ItemCount(), 0);
  const std::string saved = Read(folder_ / "CP151226.101");
  EXPECT_NE(saved.find("1001|CLIENT|151000|84000|67000|"), std::string::npos);
  DestroyWindow(window_);
  window_ = 0;
  EXPECT_EQ(Read(folder_ / "CP151226.101"), saved);
}

TEST_F(ClientPositionWindowsTest, RectificationRefreshRebuildsTheLists) {
  const Hwnd details = OpenDetailsOf(1);
  ASSERT_NE(details, 0u);
  // Trade 2 (the sell) moves to client 0999.
  SetTradeText(Trades().book.At(2)->ClientId, "0999");
  Trades().book.At(2)->ClientType = 20;
  RefreshPositionWindows(2, "1001");
  const ListView list(GetDlgItem(details, kClientDetailsList));
  EXPECT_EQ(list.ItemText(0, 4), "");  // no sell left for 1001
  EXPECT_EQ(List().ItemText(0, 3), " 840.00");
  EXPECT_EQ(GetDlgItemText(details, kDetailsRealisedField), "         0");
}

TEST_F(ClientPositionWindowsTest, ScreenshotOfBothWindows) {
  char program[] = "workstation_trades_positions_client_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  SendMessage(window_, ipc::AM_SHOW_TOGGLE, 1424, 0);
  ASSERT_NE(OpenDetailsOf(1), 0u);
  PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const std::filesystem::path folder =
      dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / program;
  std::filesystem::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 2u);
  for (const auto& file : written) EXPECT_GT(std::filesystem::file_size(file), 4000u);
}
