// "Trade Limits Access" (TRDLIMPASSWORD): the administrator's limits password,
// checked by the host (22009, reply 1991), before "Trader Limit Details".
#include <cstring>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/admin_requests.h"
#include "workstation/limits/admin/trader_admin_helpers.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_suspension.h"
#include "workstation/shell/hostlink/request_path.h"

using namespace platform;

namespace {

// Zero while no box is open. WM_INITDIALOG sets it and WM_DESTROY clears it, which is how the
// functions at the end of the file keep to one box.
Hwnd gAccessBox = 0;

// Uses the details window that is already there, if any, and otherwise creates one, through the
// hook when it is set. The message sent at the end makes a new and an existing window go through
// the same showing step.
void OpenDetails() {
  Hwnd details = TraderLimitDetailsWindow();
  if (details == 0)
    details = TraderAdminServiceHooks().createDetailsWindow ? TraderAdminServiceHooks().createDetailsWindow()
                                                            : CreateTraderLimitDetailsWindow();
  if (details == 0) {
    MessageBox(0, "Failed To Create Trade Limit Details Box ", "NARV ERROR", MB_OK);
    return;
  }
  SendMessage(details, kShowMessage, ipc::kHandedAnswer, 0);
}

// Sends the typed password to the host and returns without waiting. The result arrives later as
// kLimitsPasswordReply and is handled by OnAccessReply.
void PressOk(Hwnd box) {
  std::string password = ReadSecretText(box, kAccessPasswordEdit);
  // Eleven characters or more are never sent; the box stays open with OK enabled for another try.
  if (password.size() > 10) {
    SetDlgItemText(box, kAccessReplyLine, "Passwd should not be more than 10 characters");
    BeepTimes(3);
  } else {
    if (TraderAdminServiceHooks().holdLimitsPassword) TraderAdminServiceHooks().holdLimitsPassword(password);
    auto request = BuildLimitsPasswordRequest(
        password, TraderAdminServiceHooks().subTraderId ? TraderAdminServiceHooks().subTraderId() : 0);
    SetDlgItemText(box, kAccessReplyLine, "Please Wait...");
    // OK is disabled only when the request went out, so that a second one cannot follow before the
    // reply. After a failed send no reply would come to enable it again.
    if (SendHostRequest(request.data(), static_cast<int>(request.size()), 22009, box) >= 0)
      EnableWindow(GetDlgItem(box, kAccessOkButton), false);
    request.fill(0);
  }
  // Runs on both paths, so a password that was too long is overwritten as well.
  std::fill(password.begin(), password.end(), '\0');
}

// wParam tells a refusal from an answer, and lParam points to the 52-byte reply only for an
// answer. Status 0 grants access, 218 asks for a new password first, and any other status sends
// the user back to the password field.
void OnAccessReply(Hwnd box, WParam wParam, LParam lParam) {
  EnableWindow(GetDlgItem(box, kAccessOkButton), true);
  // Has to come before the reply is read, since a refusal leaves this function without using
  // lParam.
  if (wParam == ipc::kHandedRefusal) {
    SetDlgItemText(box, kAccessReplyLine, "Operation Failed");
    SetFocus(GetDlgItem(box, kAccessOkButton));
    return;
  }
  const void* reply = reinterpret_cast<const void*>(lParam);
  ForwardReplyToMessageScreen(22009, reply, 52);
  const StatusReply r = ReadStatusReply(reply, 52, 12);
  SetDlgItemText(box, kAccessReplyLine, r.text);
  if (r.status != 0 && r.status != 218) {
    SetFocus(GetDlgItem(box, kAccessOkButton));
    SetFocus(GetDlgItem(box, kAccessPasswordEdit));
    return;
  }
  if (r.status == 218) {
    // Access only once the host has taken the new password: a cancelled or
    // refused change leaves the box as it was.
    EnableWindow(GetDlgItem(box, kAccessOkButton), false);
    // Without the hook no change is possible, so the result is false and access is refused.
    const bool changed = TraderAdminServiceHooks().changeExpiredLimitsPassword &&
                         TraderAdminServiceHooks().changeExpiredLimitsPassword(box);
    // Done whether or not the change succeeded, so the expired password is not kept for later use.
    if (TraderAdminServiceHooks().wipeLimitsPassword) TraderAdminServiceHooks().wipeLimitsPassword();
    // The box may have been destroyed while the change was under way; its controls must not be
    // touched then, and no details window is opened.
    if (!IsWindow(box)) return;
    EnableWindow(GetDlgItem(box, kAccessOkButton), true);
    if (!changed) {
      SetDlgItemText(box, kAccessReplyLine, "Password not changed: no access");
      SetDlgItemText(box, kAccessPasswordEdit, "");
      SetFocus(GetDlgItem(box, kAccessPasswordEdit));
      return;
    }
  }
  // Kept (memory only) for "Change Passwd" of the details window; after an
  // expired password's change box it has been wiped already.
  DestroyWindow(box);
  // A suspension or activation waiting for the password goes now.
  if (PendingSuspension() != SuspensionPending::kNone) SendPendingSuspension();
  else OpenDetails();
}

// Gives the focus to a visible details window or, if there is no details window at all, to the
// trade limits window. When one exists but is hidden, the focus is left alone.
void Cancel(Hwnd box) {
  const Hwnd details = TraderLimitDetailsWindow();
  if (details != 0 && IsWindowVisible(details)) SetFocus(details);
  else if (details == 0 && TraderAdminServiceHooks().tradeLimitsWindow &&
           TraderAdminServiceHooks().tradeLimitsWindow() != 0)
    SetFocus(TraderAdminServiceHooks().tradeLimitsWindow());
  if (TraderAdminServiceHooks().wipeLimitsPassword) TraderAdminServiceHooks().wipeLimitsPassword();
  // A flag left set would make the next accepted password send a suspension the user has
  // cancelled, as OnAccessReply looks at it after every success.
  ClearSuspensionFlags();
  DestroyWindow(box);
}

// Each service hook may be unset and is tested before it is called; broker and trader numbers then
// show as 0. A result of 1 means the message was handled, 0 leaves it to the dialog's default
// handling.
intptr_t TradeLimitsAccessDlgProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Set here and not from the result of CreateDialog, so the handle is already known to code
      // that runs while the box is being created.
      gAccessBox = box;
      if (TraderAdminServiceHooks().registerReceiver) TraderAdminServiceHooks().registerReceiver(kAccessBoxName, box);
      BringWindowToTop(box);
      SetDlgItemText(box, kAccessPasswordEdit, "");
      SetDlgItemText(box, kAccessBrokerEdit,
                     std::to_string(TraderAdminServiceHooks().memberId ? TraderAdminServiceHooks().memberId() : 0));
      SetDlgItemText(box, kAccessTraderEdit,
                     std::to_string(TraderAdminServiceHooks().traderId ? TraderAdminServiceHooks().traderId() : 0));
      SetDlgItemText(box, kAccessReplyLine, "");
      if (TraderAdminServiceHooks().restorePosition) TraderAdminServiceHooks().restorePosition(kAccessBoxName, box);
      ShowWindow(box, SW_SHOW);
      SetFocus(GetDlgItem(box, kAccessPasswordEdit));
      // Zero tells the dialog manager that the focus has been set already; another value would let
      // it choose the first control instead of the password field.
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAccessOkButton: PressOk(box); return 1;
        case kAccessCancelButton: Cancel(box); return 1;
        case kAccessReplyLine:
          // Moving into the reply line clears the last message.
          if (HIWORD(wParam) == EN_SETFOCUS) SetDlgItemText(box, kAccessReplyLine, "");
          return 1;
        default: return 0;
      }
    case WM_CLOSE: DestroyWindow(box); return 1;
    case WM_DESTROY:
      // Must happen here, while the window still exists and has a position to save.
      if (TraderAdminServiceHooks().savePosition) TraderAdminServiceHooks().savePosition(kAccessBoxName, box);
      if (TraderAdminServiceHooks().registerReceiver) TraderAdminServiceHooks().registerReceiver(kAccessBoxName, 0);
      // Only the box that is recorded clears the handle, so the end of another one cannot drop it.
      if (gAccessBox == box) gAccessBox = 0;
      return 1;
    default:
      if (message == kLimitsPasswordReply) {
        OnAccessReply(box, wParam, lParam);
        return 1;
      }
      return 0;
  }
}

}  // namespace

