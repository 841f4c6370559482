/*
 * Describes the touchlines window as a static template and leaves its messages to the shared
 * text-dialog code, which is steered by one layout table and three callbacks, the last of them
 * null. When that code calls for a print, the controls are read into options, the report runs to
 * its end, and the dialog is then reset. The chosen file is kept in one static object shared by
 * the message handling, the print and the reset, so two dialogs open together would share it too.
 */
#include "dorvik/reports/touchlines_dialog.h"

#include "dorvik/framework/text_report_dialog.h"
#include "dorvik/reports/touchlines_report.h"
#include "platform/window/dialog.h"
#include "platform/window/styles.h"

using namespace platform;

namespace dorvik {

// `WS_GROUP` on the first radio button of each pair starts a new group, so sort, file type and
// output are chosen independently. A button added to a pair must follow its first one, without the
// style.
const DialogTemplate PRNTTLINE{
    "PRNTTLINE",
    "Touchlines Printing ",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 280, 176},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kTlLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Sort By", -1, {10, 30, 120, 40}),
        dlg::RadioButton("Scrip Code", kTlSortScripCode, {18, 42, 100, 10}, WS_GROUP),
        dlg::RadioButton("Scrip ID", kTlSortScripId, {18, 54, 100, 10}),
        dlg::GroupBox("Select File Type", -1, {10, 76, 120, 40}),
        dlg::RadioButton("Normal", kTlNormal, {18, 88, 100, 10}, WS_GROUP),
        dlg::RadioButton("Munto", kTlMunto, {18, 100, 100, 10}),
        dlg::GroupBox("Print to", -1, {140, 30, 130, 52}),
        dlg::RadioButton("Printer", kTlToPrinter, {148, 42, 50, 10}, WS_GROUP),
        dlg::RadioButton("File", kTlToFile, {206, 42, 50, 10}),
        dlg::LText("OutFile Name", kTlOutNameLabel, {148, 60, 50, 10}),
        dlg::EditText(kTlOutName, {200, 58, 64, 12}),
        dlg::LText("Lines Per Page", -1, {140, 92, 60, 10}),
        dlg::EditText(kTlLinesPerPage, {206, 90, 30, 12}),
        dlg::DefPushButton("&Print", kTlPrint, {50, 126, 60, 14}),
        dlg::PushButton("&Cancel", kTlCancel, {160, 126, 60, 14}),
        dlg::LText("Reply :", -1, {10, 154, 30, 10}),
        dlg::EditText(kTlReply, {42, 152, 228, 14}, ES_READONLY),
    }};

namespace {

// The entries are matched by position, so their order must stay that of `TextDialogLayout`. Scrip
// ID, Normal and "50" agree with the defaults in `TouchlinesOptions`; change them together.
const TextDialogLayout kTouchlinesLayout{
    kTouchlinesCommand, kTouchlinesSelector,
    kTlLoadFile, kTlToPrinter, kTlToFile, kTlOutNameLabel, kTlOutName, kTlLinesPerPage, kTlPrint, kTlCancel, kTlReply,
    "TOUCHLINES PRINTING", "TLINES PRINTING - ", "50",
    {kTlSortScripId, kTlNormal}, {kTlSortScripCode, kTlMunto}, {},
    {kTlSortScripCode, kTlSortScripId, kTlNormal, kTlMunto, kTlToPrinter, kTlToFile, kTlOutName, kTlLinesPerPage,
     kTlPrint, kTlCancel, kTlLoadFile}};

TextDialogFile& TouchlinesDialogFile() {
  static TextDialogFile file;
  return file;
}

int TouchlinesDialogFilter(Hwnd) { return kTouchlinesFilter; }

void PrintFromTouchlinesDialog(Hwnd dialog) {
  TouchlinesOptions options;
  options.input = ReadTextDialogInput(dialog, kTouchlinesLayout, TouchlinesDialogFile());
  options.linesPerPage = GetDlgItemText(dialog, kTlLinesPerPage);
  // With neither sort button checked the rows go by scrip id, and with Munto unchecked the layout
  // is "Normal".
  options.sort = IsChecked(dialog, kTlSortScripCode) ? TouchlineSort::kScripCode : TouchlineSort::kScripId;
  options.munto = IsChecked(dialog, kTlMunto);
  DialogReportUi ui = TextDialogUi(dialog, kTouchlinesLayout);
  // The run's result is not used: the dialog is reset after a completed print and a refused one
  // alike. The options were read beforehand, so the reset cannot affect them.
  RunTouchlinesReport(options, FolderSinkOpener(options.input.outputFolder, "TOUCHLINES"), ui);
  ResetTextDialog(dialog, kTouchlinesLayout, TouchlinesDialogFile());
}

}  // namespace

intptr_t TouchlinesDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return AnswerTextDialog(dialog, message, wParam, kTouchlinesLayout, TouchlinesDialogFile(),
                          TouchlinesDialogFilter, PrintFromTouchlinesDialog, nullptr);
}

Hwnd CreateTouchlinesDialog(Hwnd owner) { return CreateDialog(PRNTTLINE, owner, TouchlinesDialogProc); }

}  // namespace dorvik
