// LoadWorkspace from a file on disk to the windows it reopens: a main window
// of its own makes stand-ins of the order entry, the market watch and the
// time and sale on their commands, and the table's cases are read off the
// commands sent and the stand-ins' controls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/clock.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/test_waits.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/workspace/workspace.h"

namespace {

namespace fs = std::filesystem;
using platform::Hwnd;

// The window procedures are plain functions without a context of their own, so what they see is
// recorded in these globals. A test that loads more than once has to clear them between loads.
std::vector<int> g_loadCommands;
std::vector<std::pair<std::string, uint32_t>> g_loadSysCommands;  // (window, command)
std::vector<Hwnd> g_loadStandIns;
bool g_loadEnded = false;

intptr_t StandInProc(Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam) {
  if (message == platform::WM_SYSCOMMAND) {
    g_loadSysCommands.push_back({platform::DialogTemplateName(hwnd), static_cast<uint32_t>(wParam)});
    return 1;
  }
  return message == platform::WM_INITDIALOG ? 1 : 0;
}

void MakeStandIn(const platform::DialogTemplate& t) {
  const Hwnd w = platform::CreateDialog(t, 0, StandInProc);
  // The rows get indexes 0 to 3 in this order: "INST" is 1 and "OWN" is 2, the numbers the cases
  // below expect as the selection. Only the order entry's template has this combo box.
  for (const char* row : {"CLIENT", "INST", "OWN", "SPLCLI"})
    platform::SendDlgItemMessage(w, kOrderEntryClientTypeCombo, platform::CB_ADDSTRING, 0,
                                 reinterpret_cast<platform::LParam>(row));
  platform::ShowWindow(w, platform::SW_SHOW);
  g_loadStandIns.push_back(w);
}

const platform::DialogTemplate& OrderEntryStandIn() {
  using namespace platform;
  // The client field starts as "OLD", so that a field left alone can be told from one that was
  // emptied. The revealed quantity edit starts disabled.
  static const DialogTemplate t{"ORDERENTRY", "Order Entry", WS_POPUP | WS_CAPTION,
                                {dlg::CheckBox("5L", 1747), dlg::CheckBox("EnblRevQty", 1999),
                                 dlg::Disabled(dlg::EditText(kOrderEntryRevealedQtyEdit)),
                                 dlg::CheckBox("Keep", kOrderEntryKeepEquityClientBox),
                                 dlg::Control("OLD", kOrderEntryClientIdCombo, WC_EDIT, ES_AUTOHSCROLL),
                                 dlg::EditText(kOrderEntryClientIdLine),
                                 dlg::CheckBox("Keep type", kOrderEntryKeepEquityClientTypeBox),
                                 dlg::ComboBox(kOrderEntryClientTypeCombo)}};
  return t;
}

platform::LResult LoadMainProc(Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  using namespace platform;
  switch (message) {
    case WM_COMMAND: {
      // The command number is in the low word. Every command is recorded, but only three of them
      // make a window; 2221, for example, leaves just its entry in the list.
      const int command = static_cast<int>(wParam & 0xFFFF);
      g_loadCommands.push_back(command);
      if (command == 1406) MakeStandIn(OrderEntryStandIn());
      if (command == 1405) MakeStandIn(DialogTemplate{"TOUCHLINE", "Touchline", WS_POPUP | WS_CAPTION, {}});
      if (command == 8085) MakeStandIn(DialogTemplate{"TNSALES", "Time and Sale", WS_POPUP | WS_CAPTION, {}});
      return 0;
    }
    case ipc::kMainWorkspaceRestoreEnded:
      // This message is the only sign that a restore has finished, and Load() pumps messages until
      // it has come.
      g_loadEnded = true;
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The 43 pairs with `shown` marked, names as the save writes them.
std::string LoadPairs(std::initializer_list<size_t> shown) {
  WorkspaceTables t;
  // The reset fills in the names, so a case needs to mark only the windows it wants open and the
  // order of the pairs stays that of the table.
  ResetWorkspaceWindowTable(t);
  for (size_t e : shown) t.windows[e].shown = '1';
  return FormatWorkspaceFile(t, false);
}

class WorkspaceLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files.
    folder_ = fs::temp_directory_path() / ("workspace-load-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    g_loadCommands.clear();
    g_loadSysCommands.clear();
    g_loadEnded = false;
    // These states are global to the process, so each test begins by clearing what an earlier one
    // left in them.
    ResetFrame();
    ResetHostLink();
    ResetSession();
    ResetLogon();
    ResetOrderEntryFieldsState();
    ResetWorkspace();
    // A window class can be registered only once per process, while SetUp runs for every test. The
    // static keeps the first result for all of them.
    static const bool registered = [] {
      platform::WndClass wc;
      wc.lpfnWndProc = LoadMainProc;
      wc.lpszClassName = "WorkspaceLoadMain";
      return platform::RegisterClass(wc);
    }();
    ASSERT_TRUE(registered);
    main_ = platform::CreateWindowEx(0, "WorkspaceLoadMain", "NARV", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
    // LoadWorkspace takes no arguments: the main window, the folder and the user's ids reach it
    // through this shared state.
    Frame().mainWindow = main_;
    Frame().installFolder = folder_;
    HostLink().memberId = 1001;
    HostLink().traderId = 101;
    HostLink().lastRequestSlot = 0;
  }
  void TearDown() override {
    // A test that failed in the middle may leave a restore under way, so it is stopped before the
    // windows it works on are destroyed.
    StopWorkspaceRestore();
    for (Hwnd w : g_loadStandIns) platform::DestroyWindow(w);
    g_loadStandIns.clear();
    platform::DestroyWindow(main_);
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Writes the file (none for nullopt), loads it and runs the messages until the restore's end.
  bool Load(const std::optional<std::string>& text, int16_t category, uint32_t trader = 101) {
    // The trader id is set both here and in the file name, so that the file written is the one
    // LoadWorkspace looks for.
    HostLink().traderId = trader;
    const fs::path file = WorkspaceFilePath(folder_, 1001, trader);
    std::error_code ec;
    // Removes the file of the case before, since a case without text must find none at all.
    fs::remove(file, ec);
    if (text) {
      fs::create_directories(file.parent_path());
      // Binary mode keeps the "\r\n" line ends as the case spells them.
      std::ofstream(file, std::ios::binary) << *text;
    }
    Session().userCategory = category;
    LoadWorkspace();
    // The flag is not cleared here. Before a second load in the same test the caller has to reset
    // g_loadEnded, or the wait ends at once on the old value.
    return platform::PumpUntil([] { return g_loadEnded; },
                               platform::Now() + testsupport::ScaledTestWait(std::chrono::seconds(20)));
  }

  fs::path folder_;
  Hwnd main_ = 0;
};

Hwnd Window(std::string_view name) { return WorkspaceWindow(name); }

TEST_F(WorkspaceLoadTest, WhatAFileReopens) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    int16_t category;
    std::vector<int> commands;
    std::vector<std::pair<std::string, uint32_t>> sysCommands;
  };
  const std::vector<Case> cases = {
      {"no file: nothing reopened, the end still reported", std::nullopt, 0, {}, {}},
      // The first pair is named ORDERENTRY but stands where the market watch does.
      {"pairs reordered: the position wins",
       "[ORDERENTRY]\r\n1\r\n[TOUCHLINE]\r\n0\r\n" + LoadPairs({}).substr(LoadPairs({}).find("[EXECUTEDORDERS]")), 0,
       {1405}, {{"TOUCHLINE", 8058}}},
      {"baskets are not reopened", LoadPairs({kWsBasketEntry, kWsBasketProfile}), 0, {}, {}},
      {"category 10 starts at ADMINDELV", LoadPairs({kWsTouchline, kWsOrderEntry, kWsAdminDeliveries}), 10, {2221},
       {}},
      {"nothing marked: \"Medium\" twice", LoadPairs({kWsTimeAndSale}) + "TnSTimer=Y\t0\r\nTnSTmFmt=Y\t0\r\n", 0,
       {8085}, {{"TNSALES", 8094}, {"TNSALES", 8094}}},
      {"\"High\" and (HH:MM:SS)", LoadPairs({kWsTimeAndSale}) + "TnSTimer=Y\t1\r\nTnSTmFmt=Y\t2\r\n", 0, {8085},
       {{"TNSALES", 8093}, {"TNSALES", 9030}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run within one fixture, so the records are emptied by hand; otherwise the commands
    // of one case would show up in the next.
    g_loadCommands.clear();
    g_loadSysCommands.clear();
    g_loadEnded = false;
    ASSERT_TRUE(Load(c.file, c.category));
    EXPECT_EQ(g_loadCommands, c.commands);
    EXPECT_EQ(g_loadSysCommands, c.sysCommands);
    // Destroyed after each case, so that the next load does not come upon a window that is already
    // open.
    for (Hwnd w : g_loadStandIns) platform::DestroyWindow(w);
    g_loadStandIns.clear();
  }
}

TEST_F(WorkspaceLoadTest, TheOrderEntryTakesItsKeptClientAndType) {
  // A row lists the option lines added after the window pairs and what the order entry's controls
  // must show afterwards. A typeRow of -1 is what CB_GETCURSEL returns when nothing is selected.
  struct Case {
    const char* name;
    std::string options;
    std::string client;  // field 207 after the load (the stand-in's is "OLD" before)
    bool keepClient;
    int typeRow;  // combo 213
    bool keepType;
    bool clientEnabled;
  };
  // The first two rows cover a kept client, the middle ones types outside the four rows (7 and -2,
  // which both fall back to row 0), and the last a line switched off with "N". "OWN", row 2, is
  // the one type here that disables the client field.
  const std::vector<Case> cases = {
      {"a kept client and type", "OEClient=Y\tCL01\r\nOEInstID=Y\t1\r\n", "CL01", true, 1, true, true},
      {"\"-1\" empties the field", "OEClient=Y\t-1\r\n", "", true, -1, false, true},
      {"type 7 selects 0", "OEInstID=Y\t7\r\n", "OLD", false, 0, true, true},
      {"a negative type selects 0", "OEInstID=Y\t-2\r\n", "OLD", false, 0, true, true},
      {"OWN disables the client", "OEInstID=Y\t2\r\n", "OLD", false, 2, true, false},
      {"unticked lines restore nothing", "OEClient=N\tCL01\r\nOEInstID=N\t1\r\n", "OLD", false, -1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_loadEnded = false;
    // Clears the kept client and type, so that a row that expects "OLD" is not fed by the row
    // before it.
    ResetOrderEntryFieldsState();
    ASSERT_TRUE(Load(LoadPairs({kWsOrderEntry}) + c.options, 0));
    const Hwnd entry = Window("ORDERENTRY");
    // Checked with ASSERT because the lines below all need the window; going on without it would
    // only produce misleading failures.
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(platform::GetDlgItemText(entry, kOrderEntryClientIdCombo), c.client);
    EXPECT_EQ(platform::IsDlgButtonChecked(entry, kOrderEntryKeepEquityClientBox) == platform::BST_CHECKED,
              c.keepClient);
    EXPECT_EQ(static_cast<int>(platform::SendDlgItemMessage(entry, kOrderEntryClientTypeCombo, platform::CB_GETCURSEL,
                                                            0, 0)),
              c.typeRow);
    EXPECT_EQ(platform::IsDlgButtonChecked(entry, kOrderEntryKeepEquityClientTypeBox) == platform::BST_CHECKED,
              c.keepType);
    EXPECT_EQ(platform::IsWindowEnabled(platform::GetDlgItem(entry, kOrderEntryClientIdCombo)), c.clientEnabled);
    for (Hwnd w : g_loadStandIns) platform::DestroyWindow(w);
    g_loadStandIns.clear();
  }
}

// The options are read for a category-0 trader only (or with the scrip help
// marked): the administrator terminal's order entry gets no kept client.
TEST_F(WorkspaceLoadTest, TheAdministratorTerminalReadsNoOptions) {
  // Trader 200 is the only difference from a load that would take the client: the category is
  // still 0 and the option line is the one used above. The window itself must still open, which
  // shows that the pairs are read and just the options are passed over.
  ASSERT_TRUE(Load(LoadPairs({kWsOrderEntry}) + "OEClient=Y\tCL01\r\n", 0, 200));
  const Hwnd entry = Window("ORDERENTRY");
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(platform::GetDlgItemText(entry, kOrderEntryClientIdCombo), "OLD");
  EXPECT_NE(platform::IsDlgButtonChecked(entry, kOrderEntryKeepEquityClientBox), platform::BST_CHECKED);
}

}  // namespace

// The scrip profiling window is shown without its command; one already on the
// screen first opens its moneyness controls, a hidden one does not.
TEST_F(WorkspaceLoadTest, TheScripProfilingWindowOnScreenOpensItsMoneynessFirst) {
  // Counts the calls of the hook, which stands in for opening the moneyness controls.
  int opened = 0;
  Workspace().hooks.openScripProfileMoneyness = [&] { ++opened; };
  // Made directly and not through MakeStandIn, which would show it: the first load has to find the
  // window hidden.
  const Hwnd profiling = platform::CreateDialog(
      platform::DialogTemplate{"NEWSCRIPPROFILE", "Scrip Profiling", platform::WS_POPUP | platform::WS_CAPTION, {}}, 0,
      StandInProc);
  g_loadStandIns.push_back(profiling);
  ASSERT_TRUE(Load(LoadPairs({kWsScripProfile}), 0));
  // The load made the hidden window visible without calling the hook and without sending the main
  // window a command.
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(platform::IsWindowVisible(profiling));
  EXPECT_TRUE(g_loadCommands.empty());
  // Needed for the second load to wait for its own end message.
  g_loadEnded = false;
  ASSERT_TRUE(Load(LoadPairs({kWsScripProfile}), 0));
  // The window was on the screen this time, so the hook ran, and the total of 1 shows that it ran
  // once.
  EXPECT_EQ(opened, 1);
}
