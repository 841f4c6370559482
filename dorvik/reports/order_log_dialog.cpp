/*
 * Lays out the order log dialog and turns its buttons into calls of the check and the print.
 * Loading a file stores the accepted OrderLogFile in one static optional, which the print then
 * reads by pointer; the dialog itself keeps only the choices shown in its controls. Load File is
 * disabled once a file is accepted and comes back through ResetOrderLogDialog, which also ends
 * each print, so one load serves one print. The reset empties the reply line, so callers that want
 * to keep a reply save it first and write it back.
 */
#include "dorvik/reports/order_log_dialog.h"

#include <optional>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/order_log_report.h"
#include "dorvik/reports/order_log_texts.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// WS_GROUP stands on the first radio button of each set (kind, sort, output), which is what makes
// the three sets independent; a button inserted before one of these has to take the style over.
const DialogTemplate PRNTORDLOG{
    "PRNTORDLOG",
    kOrderLogCaption,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 290, 236},
    DialogFont{},
    {
        dlg::DefPushButton("&Load File", kOlLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Do you want to print", kOlKindGroup, {10, 26, 270, 24}),
        dlg::RadioButton("Order Log", kOlOrderLog, {18, 36, 60, 10}, WS_GROUP),
        dlg::RadioButton("Client Rectification", kOlClientRectification, {84, 36, 90, 10}),
        dlg::RadioButton("InstID Rectification", kOlInstRectification, {182, 36, 90, 10}),
        dlg::GroupBox("Sort By", -1, {10, 54, 120, 64}),
        dlg::RadioButton("Time", kOlSortTime, {18, 66, 100, 10}, WS_GROUP),
        dlg::RadioButton("Scrip Code", kOlSortScripCode, {18, 78, 100, 10}),
        dlg::RadioButton("Scrip ID", kOlSortScripId, {18, 90, 100, 10}),
        dlg::RadioButton("Client ID", kOlSortClientId, {18, 102, 100, 10}),
        dlg::GroupBox("Print To", -1, {140, 54, 140, 52}),
        dlg::RadioButton("Printer", kOlToPrinter, {148, 66, 50, 10}, WS_GROUP),
        dlg::RadioButton("File", kOlToFile, {206, 66, 50, 10}),
        dlg::LText("OutFile Name", kOlOutNameLabel, {148, 84, 50, 10}),
        dlg::EditText(kOlOutName, {200, 82, 74, 12}),
        dlg::LText("Lines per page", -1, {140, 112, 60, 10}),
        dlg::EditText(kOlLinesPerPage, {206, 110, 30, 12}),
        dlg::PushButton("&Print", kOlPrint, {50, 140, 60, 14}),
        dlg::PushButton("&Cancel", kOlCancel, {170, 140, 60, 14}),
        dlg::LText("Reply", -1, {10, 168, 40, 10}),
        dlg::EditText(kOlReply, {10, 180, 270, 14}, ES_READONLY),
    }};

