/*
 * Runs the trades print dialog: its template, the file chosen in it, and the path from its
 * controls to RunTradesReport. Loading a file stores its path, name and lending flag in one
 * process-wide state and locks the choice between odd lot and market lot. Printing turns the
 * controls and that state into options and runs the report, which greys the dialog through a busy
 * callback. The run's end then decides whether the dialog is reset or kept for another try.
 * Messages go to the common report handler first, and this code answers what is left.
 */
#include "dorvik/reports/trades_dialog.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/trades_report.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

const DialogTemplate PRNTRPT{
    "PRNTRPT",
    "Trades Printing",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{30, 30, 300, 210},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Do you want to print", kKindGroup, {80, 2, 210, 26}),
        dlg::RadioButton("Oddlot File", kOddLotFile, {88, 12, 80, 10}, WS_GROUP),
        dlg::RadioButton("MarketLot File", kMarketLotFile, {180, 12, 90, 10}),
        dlg::GroupBox("Sort By", -1, {10, 32, 130, 66}),
        dlg::RadioButton("Time", kSortTime, {18, 44, 100, 10}, WS_GROUP),
        dlg::RadioButton("Scrip Code", kSortScripCode, {18, 56, 100, 10}),
        dlg::RadioButton("Scrip ID", kSortScripId, {18, 68, 100, 10}),
        dlg::RadioButton("Client ID", kSortClientId, {18, 80, 100, 10}),
        dlg::GroupBox("Print To", -1, {150, 32, 140, 66}),
        dlg::RadioButton("File", kToFile, {158, 44, 50, 10}, WS_GROUP),
        dlg::RadioButton("Printer", kToPrinter, {214, 44, 60, 10}),
        dlg::LText("Out File Name", kOutNameLabel, {158, 60, 60, 10}),
        dlg::EditText(kOutName, {222, 58, 60, 12}),
        dlg::CheckBox("Print Net Position", kNetPosition, {10, 106, 100, 10}),
        dlg::LText("Lines per page", -1, {150, 106, 60, 10}),
        dlg::EditText(kLinesPerPage, {222, 104, 30, 12}),
        dlg::DefPushButton("&Print", kPrint, {60, 126, 60, 14}),
        dlg::PushButton("&Cancel", kCancelPrint, {170, 126, 60, 14}),
        dlg::LText("Reply", -1, {10, 150, 40, 10}),
        dlg::EditText(kReply, {10, 162, 280, 14}, ES_READONLY),
    }};

namespace {

// The dialog's own state (one trades dialog at a time).
struct TradesDialogState {
  std::filesystem::path path;
  std::string fileName;
  bool lendingFile = false;
  // Passed to KeepOutputNameShort when the edit field changes, and cleared with the rest of the
  // state on a reset.
  std::string previousOutName;
};

// Lives as long as the program, so a choice would outlast its window; WM_INITDIALOG resets it for
// that reason.
TradesDialogState& TradesChoice() {
  static TradesDialogState state;
  return state;
}

// The controls greyed while a print runs. Cancel is among them, so a running print cannot be reset
// from the dialog; the reply field is left out.
const int kTradesControls[] = {kLoadFile, kOddLotFile, kMarketLotFile, kSortTime, kSortScripCode, kSortScripId,
                            kSortClientId, kToFile, kToPrinter, kOutName, kNetPosition, kLinesPerPage, kPrint,
                            kCancelPrint};

void ShowTradesOutName(Hwnd dialog, bool show) { ShowOutputName(dialog, kOutName, kOutNameLabel, show); }

// Puts the state and the controls back together; it serves the opening of the dialog, Cancel, and
// a print that does not keep the dialog.
void ResetTradesDialog(Hwnd dialog) {
  TradesDialogState& s = TradesChoice();
  s.path.clear();
  s.fileName.clear();
  s.lendingFile = false;
  // Cleared before the edit field, because setting the field's text can send EN_CHANGE, whose
  // handler reads this value.
  s.previousOutName.clear();
  SetDlgItemText(dialog, kOutName, "");
  // CheckRadioButton clears the ids from first to last and checks one, so the ids of a radio set
  // must stay together in the enum: the sort set is 1016 to 1019.
  CheckRadioButton(dialog, kToFile, kToPrinter, kToPrinter);
  ShowTradesOutName(dialog, false);
  SetDlgItemText(dialog, kLinesPerPage, "50");
  CheckRadioButton(dialog, kSortTime, kSortClientId, kSortTime);
  CheckRadioButton(dialog, kOddLotFile, kMarketLotFile, kMarketLotFile);
  CheckDlgButton(dialog, kNetPosition, BST_UNCHECKED);
  // Also undoes the locks that loading a file put on Load File, the file kind and the net
  // position.
  for (int id : kTradesControls) Enable(dialog, id, true);
  SetDlgItemText(dialog, kReply, "");
  SetWindowText(dialog, kTradesPrinting);
}

// Close in the system menu is greyed too, or the window could be closed during a print. Leaving
// the busy state enables every listed control, whatever was locked before.
void SetTradesBusy(Hwnd dialog, bool busy) {
  for (int id : kTradesControls) Enable(dialog, id, !busy);
  if (HMenu menu = GetSystemMenu(dialog, false))
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (busy ? MF_GRAYED : MF_ENABLED));
}

