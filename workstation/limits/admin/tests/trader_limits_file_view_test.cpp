// The file view of "Trader Limit Details": the second tab, a TRD file loaded
// through "&Load File" with its refused lines in the errors box, "&Modify "
// and "&Delete" of loaded rows, and an offscreen screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_file_view.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// One data line of 29 fields, each ended by a pipe. Only field 1, the trader, and field 20, the
// gross buy limit, vary; the others pass the load's checks, so a refusal can only come from those
// two.
std::string Line(const std::string& trader, const std::string& grossBuy) {
  return trader + "|KDPTRADER|N|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|N|N|" + grossBuy + "|400|250||-1||-1|2500.50|GRP1|BR1|\n";
}

// Gives each test a scratch folder, two downloaded traders and a visible details window. The
// helpers send messages straight to the window, and SendMessage returns once the handler has run,
// so a test can read the result on its next line.
class TraderLimitsFileViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("kdp_file_view_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ResetTraderLimitTables();
    ASSERT_EQ(AllocTraderLimitTables(), 1);
    TraderLimitTables& t = TraderLimitTablesState();
    // The rows are written directly instead of through a download page, so nextRow has to be set
    // by hand below. The loader accepts only traders found here, which is why 999 is refused in
    // these tests.
    for (int i = 0; i < 2; ++i) {
      t.main[size_t(i)].traderId = 101 + i;
      std::strcpy(t.main[size_t(i)].alias, "KDPTRADER");
    }
    t.nextRow = 2;
    window_ = CreateTraderLimitDetailsWindow();
    ASSERT_NE(window_, 0u);
    ShowWindow(window_, SW_SHOW);
  }
  void TearDown() override {
    // A test may end with the box still open, as the screenshot test does.
    if (LoadFileErrorsBox() != 0) CloseLoadFileErrorsBox();
    DestroyWindow(window_);
    ::unsetenv("KDP_MSGBOX_SCRIPT");
    // Comes after the variable is removed, so that no scripted answer is carried into the next
    // test.
    ResetMessageBoxScript();
    ResetTraderLimitTables();
    fs::remove_all(dir_);
  }

  // Writes the file and answers the open dialog with it.
  void FileToLoad(const std::string& lines) {
    const fs::path file = dir_ / "limits.TRD";
    // Three header lines come before the data, and the line numbers in the errors count from the
    // first data line. The temporary stream closes at the end of the statement, so the file is
    // complete before the dialog hands it over.
    std::ofstream(file) << "TraderWise Limits|1001|5-3-2026|\nh2\nh3\n" << lines;
    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << "open \"Load File\" -> \"" << file.string() << "\"\n";
    ::setenv("KDP_MSGBOX_SCRIPT", script.c_str(), 1);
    ResetMessageBoxScript();
  }
  void Tab(int index) {
    // Setting the tab in code does not notify the window, so the notice that a user's click would
    // cause is sent by hand, after the selection the handler may look at.
    TabControl(GetDlgItem(window_, kDetailsTabs)).SetCurSel(index);
    NmHdr header{};
    header.hwndFrom = GetDlgItem(window_, kDetailsTabs);
    header.idFrom = kDetailsTabs;
    header.code = TCN_SELCHANGE;
    SendMessage(window_, WM_NOTIFY, kDetailsTabs, reinterpret_cast<LParam>(&header));
  }
  void Press(int id) { SendMessage(window_, WM_COMMAND, id, 0); }
  ListView List() { return ListView(GetDlgItem(window_, kDetailsList)); }
  std::string ReplyLine() { return GetDlgItemText(window_, kDetailsReplyLine); }
  bool Visible(int id) { return IsWindowVisible(GetDlgItem(window_, id)); }
  // Index -1 clears the selection of every item, which leaves exactly one row selected before the
  // click notice makes the window fill its panel from that row.
  void Click(int item) {
    List().Select(-1, false);
    List().Select(item, true);
    NmHdr header{};
    header.hwndFrom = List().Handle();
    header.idFrom = kDetailsList;
    header.code = NM_CLICK;
    SendMessage(window_, WM_NOTIFY, kDetailsList, reinterpret_cast<LParam>(&header));
  }

  fs::path dir_;
  Hwnd window_ = 0;
};

TEST_F(TraderLimitsFileViewTest, TabsSwitchBetweenHostRowsAndFileTable) {
  EXPECT_EQ(TabControl(GetDlgItem(window_, kDetailsTabs)).ItemText(1), "Load from file");
  Tab(1);
  EXPECT_TRUE(TraderLimitTablesState().fileView);
  EXPECT_TRUE(Visible(kDetailsLoadFileButton) && Visible(kDetailsModifyButton) && Visible(kDetailsDeleteButton));
  EXPECT_FALSE(Visible(kDetailsExportButton) || Visible(kDetailsResetPassWdButton));
  // The two downloaded rows stay in the tables but are not listed here; the file view has its own
  // rows, and none are loaded yet. Going back to the first tab lists the two again.
  EXPECT_EQ(List().ItemCount(), 0);
  Tab(0);
  EXPECT_FALSE(TraderLimitTablesState().fileView);
  EXPECT_FALSE(Visible(kDetailsLoadFileButton));
  EXPECT_TRUE(Visible(kDetailsExportButton));
  EXPECT_EQ(List().ItemCount(), 2);
}

