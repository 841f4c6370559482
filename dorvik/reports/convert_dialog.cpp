/*
 * Runs the convert dialog: it lets the user pick a file, offers the format choices that suit its
 * kind, and hands both to RunConvert. The chosen file lives in a static shared by the handlers,
 * filled by loading and emptied by each reset. Loading turns its own button off and converting
 * turns the other off, and the common reset turns both on again. How the conversion ended decides
 * how much of the dialog is cleared.
 */
#include "dorvik/reports/convert_dialog.h"

#include <optional>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/convert_report.h"
#include "dorvik/reports/convert_texts.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// WS_GROUP on "Normal Format" and on "Order Log" starts two separate radio groups inside one box,
// so a check in one does not clear the other.
const DialogTemplate CONVERT{
    "CONVERT",
    kConvertTitle,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 260, 170},
    DialogFont{},
    {
        dlg::LText("OutFile Name", kCvOutNameLabel, {10, 10, 60, 10}),
        dlg::EditText(kCvOutName, {74, 8, 176, 12}),
        dlg::GroupBox("Select File Format ", kCvFormatGroup, {10, 28, 240, 52}),
        dlg::RadioButton("Normal Format", kCvNormalFormat, {18, 40, 100, 10}, WS_GROUP),
        dlg::RadioButton("Br (Broker Query) Format", kCvBrokerQueryFormat, {124, 40, 120, 10}),
        dlg::RadioButton("Order Log", kCvOrderLog, {18, 54, 70, 10}, WS_GROUP),
        dlg::RadioButton("Client Rectification", kCvClientRectification, {90, 54, 80, 10}),
        dlg::RadioButton("InstID Rectification", kCvInstRectification, {172, 54, 76, 10}),
        dlg::DefPushButton("&Load File", kCvLoadFile, {10, 90, 70, 14}),
        dlg::PushButton("C&onvert", kCvConvert, {95, 90, 70, 14}),
        dlg::PushButton("&Cancel", kCvCancel, {180, 90, 70, 14}),
        dlg::LText("Reply :", -1, {10, 118, 40, 10}),
        dlg::EditText(kCvReply, {10, 130, 240, 14}, ES_READONLY),
    }};

