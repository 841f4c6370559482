/*
 * Runs the broker query print dialog: its template, its small state and its answers to messages.
 * BrokerQueryDialogProc takes the edits of the output name itself and leaves the rest to
 * AnswerReportDialog with a table of handlers. Loading a file stores its path and lending flag in
 * the shared state, and Print joins them with the control values for RunBrokerQueryReport. Print
 * and Cancel both end in a reset, which forgets the loaded file, so a file has to be loaded again
 * for the next print. The controls must be enabled before that reset, because it puts the focus on
 * Load File.
 */
#include "dorvik/reports/broker_query_dialog.h"

#include <filesystem>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/broker_query_report.h"
#include "dorvik/reports/broker_query_texts.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// WS_GROUP on "Printer" and on "Time" begins a new radio group at each, which keeps the output
// choice and the sort choice independent.
const DialogTemplate PRNTBRKREP{
    "PRNTBRKREP",
    "Print Broker Report",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 300, 210},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kBqLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Print To", -1, {150, 2, 140, 52}),
        dlg::RadioButton("Printer", kBqToPrinter, {158, 14, 60, 10}, WS_GROUP),
        dlg::RadioButton("File", kBqToFile, {222, 14, 50, 10}),
        dlg::LText("Output File Name", kBqOutNameLabel, {158, 30, 62, 10}),
        dlg::EditText(kBqOutName, {222, 28, 60, 12}),
        dlg::GroupBox("Sort By", -1, {10, 30, 130, 76}),
        dlg::RadioButton("Time", kBqSortTime, {18, 42, 100, 10}, WS_GROUP),
        dlg::RadioButton("Scrip Code", kBqSortScripCode, {18, 54, 100, 10}),
        dlg::RadioButton("Scrip ID", kBqSortScripId, {18, 66, 100, 10}),
        dlg::RadioButton("Client ID", kBqSortClientId, {18, 78, 100, 10}),
        dlg::RadioButton("Trader", kBqSortTrader, {18, 90, 100, 10}),
        dlg::CheckBox("Print Net Position", kBqNetPosition, {150, 64, 100, 10}),
        dlg::LText("Lines per page", -1, {150, 84, 60, 10}),
        dlg::EditText(kBqLinesPerPage, {222, 82, 30, 12}),
        dlg::DefPushButton("&Print", kBqPrint, {60, 116, 60, 14}),
        dlg::PushButton("&Cancel", kBqCancel, {170, 116, 60, 14}),
        dlg::LText("Reply", -1, {10, 142, 40, 10}),
        dlg::EditText(kBqReply, {10, 154, 280, 14}, ES_READONLY),
    }};