namespace {

// The accepted file (one order log dialog at a time).
std::optional<OrderLogFile>& OrderLogLoaded() {
  // Empty means that no file is accepted. Being static, the value outlives the window, so the
  // handlers at the end of this file clear it explicitly.
  static std::optional<OrderLogFile> loaded;
  return loaded;
}

constexpr int kOrderLogKinds[] = {kOlKindGroup, kOlOrderLog, kOlClientRectification, kOlInstRectification};
constexpr int kOrderLogSorts[] = {kOlSortTime, kOlSortScripCode, kOlSortScripId, kOlSortClientId};
// Disabled during a print. Load File is not in the list, because it follows a different rule: off
// from an accepted load until the next reset.
constexpr int kOrderLogPrintControls[] = {kOlOrderLog, kOlClientRectification, kOlInstRectification, kOlSortTime,
                                  kOlSortScripCode, kOlSortScripId, kOlSortClientId, kOlToPrinter, kOlToFile,
                                  kOlOutName, kOlLinesPerPage, kOlPrint, kOlCancel};

void ShowOrderLogKinds(Hwnd dialog, bool show) {
  for (int id : kOrderLogKinds) Show(dialog, id, show);
}

void ShowOrderLogOutName(Hwnd dialog, bool show) { ShowOutputName(dialog, kOlOutName, kOlOutNameLabel, show); }

// Printer, Time and Order Log chosen, 50 lines, the reply and the output name
// emptied, Load File enabled; the file forgotten and the kinds hidden.
void ResetOrderLogDialog(Hwnd dialog) {
  OrderLogLoaded().reset();
  // CheckDlgButton changes one button and leaves its neighbours alone, so each button of a set is
  // written here, the unchecked ones too.
  for (int id : kOrderLogSorts) CheckDlgButton(dialog, id, id == kOlSortTime ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kOlToPrinter, BST_CHECKED);
  CheckDlgButton(dialog, kOlToFile, BST_UNCHECKED);
  CheckDlgButton(dialog, kOlOrderLog, BST_CHECKED);
  CheckDlgButton(dialog, kOlClientRectification, BST_UNCHECKED);
  CheckDlgButton(dialog, kOlInstRectification, BST_UNCHECKED);
  SetDlgItemText(dialog, kOlLinesPerPage, "50");
  SetDlgItemText(dialog, kOlReply, "");
  SetDlgItemText(dialog, kOlOutName, "");
  ShowOrderLogOutName(dialog, false);
  ShowOrderLogKinds(dialog, false);
  // Undoes the disabling done by the busy callback of a print, whatever way that print ended.
  for (int id : kOrderLogPrintControls) Enable(dialog, id, true);
  Enable(dialog, kOlLoadFile, true);
}

void LoadOrderLogDialogFile(Hwnd dialog) {
  SetDlgItemText(dialog, kOlReply, "");
  const FileChoice choice = LoadReportFile(kOrderLogSelector, dialog, GetWindow(dialog, GW_OWNER), kOrderLogFilter);
  if (!choice.chosen) {
    ResetOrderLogDialog(dialog);
    return;
  }
  // The busy callback does nothing because CheckOrderLogFile reports through Box and Reply alone.
  DialogReportUi ui(dialog, kOlReply, [](bool) {});
  OrderLogFile loaded;
  if (!CheckOrderLogFile(choice.path, choice.name, choice.flags.lendingFile, ui, &loaded)) {
    // Saved across the reset, which would otherwise wipe the reason the check wrote; a file that
    // could not be opened leaves an empty reply.
    const std::string reply = GetDlgItemText(dialog, kOlReply);
    ResetOrderLogDialog(dialog);
    SetDlgItemText(dialog, kOlReply, reply);
    return;
  }
  // A consolidated file has a single report, so the choice of kind stays hidden and
  // RunOrderLogReport ignores it.
  ShowOrderLogKinds(dialog, !loaded.consolidated);
  OrderLogLoaded() = std::move(loaded);
  Enable(dialog, kOlLoadFile, false);
  SetFocus(GetDlgItem(dialog, kOlPrint));
}

void PrintFromOrderLogDialog(Hwnd dialog) {
  OrderLogOptions options;
  // Order Log has no pair of its own; its value is passed as the last argument, as Time is for the
  // sort below.
  options.report = CheckedChoice(dialog,
                                 {std::pair{int(kOlClientRectification), OrderReport::kClientRectification},
                                  {int(kOlInstRectification), OrderReport::kInstRectification}},
                                 OrderReport::kOrders);
  options.sort = CheckedChoice(dialog,
                               {std::pair{int(kOlSortScripCode), OrderLogSort::kScripCode},
                                {int(kOlSortScripId), OrderLogSort::kScripId},
                                {int(kOlSortClientId), OrderLogSort::kClientId}},
                               OrderLogSort::kTime);
  // Handed on as typed; RunOrderLogReport parses it and replaces a refused value with 50.
  options.linesPerPage = GetDlgItemText(dialog, kOlLinesPerPage);
  options.toFile = IsChecked(dialog, kOlToFile);
  options.outName = GetDlgItemText(dialog, kOlOutName);
  options.outputFolder = Reports().outputFolder;
  DialogReportUi ui(dialog, kOlReply, [dialog](bool busy) {
    for (int id : kOrderLogPrintControls) Enable(dialog, id, !busy);
  });
  const std::optional<OrderLogFile>& loaded = OrderLogLoaded();
  // A null pointer stands for "nothing loaded" and is answered there with a box. The pointer leads
  // into the static optional, so the reset must come after this call.
  RunOrderLogReport(loaded ? &*loaded : nullptr, options, FolderSinkOpener(options.outputFolder, "ORDERLOG"), ui);
  // The zero-records text stays in the reply line; every end resets.
  const std::string reply = GetDlgItemText(dialog, kOlReply);
  ResetOrderLogDialog(dialog);
  if (reply == kOrderZeroRecords) SetDlgItemText(dialog, kOlReply, reply);
  // Load File can take the focus because the reset has just enabled it again.
  SetFocus(GetDlgItem(dialog, kOlLoadFile));
}

}  // namespace

// The first function puts the dialog into its starting state, the second drops the stored file,
// and the table ties control ids to handlers. Cancel is bound to the reset, so it clears the
// choices and the file and does not itself close the dialog.
intptr_t OrderLogDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return AnswerReportDialog(
      dialog, message, wParam, kOrderLogCommand,
      [](Hwnd d) {
        ResetOrderLogDialog(d);
        SetFocus(GetDlgItem(d, kOlLoadFile));
      },
      [](Hwnd) { OrderLogLoaded().reset(); },
      {{kOlToFile, [](Hwnd d) { ShowOrderLogOutName(d, true); }},
       {kOlToPrinter, [](Hwnd d) { ShowOrderLogOutName(d, false); }},
       {kOlLoadFile, LoadOrderLogDialogFile},
       {kOlPrint, PrintFromOrderLogDialog},
       {kOlCancel, ResetOrderLogDialog}});
}

}  // namespace dorvik
