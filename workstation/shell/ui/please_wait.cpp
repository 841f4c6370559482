/*
 * Makes, drives and removes a single tracked wait box. Either creation call stores the box and its
 * progress bar in WorkstationUi(), and the stage text, step and destroy calls reach the box only
 * through those two handles, so they do nothing while the handles are 0. The dialog procedure
 * clears the handles when the tracked box is destroyed. The risk monitor's end and the auction
 * download step use the same shared state to give the toolbar and the touchline back to the user.
 */
#include "workstation/shell/ui/please_wait.h"

#include "ipc/private_messages.h"
#include "platform/window/controls/bars.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

namespace {

constexpr uint32_t kPleaseWaitStyle = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_CENTER;

// The handles are stored only after CreateDialog returns, and a newly made box takes over both of
// them. An earlier box should therefore be destroyed first, or DestroyPleaseWaitBox can no longer
// reach it.
Hwnd MakeBox(const DialogTemplate& dialog, Hwnd mainWindow) {
  WorkstationUiState& ui = WorkstationUi();
  Hwnd box = CreateDialog(dialog, mainWindow, PleaseWaitDlgProc);
  if (!box) return 0;
  ShowWindow(box, SW_SHOW);
  BringWindowToTop(box);
  ui.pleaseWait = box;
  ui.progressBar = GetDlgItem(box, kPleaseWaitProgress);
  return box;
}

}  // namespace

const DialogTemplate PLEASEWAIT{
    "PLEASEWAIT", "Starting NARV, please wait...", kPleaseWaitStyle, DlgRect{0, 0, 220, 48}, DialogFont{},
    {dlg::Control("", kPleaseWaitProgress, PROGRESS_CLASS, WS_BORDER, DlgRect{10, 8, 200, 12}),
     dlg::LText("", kPleaseWaitStageText, DlgRect{10, 26, 200, 10})}};

// This box has no kPleaseWaitStageText control, so a stage text set while it is the tracked box
// has nowhere to appear.
const DialogTemplate PLEASEWAITFORRM{
    "PLEASEWAITFORRM", "Starting Risk Monitoring Screen, Please Wait...", kPleaseWaitStyle, DlgRect{0, 0, 220, 30},
    DialogFont{}, {dlg::Control("", kPleaseWaitProgress, PROGRESS_CLASS, WS_BORDER, DlgRect{10, 8, 200, 12})}};

int CreatePleaseWaitBox(Hwnd mainWindow) { return MakeBox(PLEASEWAIT, mainWindow) ? 1 : 0; }

int CreateRiskMonitorWaitBox(Hwnd mainWindow) { return MakeBox(PLEASEWAITFORRM, mainWindow) ? 1 : 0; }

intptr_t PleaseWaitDlgProc(Hwnd hwnd, uint32_t message, WParam, LParam) {
  WorkstationUiState& ui = WorkstationUi();
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case ipc::AM_SHOW_HIDE:
      if (Hwnd bar = GetDlgItem(hwnd, kPleaseWaitProgress)) ShowWindow(bar, SW_HIDE);
      SetWindowText(hwnd, "Connecting..");
      return 1;
    case WM_CLOSE:
      SetWindowText(hwnd, "Terminating..");
      DestroyWindow(hwnd);
      return 1;
    case WM_DESTROY:
      SetWindowText(hwnd, "Terminating..");
      // Only the tracked box may clear the handles; a box that a newer one has replaced must leave
      // the newer one's handles alone.
      if (ui.pleaseWait == hwnd) {
        ui.pleaseWait = 0;
        ui.progressBar = 0;
      }
      return 1;
    default:
      return 0;
  }
}

void SetPleaseWaitStage(std::string_view text) {
  if (Hwnd box = WorkstationUi().pleaseWait) SetDlgItemText(box, kPleaseWaitStageText, text);
}

void StepPleaseWait() {
  if (Hwnd bar = WorkstationUi().progressBar) SendMessage(bar, PBM_STEPIT, 0, 0);
}

void DestroyPleaseWaitBox() {
  Hwnd box = WorkstationUi().pleaseWait;
  if (box && IsWindow(box)) DestroyWindow(box);
  // WM_DESTROY has already cleared both for a live box; clearing them here covers a handle whose
  // window was gone before the call.
  WorkstationUi().pleaseWait = 0;
  WorkstationUi().progressBar = 0;
}

void EndRiskMonitorWait() {
  WorkstationUiState& ui = WorkstationUi();
  if (ui.toolbar) EnableWindow(ui.toolbar, true);
  ui.riskMonitorStarting = 0;
  DestroyPleaseWaitBox();
  for (int command : {9307, 1418, 1423, 1424}) {
    CheckToolbarButton(command, false);
    EnableToolbarButton(command, true);
  }
}

void ContinueAuctionDownload() {
  WorkstationUiState& ui = WorkstationUi();
  HostLinkState& link = HostLink();
  auto destroyWaitWindow = [&ui] {
    if (ui.auctionDownloadWindow && IsWindow(ui.auctionDownloadWindow)) DestroyWindow(ui.auctionDownloadWindow);
    ui.auctionDownloadWindow = 0;
  };
  // With the scrip master already loaded no query is needed: a fresh wait window replaces the old
  // one, and the main window is then told to start on the pending offers.
  if (ui.auction.scripMasterLoaded()) {
    destroyWaitWindow();
    ui.auctionDownloadWindow = ui.auction.createDownloadWindow();
    if (ui.auctionDownloadWindow)
      SetDlgItemText(ui.auctionDownloadWindow, kAuctionDownloadText, "Downloading Pending Offers.  Please Wait ...");
    if (link.mainWindow) SendMessage(link.mainWindow, kStartPendingOffersDownload, 0, 0);
    return;
  }
  destroyWaitWindow();
  // -1 stands both for a sender that is not available and for a send that failed; with any other
  // value the function ends here.
  int sent = ui.auction.sendScripMasterQuery.Available() ? ui.auction.sendScripMasterQuery() : -1;
  if (sent != -1) return;
  MessageBox(link.mainWindow, "PostMessage To Download failed", "Error", MB_OK);
  if (!IsAdministratorTerminal(link) && link.userCategory != 5) {
    EnableToolbarButton(1432, true);
    EnableToolbarButton(1434, true);
  }
  // Reached only when the query could not be sent; both returns above leave this event unset.
  link.workspaceLoadAck.Set();
  if (ui.touchlineDisabledForAuction) {
    // The flag is cleared before the window is looked up, so the touchline is given back at most
    // once for each time it was disabled.
    ui.touchlineDisabledForAuction = false;
    Hwnd touchline = ui.findWindow ? ui.findWindow(kToolbarTouchlineName) : 0;
    if (touchline && IsWindow(touchline)) {
      BringWindowToTop(touchline);
      EnableWindow(touchline, true);
      SendMessage(touchline, WM_COMMAND, 8037, 0);
      SendDlgItemMessage(touchline, 8103, CB_SETCURSEL, 0, 0);
    }
  }
}
