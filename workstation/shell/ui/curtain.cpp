/*
 * Covers the screen while the lock box runs. Initialisation records the curtain in the shared UI
 * state, sizes and shows it, then waits inside a modal lock box; what follows runs only after that
 * box has ended.
 */
#include "workstation/shell/ui/curtain.h"

#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/ui_state.h"
#include "workstation/shell/ui/workstation_lock.h"

using namespace platform;

const DialogTemplate CURTAIN{"CURTAIN", "", WS_POPUP | WS_DISABLED, DlgRect{0, 0, 100, 100}, DialogFont{}, {}};

intptr_t CurtainDlgProc(Hwnd hwnd, uint32_t message, WParam, LParam) {
  WorkstationUiState& ui = WorkstationUi();
  switch (message) {
    case WM_INITDIALOG: {
      ui.curtain = hwnd;
      MoveWindow(hwnd, 0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED), true);
      ShowWindow(hwnd, SW_SHOW);
      BringWindowToTop(hwnd);
      SetForegroundWindow(hwnd);
      Hwnd mainWindow = GetWindow(hwnd, GW_OWNER);
      // Returns only when the lock box has ended: the lock is then removed.
      intptr_t unlocked = DialogBox(WORKSTATIONLOCKDLG, mainWindow, WorkstationLockDlgProc);
      // Only a result of 1 counts as unlocked. Any other value ends the curtain with 0 and leaves
      // the menu command and the toolbar button untouched.
      EndDialog(hwnd, unlocked == 1 ? 1 : 0);
      if (unlocked == 1) {
        if (mainWindow) EnableMenuItem(GetSystemMenu(mainWindow, false), kSaveWorkspaceMenuCommand, MF_BYCOMMAND | MF_ENABLED);
        EnableToolbarButton(9005, true);
      }
      return 0;
    }
    case WM_DESTROY:
      // Cleared only while it still names this window, so another curtain's handle is kept.
      if (ui.curtain == hwnd) ui.curtain = 0;
      return 0;
    default:
      return 0;
  }
}
