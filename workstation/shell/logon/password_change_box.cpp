/*
 * Runs the password change in two boxes made from one template: a modeless one the user opens, and
 * a modal one for an expired password. A press in either box checks the fields, sends the request
 * and parks the new password in Logon().pendingNewPassword. The host's answer comes back as
 * kPasswordChangeReplyMessage, and only status 0 or 1 makes the parked password current.
 * Logon().passwordChangeMode selects the log-on or the trade-limit password at each step, so it
 * must stay the same between the request and its reply.
 */
#include "workstation/shell/logon/password_change_box.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/password_change.h"
#include "protocol/transaction_codes.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/box_escape.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "CHANGEPASSWORD";
constexpr std::string_view kOperationFailed = "Operation Failed";
constexpr std::string_view kQelFailed = "Password Updation FAILED in QEL!\nPlease contact Exchange Admin.";
constexpr int kAdminActionKind = -1;
constexpr int kAdminActionPassword = 8;
constexpr uint32_t kCloseWindowsPasswordChange = 1;

// Both boxes use these controls, so a changed id or a removed control affects both dialog
// procedures.
const DialogTemplate CHANGEPASSWORD{
    "CHANGEPASSWORD",
    "Change Password",
    DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    DlgRect{0, 0, 186, 104},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Old Password", -1, {7, 9, 60, 8}),
        dlg::EditText(kChangeOldPasswordEdit, {72, 7, 107, 12}, ES_PASSWORD),
        dlg::LText("New Password", -1, {7, 25, 60, 8}),
        dlg::EditText(kChangeNewPasswordEdit, {72, 23, 107, 12}, ES_PASSWORD),
        dlg::LText("Re-Enter", -1, {7, 38, 60, 8}),
        dlg::LText("New Password", -1, {7, 46, 60, 8}),
        dlg::EditText(kChangeReenterEdit, {72, 41, 107, 12}, ES_PASSWORD),
        dlg::LText("Reply :", -1, {7, 63, 30, 8}),
        dlg::EditText(kChangeReplyLine, {40, 61, 139, 12}, ES_READONLY),
        dlg::DefPushButton("&Change", kChangeButton, {72, 83, 50, 14}),
        dlg::PushButton("C&lose", kChangeCloseButton, {129, 83, 50, 14}),
    }};

// One table for both boxes: the check, the texts of the modeless and the modal box, the focus.
struct CheckRow {
  std::string_view chosenText;
  std::string_view expiredText;
  int focus;
};
constexpr CheckRow kOldBlank{"Old Passwd can not be blank", "Old Passwd can not be blank", kChangeOldPasswordEdit};
constexpr CheckRow kOldLong{"Old Passwd more than 10 characters", "Old Passwd more than 10 characters",
                            kChangeOldPasswordEdit};
constexpr CheckRow kNewLong{"New Passwd more than 10 characters", "New Passwd more than 10 characters",
                            kChangeNewPasswordEdit};
constexpr CheckRow kSame{"Old & New Passwds cannot be same", "Old & New passwds cannot be same",
                         kChangeNewPasswordEdit};
constexpr CheckRow kNoMatch{"New Passwords don't match", "New passwords do not match!", kChangeNewPasswordEdit};
constexpr CheckRow kOldWrong{"Old Passwords don't match", "Incorrect old password entered!", kChangeOldPasswordEdit};
constexpr CheckRow kNewBlank{"Blank/Null Passwd Not Acceptable", "Blank/Null password not allowed",
                             kChangeNewPasswordEdit};

PasswordCheckResult Refuse(const CheckRow& row, bool expiredBox) {
  return {expiredBox ? row.expiredText : row.chosenText, row.focus};
}

