// LIMITMONITOR over built tables: the list and its caption, the refresh in
// place, marking, column clicks, export and the refusals of navigation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <cstdlib>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/imagelist.h"
#include "platform/window/message_loop.h"
#include "platform/window/resources.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/limits/riskmonitor/custom_settings.h"
#include "workstation/limits/riskmonitor/risk_monitor_window.h"
#include "workstation/limits/riskmonitor/tests/risk_fixture.h"

using namespace platform;
using namespace risktest;

namespace {

// Drives the real monitor window by sending it the messages a user or the timer would cause, then
// reads back its list, caption and boxes. SetUp follows the order the window needs: tables built,
// a trade noted, the window created, the list filled, and the window shown last. Data changes go
// through the fixture's Trade, and the list picks them up at a refresh. The picture test further
// down starts its own display session and creates its own window.
class RiskMonitorWindowTest : public RiskTest {
 protected:
  void SetUp() override {
    RiskTest::SetUp();
    ResetRiskMonitorWindow();
    RiskMonitorWindowServices& v = RiskMonitorWindow().services;
    v.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    v.checkToolbarButton = [this](int command, bool check) { if (command == 9307) pressed_ = check; };
    v.chooseExportFile = [this](Hwnd) { return (folder_ / "RM.CSV").string(); };
    Trader(101, "NORTH", "G1", 10, 10, 5);
    Trader(102, "NORTH", "G1", 10, 10, 5);
    Trader(103, "SOUTH", "G2", 10, 10, 5);
    ASSERT_EQ(Build(), 1);
    Trade(101, 0, 3 * kLakh, 0);
    ASSERT_EQ(CreateRiskMonitorWindow(0), 1);
    window_ = RiskMonitorWindow().window;
    RefreshRiskMonitorList();
    SendMessage(window_, ipc::AM_SHOW_TOGGLE, 0, 0);
    // Dropping boxes from the setup lets each test look only at those it caused itself.
    boxes_.clear();
  }
  void TearDown() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (Hwnd s = CustomSettingsWindow(); s && IsWindow(s)) DestroyWindow(s);
    ResetRiskMonitorWindow();
    RiskTest::TearDown();
  }
  ListView List() const { return ListView(GetDlgItem(window_, kRiskList)); }
  void Command(int id) { SendMessage(window_, WM_COMMAND, WParam(id), 0); }
  // The level doubles as the combo index, so the entries of the view combo must stand in the order
  // of the kLevel values. The button press then applies the choice.
  void ChooseView(int level) {
    ComboBox(GetDlgItem(window_, kRiskViewCombo)).SetCurSel(level);
    Command(kRiskViewButton);
  }
  // Builds the notification that the list would send for a header click, with the column in
  // iSubItem. SendMessage returns only after it is handled, so a local structure lives long
  // enough.
  void ClickColumn(int column) {
    NmListView click;
    click.hdr.hwndFrom = List().Handle();
    click.hdr.idFrom = kRiskList;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = column;
    SendMessage(window_, WM_NOTIFY, kRiskList, LParam(&click));
  }
  Hwnd window_ = 0;
  bool pressed_ = false;
};

TEST_F(RiskMonitorWindowTest, ShowsEveryTraderWithItsFigures) {
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(pressed_);
  EXPECT_EQ(GetWindowText(window_), "Risk Monitoring Window - Trader View - All / All");
  const ListView list = List();
  ASSERT_EQ(list.ColumnCount(), 12);
  EXPECT_EQ(list.ColumnText(5), "Profit/Loss (Rs)");
  ASSERT_EQ(list.ItemCount(), 3);
  EXPECT_EQ(list.ItemText(0, 3), "101");
  // Trader 101 bought 3 lakhs against a limit of 10, hence 30%; the value column shows the same
  // amount in lakhs as 3.00.
  EXPECT_EQ(list.ItemText(0, 8), "30%");
  EXPECT_EQ(list.ItemText(0, 10), "3.00");
  ChooseView(kLevelBranch);
  EXPECT_EQ(GetWindowText(window_), "Risk Monitoring Window - Branch View - All / All");
  ASSERT_EQ(List().ItemCount(), 2);
  EXPECT_EQ(List().ItemText(0, 1), "NORTH");
  // 101 is the only NORTH trader with a trade, so the branch shows the same 3.00.
  EXPECT_EQ(List().ItemText(0, 10), "3.00");
}