// Broker and trader are read-only and are filled in WM_INITDIALOG. The labels share id -1 because
// no code looks them up. OK is the default button, so Enter in the password field presses it.
const DialogTemplate TRDLIMPASSWORD{
    "TRDLIMPASSWORD",
    "Trade Limits Access",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    DlgRect{0, 0, 180, 104},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Broker", -1, {10, 10, 40, 8}),
        dlg::EditText(kAccessBrokerEdit, {60, 8, 60, 12}, ES_READONLY),
        dlg::LText("Trader", -1, {10, 26, 40, 8}),
        dlg::EditText(kAccessTraderEdit, {60, 24, 60, 12}, ES_READONLY),
        dlg::LText("Password", -1, {10, 42, 40, 8}),
        dlg::EditText(kAccessPasswordEdit, {60, 40, 80, 12}, ES_PASSWORD),
        dlg::LText("Reply :", -1, {10, 60, 30, 8}),
        dlg::EditText(kAccessReplyLine, {42, 58, 130, 12}, ES_READONLY),
        dlg::DefPushButton("&OK", kAccessOkButton, {40, 80, 45, 14}),
        dlg::PushButton("&Cancel", kAccessCancelButton, {95, 80, 45, 14}),
    }};

Hwnd AccessBoxWindow() { return gAccessBox; }

// Brings an open box to the front instead of making a second one, and keeps what was typed in it.
// Returns 0, after a message, when the box cannot be created.
Hwnd CreateTradeLimitsAccessBox() {
  if (gAccessBox != 0 && IsWindow(gAccessBox)) {
    BringWindowToTop(gAccessBox);
    return gAccessBox;
  }
  const Hwnd box =
      CreateDialog(TRDLIMPASSWORD, TraderAdminServiceHooks().mainWindow ? TraderAdminServiceHooks().mainWindow() : 0,
                   TradeLimitsAccessDlgProc);
  if (box == 0) MessageBox(0, "Failed To Create Trade Limit Password Box ", "NARV ERROR", MB_OK);
  return box;
}

// Works as a switch, unlike CreateTradeLimitsAccessBox, which raises an open box: a first call
// opens it and a second closes it. The window passed in is not used.
void OpenTraderLimitsAccess(Hwnd) {
  // A second "&ShowAll" closes a box left open.
  if (gAccessBox != 0 && IsWindow(gAccessBox)) {
    DestroyWindow(gAccessBox);
    return;
  }
  CreateTradeLimitsAccessBox();
}