namespace {

// The dialog's own state (one broker query dialog at a time).
struct BrokerQueryDialogState {
  // Set by a load and cleared by a reset; empty means that no file has been chosen.
  std::filesystem::path path;
  bool lendingFile = false;
  std::string previousOutName;
};

// Built at the first call and shared by all handlers, which get nothing but the window handle.
BrokerQueryDialogState& BrokerQueryChoice() {
  static BrokerQueryDialogState state;
  return state;
}

// What a print disables; re-enabling adds "&Load File".
const int kBrokerQueryPrintControls[] = {kBqToPrinter,     kBqToFile,       kBqSortTime,    kBqSortScripCode, kBqSortScripId,
                              kBqSortClientId,  kBqSortTrader,   kBqOutName,     kBqPrint,         kBqNetPosition,
                              kBqLinesPerPage};

// Cancel is not in the list, so it is left as it is during a print, while the system menu's Close
// is greyed.
void EnableBrokerQueryControls(Hwnd dialog, bool on) {
  for (int id : kBrokerQueryPrintControls) Enable(dialog, id, on);
  if (HMenu menu = GetSystemMenu(dialog, false))
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  // Switching off leaves Load File alone, as LoadBrokerQueryDialogFile disables it itself;
  // switching on brings it back.
  if (on) Enable(dialog, kBqLoadFile, true);
}

void ShowBrokerQueryOutName(Hwnd dialog, bool show) { ShowOutputName(dialog, kBqOutName, kBqOutNameLabel, show); }

// Restores the starting choices: printer, hidden output name, sort by time, 50 lines and no net
// position.
void ResetBrokerQueryDialog(Hwnd dialog) {
  BrokerQueryDialogState& s = BrokerQueryChoice();
  s.path.clear();
  s.lendingFile = false;
  // Cleared before the edit field, since changing that text can bring EN_CHANGE back to the dialog
  // procedure, which uses this value.
  s.previousOutName.clear();
  SetDlgItemText(dialog, kBqOutName, "");
  // CheckRadioButton takes the lowest and the highest identifier of a range, so kBqToFile (1034)
  // comes before kBqToPrinter (1035), against their order on screen.
  CheckRadioButton(dialog, kBqToFile, kBqToPrinter, kBqToPrinter);
  ShowBrokerQueryOutName(dialog, false);
  CheckRadioButton(dialog, kBqSortTime, kBqSortTrader, kBqSortTime);
  SetDlgItemText(dialog, kBqLinesPerPage, "50");
  SetDlgItemText(dialog, kBqReply, "");
  CheckDlgButton(dialog, kBqNetPosition, BST_UNCHECKED);
  SetWindowText(dialog, kBrokerQueryPrinting);
  SetFocus(GetDlgItem(dialog, kBqLoadFile));
}

void LoadBrokerQueryDialogFile(Hwnd dialog) {
  BrokerQueryDialogState& s = BrokerQueryChoice();
  const FileChoice choice =
      LoadReportFile(kBrokerQuerySelector, dialog, GetWindow(dialog, GW_OWNER), kBrokerQueryFilter);
  // A cancelled choice leaves the earlier state and title as they were.
  if (!choice.chosen) return;
  s.path = choice.path;
  s.lendingFile = choice.flags.lendingFile;
  SetWindowText(dialog, "BRKQRY PRINTING - " + choice.name);
  Reports().reportFileName.clear();
  // Load File stays off until a print ends or Cancel is pressed; the focus then moves on, as a
  // disabled button cannot use it.
  Enable(dialog, kBqLoadFile, false);
  SetFocus(GetDlgItem(dialog, kBqCancel));
}

BrokerQuerySort ChosenBrokerQuerySort(Hwnd dialog) {
  // Time is the fallback when none of the four listed buttons is checked.
  return CheckedChoice(dialog,
                       {std::pair{int(kBqSortScripCode), BrokerQuerySort::kScripCode},
                        {int(kBqSortScripId), BrokerQuerySort::kScripId},
                        {int(kBqSortClientId), BrokerQuerySort::kClientId},
                        {int(kBqSortTrader), BrokerQuerySort::kTrader}},
                       BrokerQuerySort::kTime);
}

// Reads all controls before the run starts. The reset at the end follows whether or not the run
// completed.
void PrintFromBrokerQueryDialog(Hwnd dialog) {
  BrokerQueryDialogState& s = BrokerQueryChoice();
  BrokerQueryOptions options;
  options.linesPerPage = GetDlgItemText(dialog, kBqLinesPerPage);
  options.toFile = IsChecked(dialog, kBqToFile);
  options.outName = GetDlgItemText(dialog, kBqOutName);
  options.sort = ChosenBrokerQuerySort(dialog);
  options.netPosition = IsChecked(dialog, kBqNetPosition);
  options.outputFolder = Reports().outputFolder;
  // The report's busy state is turned round here: busy disables the controls, not busy enables
  // them.
  DialogReportUi ui(dialog, kBqReply, [dialog](bool busy) { EnableBrokerQueryControls(dialog, !busy); });
  const RunResult result = RunBrokerQueryReport({s.path, s.lendingFile}, options,
                                                FolderSinkOpener(options.outputFolder, "BRKQRY"), ui);
  SetDlgItemText(dialog, kBqLinesPerPage, std::to_string(result.linesPerPage));
  ResetBrokerQueryDialog(dialog);
}

}  // namespace

intptr_t BrokerQueryDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  // Every notification of the output name ends here, but only a changed text needs work.
  if (message == WM_COMMAND && LOWORD(wParam) == kBqOutName) {
    if (HIWORD(wParam) == EN_CHANGE) KeepOutputNameShort(dialog, kBqOutName, BrokerQueryChoice().previousOutName);
    return 1;
  }
  return AnswerReportDialog(dialog, message, wParam, kBrokerQueryCommand,
                            ResetBrokerQueryDialog,  // the focus is set
                            nullptr,
                            {{kBqToFile, [](Hwnd d) { ShowBrokerQueryOutName(d, true); }},
                             {kBqToPrinter, [](Hwnd d) { ShowBrokerQueryOutName(d, false); }},
                             {kBqLoadFile, LoadBrokerQueryDialogFile},
                             {kBqPrint, PrintFromBrokerQueryDialog},
                             {kBqCancel, [](Hwnd d) {
                                // Load File may still be disabled from an earlier load, and the
                                // reset gives it the focus, so enabling comes first.
                                EnableBrokerQueryControls(d, true);
                                ResetBrokerQueryDialog(d);
                              }}});
}

}  // namespace dorvik
