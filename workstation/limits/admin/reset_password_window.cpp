// "Trader Password Reset" (RESETPASSWORD): an administrator resets one
// trader's password (1135, reply 2063). The default reset password lives in
// memory only and is emptied after every reset, so no password is ever kept
// in a file or reused for the next trader.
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
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/admin/admin_requests.h"
#include "workstation/limits/admin/reset_password_checks.h"
#include "workstation/limits/admin/trader_admin_helpers.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/shell/hostlink/request_path.h"

using namespace platform;

namespace {

// The open window, or 0. WM_INITDIALOG sets it and WM_DESTROY clears it, which lets a second
// request reuse the window.
Hwnd gResetWindow = 0;
// The trader of the last id that passed; the reply handler names it in the admin log.
int32_t gTarget = 0;

// Overwrites the characters before clearing, because clear() alone only resets the length and may
// leave them in the buffer.
void Wipe(std::string& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

void Status(Hwnd w, std::string_view text) { SetDlgItemText(w, kResetStatusLine, text); }

// The new-password mode: both fields open, the default not proposed.
void ChangeDefault(Hwnd w) {
  EnableWindow(GetDlgItem(w, kResetChangeDefaultButton), false);
  EnableWindow(GetDlgItem(w, kResetNewPasswordEdit), true);
  SetDlgItemText(w, kResetPasswordLabel, "Enter New Password:");
  SetDlgItemText(w, kResetNewPasswordEdit, "");
  ShowWindow(GetDlgItem(w, kResetReenterLabel), SW_SHOW);
  ShowWindow(GetDlgItem(w, kResetReenterEdit), SW_SHOW);
  SetDlgItemText(w, kResetReenterEdit, "");
  // Callers that want the cursor in the trader field must set the focus after this call.
  SetFocus(GetDlgItem(w, kResetNewPasswordEdit));
}

// Runs the id check, then the password checks, then sends. The id fails before a password is read,
// so that early return has nothing to wipe; both later outcomes reach the wipes at the end.
void Apply(Hwnd w) {
  Status(w, "");
  const std::string id = GetDlgItemText(w, kResetTraderEdit).substr(0, 9);
  const ResetCheck trader = CheckResetTrader(id);
  if (!trader.text.empty()) {
    MessageBeep(MB_OK);
    Status(w, trader.text);
    return;
  }
  gTarget = trader.trader;
  std::string newPassword = ReadSecretText(w, kResetNewPasswordEdit);
  std::string reentered = ReadSecretText(w, kResetReenterEdit);
  const ResetCheck check = CheckResetPasswords(newPassword, reentered);
  if (!check.text.empty()) {
    for (int i = 0; i < check.beeps; ++i) MessageBeep(MB_OK);
    Status(w, check.text);
    SetFocus(GetDlgItem(w, check.focus));
  } else {
    // An unset hook gives sub-trader id 0.
    auto request = BuildPasswordResetRequest(
        gTarget, reentered, TraderAdminServiceHooks().subTraderId ? TraderAdminServiceHooks().subTraderId() : 0);
    Status(w, " Please Wait...");
    if (SendHostRequest(request.data(), static_cast<int>(request.size()), 1135, w) < 0)
      MessageBox(w, "No free slot! Unable to send Reset password Request  !", "Error", MB_OK);
    // The request was built from the typed password, so its bytes are zeroed whether or not it was
    // sent.
    request.fill(0);
  }
  Wipe(newPassword);
  Wipe(reentered);
}

// Ends a reset in one of three ways: a refusal, a reply with status 0, or a reply with another
// status. Each one shows a text and logs it against the target trader.
void OnReply(Hwnd w, WParam wParam, LParam lParam) {
  // Whatever the answer, the typed password is not kept for the next reset.
  Wipe(ResetPasswordDefault());
  // Tested before `lParam` is read as a reply, so a refusal never touches the pointer.
  if (wParam == ipc::kHandedRefusal) {
    Status(w, "Operation Failed");
    SetFocus(GetDlgItem(w, kResetCancelButton));
    LogAdminAction(gTarget, kAdminPasswordReset, "Operation Failed");
    return;
  }
  const void* reply = reinterpret_cast<const void*>(lParam);
  ForwardReplyToMessageScreen(1135, reply, 52);
  const auto* bytes = static_cast<const uint8_t*>(reply);
  // Starting from -1 makes a null reply count as a failure. The status is copied from byte 4 with
  // memcpy, which needs no alignment.
  int16_t status = -1;
  if (bytes) std::memcpy(&status, bytes + 4, 2);
  if (status == 0) {
    Status(w, "Password Reset successfully");
    LogAdminAction(gTarget, kAdminPasswordReset, "Password Reset successfully");
    SetDlgItemText(w, kResetNewPasswordEdit, "");
    SetDlgItemText(w, kResetReenterEdit, "");
    ChangeDefault(w);
    // ChangeDefault has just put the focus in the password field; this moves it to the trader id
    // for the next reset.
    SetFocus(GetDlgItem(w, kResetTraderEdit));
    return;
  }
  const StatusReply r = ReadStatusReply(reply, 52, 8);
  MessageBeep(MB_OK);
  SetFocus(GetDlgItem(w, kResetNewPasswordEdit));
  Status(w, r.text);
  // The temporary string gives the log a null-terminated text that lasts until the call returns.
  LogAdminAction(gTarget, kAdminPasswordReset, std::string(r.text).c_str());
}

intptr_t ResetPasswordDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Stored here, before CreateDialog returns, so the hooks called next already find the window
      // through ResetPasswordWindow.
      gResetWindow = w;
      // Every service hook is optional and is tested before its call. The name registered here is
      // released with handle 0 in WM_DESTROY.
      if (TraderAdminServiceHooks().registerReceiver) TraderAdminServiceHooks().registerReceiver(kResetWindowName, w);
      Status(w, "");
      if (TraderAdminServiceHooks().restorePosition) TraderAdminServiceHooks().restorePosition(kResetWindowName, w);
      ShowWindow(w, SW_SHOW);
      BringWindowToTop(w);
      // No default is kept: the window opens ready for a new password.
      ChangeDefault(w);
      SetFocus(GetDlgItem(w, kResetTraderEdit));
      // By Win32 convention, 0 keeps the focus just set instead of the dialog's default control.
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kResetApplyButton: Apply(w); return 1;
        case kResetChangeDefaultButton: ChangeDefault(w); return 1;
        case kResetCancelButton:
        case IDCANCEL: DestroyWindow(w); return 1;
        case kResetStatusLine:
          // Entering the read-only status line clears its message.
          if (HIWORD(wParam) == EN_SETFOCUS) Status(w, "");
          return 1;
        default: return 0;
      }
    case WM_CLOSE: DestroyWindow(w); return 1;
    case WM_DESTROY: {
      // The position is saved first, while the window handle can still be used.
      if (TraderAdminServiceHooks().savePosition) TraderAdminServiceHooks().savePosition(kResetWindowName, w);
      if (TraderAdminServiceHooks().registerReceiver) TraderAdminServiceHooks().registerReceiver(kResetWindowName, 0);
      // Cleared only if it still names this window, so another window's handle is not lost.
      if (gResetWindow == w) gResetWindow = 0;
      if (TraderAdminServiceHooks().forgetWindow) TraderAdminServiceHooks().forgetWindow(kResetWindowName);
      if (TraderAdminServiceHooks().checkToolbar) TraderAdminServiceHooks().checkToolbar(1439, false);
      const Hwnd details = TraderLimitDetailsWindow();
      if (details != 0 && IsWindowVisible(details)) SetFocus(details);
      return 1;
    }
    default:
      if (message == kShowMessage) {
        // A visible window comes to the front with its status cleared; a hidden one stays hidden
        // and only its toolbar button is released.
        if (IsWindowVisible(w)) {
          ShowWindow(w, SW_SHOW);
          BringWindowToTop(w);
          SetFocus(GetDlgItem(w, kResetNewPasswordEdit));
          Status(w, "");
        } else if (TraderAdminServiceHooks().checkToolbar) {
          TraderAdminServiceHooks().checkToolbar(1439, false);
        }
        return 1;
      }
      if (message == kResetReply) {
        OnReply(w, wParam, lParam);
        return 1;
      }
      return 0;
  }
}

}  // namespace