// The buffer takes 11 characters and the NUL, one more than kMaxPasswordLength, so an entry that
// is too long reaches the length check and is not silently cut to a valid one. The caller owns the
// returned copy and has to wipe it.
std::string SecretText(Hwnd box, int id) {
  char buffer[kMaxPasswordLength + 2] = {};
  GetDlgItemText(box, id, buffer, sizeof buffer);
  std::string text(buffer);
  std::memset(buffer, 0, sizeof buffer);
  return text;
}

void Beep3() {
  for (int i = 0; i < 3; ++i) MessageBeep(MB_OK);
}

void SetReply(Hwnd box, std::string_view text) { SetDlgItemText(box, kChangeReplyLine, text); }

void LogAdmin(std::string_view text) {
  Logon().hooks.logAdminAction(kAdminActionKind, kAdminActionPassword, text);
}

// Four codes from two choices: which box is asking and which password is being changed. It reads
// the mode at the time of the call, and the reply handlers call it again to label the forwarded
// reply.
int32_t RequestCode(bool expiredBox) {
  const bool tradeLimit = Logon().passwordChangeMode == kPasswordModeTradeLimit;
  if (expiredBox) return tradeLimit ? protocol::code::kLimitsExpiredPasswordChange : protocol::code::kExpiredPasswordChange;
  return tradeLimit ? protocol::code::kLimitsPasswordChange : protocol::code::kPasswordChange;
}

void ClearFields(Hwnd box) {
  SetDlgItemText(box, kChangeOldPasswordEdit, "");
  SetDlgItemText(box, kChangeNewPasswordEdit, "");
  SetDlgItemText(box, kChangeReenterEdit, "");
}

// The request goes to the host with both passwords; the send path masks
// them in the message screen's copy.
int SendChangeRequest(const protocol::PasswordChangeRequest& request, Hwnd box) {
  return SendHostRequest(&request, sizeof request, request.code, box);
}

// Shared by both boxes. A refused entry leaves the fields as typed and puts the focus on the one
// at fault; an accepted one is sent, and the box then waits for the reply message. The local
// copies are wiped on both paths, so an early return added here would have to wipe them as well.
void PressChange(Hwnd box, bool expiredBox) {
  LogonState& s = Logon();
  std::string oldPassword = SecretText(box, kChangeOldPasswordEdit);
  std::string newPassword = SecretText(box, kChangeNewPasswordEdit);
  std::string reentered = SecretText(box, kChangeReenterEdit);
  // A reference, so that no further copy of the current password is made.
  const std::string& current = s.passwordChangeMode == kPasswordModeTradeLimit ? s.tradeLimitPassword : s.password;
  const PasswordCheckResult check = CheckPasswordChange(oldPassword, newPassword, reentered, current, expiredBox);
  if (!check.text.empty()) {
    SetReply(box, check.text);
    Beep3();
    SetFocus(GetDlgItem(box, check.focus));
  } else {
    // Zeroed first, because the copies below fill only the typed length and the rest of each
    // password field must hold zeros.
    protocol::PasswordChangeRequest request{};
    request.code = RequestCode(expiredBox);
    // The copies have no bound of their own. They rely on CheckPasswordChange having refused texts
    // above kMaxPasswordLength.
    std::memcpy(request.oldPassword, oldPassword.data(), oldPassword.size());
    std::memcpy(request.newPassword, newPassword.data(), newPassword.size());
    // The id travels in the upper 16 bits: 5 becomes 5 x 65,536 = 327,680. The cast comes first so
    // that the shift is done on an unsigned 32-bit value.
    request.subTrader = static_cast<uint32_t>(s.subTraderId) << 16;
    WipeSecret(s.pendingNewPassword);
    // Parked before the send, since TakeOver reads it when the reply is handled.
    s.pendingNewPassword = newPassword;
    SetReply(box, "Please Wait...");
    // Disabled while the request is in flight, so that a second press cannot replace
    // pendingNewPassword before the first answer. A negative send result gives the button back at
    // once.
    EnableWindow(GetDlgItem(box, kChangeButton), false);
    if (SendChangeRequest(request, box) < 0) EnableWindow(GetDlgItem(box, kChangeButton), true);
    std::memset(&request, 0, sizeof request);
  }
  WipeSecret(oldPassword);
  WipeSecret(newPassword);
  WipeSecret(reentered);
}