void LoadTradesDialogFile(Hwnd dialog) {
  TradesDialogState& s = TradesChoice();
  const bool oddLot = IsChecked(dialog, kOddLotFile);
  // The kind is read first since it picks the file filter; the lines below then lock the other
  // kind even when no file was chosen.
  const FileChoice choice =
      LoadReportFile(kTradesSelector, dialog, GetWindow(dialog, GW_OWNER), oddLot ? kOddLotFilter : kMarketLotFilter);
  // The kind the dialog was opened for stays until it is reset.
  Enable(dialog, oddLot ? kMarketLotFile : kOddLotFile, false);
  CheckDlgButton(dialog, oddLot ? kMarketLotFile : kOddLotFile, BST_UNCHECKED);
  // Lending files print without a net position, so the box is cleared as well as greyed; a greyed
  // box that stayed checked would still be read by Print.
  const bool lending = Reports().lendingFile;
  if (lending) CheckDlgButton(dialog, kNetPosition, BST_UNCHECKED);
  Enable(dialog, kNetPosition, !lending);
  if (!choice.chosen) return;
  // Opens the file just to see that it can be read; the stream is a temporary and closes at once.
  // On failure the stored choice is left as it was.
  if (!std::ifstream(choice.path, std::ios::binary)) {
    MessageBox(dialog, kErrorLoadingTradeFile, kPrintingTrades, MB_ICONSTOP);
    return;
  }
  s.path = choice.path;
  s.fileName = choice.name;
  s.lendingFile = choice.flags.lendingFile;
  SetWindowText(dialog, "TRADES PRINTING - " + choice.name);
  Reports().reportFileName.clear();
  // One file per round: Load File comes back with a reset, or when a kept run asks for an unlock.
  Enable(dialog, kLoadFile, false);
  SetFocus(GetDlgItem(dialog, kSortTime));
}

// Time is the fallback and is not listed, so it also covers the case that no sort button is
// checked.
TradeSort ChosenTradesSort(Hwnd dialog) {
  return CheckedChoice(dialog,
                       {std::pair{int(kSortScripCode), TradeSort::kScripCode},
                        {int(kSortScripId), TradeSort::kScripId},
                        {int(kSortClientId), TradeSort::kClientId}},
                       TradeSort::kTime);
}

void PrintFromTradesDialog(Hwnd dialog) {
  TradesDialogState& s = TradesChoice();
  TradesOptions options;
  options.linesPerPage = GetDlgItemText(dialog, kLinesPerPage);
  options.toFile = IsChecked(dialog, kToFile);
  options.outName = GetDlgItemText(dialog, kOutName);
  options.oddLot = IsChecked(dialog, kOddLotFile);
  options.sort = ChosenTradesSort(dialog);
  options.netPosition = IsChecked(dialog, kNetPosition);
  options.outputFolder = Reports().outputFolder;
  DialogReportUi ui(dialog, kReply, [dialog](bool busy) { SetTradesBusy(dialog, busy); });
  const RunResult result = RunTradesReport({s.path, s.fileName, s.lendingFile}, options,
                                           FolderSinkOpener(options.outputFolder, "TRADES"), ui);
  // Shows the number the run settled on. It stays visible just for a kept dialog, as a reset
  // writes 50 over it.
  SetDlgItemText(dialog, kLinesPerPage, std::to_string(result.linesPerPage));
  if (result.end != RunEnd::kKept) {
    ResetTradesDialog(dialog);
  } else if (result.unlock) {
    for (int id : {static_cast<int>(kLoadFile), static_cast<int>(kOddLotFile), static_cast<int>(kMarketLotFile)})
      Enable(dialog, id, true);
    // Set by the loaded file rather than simply enabled, because lending files have no net
    // position.
    Enable(dialog, kNetPosition, !s.lendingFile);
  }
}

}  // namespace

intptr_t TradesDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  intptr_t result = 0;
  // The common handler comes first; when it takes a message, its result is returned and the switch
  // below does not see it.
  if (CommonReportDialogMessage(dialog, message, wParam, kTradesCommand, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      ResetTradesDialog(dialog);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kToFile: ShowTradesOutName(dialog, true); return 1;
        case kToPrinter: ShowTradesOutName(dialog, false); return 1;
        case kOutName:
          // An edit field sends other notifications under the same id, such as focus changes;
          // those are answered without touching the name.
          if (HIWORD(wParam) == EN_CHANGE) KeepOutputNameShort(dialog, kOutName, TradesChoice().previousOutName);
          return 1;
        case kLoadFile: LoadTradesDialogFile(dialog); return 1;
        case kPrint: PrintFromTradesDialog(dialog); return 1;
        case kCancelPrint: ResetTradesDialog(dialog); return 1;
        default: return 0;
      }
    default:
      (void)lParam;
      return 0;
  }
}

}  // namespace dorvik