TEST_F(TraderLimitsFileViewTest, LoadListsKeptRowsAndBoxesRefusedLines) {
  FileToLoad(Line("101", "500") + Line("999", "500") + Line("102", "12a") + Line("102", "600"));
  Tab(1);
  Press(kDetailsLoadFileButton);
  EXPECT_EQ(ReplyLine(), "2 Records loaded from file");
  ASSERT_EQ(List().ItemCount(), 2);
  EXPECT_EQ(List().ItemText(1, 0), "102");
  const Hwnd box = LoadFileErrorsBox();
  ASSERT_NE(box, 0u);
  EXPECT_EQ(GetWindowText(box), "Trader Limits - Load File Errors");
  EXPECT_TRUE(IsWindowVisible(box));
  const ListBox errors(GetDlgItem(box, kLoadErrorsList));
  ASSERT_EQ(errors.Count(), 2);
  EXPECT_EQ(errors.Text(0), "Line No. 2 Field No.1 : Invalid Trader Id->999");
  EXPECT_EQ(errors.Text(1), "Line No. 3 Field No.20 : Non-Numeric Gross Buy Limit->12a");
  EXPECT_EQ(GetDlgItemText(box, kLoadErrorsTotal), "4");
  EXPECT_EQ(GetDlgItemText(box, kLoadErrorsCount), "2");
  // The commands wait for the box.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kDetailsModifyButton)));
  SendMessage(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(LoadFileErrorsBox(), 0u);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kDetailsModifyButton)));
}

TEST_F(TraderLimitsFileViewTest, ModifyAndDeleteLoadedRows) {
  // Trader 101 appears twice on purpose: the load accepts duplicates, and the deletion at the end
  // depends on them.
  FileToLoad(Line("101", "500") + Line("102", "600") + Line("101", "700"));
  Tab(1);
  for (int button : {kDetailsModifyButton, kDetailsDeleteButton}) {
    Press(button);
    EXPECT_EQ(ReplyLine(), "No File Loaded");
  }
  Press(kDetailsLoadFileButton);
  ASSERT_EQ(List().ItemCount(), 3);
  EXPECT_EQ(LoadFileErrorsBox(), 0u);  // nothing refused: no box
  Press(kDetailsModifyButton);
  EXPECT_EQ(ReplyLine(), "No record selected");  // the panel holds no trader
  Press(kDetailsDeleteButton);
  EXPECT_EQ(ReplyLine(), "No record selected");

  Click(1);
  // Control 366 holds the gross buy limit of the clicked row.
  EXPECT_EQ(GetDlgItemText(window_, 366), "600");
  EXPECT_EQ(IsDlgButtonChecked(window_, kRightsOddLotBox), uint32_t(BST_CHECKED));
  // One above the limit. The refusal must leave the stored row at 600, and the next attempt works
  // on the same row without another click.
  SetDlgItemText(window_, 366, "2000000001");
  Press(kDetailsModifyButton);
  EXPECT_EQ(ReplyLine(), "Gross Buy Limit exceeds 200 Lakh Crores");
  EXPECT_EQ(TraderLimitTablesState().fileRows[1].grossBuy, 600);
  SetDlgItemText(window_, 366, "900");
  Press(kDetailsModifyButton);
  EXPECT_EQ(ReplyLine(), "Data Modified");
  EXPECT_EQ(TraderLimitTablesState().fileRows[1].grossBuy, 900);
  EXPECT_EQ(GetDlgItemText(window_, 366), "");  // the panel is emptied

  // The change that succeeded emptied the panel, so the row has to be clicked again.
  Click(1);
  CheckDlgButton(window_, kRightsUnrestrictedBox, BST_CHECKED);
  // Checking the box in code sends no click notice. The handler behind this one clears and
  // disables the single rights, because the unrestricted right covers them.
  SendMessage(window_, WM_COMMAND, MAKEWPARAM(kRightsUnrestrictedBox, BN_CLICKED), 0);
  EXPECT_EQ(IsDlgButtonChecked(window_, kRightsOddLotBox), uint32_t(BST_UNCHECKED));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kRightsOddLotBox)));
  Press(kDetailsModifyButton);
  // The odd lot box itself is unchecked at this point, so the 'Y' comes from the unrestricted
  // right.
  EXPECT_EQ(TraderLimitTablesState().fileRows[1].oddLot, 'Y');  // every right with unrestricted trading

  // Deleting the first row takes every row of its trader (101).
  Click(0);
  Press(kDetailsDeleteButton);
  // The reply does not count rows: both rows of trader 101 go, items 0 and 2, and it says 1.
  EXPECT_EQ(ReplyLine(), "1 Records successfully deleted");
  ASSERT_EQ(List().ItemCount(), 1);
  const TraderLimitTables& t = TraderLimitTablesState();
  EXPECT_EQ(t.fileRows[0].traderId, 102);
  EXPECT_EQ(t.fileRows[0].grossBuy, 900);
  // The row that is left moves to the front, and the freed places go back to trader id 0.
  EXPECT_EQ(t.fileRows[1].traderId, 0);
  EXPECT_EQ(t.fileRows[2].traderId, 0);
}

TEST_F(TraderLimitsFileViewTest, Screenshot) {
  char program[] = "workstation_limits_admin_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  // The line of trader 999 is refused so that the errors box opens and there is a second window to
  // picture.
  FileToLoad(Line("101", "500") + Line("102", "600") + Line("999", "1"));
  Tab(1);
  Press(kDetailsLoadFileButton);
  Click(0);
  // Lets the queued messages be handled before the pictures are taken.
  PumpMessages();
  const char* env = std::getenv("KDP_SCREENSHOT_DIR");
  // A variable that is set but empty counts as unset, and the pictures then go below the build
  // folder.
  const fs::path folder = (env && *env ? fs::path(env) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 2u);  // the details window and the errors box
  for (const fs::path& file : written) EXPECT_GT(fs::file_size(file), 4000u);
}

}  // namespace