namespace {

// The chosen file (one convert dialog at a time).
std::optional<ConvertInput>& ConvertChosen() {
  // An empty optional means no file is chosen, which the convert handler passes on as a null
  // pointer.
  static std::optional<ConvertInput> chosen;
  return chosen;
}

constexpr int kConvertAdminFormats[] = {kCvNormalFormat, kCvBrokerQueryFormat};
constexpr int kConvertOrderKinds[] = {kCvOrderLog, kCvClientRectification, kCvInstRectification};

// Changes visibility only; checks stay as they were. The surrounding box shows when either set
// does, so with both flags false the whole area disappears.
void ShowFormats(Hwnd dialog, bool admin, bool orderLog) {
  Show(dialog, kCvFormatGroup, admin || orderLog);
  for (int id : kConvertAdminFormats) Show(dialog, id, admin);
  for (int id : kConvertOrderKinds) Show(dialog, id, orderLog);
}


// The file, the names and ReportFileName forgotten; both buttons enabled.
void ResetConvertDialog(Hwnd dialog) {
  ConvertChosen().reset();
  Reports().reportFileName.clear();
  SetDlgItemText(dialog, kCvOutName, "");
  Enable(dialog, kCvConvert, true);
  Enable(dialog, kCvLoadFile, true);
  SetWindowText(dialog, kConvertCaption);
  SetFocus(GetDlgItem(dialog, kCvLoadFile));
}

// Clearing the two admin radios matters beyond looks: the convert handler reads the broker query
// radio even while it is hidden. The order kinds keep their checks until an order log is loaded.
void HideFormats(Hwnd dialog) {
  ShowFormats(dialog, false, false);
  Check(dialog, kCvNormalFormat, false);
  Check(dialog, kCvBrokerQueryFormat, false);
}

void CancelConvert(Hwnd dialog) {
  SetDlgItemText(dialog, kCvReply, "");
  HideFormats(dialog);
  ResetConvertDialog(dialog);
}

void LoadConvertDialogFile(Hwnd dialog) {
  SetDlgItemText(dialog, kCvReply, "");
  const FileChoice choice = LoadReportFile(kConvertSelector, dialog, GetWindow(dialog, GW_OWNER), kConvertFilter);
  // Backing out of the file choice leaves everything but the cleared Reply as it was.
  if (!choice.chosen) return;
  ConvertChosen() = ConvertInput{choice.path, choice.name, choice.flags.lendingFile};
  SetWindowText(dialog, std::string(kConvertCaptionPrefix) + choice.name);
  const ConvertFileLetters letters = ReadConvertFileLetters(choice.path);
  SetDlgItemText(dialog, kCvOutName, DefaultConvertOutputName(choice.name, letters));
  // A file that could not be opened counts as neither kind: it stays chosen and gets an output
  // name, but no format radios are shown.
  const bool admin = letters.opened && letters.kind == 'A';
  const bool orderLog = letters.opened && letters.kind == 'O';
  ShowFormats(dialog, admin, orderLog);
  if (admin) {
    Check(dialog, kCvNormalFormat, true);
    Check(dialog, kCvBrokerQueryFormat, false);
  }
  if (orderLog)
    for (int id : kConvertOrderKinds) Check(dialog, id, id == kCvOrderLog);
  // Loading stays off until a reset, so another file can be picked only after converting or
  // cancelling.
  Enable(dialog, kCvLoadFile, false);
  SetFocus(GetDlgItem(dialog, kCvOutName));
}

void ConvertChosenFile(Hwnd dialog) {
  ConvertOptions options;
  options.outName = GetDlgItemText(dialog, kCvOutName);
  options.adminFormat = IsChecked(dialog, kCvBrokerQueryFormat) ? AdminTradeFormat::kBrokerQuery : AdminTradeFormat::kNormal;
  // Order Log has no pair of its own and goes through as the default 'N'; the two rectification
  // kinds give 'Y' and 'I'.
  options.orderRecordKind = CheckedChoice(dialog, {std::pair{int(kCvClientRectification), 'Y'},
                                                   {int(kCvInstRectification), 'I'}}, 'N');
  options.outputFolder = Reports().outputFolder;
  // Every end handled below goes through ResetConvertDialog, which enables this button again. A
  // new end must do the same or the button stays off.
  Enable(dialog, kCvConvert, false);
  // The busy callback does nothing because this handler switches its own button.
  DialogReportUi ui(dialog, kCvReply, [](bool) {});
  const std::optional<ConvertInput>& chosen = ConvertChosen();
  // The pointer refers into the static choice, so the choice may be reset only after RunConvert
  // returns.
  const ConvertEnd end = RunConvert(chosen ? &*chosen : nullptr, options,
                                    FolderSinkOpener(options.outputFolder, "CONVERT"), ui);
  switch (end) {
    case ConvertEnd::kComplete:
      Check(dialog, kCvNormalFormat, false);
      Check(dialog, kCvBrokerQueryFormat, false);
      ResetConvertDialog(dialog);
      HideFormats(dialog);
      return;
    case ConvertEnd::kResetHidingFormats:
      ShowFormats(dialog, false, false);
      for (int id : kConvertOrderKinds) Check(dialog, id, id == kCvOrderLog);
      ResetConvertDialog(dialog);
      return;
    case ConvertEnd::kCancelled: {
      // CancelConvert empties the Reply, so the text left by the run is saved first and put back
      // afterwards.
      const std::string reply = GetDlgItemText(dialog, kCvReply);
      CancelConvert(dialog);
      SetDlgItemText(dialog, kCvReply, reply);
      return;
    }
    // Unlike the other ends, this one leaves the format radios visible and checked as they were.
    case ConvertEnd::kReset: ResetConvertDialog(dialog); return;
  }
}

}  // namespace

// The chosen file is static and outlives the dialog window, so it is dropped by both the setup
// callback and the one after it; a new dialog then starts with no file.
intptr_t ConvertDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return AnswerReportDialog(
      dialog, message, wParam, kConvertCommand,
      [](Hwnd d) {
        HideFormats(d);
        ResetConvertDialog(d);  // the focus is set
      },
      [](Hwnd) { ConvertChosen().reset(); },
      {{kCvLoadFile, LoadConvertDialogFile}, {kCvConvert, ConvertChosenFile}, {kCvCancel, CancelConvert}});
}

}  // namespace dorvik