// The template starts in default-password mode, with the password field disabled and the re-enter
// pair hidden. WM_INITDIALOG calls ChangeDefault at once, which opens both fields and changes the
// label.
const DialogTemplate RESETPASSWORD{
    "RESETPASSWORD",
    "Trader Password Reset",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    DlgRect{0, 0, 200, 112},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Trader Id:", -1, {8, 10, 70, 8}),
        dlg::EditText(kResetTraderEdit, {84, 8, 60, 12}),
        dlg::LText("Default Password:", kResetPasswordLabel, {8, 28, 74, 8}),
        dlg::Disabled(dlg::EditText(kResetNewPasswordEdit, {84, 26, 80, 12}, ES_PASSWORD)),
        dlg::Hidden(dlg::LText("Re-enter Password:", kResetReenterLabel, {8, 46, 74, 8})),
        dlg::Hidden(dlg::EditText(kResetReenterEdit, {84, 44, 80, 12}, ES_PASSWORD)),
        dlg::EditText(kResetStatusLine, {8, 64, 184, 12}, ES_READONLY),
        dlg::DefPushButton("&Apply", kResetApplyButton, {8, 86, 50, 14}),
        dlg::PushButton("C&hange Def Password", kResetChangeDefaultButton, {64, 86, 76, 14}),
        dlg::PushButton("&Cancel", kResetCancelButton, {146, 86, 46, 14}),
    }};

Hwnd ResetPasswordWindow() { return gResetWindow; }

// Returns the existing window if there is one. IsWindow guards against a handle whose window is
// gone, and a new handle is stored by the dialog procedure, not here.
Hwnd CreateResetPasswordWindow() {
  if (gResetWindow != 0 && IsWindow(gResetWindow)) {
    SendMessage(gResetWindow, kShowMessage, 0, 0);
    return gResetWindow;
  }
  const Hwnd w =
      CreateDialog(RESETPASSWORD, TraderAdminServiceHooks().mainWindow ? TraderAdminServiceHooks().mainWindow() : 0,
                   ResetPasswordDlgProc);
  if (w == 0) MessageBox(0, "Failed To Create Reset Password Box ", "NARV ERROR", MB_OK);
  return w;
}

// One string shared by all callers through the reference, created at first use.
std::string& ResetPasswordDefault() {
  static std::string text;
  return text;
}

void LoadResetPasswordDefault(const std::filesystem::path& installFolder) {
  Wipe(ResetPasswordDefault());
  // An older install's plain default file is removed without reading it.
  std::error_code error;
  // Three spellings are tried because a file system may distinguish case. The error-code overloads
  // do not throw, so a failure on one name does not stop the next.
  for (const char* name : {"ResetPwd", "RESETPWD", "resetpwd"}) {
    const std::filesystem::path path = installFolder / "PROFILE" / name;
    if (std::filesystem::exists(path, error)) std::filesystem::remove(path, error);
  }
}
