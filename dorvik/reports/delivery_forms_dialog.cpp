/*
 * Lets the user pick one delivery file and print its forms, with the chosen path and the texts
 * taken from its name kept in one static state between the two button presses. Load File fills
 * that state, and Print hands it to RunDeliveryForms, which also deals with an empty path. The
 * state is emptied when the dialog opens, on Cancel, after a refused print and when the window is
 * destroyed.
 */
#include "dorvik/reports/delivery_forms_dialog.h"

#include <iostream>

#include "common/exchange_clock.h"
#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/delivery_forms_report.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

const DialogTemplate DELV{
    "DELV",
    "Delivery Statement Printing",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 250, 100},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kDvLoadFile, {10, 8, 70, 14}),
        dlg::LText("FileName", -1, {90, 10, 40, 10}),
        dlg::EditText(kDvFileName, {130, 8, 110, 12}, ES_READONLY),
        dlg::DefPushButton("&Print to Printer", kDvPrint, {10, 36, 70, 14}),
        dlg::PushButton("&Cancel", kDvCancel, {90, 36, 60, 14}),
        dlg::LText("Reply", -1, {10, 70, 30, 10}),
        dlg::EditText(kDvReply, {42, 68, 198, 14}, ES_READONLY),
    }};

namespace {

struct DeliveryFormsState {
  std::filesystem::path path;
  DeliveryNameTexts texts;
};
DeliveryFormsState& DeliveryFormsChoice() {
  static DeliveryFormsState state;
  return state;
}

void EmptyDeliveryForms(Hwnd dialog) {
  DeliveryFormsChoice() = {};
  SetDlgItemText(dialog, kDvFileName, "");
}

// The old path is dropped before the file choice opens, so backing out leaves nothing to print
// instead of the previous file.
void LoadDeliveryFormsDialogFile(Hwnd dialog) {
  DeliveryFormsChoice().path.clear();
  const FileChoice choice =
      LoadReportFile(kDeliveryFormsSelector, dialog, GetWindow(dialog, GW_OWNER), kDeliveryFormsFilter);
  SetDlgItemText(dialog, kDvFileName, Reports().reportFileName);
  if (!choice.chosen) return;
  DeliveryFormsChoice().path = choice.path;
  // The year comes from the exchange clock at load time, because the name supplies only day and
  // month.
  DeliveryFormsChoice().texts = DeliveryNameTextsOf(choice.name, ExchangeNow().year);
}

void PrintFromDeliveryFormsDialog(Hwnd dialog) {
  DialogReportUi ui(dialog, kDvReply, [](bool) {});
  const std::filesystem::path folder = Reports().outputFolder;
  // A completed print keeps the path, so the same file can be printed again without loading it.
  if (RunDeliveryForms(DeliveryFormsChoice().path, DeliveryFormsChoice().texts, FolderSinkOpener(folder, "DELIVERY"), ui, std::cout) !=
      RunEnd::kComplete)
    EmptyDeliveryForms(dialog);
}

}  // namespace

intptr_t DeliveryFormsDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  intptr_t result = 0;
  // The shared handler sees each message first, and what it takes does not reach the switch below.
  if (CommonReportDialogMessage(dialog, message, wParam, kDeliveryFormsCommand, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      EmptyDeliveryForms(dialog);
      SetDlgItemText(dialog, kDvReply, "");
      return 1;
    case WM_DESTROY:
      DeliveryFormsChoice() = {};
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDvLoadFile: LoadDeliveryFormsDialogFile(dialog); return 1;
        case kDvPrint: PrintFromDeliveryFormsDialog(dialog); return 1;
        case kDvCancel:
          SetDlgItemText(dialog, kDvReply, "");
          EmptyDeliveryForms(dialog);
          return 1;
        default: return 0;
      }
    default:
      return 0;
  }
}

}  // namespace dorvik
