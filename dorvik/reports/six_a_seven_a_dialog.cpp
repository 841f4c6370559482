/*
 * Describes the 6A7A dialog and connects it to the shared text report dialog code, which does the
 * message handling. The layout names the controls and texts, and SixASevenADialogProc passes it on
 * together with the remembered file, the filter choice and the print function. Printing collects
 * the dialog's entries, calls RunSixASevenAReport and then resets the dialog. The remembered file
 * is one static object used by both the message handling and the print.
 */
#include "dorvik/reports/six_a_seven_a_dialog.h"

#include "dorvik/framework/text_report_dialog.h"
#include "dorvik/reports/six_a_seven_a_report.h"
#include "platform/window/dialog.h"
#include "platform/window/styles.h"

using namespace platform;

namespace dorvik {

// WS_GROUP on "Updatable " and on "File" separates the two radio groups, so the report choice and
// the output choice do not affect each other. The trailing blanks are part of the button texts.
const DialogTemplate PRNTSIXASEVENA{
    "PRNTSIXASEVENA",
    "6A7A  Report Printing",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 280, 166},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kSaLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Report To Print", -1, {10, 30, 120, 40}),
        dlg::RadioButton("Updatable ", kSaUpdatable, {18, 42, 100, 10}, WS_GROUP),
        dlg::RadioButton("Non-Updatable ", kSaNonUpdatable, {18, 54, 100, 10}),
        dlg::GroupBox("Print to", -1, {140, 30, 130, 52}),
        dlg::RadioButton("File", kSaToFile, {148, 42, 50, 10}, WS_GROUP),
        dlg::RadioButton("Printer", kSaToPrinter, {206, 42, 50, 10}),
        dlg::LText("OutFile Name", kSaOutNameLabel, {148, 60, 50, 10}),
        dlg::EditText(kSaOutName, {200, 58, 64, 12}),
        dlg::LText("Brk ID", -1, {10, 80, 40, 10}),
        dlg::EditText(kSaBrokerId, {56, 78, 50, 12}),
        dlg::LText("Lines Per Page", -1, {140, 92, 60, 10}),
        dlg::EditText(kSaLinesPerPage, {206, 90, 30, 12}),
        dlg::DefPushButton("&Print", kSaPrint, {50, 116, 60, 14}),
        dlg::PushButton("&Cancel", kSaCancel, {160, 116, 60, 14}),
        dlg::LText("Reply :", -1, {10, 144, 30, 10}),
        dlg::EditText(kSaReply, {42, 142, 228, 14}, ES_READONLY),
    }};

namespace {

// The entries are matched to the layout's members by position, and many are plain control ids, so
// two swapped ids would still compile and address the wrong control. The last list includes Load
// File.
const TextDialogLayout kSixASevenALayout{
    kSixASevenACommand, kSixASevenASelector,
    kSaLoadFile, kSaToPrinter, kSaToFile, kSaOutNameLabel, kSaOutName, kSaLinesPerPage, kSaPrint, kSaCancel, kSaReply,
    "6A7A REPORT PRINTING", "6A7A PRINTING - ", "40",
    {kSaUpdatable}, {kSaNonUpdatable}, {kSaBrokerId},
    {kSaUpdatable, kSaNonUpdatable, kSaToPrinter, kSaToFile, kSaOutName, kSaBrokerId, kSaLinesPerPage, kSaPrint,
     kSaCancel, kSaLoadFile}};

// Created at first use and kept between messages, so the file chosen in one message is still known
// when Print arrives in a later one.
TextDialogFile& SixASevenADialogFile() {
  static TextDialogFile file;
  return file;
}

// Passed on as a function, so the button is read when the filter is asked for. With neither button
// checked the updatable filter applies.
int SixASevenADialogFilter(Hwnd dialog) { return IsChecked(dialog, kSaNonUpdatable) ? kNonUpdatableFilter : kUpdatableFilter; }

void PrintFromSixASevenADialog(Hwnd dialog) {
  SixASevenAOptions options;
  options.input = ReadTextDialogInput(dialog, kSixASevenALayout, SixASevenADialogFile());
  options.linesPerPage = GetDlgItemText(dialog, kSaLinesPerPage);
  options.brokerId = GetDlgItemText(dialog, kSaBrokerId);
  // Derived from the Non-Updatable button, just as the filter is, so the file choice and the
  // report agree on the default.
  options.updatable = !IsChecked(dialog, kSaNonUpdatable);
  DialogReportUi ui = TextDialogUi(dialog, kSixASevenALayout);
  RunSixASevenAReport(options, FolderSinkOpener(options.input.outputFolder, "6A7A"), ui);
  // The reset follows each run whatever its outcome, so the next print starts with loading a file.
  // It must stay after the run, since the options are read from the same controls and file.
  ResetTextDialog(dialog, kSixASevenALayout, SixASevenADialogFile());
}

}  // namespace

intptr_t SixASevenADialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return AnswerTextDialog(dialog, message, wParam, kSixASevenALayout, SixASevenADialogFile(),
                          SixASevenADialogFilter, PrintFromSixASevenADialog, nullptr);
}

Hwnd CreateSixASevenADialog(Hwnd owner) { return CreateDialog(PRNTSIXASEVENA, owner, SixASevenADialogProc); }

}  // namespace dorvik
