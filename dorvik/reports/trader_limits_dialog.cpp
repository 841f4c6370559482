/*
 * Builds a print dialog from a static template and leaves most of its behaviour to a shared
 * text-report handler. The dialog procedure passes AnswerTextDialog a layout of control ids and
 * texts, one process-wide file record, a filter callback and a print callback. The print callback
 * gathers the controls into options, runs the report with a sink opener for the chosen output
 * folder, and then resets the dialog.
 */
#include "dorvik/reports/trader_limits_dialog.h"

#include "dorvik/framework/text_report_dialog.h"
#include "dorvik/reports/trader_limits_report.h"
#include "platform/window/dialog.h"
#include "platform/window/styles.h"

using namespace platform;

namespace dorvik {

// WS_GROUP marks the first button of a radio set, which keeps the file type choice apart from the
// printer or file choice. Captions that no code addresses carry the id -1.
const DialogTemplate PRNTTRDLM{
    "PRNTTRDLM",
    "Trader Limits Printing",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 280, 150},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kTdLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Select File Type", -1, {10, 30, 120, 40}),
        dlg::RadioButton("Normal", kTdNormal, {18, 42, 100, 10}, WS_GROUP),
        dlg::RadioButton("Munto", kTdMunto, {18, 54, 100, 10}),
        dlg::GroupBox("Print To", -1, {140, 30, 130, 52}),
        dlg::RadioButton("Printer", kTdToPrinter, {148, 42, 50, 10}, WS_GROUP),
        dlg::RadioButton("File", kTdToFile, {206, 42, 50, 10}),
        dlg::LText("OutFile Name", kTdOutNameLabel, {148, 60, 50, 10}),
        dlg::EditText(kTdOutName, {200, 58, 64, 12}),
        dlg::LText("Lines Per Page", -1, {10, 80, 60, 10}),
        dlg::EditText(kTdLinesPerPage, {76, 78, 30, 12}),
        dlg::DefPushButton("&Print", kTdPrint, {50, 100, 60, 14}),
        dlg::PushButton("&Cancel", kTdCancel, {160, 100, 60, 14}),
        dlg::LText("Reply :", -1, {10, 128, 30, 10}),
        dlg::EditText(kTdReply, {42, 126, 228, 14}, ES_READONLY),
    }};

namespace {

const TextDialogLayout kTraderLimitsLayout{
    kTraderLimitsCommand, kTraderLimitsSelector,
    kTdLoadFile, kTdToPrinter, kTdToFile, kTdOutNameLabel, kTdOutName, kTdLinesPerPage, kTdPrint, kTdCancel, kTdReply,
    "TRADER LIMITS PRINTING", "TRD LIMITS PRINTING - ", "50",
    {kTdNormal}, {kTdMunto}, {},
    {kTdNormal, kTdMunto, kTdToPrinter, kTdToFile, kTdOutName, kTdLinesPerPage, kTdPrint, kTdCancel, kTdLoadFile}};

// The record is made on first use and shared by later calls, so two of these dialogs open at once
// would work on the same file.
TextDialogFile& TraderLimitsDialogFile() {
  static TextDialogFile file;
  return file;
}

int TraderLimitsDialogFilter(Hwnd) { return kTraderLimitsFilter; }

void PrintFromTraderLimitsDialog(Hwnd dialog) {
  TraderLimitsOptions options;
  options.input = ReadTextDialogInput(dialog, kTraderLimitsLayout, TraderLimitsDialogFile());
  options.linesPerPage = GetDlgItemText(dialog, kTdLinesPerPage);
  options.munto = IsChecked(dialog, kTdMunto);
  DialogReportUi ui = TextDialogUi(dialog, kTraderLimitsLayout);
  RunTraderLimitsReport(options, FolderSinkOpener(options.input.outputFolder, "TRDLIMITS"), ui);
  // The run's result is not used: the reset follows a refusal as well as a complete print, so the
  // next attempt starts from a reset dialog.
  ResetTextDialog(dialog, kTraderLimitsLayout, TraderLimitsDialogFile());
}

}  // namespace

intptr_t TraderLimitsDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return AnswerTextDialog(dialog, message, wParam, kTraderLimitsLayout, TraderLimitsDialogFile(),
                          TraderLimitsDialogFilter, PrintFromTraderLimitsDialog, nullptr);
}

Hwnd CreateTraderLimitsDialog(Hwnd owner) { return CreateDialog(PRNTTRDLM, owner, TraderLimitsDialogProc); }

}  // namespace dorvik
