// CHNGPASS: the settlement password change, in its two forms. From SETTLBOX
// (`ChangePasswordProc`) it opens empty and stays open after any reply; for an
// expired password (`ExpiredPasswordProc`) it shows the log-in's broker number
// read-only, cannot be closed, and ends only once the server accepts a change.
// Every message goes to the reply line, none to a box.
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "yemra/settlement/box_look.h"
#include "yemra/settlement/settlement_actions.h"
#include "yemra/settlement/settlement_boxes.h"
#include "yemra/settlement/settlement_checks.h"
#include "yemra/settlement/settlement_ids.h"

using namespace platform;

namespace yemra {
namespace {

constexpr char kPasswordExpired[] = "Password expired, please change ...";
constexpr char kChangeConnectionRefused[] = "Connection Refused By Settlement Host !!";

// Both forms are built from this one template; OpenExpired adjusts the broker field and the Close
// button once the box exists.
const DialogTemplate CHNGPASS =
    SettlementBoxTemplate("CHNGPASS", "Times New Roman",
                          {dlg::LText("Broker Number"), dlg::EditText(kChngBrokerEdit, {}, ES_NUMBER | ES_UPPERCASE),
                           dlg::LText("Old Password"), dlg::EditText(kChngOldEdit, {}, ES_PASSWORD),
                           dlg::LText("New Password"), dlg::EditText(kChngNewEdit, {}, ES_PASSWORD),
                           dlg::LText("Re-enter\nNew Password"), dlg::EditText(kChngReenterEdit, {}, ES_PASSWORD),
                           dlg::LText("Reply"), dlg::EditText(kChngReplyLine, {}, ES_READONLY),
                           dlg::DefPushButton("&Change", kChngChange), dlg::PushButton("C&lose", kChngClose)});

void Reply(Hwnd box, std::string_view text) { SetDlgItemText(box, kChngReplyLine, text); }

// One change exchange with the password server; true when it was accepted.
bool ExchangeChange(Hwnd box, const std::string& broker, const std::string& oldPassword,
                    const std::string& newPassword) {
  SettlementContext& context = BoxContext(box);
  SettlementLink& link = context.link;
  // The request is prepared before connecting, so passwords that do not fit are refused without
  // contacting the server.
  if (!PrepareSettlementRequest(link, MemberLogin(broker), oldPassword, newPassword)) {
    Reply(box, kSettlementPasswordLength);
    return false;
  }
  if (!ConnectPasswordServer(link, context.values.passwordServer)) {
    Reply(box, kChangeConnectionRefused);
    return false;
  }
  // The result is held in a local so that the link is closed on one path, whether the server
  // accepted or refused. The reply text comes from the link in both cases.
  const bool accepted = SendChangePassword(link);
  Reply(box, link.shownText);
  FocusControl(box, kChngClose);
  ClosePasswordServer(link);
  return accepted;
}

// Reads the fields, checks them, and goes to the server only when the check has no complaint. It
// has no early return, so the three password copies are wiped on each path; a new exit must keep
// that. Reading a field does not empty it on screen, so a refused entry can be corrected in place.
void PressChange(Hwnd box, bool expired) {
  std::string broker = ReadField(box, kChngBrokerEdit, kBrokerChars);
  std::string oldPassword = TakeSecretField(box, kChngOldEdit, kOldPasswordChars);
  std::string newPassword = TakeSecretField(box, kChngNewEdit, kNewPasswordChars);
  std::string reentered = TakeSecretField(box, kChngReenterEdit, kNewPasswordChars);
  const ChangeCheck check = CheckChangePassword(broker, oldPassword, newPassword, reentered);
  bool accepted = false;
  // An empty text means the check passed. Otherwise the check itself says which fields to empty
  // and where the cursor goes, so a wrong re-entry need not cost the user the other fields.
  if (!check.text.empty()) {
    Reply(box, check.text);
    if (check.emptyBroker) EmptyFields(box, {kChngBrokerEdit});
    if (check.emptyNew) EmptyFields(box, {kChngNewEdit, kChngReenterEdit});
    if (check.emptyReentered) EmptyFields(box, {kChngReenterEdit});
    FocusControl(box, check.focus);
  } else {
    // Puts the broker number that is sent back into its field, so the box shows what the server is
    // asked about.
    SetDlgItemText(box, kChngBrokerEdit, broker);
    accepted = ExchangeChange(box, broker, oldPassword, newPassword);
  }
  // Must come after ExchangeChange, which reads these strings by reference.
  WipeSecretText(oldPassword);
  WipeSecretText(newPassword);
  WipeSecretText(reentered);
  // The only way out of the expired form. The ordinary form stays open even after success, so that
  // the reply can be read.
  if (expired && accepted) {
    EmptyFields(box, {kChngOldEdit, kChngNewEdit, kChngReenterEdit});
    EndDialog(box, IDOK);
  }
}

void PressClose(Hwnd box) {
  EmptyFields(box, {kChngBrokerEdit, kChngOldEdit, kChngNewEdit, kChngReenterEdit, kChngReplyLine});
  EndDialog(box, IDCANCEL);
}

// Needs the context already kept, since the broker number comes from it. The read-only field still
// returns its text, so PressChange reads it like a typed one. Disabling Close does not stop
// Escape, which arrives as IDCANCEL and is held back in ChangeBoxMessage.
void OpenExpired(Hwnd box) {
  const SettlementContext& context = BoxContext(box);
  BringWindowToTop(box);
  SetDlgItemText(box, kChngBrokerEdit, context.values.brokerNumber);
  SendMessage(GetDlgItem(box, kChngBrokerEdit), EM_SETREADONLY, 1, 0);
  Reply(box, kPasswordExpired);
  EnableWindow(GetDlgItem(box, kChngClose), false);
  FocusControl(box, kChngOldEdit);
}

intptr_t ChangeBoxMessage(Hwnd box, uint32_t message, WParam wParam, LParam lParam, bool expired) {
  // A brush means the message was a colour request and is answered; 0 lets it go on to the switch.
  if (const intptr_t brush = SettlementBoxColour(message, wParam)) return brush;
  switch (message) {
    case WM_INITDIALOG:
      KeepBoxContext(box, lParam);
      if (expired) {
        OpenExpired(box);
      } else {
        FocusControl(box, kChngBrokerEdit);
      }
      // Returning 0 tells the dialog manager that the focus has been set here; a nonzero answer
      // would move it to the default control.
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kChngChange:
          PressChange(box, expired);
          return 1;
        case kChngClose:
        case IDCANCEL:
          // In the expired form the command still counts as handled but does nothing, which keeps
          // the box open.
          if (!expired) PressClose(box);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

}  // namespace

const DialogTemplate& ChangePasswordTemplate() { return CHNGPASS; }

// A dialog procedure has no parameter for the form, so each form gets its own thin procedure that
// passes the flag.
intptr_t ChangePasswordProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  return ChangeBoxMessage(box, message, wParam, lParam, false);
}

intptr_t ExpiredPasswordProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  return ChangeBoxMessage(box, message, wParam, lParam, true);
}

// The result of the dialog is not handed back. The box works on the caller's own context and link,
// and holds the context's address until DialogBoxParam returns.
void RunExpiredPasswordBox(SettlementContext& context) {
  context.host.onWindowThread([&context] {
    DialogBoxParam(CHNGPASS, context.host.owner, ExpiredPasswordProc, reinterpret_cast<LParam>(&context));
  });
}

}  // namespace yemra
