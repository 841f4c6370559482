/*
 * Runs the dialog that prints the admin log, from choosing a file to reacting to the finished
 * report. Load File checks the chosen file and keeps it in a holder that outlives the single
 * message; Print collects the controls into options and passes both to RunAdminLogReport. The end
 * reported by that call decides whether the dialog is reset, asks for another output name or stays
 * as it is. Start-up and Cancel go through the same reset, so both lead to the same state.
 */
#include "dorvik/reports/admin_log_dialog.h"

#include <optional>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/admin_log_report.h"
#include "dorvik/reports/admin_log_texts.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// WS_GROUP on the first radio button of a pair starts a new group, which keeps Sort By and Print
// To independent. Controls the code never addresses share the id -1; the output name's label has
// its own id because it is shown and hidden together with the edit box.
const DialogTemplate PRNTADMINLOG{
    "PRNTADMINLOG",
    "",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 280, 210},
    DialogFont{},
    {
        dlg::DefPushButton("&Load File", kAlLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Options", -1, {10, 28, 130, 64}),
        dlg::CheckBox("Trader Limits", kAlTraderLimits, {18, 40, 110, 10}),
        dlg::CheckBox("Scrip-Wise Limits", kAlScripLimits, {18, 52, 110, 10}),
        dlg::CheckBox("Group-Wise Limits", kAlGroupLimits, {18, 64, 110, 10}),
        dlg::CheckBox("General Activities", kAlGeneralActivities, {18, 76, 110, 10}),
        dlg::GroupBox("Sort By", -1, {150, 28, 120, 40}),
        dlg::RadioButton("Time", kAlSortTime, {158, 40, 100, 10}, WS_GROUP),
        dlg::RadioButton("Trader Id", kAlSortTraderId, {158, 52, 100, 10}),
        dlg::GroupBox("Print To", -1, {10, 96, 260, 40}),
        dlg::RadioButton("File", kAlToFile, {18, 108, 40, 10}, WS_GROUP),
        dlg::RadioButton("Printer", kAlToPrinter, {64, 108, 50, 10}),
        dlg::LText("Out File Name", kAlOutNameLabel, {120, 108, 60, 10}),
        dlg::EditText(kAlOutName, {184, 106, 80, 12}),
        dlg::LText("Records per page :", -1, {10, 144, 70, 10}),
        dlg::EditText(kAlRecordsPerPage, {84, 142, 30, 12}),
        dlg::PushButton("&Print", kAlPrint, {140, 142, 60, 14}),
        dlg::PushButton("&Cancel", kAlCancel, {210, 142, 60, 14}),
        dlg::LText("Reply", -1, {10, 166, 40, 10}),
        dlg::EditText(kAlReply, {10, 178, 260, 14}, ES_READONLY),
    }};

