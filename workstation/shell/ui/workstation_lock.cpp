/*
 * Runs the lock as three nested modal dialogs: the curtain, the lock box, and the unlock box that
 * the lock box opens on its button. They find each other through the window handles in the shared
 * UI state, where the password hash and the count of wrong entries are kept too. A right password
 * ends the unlock box and sends AM_WORKSTATION_UNLOCKED to the lock box, which then ends itself
 * with 1. Cancelling or closing the unlock box only returns the focus to the lock box.
 */
#include "workstation/shell/ui/workstation_lock.h"

#include <cstdio>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/curtain.h"
#include "workstation/shell/ui/password_hash.h"
#include "workstation/shell/ui/ui_state.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kLockName = "WORKSTATIONLOCKDLG";
constexpr std::string_view kUnlockName = "WORKSTATIONUNLOCK";

std::string LockedByText() {
  char text[128];
  std::snprintf(text, sizeof text, "The workstation can only be unlocked by user %ld/%ld",
                static_cast<long>(HostLink().memberId), static_cast<long>(HostLink().traderId));
  return text;
}

// Whole seconds left before the next try, rounded up; 0 when it may be made now.
long SecondsToWait() {
  const Duration left = WorkstationUi().nextUnlockTry - Now();
  if (left <= Duration::zero()) return 0;
  // Adding a second less one tick before the division rounds up: 1.2 seconds left give 2, exactly
  // 1 second gives 1. A running wait is therefore never announced as 0.
  return static_cast<long>((left + seconds(1) - Duration(1)) / seconds(1));
}

std::string WaitText(long secondsLeft) {
  char text[96];
  std::snprintf(text, sizeof text, "Try again in %ld second%s", secondsLeft, secondsLeft == 1 ? "" : "s");
  return text;
}

void ClearAndFocusPassword(Hwnd unlockBox) {
  SetDlgItemText(unlockBox, kUnlockPassword, "");
  SetFocus(GetDlgItem(unlockBox, kUnlockPassword));
}

// Undoes the disabling done when the unlock button was pressed, so that another try can be
// started.
void BackToLockBox() {
  WorkstationUiState& ui = WorkstationUi();
  if (ui.curtain) SetFocus(ui.curtain);
  if (Hwnd button = GetDlgItem(ui.lockBox, kUnlockButton)) {
    EnableWindow(button, true);
    SetFocus(button);
  }
}

void TryUnlock(Hwnd hwnd) {
  WorkstationUiState& ui = WorkstationUi();
  // The wait is tested before the password is read, so an entry made too early is neither compared
  // nor counted as a failure.
  if (const long wait = SecondsToWait(); wait > 0) {
    // Too soon after a wrong entry: nothing is compared, the wait is said.
    SetDlgItemText(hwnd, kUnlockReply, WaitText(wait));
    ClearAndFocusPassword(hwnd);
    MessageBeep(0);
    return;
  }
  std::string typed = GetDlgItemText(hwnd, kUnlockPassword);
  bool right = MatchesUnlockPassword(typed);
  typed.assign(typed.size(), '\0');
  if (!right) {
    // Counted before the wait is worked out, so the third wrong entry still costs nothing and the
    // fourth starts a wait of 2 seconds.
    ++ui.failedUnlockAttempts;
    const Duration wait = UnlockWaitAfter(ui.failedUnlockAttempts);
    ui.nextUnlockTry = Now() + wait;
    std::string reply = "Invalid Password";
    if (wait > Duration::zero()) reply += ". " + WaitText(SecondsToWait());
    SetDlgItemText(hwnd, kUnlockReply, reply);
    ClearAndFocusPassword(hwnd);
    MessageBeep(0);
    return;
  }
  // Only a right password resets the count and the wait. Both live in the shared state, so
  // cancelling and reopening the box does not shorten them.
  ui.failedUnlockAttempts = 0;
  ui.nextUnlockTry = TimePoint{};
  // The rectangle has to be read while the dialog still exists, hence before EndDialog.
  SaveWindowPosition(kUnlockName, hwnd);
  EndDialog(hwnd, IDOK);
  if (ui.lockBox) SendMessage(ui.lockBox, ipc::AM_WORKSTATION_UNLOCKED, 0, 0);
}

}  // namespace

// It has no system menu and thus no close box, unlike the unlock box. DS_CENTER gives the place
// used when no position is stored.
const DialogTemplate WORKSTATIONLOCKDLG{
    "WORKSTATIONLOCKDLG", "Trading Workstation Locked ...", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
    DlgRect{0, 0, 250, 92}, DialogFont{},
    {dlg::Icon("1771", 1771, DlgRect{8, 8, 21, 20}),
     dlg::LText("This trading workstation is in use and has been locked.", -1, DlgRect{36, 8, 208, 10}),
     dlg::LText("", kLockUserText, DlgRect{36, 24, 208, 10}),
     dlg::LText("Press on [UnLock] button to unlock this workstation.", -1, DlgRect{36, 40, 208, 10}),
     dlg::DefPushButton("&UnLock", kUnlockButton, DlgRect{100, 66, 50, 14})}};

