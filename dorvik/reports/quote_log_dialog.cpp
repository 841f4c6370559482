/*
 * Runs the quote log dialog: it lays out the controls, remembers the one loaded file and turns the
 * user's choices into a call of RunQuoteLogReport. Messages enter through QuoteLogDlgProc, which
 * hands loading, printing and cancelling to one helper each. The loaded file lives in a single
 * static state between messages: loading fills it after the header check, printing reads it, and
 * the reset clears it. A file must be loaded before Print, since an empty path is refused by the
 * report. After a print the dialog goes back to its starting state, except when the records could
 * not be held.
 */
#include "dorvik/reports/quote_log_dialog.h"

#include <filesystem>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/quote_log_report.h"
#include "dorvik/reports/quote_log_texts.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// Controls with the id -1 are fixed texts and frames that the code never addresses. WS_GROUP on
// "Time" and on "Printer" starts a new radio group, which keeps the sort choice and the output
// choice independent; without the second one, choosing an output would belong to the same group as
// the sort keys.
const DialogTemplate PRNTQUOTELOG{
    "PRNTQUOTELOG",
    kQuoteLogCaption,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 280, 190},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kQlLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Sort By", -1, {10, 30, 120, 76}),
        dlg::RadioButton("Time", kQlSortTime, {18, 42, 100, 10}, WS_GROUP),
        dlg::RadioButton("Scrip Code", kQlSortScripCode, {18, 54, 100, 10}),
        dlg::RadioButton("Scrip ID", kQlSortScripId, {18, 66, 100, 10}),
        dlg::RadioButton("Bid Client ID", kQlSortBidClient, {18, 78, 100, 10}),
        dlg::RadioButton("Offer Client ID", kQlSortOfferClient, {18, 90, 100, 10}),
        dlg::GroupBox("Print To", -1, {140, 30, 130, 52}),
        dlg::RadioButton("Printer", kQlToPrinter, {148, 42, 50, 10}, WS_GROUP),
        dlg::RadioButton("File", kQlToFile, {206, 42, 50, 10}),
        dlg::LText("OutFile Name", kQlOutNameLabel, {148, 60, 50, 10}),
        dlg::EditText(kQlOutName, {200, 58, 64, 12}),
        dlg::LText("Lines per page", -1, {140, 92, 60, 10}),
        dlg::EditText(kQlLinesPerPage, {206, 90, 30, 12}),
        dlg::DefPushButton("&Print", kQlPrint, {50, 116, 60, 14}),
        dlg::PushButton("&Cancel", kQlCancel, {160, 116, 60, 14}),
        dlg::LText("Reply :", kQlReplyLabel, {10, 146, 30, 10}),
        dlg::EditText(kQlReply, {42, 144, 228, 14}, ES_READONLY),
    }};