TEST_F(RiskMonitorWindowTest, TheTimerTickCarriesATradeAndTheFilterDropsRows) {
  Trade(103, 1, 7.5 * kLakh, 0);
  // Sending the tick by hand avoids waiting for the timer. Trader 103 now stands at 7.5 lakhs of
  // 10, which is 75%.
  SendMessage(window_, WM_TIMER, kRiskRefreshTimer, 0);
  EXPECT_EQ(List().ItemText(2, 8), "75%");
  EXPECT_EQ(GetDlgItemText(window_, kRiskHints[2]), "2) Utilized Limit");
  ComboBox(GetDlgItem(window_, kRiskFilterCombo)).SetCurSel(2);  // "> 70"
  Command(kRiskViewButton);
  ASSERT_EQ(List().ItemCount(), 1);
  // The row's total falls to 1 lakh, or 10%. The next tick applies the "> 70" filter again and
  // removes the row without another press of the view button.
  Trade(103, 1, 1 * kLakh, 0);
  SendMessage(window_, WM_TIMER, kRiskRefreshTimer, 0);
  EXPECT_EQ(List().ItemCount(), 0);
}

TEST_F(RiskMonitorWindowTest, MarkingSortsFlaggedFirstAndColumnClicksFlip) {
  List().Select(2);
  ComboBox(GetDlgItem(window_, kRiskFlagCombo)).SetCurSel(2);
  Command(kRiskMarkButton);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kRiskFlaggedOnTopBox)));
  CheckDlgButton(window_, kRiskFlaggedOnTopBox, BST_CHECKED);
  // CheckDlgButton changes only the tick mark, so the command that a click would send has to
  // follow separately.
  Command(kRiskFlaggedOnTopBox);
  ClickColumn(8);
  // Row 2 was trader 103, which has no trades. It leads the sorted list only because flagged rows
  // rank ahead of the sort column.
  EXPECT_EQ(List().ItemText(0, 3), "103");
  // Flag image and text colour are not part of an item's text, so the cells are queried directly.
  const std::vector<ListRow> cells = QueryListViewCells(List().Handle(), 0, 0);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].cells[0].image, 3);  // Flag_HIGH
  EXPECT_EQ(cells[0].cells[1].textColor, RGB(0x99, 0x00, 0x00));
  EXPECT_EQ(List().HeaderImage(8), 0);
  ClickColumn(8);
  EXPECT_EQ(List().HeaderImage(8), 1);
  // After the second click 101, with 30%, leads the unflagged rows, so header image 1 goes with
  // descending order.
  EXPECT_EQ(List().ItemText(1, 3), "101");
  ChooseView(kLevelBranchGroupTrader);
  ClickColumn(8);
  EXPECT_EQ(boxes_.back(), "! Error !: Sorting is not applicable in this View");
}

TEST_F(RiskMonitorWindowTest, ExportWritesTheListInItsOrder) {
  Command(kRiskExportButton);
  std::ifstream in(folder_ / "RM.CSV");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 5), "Flag,");
  // Cells are joined by a comma and a blank, and the flag is exported as its number, not as an
  // image.
  EXPECT_NE(text.str().find("\n0, NORTH, G1, 101, "), std::string::npos);
  EXPECT_EQ(boxes_.back(), "! RM Success !: Record(s) saved in File:\n" + (folder_ / "RM.CSV").string());
}

TEST_F(RiskMonitorWindowTest, NavigationRefusalsInOrder) {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  Hwnd details = 0;
  bool detailsShown = false;
  int tab = 0;
  w.details.window = [&] { return details; };
  w.details.currentTab = [&] { return tab; };
  // Clearing the boxes first makes each step prove that exactly one box was shown. A failed ASSERT
  // leaves only this lambda, not the test.
  const auto expect = [&](const char* text) {
    boxes_.clear();
    EXPECT_EQ(NavigateToTraderLimits(), 0) << text;
    ASSERT_EQ(boxes_.size(), 1u) << text;
    EXPECT_EQ(boxes_[0], text);
  };
  expect("! Error !: No Trader Selected");
  List().Select(0);
  List().Select(1);
  expect("! Error !: Only 1 Trader allowed at a time for navigation to Trader Limits Details window");
  // Row 0 stays selected. Each step from here on removes just one obstacle, so the next check in
  // the order is the one that answers.
  List().Select(1, false);
  expect("! Error !: Please open 'Trader Limits Details' Window for navigation");
  details = CreateDialog(CUSTOMSETTINGS, 0, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; });
  expect("! Error !: Open 'Trader Limits Details' Window for navigation");
  // A details window that exists but is hidden gets a different text from one that was never
  // created, so it is shown only after that check.
  ShowWindow(details, SW_SHOW);
  detailsShown = true;
  tab = 1;
  expect("! Error !: Select 'TRADER LIMITS' tab of 'Trader Limit Details' Window for navigation");
  // Tab 1 is refused and tab 2 is accepted, while tab 0 leads on to the search for the trader,
  // which the details window does not list.
  tab = 2;
  EXPECT_EQ(NavigateToTraderLimits(), 1);
  tab = 0;
  expect("! Warning !: Selected TRADER not present in 'Trader Limits Details' window View");
  ChooseView(kLevelBranchGroup);
  // A branch-group row can stand for several traders, so there is no single one to navigate to.
  expect("! Warning !: Screen Navigation Facility Available\nOnly for BRANCH-GROUP-TRADER and TRADER View");
  EXPECT_TRUE(detailsShown);
  DestroyWindow(details);
}