// The reply line is a disabled edit: the code writes messages into it and the user cannot type
// there.
const DialogTemplate WORKSTATIONUNLOCK{
    "WORKSTATIONUNLOCK", "UnLock Trading Workstation ..", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{0, 0, 250, 112}, DialogFont{},
    {dlg::Icon("1771", 1771, DlgRect{8, 8, 21, 20}),
     dlg::LText("This trading workstation is in use and has been locked.", -1, DlgRect{36, 8, 208, 10}),
     dlg::LText("", kUnlockUserText, DlgRect{36, 22, 208, 10}),
     dlg::LText("Enter Password for UnLocking :", -1, DlgRect{36, 40, 112, 10}),
     dlg::EditText(kUnlockPassword, DlgRect{150, 38, 76, 12}, ES_PASSWORD),
     dlg::DefPushButton("&OK", kUnlockOk, DlgRect{70, 60, 50, 14}),
     dlg::PushButton("&Cancel", kUnlockCancel, DlgRect{130, 60, 50, 14}),
     dlg::LText("Reply :", -1, DlgRect{8, 88, 30, 10}),
     dlg::Disabled(dlg::EditText(kUnlockReply, DlgRect{40, 86, 202, 12}))}};

void RememberUnlockPassword(std::string_view password) { WorkstationUi().heldPassword = HashPassword(password); }

// Clears the `set` flag as well, which puts matching back to the state before the first log-on.
void ForgetUnlockPassword() { WorkstationUi().heldPassword = PasswordHash{}; }

bool MatchesUnlockPassword(std::string_view typed) {
  const PasswordHash& held = WorkstationUi().heldPassword;
  // Before the first log-on the held password is empty.
  if (!held.set) return typed.empty();
  return PasswordMatches(held, typed);
}

Duration UnlockWaitAfter(int failures) {
  // With 3 free tries, failures 4 to 8 wait 2, 4, 8, 16 and 32 seconds. The ninth would give 64
  // and is cut to 60. The loop stops once the limit is reached, so a large count cannot overflow
  // the duration.
  if (failures <= kUnlockFreeTries) return Duration::zero();
  Duration wait = kUnlockFirstWait;
  for (int extra = failures - kUnlockFreeTries - 1; extra > 0 && wait < kUnlockLongestWait; --extra) wait *= 2;
  return wait < kUnlockLongestWait ? wait : kUnlockLongestWait;
}

int LockWorkstation(Hwnd mainWindow) {
  WorkstationUiState& ui = WorkstationUi();
  // Does not return until the curtain dialog has ended. The handles are cleared afterwards because
  // the windows they named belonged to that run of the lock.
  intptr_t result = DialogBox(CURTAIN, mainWindow, CurtainDlgProc);
  ui.curtain = 0;
  ui.lockBox = 0;
  ui.unlockBox = 0;
  return result == 1 ? 1 : 0;
}

intptr_t WorkstationLockDlgProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam) {
  WorkstationUiState& ui = WorkstationUi();
  switch (message) {
    case WM_INITDIALOG:
      ui.lockBox = hwnd;
      BringWindowToTop(hwnd);
      SetDlgItemText(hwnd, kLockUserText, LockedByText());
      RestoreWindowPosition(kLockName, hwnd);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kUnlockButton) {
        // Disabled while the unlock box is up, so that a second press cannot open another one.
        // BackToLockBox enables it again.
        EnableWindow(GetDlgItem(hwnd, kUnlockButton), false);
        if (ui.curtain) SetFocus(ui.curtain);
        Hwnd owner = GetWindow(hwnd, GW_OWNER);
        // Runs a nested message loop; on success AM_WORKSTATION_UNLOCKED reaches this procedure
        // before the call returns.
        intptr_t answer = DialogBox(WORKSTATIONUNLOCK, owner, WorkstationUnlockDlgProc);
        // Ending the unlock box gives its owner back; while the lock stays on,
        // the main window under the curtain must stay out of reach.
        if (answer != IDOK && owner && IsWindow(owner)) EnableWindow(owner, false);
        return 1;
      }
      // Escape and the like do not remove the lock.
      return 1;
    case ipc::AM_WORKSTATION_UNLOCKED:
      SaveWindowPosition(kLockName, hwnd);
      EndDialog(hwnd, 1);
      return 1;
    // Reporting the message as handled keeps the default dialog procedure from turning a close
    // into a cancel.
    case WM_CLOSE:
      return 1;
    case WM_DESTROY:
      // Compared first, so that a late destroy message does not wipe the handle of a newer box.
      if (ui.lockBox == hwnd) ui.lockBox = 0;
      return 0;
    default:
      return 0;
  }
}

intptr_t WorkstationUnlockDlgProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam) {
  WorkstationUiState& ui = WorkstationUi();
  switch (message) {
    case WM_INITDIALOG:
      ui.unlockBox = hwnd;
      BringWindowToTop(hwnd);
      SetFocus(GetDlgItem(hwnd, kUnlockPassword));
      SetDlgItemText(hwnd, kUnlockUserText, LockedByText());
      RestoreWindowPosition(kUnlockName, hwnd);
      // A wait still running from before Cancel is said at once.
      if (const long wait = SecondsToWait(); wait > 0) SetDlgItemText(hwnd, kUnlockReply, WaitText(wait));
      // Returning 0 tells the dialog manager that the focus has been set already; 1 would let it
      // choose the control itself.
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kUnlockOk:
          TryUnlock(hwnd);
          return 1;
        case kUnlockCancel:
        // Escape arrives as IDCANCEL and takes the same way out as the Cancel button.
        case IDCANCEL:
          EndDialog(hwnd, IDCANCEL);
          BackToLockBox();
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      SaveWindowPosition(kUnlockName, hwnd);
      EndDialog(hwnd, IDCANCEL);
      BackToLockBox();
      return 1;
    case WM_DESTROY:
      if (ui.unlockBox == hwnd) ui.unlockBox = 0;
      return 0;
    default:
      return 0;
  }
}
