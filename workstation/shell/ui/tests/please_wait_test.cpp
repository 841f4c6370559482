// The please-wait boxes shown, turned into "Connecting..", stepped and closed;
// the end of the risk monitor wait; the failed auction download step.
#include <gtest/gtest.h>

#include "ipc/private_messages.h"
#include "platform/window/controls/bars.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/please_wait.h"
#include "workstation/shell/ui/tests/ui_fixture.h"
#include "workstation/shell/ui/toolbar.h"

using namespace platform;

namespace {

using uitest::UiTest;
using UiPleaseWait = UiTest;

TEST_F(UiPleaseWait, ThePleaseWaitBoxShowsStagesTurnsIntoConnectingAndCloses) {
  Hwnd main = MakeMainWindow();
  // The call returns only a success flag. The window handle goes into the shared WorkstationUi
  // state, where the stage, step and destroy functions find it without being passed one.
  ASSERT_EQ(CreatePleaseWaitBox(main), 1);
  // A copy is kept because destroying the box clears the shared handle, and the old value is still
  // needed to ask whether the window is gone.
  Hwnd box = WorkstationUi().pleaseWait;
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_EQ(GetWindowText(box), "Starting NARV, please wait...");
  EXPECT_EQ(WorkstationUi().progressBar, GetDlgItem(box, kPleaseWaitProgress));

  // Wraps the box's own progress control, so steps made through StepPleaseWait can be read back
  // here: from 0, two steps of 1 give position 2.
  ProgressBar bar(WorkstationUi().progressBar);
  bar.SetRange(0, 13);
  bar.SetStep(1);
  SetPleaseWaitStage("Profiling data....");
  StepPleaseWait();
  StepPleaseWait();
  EXPECT_EQ(bar.Pos(), 2);
  EXPECT_EQ(GetDlgItemText(box, kPleaseWaitStageText), "Profiling data....");

  // This message turns the same window into the "Connecting.." box by changing its caption and
  // hiding the bar; no second window is made.
  SendMessage(box, ipc::AM_SHOW_HIDE, 0, 0);
  EXPECT_EQ(GetWindowText(box), "Connecting..");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, kPleaseWaitProgress)));

  DestroyPleaseWaitBox();
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(WorkstationUi().pleaseWait, 0u);
  EXPECT_EQ(WorkstationUi().progressBar, 0u);
  // Closing it from outside clears the handles too.
  CreatePleaseWaitBox(main);
  // The shared handle must be cleared on this path too, or later stage and step calls would go to
  // a window that no longer exists.
  SendMessage(WorkstationUi().pleaseWait, WM_CLOSE, 0, 0);
  EXPECT_EQ(WorkstationUi().pleaseWait, 0u);
}

TEST_F(UiPleaseWait, TheEndOfTheRiskMonitorWaitGivesTheToolbarBack) {
  Hwnd main = MakeMainWindow();
  CreateToolbar(main);
  // This box uses the same pleaseWait handle as the start-up box, which is why the end of the wait
  // leaves that handle at 0.
  ASSERT_EQ(CreateRiskMonitorWaitBox(main), 1);
  EXPECT_EQ(GetWindowText(WorkstationUi().pleaseWait), "Starting Risk Monitoring Screen, Please Wait...");
  WorkstationUi().riskMonitorStarting = 1;
  EnableWindow(WorkstationUi().toolbar, false);
  // Each button is put into the reverse of the state expected afterwards, checked and disabled, so
  // that EndRiskMonitorWait has to change both.
  for (int command : {9307, 1418, 1423, 1424}) {
    CheckToolbarButton(command, true);
    EnableToolbarButton(command, false);
  }
  EndRiskMonitorWait();
  EXPECT_TRUE(IsWindowEnabled(WorkstationUi().toolbar));
  EXPECT_EQ(WorkstationUi().riskMonitorStarting, 0);
  EXPECT_EQ(WorkstationUi().pleaseWait, 0u);
  for (int command : {9307, 1418, 1423, 1424}) {
    EXPECT_TRUE(WorkstationToolbar().IsEnabled(command)) << command;
    EXPECT_FALSE(WorkstationToolbar().IsChecked(command)) << command;
  }
}

TEST_F(UiPleaseWait, AnAuctionDownloadThatCannotBeSentPutsTheButtonsAndTheFlagBack) {
  Hwnd main = MakeMainWindow();
  CreateToolbar(main);
  EnableToolbarButton(1432, false);
  EnableToolbarButton(1434, false);
  HostLink().userCategory = 0;
  HostLink().traderId = 101;
  // Cleared first, so that finding it set after the failure shows that the failed step itself set
  // it again and did not leave others waiting on it.
  HostLink().workspaceLoadAck.Clear();
  // These two hooks steer the step into its failure branch: the scrip master is not loaded, so a
  // query is tried, and -1 reports that it was not sent.
  WorkstationUi().auction.scripMasterLoaded = [] { return false; };
  WorkstationUi().auction.sendScripMasterQuery = [] { return -1; };
  ContinueAuctionDownload();
  EXPECT_NE(Transcript().find("caption=\"Error\" text=\"PostMessage To Download failed\""), std::string::npos) << Transcript();
  EXPECT_TRUE(WorkstationToolbar().IsEnabled(1432));
  EXPECT_TRUE(WorkstationToolbar().IsEnabled(1434));
  EXPECT_TRUE(HostLink().workspaceLoadAck.IsSet());

  // With the auction scrip master loaded the wait window is made anew and the
  // pending offers download is asked of the main window.
  int made = 0;
  WorkstationUi().auction.scripMasterLoaded = [] { return true; };
  // The hook stands in for the real window and counts its calls. The template needs the
  // kAuctionDownloadText control, as the download step writes its progress text there.
  WorkstationUi().auction.createDownloadWindow = [&made, main] {
    ++made;
    const DialogTemplate aucdwn{"AUCDWN", "Auction", WS_POPUP, {dlg::LText("", kAuctionDownloadText)}};
    return CreateDialog(aucdwn, main, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; });
  };
  ContinueAuctionDownload();
  Hwnd first = WorkstationUi().auctionDownloadWindow;
  // A second run must destroy the window of the first before making its own; otherwise the first
  // would stay open with no handle kept to close it.
  ContinueAuctionDownload();
  EXPECT_EQ(made, 2);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(GetDlgItemText(WorkstationUi().auctionDownloadWindow, kAuctionDownloadText),
            "Downloading Pending Offers.  Please Wait ...");
}

}  // namespace