TEST_F(RiskMonitorWindowTest, HidingStopsAndUnchecks) {
  SendMessage(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_FALSE(pressed_);
  // The window is already hidden here; a second cancel must not bring it back.
  Command(IDCANCEL);  // hidden: only the timer stops
  EXPECT_FALSE(IsWindowVisible(window_));
}

// The two windows as the renderer paints them: the monitor with its rows, one
// of them flagged high, and the custom settings beside it.
class RiskMonitorPictures : public RiskTest {};

TEST_F(RiskMonitorPictures, ScreenshotsOfTheMonitorAndItsCustomSettings) {
  char program[] = "workstation_limits_riskmonitor_tests";
  char* argv[] = {program, nullptr};
  // The display has to run before any window is created, and as a local it also outlasts the
  // DestroyWindow calls at the end.
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  ResetRiskMonitorWindow();
  SetResourceFolder((std::filesystem::path(KDP_INSTALL_DIR) / "Resources").string());
  // 101 to 103 fall in NORTH and the rest in SOUTH; odd ids take G1 and even ids G2, so both
  // branches have both groups.
  for (int32_t id = 101; id <= 106; ++id) Trader(id, id < 104 ? "NORTH" : "SOUTH", id % 2 ? "G1" : "G2", 10, 10, 5, 50000);
  ASSERT_EQ(Build(), 1);
  // The figures grow with the id: 101 buys 1.6 lakhs and sells nothing, while 106 buys 9.6 and
  // sells 2, a net of 7.6 lakhs against a limit of 5.
  for (int32_t id = 101; id <= 106; ++id) Trade(id, id, (id - 100) * 1.6 * kLakh, (id - 101) * 0.4 * kLakh);
  // This loss is 55 percent of the trader's tolerable loss of 50000.
  RiskMonitor().traders[0].profitLoss = -27500;
  ASSERT_EQ(CreateRiskMonitorWindow(0), 1);
  const Hwnd window = RiskMonitorWindow().window;
  EXPECT_EQ(ImageList_GetImageCount(RiskMonitorWindow().images), 4);
  RefreshRiskMonitorList();
  ListView(GetDlgItem(window, kRiskList)).Select(0);
  MarkRiskMonitorRows(kRiskFlagHigh);
  // The mark is set on the selected row after the list was first filled, so a second refresh
  // brings the flag into the picture.
  RefreshRiskMonitorList();
  SendMessage(window, ipc::AM_SHOW_TOGGLE, 0, 0);
  SendMessage(CustomSettingsWindow(), ipc::AM_SHOW_TOGGLE, 0, 0);
  PumpMessages();
  {
    const Hwnd swatch = GetDlgItem(CustomSettingsWindow(), kSwatchEdits[0]);
    Canvas canvas(swatch, Rect{0, 0, 10, 10}, false);
    // The answer to WM_CTLCOLORSTATIC is a brush, so zero would mean that the swatch gets no
    // colour of its own.
    EXPECT_NE(SendMessage(CustomSettingsWindow(), WM_CTLCOLORSTATIC, WParam(&canvas), LParam(swatch)), 0);
  }
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An empty variable counts as unset and falls back to the build folder.
  const std::filesystem::path folder =
      dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / program;
  std::filesystem::create_directories(folder);
  const auto shots = display.WriteScreenshots(folder);
  // One picture each for the monitor and the custom settings window, so both must be visible by
  // now.
  ASSERT_EQ(shots.size(), 2u);
  for (const auto& shot : shots) EXPECT_GT(std::filesystem::file_size(shot), 2000u) << shot;
  DestroyWindow(window);
  if (Hwnd s = CustomSettingsWindow(); s && IsWindow(s)) DestroyWindow(s);
  ResetRiskMonitorWindow();
}

}  // namespace