// Takes the changed password over: it becomes the current one of its mode.
void TakeOver(int32_t slbCode, std::string_view adminText) {
  // Call this only for an accepted change and while pendingNewPassword still holds the password
  // that was sent. The log-on mode uses slbCode and the trade-limit mode uses adminText; the other
  // argument is ignored.
  LogonState& s = Logon();
  if (s.passwordChangeMode == kPasswordModeTradeLimit) {
    // Wiped before the assignment, which could otherwise release the old buffer with the password
    // still in it.
    WipeSecret(s.tradeLimitPassword);
    s.tradeLimitPassword = s.pendingNewPassword;
    LogAdmin(adminText);
  } else {
    WipeSecret(s.password);
    s.password = s.pendingNewPassword;
    // The workstation lock has to learn the new password too, or it would go on checking against
    // the old one.
    HoldLogonPassword(s.password);
    s.hooks.notifySlbOfPasswordChange(slbCode);
  }
  WipeSecret(s.pendingNewPassword);
}

// The default status -1 counts as refused, so a reply without data can never pass for an accepted
// change.
struct ChangeReply {
  int32_t code = 0;
  int16_t status = -1;
  std::string text;
};

// Reply layout: code in bytes 0 to 3, status in bytes 4 and 5, text from byte 6. memcpy is used
// because the address need not be aligned for these types. The buffer must span
// kPasswordChangeReplySize bytes.
ChangeReply ReadReply(LParam lParam) {
  ChangeReply reply;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  if (!bytes) return reply;
  std::memcpy(&reply.code, bytes, 4);
  std::memcpy(&reply.status, bytes + 4, 2);
  const char* text = reinterpret_cast<const char*>(bytes + 6);
  // The text may fill its field without a NUL, so the length is bounded by the bytes left after
  // the six of code and status.
  reply.text.assign(text, strnlen(text, protocol::kPasswordChangeReplySize - 6));
  return reply;
}

// The modeless box's answer to one reply; the modal box's is below.
void ChosenReply(Hwnd box, WParam wParam, LParam lParam) {
  // A handed refusal is answered without touching lParam, so this test has to stay ahead of the
  // forwarding and of ReadReply.
  if (wParam == ipc::kHandedRefusal) {
    Beep3();
    SetReply(box, kOperationFailed);
    if (Logon().passwordChangeMode == kPasswordModeTradeLimit) LogAdmin(kOperationFailed);
    return;
  }
  ForwardReplyToMessageScreen(RequestCode(false), reinterpret_cast<const void*>(lParam),
                              static_cast<int>(protocol::kPasswordChangeReplySize));
  const ChangeReply reply = ReadReply(lParam);
  // Status 1 shows the failure message but still counts as changed: the new password is taken over
  // just as with status 0.
  if (reply.status == 0 || reply.status == 1) {
    if (reply.status == 0) {
      SetReply(box, "Password Updated.");
    } else {
      SetReply(box, reply.text);
      MessageBox(box, kQelFailed, "Message", MB_OK);
    }
    TakeOver(protocol::code::kPasswordChange, "Password Updated");
  } else {
    SetReply(box, reply.text);
    if (Logon().passwordChangeMode == kPasswordModeTradeLimit) LogAdmin(reply.text);
  }
  EnableWindow(GetDlgItem(box, kChangeButton), true);
  SetFocus(GetDlgItem(box, kChangeCloseButton));
}