namespace {

// The dialog's own state (one quote log dialog at a time): the loaded file.
struct QuoteLogDialogState {
  // Empty means that no file is loaded; RunQuoteLogReport tests this and shows its box.
  std::filesystem::path path;
  std::string name;
  bool lendingFile = false;
};

// The state is created at the first call and outlives the dialog window, so it has to be cleared
// explicitly when a dialog starts and when it is destroyed.
QuoteLogDialogState& QuoteLogChoice() {
  static QuoteLogDialogState state;
  return state;
}

// The ids are not consecutive (1042 to 1044, then 1236 and 1237), so the buttons are walked by
// this list and not by a first and last id.
constexpr int kQuoteLogSorts[] = {kQlSortTime, kQlSortScripCode, kQlSortScripId, kQlSortBidClient, kQlSortOfferClient};
// The controls switched off during a print. Load File is left out because it follows another rule:
// it stays disabled for as long as a file is loaded, so the end of a print must not enable it by
// way of this list.
constexpr int kQuoteLogPrintControls[] = {kQlSortTime, kQlSortScripCode, kQlSortScripId, kQlSortBidClient,
                                  kQlSortOfferClient, kQlToPrinter, kQlToFile, kQlOutName,
                                  kQlLinesPerPage, kQlPrint, kQlCancel};

void ShowQuoteLogOutName(Hwnd dialog, bool show) { ShowOutputName(dialog, kQlOutName, kQlOutNameLabel, show); }

// Printer and Time chosen, 25 lines, Load File enabled and focused; the
// loaded file forgotten.
void ResetQuoteLogDialog(Hwnd dialog) {
  QuoteLogChoice() = {};
  // CheckDlgButton changes only the button it names, so the other sort buttons are unchecked one
  // by one; otherwise an earlier choice would stay checked beside Time.
  for (int id : kQuoteLogSorts) CheckDlgButton(dialog, id, id == kQlSortTime ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kQlToPrinter, BST_CHECKED);
  CheckDlgButton(dialog, kQlToFile, BST_UNCHECKED);
  SetDlgItemText(dialog, kQlLinesPerPage, "25");
  SetDlgItemText(dialog, kQlReply, "");
  SetDlgItemText(dialog, kQlOutName, "");
  ShowQuoteLogOutName(dialog, false);
  for (int id : kQuoteLogPrintControls) Enable(dialog, id, true);
  // Enabled before the focus is set, because a disabled window cannot take the keyboard focus.
  Enable(dialog, kQlLoadFile, true);
  SetFocus(GetDlgItem(dialog, kQlLoadFile));
}

// Forgets the previous file first, then asks for a new one and checks it. A cancelled choice or a
// refused file ends in the full reset, so the sort, the output and the lines per page return to
// their starting values too.
void LoadQuoteLogDialogFile(Hwnd dialog) {
  SetDlgItemText(dialog, kQlReply, "");
  QuoteLogChoice() = {};
  const FileChoice choice = LoadReportFile(kQuoteLogSelector, dialog, GetWindow(dialog, GW_OWNER), kQuoteLogFilter);
  if (!choice.chosen) {
    ResetQuoteLogDialog(dialog);
    return;
  }
  // The busy callback does nothing, since CheckQuoteLogFile only shows boxes and sets the Reply
  // text.
  DialogReportUi ui(dialog, kQlReply, [](bool) {});
  if (!CheckQuoteLogFile(choice.path, ui)) {
    ResetQuoteLogDialog(dialog);
    return;
  }
  // Stored only after the check has passed, so a path in the state belongs to a file whose header
  // was accepted.
  QuoteLogChoice() = {choice.path, choice.name, choice.flags.lendingFile};
  // One file at a time: the button comes back only through ResetQuoteLogDialog. The focus moves on
  // to Print because the button just used is now disabled.
  Enable(dialog, kQlLoadFile, false);
  SetFocus(GetDlgItem(dialog, kQlPrint));
}

// Time has no entry in the list: it is the fallback when none of the four other buttons is
// checked.
QuoteLogSort ChosenQuoteLogSort(Hwnd dialog) {
  return CheckedChoice(dialog,
                       {std::pair{int(kQlSortScripCode), QuoteLogSort::kScripCode},
                        {int(kQlSortScripId), QuoteLogSort::kScripId},
                        {int(kQlSortBidClient), QuoteLogSort::kBidClientId},
                        {int(kQlSortOfferClient), QuoteLogSort::kOfferClientId}},
                       QuoteLogSort::kTime);
}

// Reads the controls into the options before the run starts, so the print works from the values
// present when Print was pressed.
void PrintFromQuoteLogDialog(Hwnd dialog) {
  const QuoteLogDialogState& s = QuoteLogChoice();
  QuoteLogOptions options;
  options.linesPerPage = GetDlgItemText(dialog, kQlLinesPerPage);
  options.toFile = IsChecked(dialog, kQlToFile);
  options.outName = GetDlgItemText(dialog, kQlOutName);
  options.sort = ChosenQuoteLogSort(dialog);
  options.outputFolder = Reports().outputFolder;
  // The report calls this with true when it starts work and with false before it shows a refusal
  // or the completion box, so the dialog can be used again by then.
  DialogReportUi ui(dialog, kQlReply, [dialog](bool busy) {
    for (int id : kQuoteLogPrintControls) Enable(dialog, id, !busy);
  });
  // The braces build a separate QuoteLogFile from the state, so clearing the state during the run
  // does not change the path or name being printed.
  const RunResult result =
      RunQuoteLogReport({s.path, s.name, s.lendingFile}, options, FolderSinkOpener(options.outputFolder, "QUOTELOG"), ui);
  // Every other end falls through to the reset, refusals included: after a bad output name, for
  // example, the file has to be loaded again.
  if (result.end == RunEnd::kKept) {  // the records could not be held: the file stays loaded
    for (int id : kQuoteLogPrintControls) Enable(dialog, id, true);
    return;
  }
  ResetQuoteLogDialog(dialog);
}

}  // namespace

// The shared report dialog handling gets each message first, and what it answers does not reach
// the switch. Of the messages handled here, commands return 1, while start and destruction return
// 0.
intptr_t QuoteLogDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  intptr_t result = 0;
  if (CommonReportDialogMessage(dialog, message, wParam, kQuoteLogCommand, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      ResetQuoteLogDialog(dialog);
      return 0;  // the focus is set
    case WM_DESTROY:
      // The state is static, so without this the next dialog would begin with the closed dialog's
      // file until its own reset.
      QuoteLogChoice() = {};
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kQlToFile: ShowQuoteLogOutName(dialog, true); return 1;
        case kQlToPrinter: ShowQuoteLogOutName(dialog, false); return 1;
        case kQlLoadFile: LoadQuoteLogDialogFile(dialog); return 1;
        case kQlPrint: PrintFromQuoteLogDialog(dialog); return 1;
        // Cancel does not close the window; it drops the loaded file and restores the starting
        // values.
        case kQlCancel: ResetQuoteLogDialog(dialog); return 1;
        default: return 0;
      }
    default:
      return 0;
  }
}

Hwnd CreateQuoteLogDialog(Hwnd owner) { return CreateDialog(PRNTQUOTELOG, owner, QuoteLogDlgProc); }

}  // namespace dorvik
