// SETTLBOX: the settlement log-in's drive, broker number and password.
#include <optional>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "yemra/settlement/box_look.h"
#include "yemra/settlement/settlement_actions.h"
#include "yemra/settlement/settlement_boxes.h"
#include "yemra/settlement/settlement_checks.h"
#include "yemra/settlement/settlement_ids.h"

using namespace platform;

namespace yemra {
namespace {

const DialogTemplate SETTLBOX = SettlementBoxTemplate(
    "SETTLBOX", "MS Sans Serif",
    {dlg::LText("Drive for Settlement (setlrels) :"), dlg::EditText(kSettlDriveEdit, {}, ES_UPPERCASE),
     dlg::LText("Broker Number :"), dlg::EditText(kSettlBrokerEdit, {}, ES_NUMBER | ES_CENTER),
     dlg::LText("Password :"), dlg::EditText(kSettlPasswordEdit, {}, ES_PASSWORD | ES_CENTER),
     dlg::DefPushButton("&OK", kSettlOk), dlg::PushButton("&Cancel", kSettlCancel),
     dlg::PushButton("Change &Password", kSettlChangePassword)});

// The message box is modal, so what was typed stays visible until it is dismissed. Then all three
// fields are emptied, whichever one was wrong, and entry starts again at the drive.
void Refuse(Hwnd box, std::string_view text, std::string_view caption) {
  ShowBoxError(box, text, caption);
  EmptyFields(box, {kSettlDriveEdit, kSettlBrokerEdit, kSettlPasswordEdit});
  FocusControl(box, kSettlDriveEdit);
}

// Checks drive, broker number and password in that order and writes to the context only when all
// three pass, so a refused entry leaves the earlier values alone and the box open.
void PressOk(Hwnd box) {
  SettlementContext& context = BoxContext(box);
  std::string error;
  const std::optional<char> drive = CheckDriveLetter(ReadField(box, kSettlDriveEdit, kDriveChars), &error);
  if (!drive) return Refuse(box, error, "ERROR");
  const std::optional<std::string> broker = BrokerNumberFromTyped(ReadField(box, kSettlBrokerEdit, kBrokerChars));
  if (!broker) return Refuse(box, kBrokerIdLength, "Error");
  // Taken out of its field only after the other two checks, so their refusals have no password
  // copy to wipe.
  std::string password = TakeSecretField(box, kSettlPasswordEdit, kSettlementPasswordChars);
  if (!SettlementPasswordLengthValid(password)) {
    // A string frees its memory without clearing it, so the copy is wiped by hand before it goes
    // out of scope.
    WipeSecretText(password);
    return Refuse(box, kSettlementPasswordLength, "Error");
  }
  SettlementValues& values = context.values;
  values.settlementFolder = context.host.driveFolder(*drive) / "setlrels";
  values.brokerNumber = *broker;
  // Moving a new string in may release the old buffer with its text intact, so the previous
  // password is overwritten first.
  WipeSecretText(values.settlementPassword);
  values.settlementPassword = std::move(password);
  // LogIn reads this flag, not the dialog's result, to decide whether to contact the password
  // server.
  values.loginConfirmed = true;
  EmptyFields(box, {kSettlPasswordEdit});
  EndDialog(box, IDOK);
}

void PressCancel(Hwnd box) {
  SettlementContext& context = BoxContext(box);
  context.values.loginConfirmed = false;
  // Takes back the false that LogIn set before opening the box, since no other host has been
  // contacted.
  context.host.setMainHostConnected(true);
  EndDialog(box, IDCANCEL);
}

}  // namespace

const DialogTemplate& SettlBoxTemplate() { return SETTLBOX; }

intptr_t SettlBoxProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  if (const intptr_t brush = SettlementBoxColour(message, wParam)) return brush;
  switch (message) {
    case WM_INITDIALOG:
      KeepBoxContext(box, lParam);
      FocusControl(box, kSettlDriveEdit);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSettlOk:
          PressOk(box);
          return 1;
        case kSettlCancel:
        case IDCANCEL:
          PressCancel(box);
          return 1;
        case kSettlChangePassword:
          // Opens on top of this box with the same context. The change goes to
          // values.passwordServer, which LogIn must therefore set before SETTLBOX runs.
          DialogBoxParam(ChangePasswordTemplate(), box, ChangePasswordProc, reinterpret_cast<LParam>(&BoxContext(box)));
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

// The outcome is left in context.values, so nothing is returned.
void RunSettlBox(SettlementContext& context) {
  context.host.onWindowThread(
      [&context] { DialogBoxParam(SETTLBOX, context.host.owner, SettlBoxProc, reinterpret_cast<LParam>(&context)); });
}

}  // namespace yemra