// Unlike the modeless box, this one closes itself after an accepted change. After a refusal it
// stays open with the button enabled again, because in log-on mode a successful change is the only
// way out.
void ExpiredReply(Hwnd box, WParam wParam, LParam lParam) {
  const bool tradeLimit = Logon().passwordChangeMode == kPasswordModeTradeLimit;
  if (wParam == ipc::kHandedRefusal) {
    Beep3();
    SetReply(box, kOperationFailed);
    if (tradeLimit) LogAdmin(kOperationFailed);
    EnableWindow(GetDlgItem(box, kChangeButton), true);
    return;
  }
  ForwardReplyToMessageScreen(RequestCode(true), reinterpret_cast<const void*>(lParam),
                              static_cast<int>(protocol::kPasswordChangeReplySize));
  const ChangeReply reply = ReadReply(lParam);
  if (reply.status != 0 && reply.status != 1) {
    SetReply(box, reply.text);
    if (tradeLimit) LogAdmin(reply.text);
    EnableWindow(GetDlgItem(box, kChangeButton), true);
    return;
  }
  if (reply.status == 0) {
    MessageBox(box, "Password Updated Successfully. Please continue...", "Message", MB_OK);
  } else {
    SetReply(box, reply.text);
    MessageBox(box, kQelFailed, "Message", MB_OK);
  }
  // Must come before EndDialog: destroying the box wipes pendingNewPassword, and an empty password
  // would then be taken over.
  TakeOver(protocol::code::kExpiredPasswordChange, "Password Updated Successfully!");
  EndDialog(box, 1);
}

// A toggle: a visible box is hidden and the main window is told, a hidden one is shown afresh. The
// title is set at each showing because the same window serves both modes.
void ShowOrHidePasswordBox(Hwnd box) {
  if (IsWindowVisible(box)) {
    ShowWindow(box, SW_HIDE);
    SendMessage(Logon().mainWindow, ipc::kMainCloseWindows, 0, kCloseWindowsPasswordChange);
    return;
  }
  ClearFields(box);
  SetReply(box, "");
  SetWindowText(box, Logon().passwordChangeMode == kPasswordModeTradeLimit ? "Change TrdLim Password"
                                                                            : "Change Logon Password");
  ShowWindow(box, SW_SHOW);
  BringWindowToTop(box);
  SetFocus(GetDlgItem(box, kChangeOldPasswordEdit));
}

}  // namespace

const DialogTemplate& ChangePasswordTemplate() { return CHANGEPASSWORD; }

// The first failing check decides, so the order fixes which message appears: old "abc", new "abc"
// and re-entered "abd" reports equal passwords, not the mismatch. An empty text in the result
// means that all checks passed.
PasswordCheckResult CheckPasswordChange(std::string_view oldPassword, std::string_view newPassword,
                                        std::string_view reentered, std::string_view currentPassword,
                                        bool expiredBox) {
  if (oldPassword.empty()) return Refuse(kOldBlank, expiredBox);
  if (oldPassword.size() > kMaxPasswordLength) return Refuse(kOldLong, expiredBox);
  if (newPassword.size() > kMaxPasswordLength) return Refuse(kNewLong, expiredBox);
  if (oldPassword == newPassword) return Refuse(kSame, expiredBox);
  if (newPassword != reentered) return Refuse(kNoMatch, expiredBox);
  if (oldPassword != currentPassword) return Refuse(kOldWrong, expiredBox);
  // Catches an empty new password as well as one of blanks only, since the search finds nothing in
  // either. An empty one gets this far when the re-entry is empty too.
  if (newPassword.find_first_not_of(' ') == std::string_view::npos) return Refuse(kNewBlank, expiredBox);
  return {};
}

// Returns 1 even when the box could not be made; Logon().changePasswordBox is 0 in that case.
int CreateChangePasswordDialog() {
  LogonState& s = Logon();
  const Hwnd box = CreateDialog(CHANGEPASSWORD, s.mainWindow, ChangePasswordDlgProc);
  s.changePasswordBox = box;
  if (box) RegisterReceiver(kChangePasswordReceiver, box);
  return 1;
}