namespace {

// An empty optional means that no file is loaded. There is one holder for the whole program, not
// one per window, so a second instance of the dialog would share it.
std::optional<AdminLogInput>& AdminLogLoaded() {
  static std::optional<AdminLogInput> loaded;
  return loaded;
}

// The order matters: box i fills options.ticked[i] when printing.
constexpr int kAdminLogSectionBoxes[] = {kAlTraderLimits, kAlScripLimits, kAlGroupLimits, kAlGeneralActivities};

void ShowAdminLogOutName(Hwnd dialog, bool show) { ShowOutputName(dialog, kAlOutName, kAlOutNameLabel, show); }

// Sets the controls only. The loaded file, the enabled states and the output name's text are left
// alone; CancelAdminLog takes care of those.
void ResetAdminLogDialog(Hwnd dialog) {
  for (int id : kAdminLogSectionBoxes) Check(dialog, id, true);
  Check(dialog, kAlSortTime, true);
  Check(dialog, kAlSortTraderId, false);
  Check(dialog, kAlToPrinter, true);
  Check(dialog, kAlToFile, false);
  // The printer is the default, so the name field is hidden until File is clicked.
  ShowAdminLogOutName(dialog, false);
  SetDlgItemText(dialog, kAlRecordsPerPage, "25");
  SetDlgItemText(dialog, kAlReply, "");
  SetWindowText(dialog, kAdminLogCaption);
}

// "&Cancel": the file forgotten, Group-Wise Limits and Load File enabled.
void CancelAdminLog(Hwnd dialog) {
  AdminLogLoaded().reset();
  Enable(dialog, kAlGroupLimits, true);
  Enable(dialog, kAlLoadFile, true);
  ResetAdminLogDialog(dialog);
  SetDlgItemText(dialog, kAlOutName, "");
}

void LoadAdminLogDialogFile(Hwnd dialog) {
  SetDlgItemText(dialog, kAlReply, "");
  // The old file is dropped before the chooser opens, so giving up there, or choosing a file that
  // fails its check, leaves nothing loaded.
  AdminLogLoaded().reset();
  const FileChoice choice = LoadReportFile(kAdminLogSelector, dialog, GetWindow(dialog, GW_OWNER), kAdminLogFilter);
  if (!choice.chosen) return;
  DialogReportUi ui(dialog, kAlReply, [](bool) {});
  if (!CheckAdminLogFile(choice.path, ui)) {
    ResetAdminLogDialog(dialog);
    return;
  }
  AdminLogLoaded() = AdminLogInput{choice.path, choice.name, choice.flags.lendingFile};
  // An ordinary file ticks Group-Wise Limits again even if the user had cleared it; a
  // lending-scheme file clears the tick before the box is locked, so that section is not printed.
  Check(dialog, kAlGroupLimits, !choice.flags.lendingFile);
  Enable(dialog, kAlGroupLimits, !choice.flags.lendingFile);
  SetWindowText(dialog, std::string(kAdminLogLoadedCaption) + choice.name);
  // Load File stays disabled while this file is held; Cancel enables it again.
  Enable(dialog, kAlLoadFile, false);
  SetFocus(GetDlgItem(dialog, kAlPrint));
}

void PrintFromAdminLogDialog(Hwnd dialog) {
  AdminLogOptions options;
  for (size_t i = 0; i < 4; ++i) options.ticked[i] = IsChecked(dialog, kAdminLogSectionBoxes[i]);
  // Time is the fallback when neither button is ticked.
  options.sort = IsChecked(dialog, kAlSortTraderId) ? AdminLogSort::kTraderId : AdminLogSort::kTime;
  options.toFile = IsChecked(dialog, kAlToFile);
  // Cuts the name to its first 254 characters; a shorter or empty name passes unchanged.
  options.outName = GetDlgItemText(dialog, kAlOutName).substr(0, 254);
  // Passed on as typed. When the report replaces the value it says so in perPageReplaced, and the
  // box is then set to 50.
  options.recordsPerPage = GetDlgItemText(dialog, kAlRecordsPerPage);
  options.outputFolder = Reports().outputFolder;
  DialogReportUi ui(dialog, kAlReply, [](bool) {});
  // A reference to the holder, not a copy. The report gets a pointer into it, which is valid only
  // until the holder is reset, or null when no file is loaded.
  const std::optional<AdminLogInput>& loaded = AdminLogLoaded();
  const AdminLogResult result = RunAdminLogReport(loaded ? &*loaded : nullptr, options,
                                                  FolderSinkOpener(options.outputFolder, "ADMINLOG"), ui);
  if (result.perPageReplaced) SetDlgItemText(dialog, kAlRecordsPerPage, "50");
  switch (result.end) {
    case AdminLogEnd::kCancelled: CancelAdminLog(dialog); return;
    // The rejected name is cleared and focused so that another can be typed at once; the loaded
    // file and the other choices are kept.
    case AdminLogEnd::kOutputRefused:
      SetDlgItemText(dialog, kAlReply, "");
      SetDlgItemText(dialog, kAlOutName, "");
      SetFocus(GetDlgItem(dialog, kAlOutName));
      return;
    case AdminLogEnd::kKept:
      // As loaded refers to the holder itself, this tests its state after the run. Without a file
      // the user must be able to reach Load File again.
      if (!loaded) Enable(dialog, kAlLoadFile, true);
      return;
  }
}

}  // namespace

// The first callback sets the starting state and the second forgets the file, so that it is not
// carried over to a later dialog. The table ties control ids to their handlers; the two output
// buttons only show or hide the name field.
intptr_t AdminLogDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return AnswerReportDialog(
      dialog, message, wParam, kAdminLogCommand,
      [](Hwnd d) {
        CancelAdminLog(d);
        SetFocus(GetDlgItem(d, kAlLoadFile));
      },
      [](Hwnd) { AdminLogLoaded().reset(); },
      {{kAlToFile, [](Hwnd d) { ShowAdminLogOutName(d, true); }},
       {kAlToPrinter, [](Hwnd d) { ShowAdminLogOutName(d, false); }},
       {kAlLoadFile, LoadAdminLogDialogFile},
       {kAlPrint, PrintFromAdminLogDialog},
       {kAlCancel, CancelAdminLog}});
}

Hwnd CreateAdminLogDialog(Hwnd owner) { return CreateDialog(PRNTADMINLOG, owner, AdminLogDialogProc); }

}  // namespace dorvik
