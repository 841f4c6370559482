/*
 * Defines the breakup printing dialog and connects it to the report that does the work. The dialog
 * procedure passes its messages to the shared text dialog code, together with a layout of control
 * ids, the state of the chosen file and two callbacks. One callback supplies the file filter. The
 * other gathers the controls into options, runs the report and then resets the dialog. The file
 * state outlives the single messages, so a file picked in one message is still known when Print
 * arrives in a later one.
 */
#include "dorvik/reports/breakup_dialog.h"

#include "dorvik/framework/text_report_dialog.h"
#include "dorvik/reports/breakup_report.h"
#include "platform/window/dialog.h"
#include "platform/window/styles.h"

using namespace platform;

namespace dorvik {

// WS_GROUP on the first button of each radio pair keeps the file type choice apart from the output
// choice. Controls with id -1 are plain labels and frames that the code does not address.
const DialogTemplate PRNTBRKUP{
    "PRNTBRKUP",
    "Breakup Data Printing",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 280, 176},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kBuLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Select File Type", -1, {10, 30, 120, 40}),
        dlg::RadioButton("Normal", kBuNormal, {18, 42, 100, 10}, WS_GROUP),
        dlg::RadioButton("Munto", kBuMunto, {18, 54, 100, 10}),
        dlg::GroupBox("Print To", -1, {140, 30, 130, 52}),
        dlg::RadioButton("File", kBuToFile, {148, 42, 50, 10}, WS_GROUP),
        dlg::RadioButton("Printer", kBuToPrinter, {206, 42, 50, 10}),
        dlg::LText("Enter OutFile", kBuOutNameLabel, {148, 60, 50, 10}),
        dlg::EditText(kBuOutName, {200, 58, 64, 12}),
        dlg::LText("Broker No", -1, {10, 80, 40, 10}),
        dlg::EditText(kBuBrokerNo, {56, 78, 50, 12}),
        dlg::CheckBox("Sort On ScripCode", kBuSortOnScripCode, {10, 96, 100, 10}),
        dlg::LText("Lines Per Page", -1, {140, 92, 60, 10}),
        dlg::EditText(kBuLinesPerPage, {206, 90, 30, 12}),
        dlg::DefPushButton("&Print", kBuPrint, {50, 126, 60, 14}),
        dlg::PushButton("&Cancel", kBuCancel, {160, 126, 60, 14}),
        dlg::LText("Reply :", -1, {10, 154, 30, 10}),
        dlg::EditText(kBuReply, {42, 152, 228, 14}, ES_READONLY),
    }};

namespace {

// Tells the shared dialog code which control plays which part. The ids must match those in the
// template above, so a control added or renamed there may need a change here too.
const TextDialogLayout kBreakupLayout{
    kBreakupCommand, kBreakupSelector,
    kBuLoadFile, kBuToPrinter, kBuToFile, kBuOutNameLabel, kBuOutName, kBuLinesPerPage, kBuPrint, kBuCancel, kBuReply,
    "BREAKUP DATA PRINTING", "BRKUP PRINTING - ", "6",
    {kBuNormal}, {kBuMunto, kBuSortOnScripCode}, {kBuBrokerNo},
    {kBuNormal, kBuMunto, kBuToPrinter, kBuToFile, kBuOutName, kBuBrokerNo, kBuSortOnScripCode, kBuLinesPerPage,
     kBuPrint, kBuCancel, kBuLoadFile}};

// Created on the first call and kept until the program ends. All users get the same object, so two
// open copies of this dialog would share one file state.
TextDialogFile& BreakupDialogFile() {
  static TextDialogFile file;
  return file;
}

int BreakupDialogFilter(Hwnd) { return kBreakupFilter; }

// Reads all controls before the run, because the reset at the end may change them. Line count and
// broker number are handed over as typed text, without a check here.
void PrintFromBreakupDialog(Hwnd dialog) {
  BreakupOptions options;
  options.runDate = BreakupRunDate();
  options.input = ReadTextDialogInput(dialog, kBreakupLayout, BreakupDialogFile());
  options.linesPerPage = GetDlgItemText(dialog, kBuLinesPerPage);
  options.brokerNumber = GetDlgItemText(dialog, kBuBrokerNo);
  options.sortOnScripCode = IsChecked(dialog, kBuSortOnScripCode);
  options.munto = IsChecked(dialog, kBuMunto);
  DialogReportUi ui = TextDialogUi(dialog, kBreakupLayout);
  RunBreakupReport(options, FolderSinkOpener(options.input.outputFolder, "BREAKUP"), ui);
  // Runs whatever the outcome of the report, as its result is not looked at.
  ResetTextDialog(dialog, kBreakupLayout, BreakupDialogFile());
}

}  // namespace

intptr_t BreakupDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return AnswerTextDialog(dialog, message, wParam, kBreakupLayout, BreakupDialogFile(),
                          BreakupDialogFilter, PrintFromBreakupDialog, nullptr);
}

Hwnd CreateBreakupDialog(Hwnd owner) { return CreateDialog(PRNTBRKUP, owner, BreakupDialogProc); }

}  // namespace dorvik