// Closing only hides this box, so the window and its receiver entry last until it is destroyed.
// Both the close button and AM_SHOW_HIDE end in the same toggle.
intptr_t ChangePasswordDlgProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      RestoreWindowPosition(kPositionName, box);
      return 1;
    case WM_DESTROY:
      SaveWindowPosition(kPositionName, box);
      // Only the box on record clears the handle and the receiver; destroying any other window
      // with this procedure leaves them in place.
      if (Logon().changePasswordBox == box) {
        Logon().changePasswordBox = 0;
        RegisterReceiver(kChangePasswordReceiver, 0);
      }
      WipeSecret(Logon().pendingNewPassword);
      return 1;
    case WM_CLOSE:
      ShowOrHidePasswordBox(box);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kChangeButton: PressChange(box, false); return 1;
        case kChangeCloseButton: SendMessage(box, ipc::AM_SHOW_HIDE, 0, 0); return 1;
        case IDCANCEL: FocusNextVisibleAndClose(box); return 1;
        case kChangeReplyLine:
          // Moving the focus into the reply line clears the last message.
          if (HIWORD(wParam) == EN_SETFOCUS) SetReply(box, "");
          return 1;
        default: return 0;
      }
    default:
      if (message == ipc::AM_SHOW_HIDE) {
        ShowOrHidePasswordBox(box);
        return 1;
      }
      if (message == kPasswordChangeReplyMessage) {
        ChosenReply(box, wParam, lParam);
        return 1;
      }
      return 0;
  }
}

intptr_t ExpiredPasswordDlgProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Recorded and registered before the user can press anything, so that the reply to a request
      // finds this box.
      Logon().expiredPasswordBox = box;
      RegisterReceiver(kExpiredPasswordReceiver, box);
      BringWindowToTop(box);
      TrimSystemMenu(box);
      if (HMenu menu = GetSystemMenu(box, false)) {
        // Deletes position 0 each time because the remaining items move up. The break prevents an
        // endless loop when an item cannot be deleted.
        while (GetMenuItemCount(menu) > 0) {
          if (!DeleteMenu(menu, 0, MF_BYPOSITION)) break;
        }
      }
      // The log-on's box ends only with a changed password; the limits
      // password's may be closed, which leaves the limits windows shut.
      EnableWindow(GetDlgItem(box, kChangeCloseButton), Logon().passwordChangeMode == kPasswordModeTradeLimit);
      ClearFields(box);
      SetReply(box, "Password expired, please change ...");
      SetFocus(GetDlgItem(box, kChangeOldPasswordEdit));
      return 0;  // the focus is set here
    }
    case WM_DESTROY:
      if (Logon().expiredPasswordBox == box) {
        Logon().expiredPasswordBox = 0;
        RegisterReceiver(kExpiredPasswordReceiver, 0);
      }
      WipeSecret(Logon().pendingNewPassword);
      return 1;
    case WM_CLOSE:  // only a changed password ends the log-on's box
      if (Logon().passwordChangeMode == kPasswordModeTradeLimit) EndDialog(box, 0);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kChangeButton: PressChange(box, true); return 1;
        case IDCANCEL:
        // In log-on mode the command is swallowed: it returns 1 as handled, but the box stays
        // open.
        case kChangeCloseButton:
          if (Logon().passwordChangeMode == kPasswordModeTradeLimit) EndDialog(box, 0);
          return 1;
        default: return 0;
      }
    default:
      if (message == kPasswordChangeReplyMessage) {
        ExpiredReply(box, wParam, lParam);
        return 1;
      }
      return 0;
  }
}

// Blocks until the box ends: 1 after a changed password, 0 when the trade-limit box was closed
// without one.
intptr_t RunExpiredPasswordDialog(Hwnd owner) { return DialogBox(CHANGEPASSWORD, owner, ExpiredPasswordDlgProc); }
