// The menu dispatcher reaches the settlement actions through the program's
// wiring: SETTLBOX comes up, its values land in the program's drive folders,
// and a failure leaves its text where the status line takes it from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "yemra/actions/menu_actions.h"
#include "yemra/settlement/settlement_actions.h"
#include "yemra/settlement/tests/box_desk.h"
#include "yemra/menu/menu_file.h"
#include "yemra/settlement/wire/wire_settlement.h"
#include "yemra/shell/yemra_ids.h"
#include "yemra/shell/yemra_windows.h"
#include "yemra/shell/yemra_state.h"

namespace yemra {
namespace {

namespace fs = std::filesystem;

TEST(WireSettlementActions, TheDispatcherRunsTheSettlementLogIn) {
  platform::ScopedWindowSystem windows;
  char pattern[] = "/tmp/yemra-settlement-wire-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  setenv("KDP_MSGBOX_LOG", (folder / "boxes.log").c_str(), 1);
  ResetYemra();
  YemraState& s = Yemra();
  s.workingFolder = folder;
  s.newrelsFolder = folder / "newrels";
  s.mainHostConnected = true;
  WireSettlementActions();
  ASSERT_TRUE(s.hooks.settlementAction.Available());

  BoxDeskTimer answering;
  Desk().answers = {{"SETTLBOX", {}, kSettlCancel}};
  std::string remote = "SETLMENU", local = "127.0.0.1";
  EXPECT_FALSE(DispatchMenuAction(3, remote, local, 0));
  EXPECT_EQ(s.failureText, kPathDoesNotExist);
  EXPECT_TRUE(s.mainHostConnected);

  // A drive whose folder does not exist is a drive that is not there.
  setenv("KDP_SETTLEMENT_PORT", "1", 1);
  const BoxAnswer ok{
      "SETTLBOX", {{kSettlDriveEdit, "s"}, {kSettlBrokerEdit, "123"}, {kSettlPasswordEdit, "Setl@123"}}, kSettlOk};
  Desk().answers = {ok};
  EXPECT_FALSE(DispatchMenuAction(3, remote, local, 0));
  EXPECT_EQ(s.failureText, (folder / "S" / "setlrels").string() + kPathDoesNotExist);

  // Nothing listens on the password server's port: refused, after the
  // settlement folder was made in the folder drive S stands for.
  fs::create_directories(folder / "S");
  Desk().answers = {ok};
  EXPECT_FALSE(DispatchMenuAction(3, remote, local, 0));
  EXPECT_EQ(s.failureText, kSettlementConnectionRefused);
  EXPECT_TRUE(fs::is_directory(folder / "S" / "setlrels"));
  EXPECT_FALSE(s.mainHostConnected);
  EXPECT_TRUE(Desk().answers.empty());
  unsetenv("KDP_SETTLEMENT_PORT");
  ResetYemra();
  fs::remove_all(folder);
}

platform::Hwnd OpenBox(const std::string& name) {
  for (platform::Hwnd h : platform::GetTopLevelWindows())
    if (platform::DialogTemplateName(h) == name && platform::IsWindowVisible(h)) return h;
  return 0;
}

// The person at the desk: once the box waited for is up (CHNGPASS asked for
// from SETTLBOX first when `changePassword`), the program is closed. It runs
// inside the boxes' own loops, as a person's click would.
struct CloseDesk {
  bool changePassword = false, asked = false, closed = false;
  std::chrono::steady_clock::time_point closedAt;
};
CloseDesk closeDesk;

void CloseWhenTheBoxIsUp(platform::Hwnd, uint32_t, uintptr_t, uint32_t) {
  CloseDesk& d = closeDesk;
  if (d.closed) return;
  const platform::Hwnd settl = OpenBox("SETTLBOX");
  if (!settl) return;
  if (d.changePassword && !d.asked) {
    d.asked = true;
    platform::PostMessage(settl, platform::WM_COMMAND, platform::MAKEWPARAM(kSettlChangePassword, platform::BN_CLICKED),
                          0);
    return;
  }
  if (d.changePassword && !OpenBox("CHNGPASS")) return;
  d.closed = true;
  d.closedAt = std::chrono::steady_clock::now();
  platform::PostMessage(Yemra().mainWindow, platform::WM_CLOSE, 0, 0);
}

// Closed while the download thread waits for a settlement box on the window
// thread (SETTLBOX, or CHNGPASS over it): the close ends the boxes, the
// thread stops without going on to the password server, and the window goes
// long before the shut-down bound (past it the program would end at once,
// exit code 1, and take this test with it).
TEST(WireSettlementActions, ClosingWithASettlementBoxOpenEndsTheBoxAndTheThread) {
  platform::ScopedWindowSystem windows;  // the window class is registered once
  for (const bool changePassword : {false, true}) {
    SCOPED_TRACE(changePassword ? "CHNGPASS over SETTLBOX" : "SETTLBOX");
    char pattern[] = "/tmp/yemra-settlement-close-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    setenv("KDP_MSGBOX_LOG", (folder / "boxes.log").c_str(), 1);
    setenv("KDP_WAIT_YEMRA_SHUTDOWN_MS", "60000", 1);
    ResetYemra();
    YemraState& s = Yemra();
    s.workingFolder = folder;
    s.newrelsFolder = folder / "newrels";
    s.runStartUp = false;
    WireSettlementActions();
    const platform::Hwnd window = CreateYemraWindow();
    ASSERT_NE(window, 0u);
    s.mainBox = platform::CreateDialog(MAINBOX, window, MainBoxProc);
    ASSERT_NE(s.mainBox, 0u);
    s.menus[0] = {{"SETLMENU", "127.0.0.1", 3, "Settlement"}};
    ShowCurrentMenu();
    const platform::Hwnd list = platform::GetDlgItem(s.mainBox, kMenuList);
    platform::SendMessage(list, platform::LB_SETCURSEL, 0, 0);
    closeDesk = CloseDesk{};
    closeDesk.changePassword = changePassword;
    const uintptr_t desk = platform::SetTimer(0, 0, 10, CloseWhenTheBoxIsUp);
    platform::SendMessage(s.mainBox, platform::WM_COMMAND, platform::MAKEWPARAM(kMenuList, platform::LBN_DBLCLK),
                          static_cast<platform::LParam>(list));
    EXPECT_TRUE(platform::PumpUntil([&] { return !platform::IsWindow(window); },
                                    platform::Now() + std::chrono::seconds(30)));
    platform::KillTimer(0, desk);
    EXPECT_TRUE(closeDesk.closed);
    const auto closing = closeDesk.closedAt;
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(20));
    EXPECT_EQ(s.downloadThreads.load(), 0);
    EXPECT_FALSE(s.downloadThread.joinable());
    EXPECT_FALSE(fs::exists(folder / "S"));  // nothing went on after the box
    unsetenv("KDP_WAIT_YEMRA_SHUTDOWN_MS");
    platform::Message left;  // the window's quit message, so the next round pumps
    while (platform::PeekMessage(&left, 0, 0, 0, platform::PM_REMOVE)) {
    }
    ResetYemra();
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace yemra
