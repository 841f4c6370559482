/*
 * Runs two position-printing dialogs with one set of functions, each of which takes a table
 * holding that dialog's control ids, texts and report kind. Loading parses a file, fills the
 * client and scrip lists and keeps the result in a static slot; printing gathers the options from
 * the controls, runs the report on that slot and then empties the dialog. Resetting the dialog or
 * destroying it drops the loaded file. Messages go first to a handler shared by report dialogs,
 * and only what it leaves is handled here.
 */
#include "dorvik/reports/net_position_dialog.h"

#include <optional>
#include <vector>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/net_position_report.h"
#include "dorvik/reports/net_position_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

namespace {

// The ids and texts of one of the two position dialogs.
struct PositionDialog {
  const char* templateName;
  const char* caption;
  // Same order as `viewIds`: client, scrip, client-scrip, scrip-client. ShowLists and ChosenView
  // pick views by this index.
  const char* views[4];
  int command, selector, filter;
  // The tables below fill these fields by position and all are ints, so two swapped ids would
  // still compile. The view ids must run in sequence, because CheckRadioButton clears the range
  // from the first to the last.
  int load, viewIds[4], clientList, scripList, clientLabel, scripLabel, toPrinter, toFile, outName, outNameLabel,
      lines, print, cancel, reply;
  const char* resetCaption;
  const char* loadedCaption;         // followed by the file's name
  const char* loadedLendingCaption;  // ... of a lending-scheme file
  const PositionReportKind& (*kind)();
};

const PositionDialog kNetPositionDialog{
    "PRNTNP", "Net Position Printing",
    {"Client Wise NetPosition", "Scrip Wise NetPosion", "Client-ScripWise NetPosition", "Scrip-Client Wise NetPosition"},
    kNetPositionCommand, kNetPositionSelector, kNetPositionFilter,
    kNpLoad, {kNpClientWise, kNpScripWise, kNpClientScrip, kNpScripClient}, kNpClientList, kNpScripList,
    kNpClientLabel, kNpScripLabel, kNpToPrinter, kNpToFile, kNpOutName, kNpOutNameLabel, kNpLinesPerPageField,
    kNpPrint, kNpCancel, kNpReply,
    kNetPositionPrinting, "PRINTING NETPOSITION- ", "PRINTING NETPOSITION- ", &NetPositionKind};

// The two loaded captions differ in this table, so the title shows whether the file is of the
// lending scheme; in the table above they are the same.
const PositionDialog kSlbPositionDialog{
    "PRNTNPRET", "Position Printing - SLB",
    {"Client Wise Position", "Scrip Wise Posion", "Client-ScripWise Position", "Scrip-Client Wise Position"},
    kSlbPositionCommand, kSlbPositionSelector, kSlbPositionFilter,
    7001, {7007, 7008, 7009, 7010}, 7011, 7012, 7017, 7018, 7002, 7003, 7004, 7016, 7005, 7013, 7014, 7006,
    kSlbPositionPrinting, "PRINTING NET POSITION- ", "PRINTING POSITION- ", &SlbPositionKind};

// WS_GROUP on the first view and on "Printer" starts a new radio group at each, so that the arrow
// keys stay within one group. Controls with id -1 are never addressed by the code.
DialogTemplate MakeTemplate(const PositionDialog& d) {
  return DialogTemplate{
      d.templateName,
      d.caption,
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
      DlgRect{50, 50, 300, 220},
      DialogFont{},
      {
          dlg::PushButton("L&oad Trade File", d.load, {10, 8, 80, 14}),
          dlg::GroupBox("Select Option", -1, {10, 28, 180, 120}),
          dlg::RadioButton(d.views[0], d.viewIds[0], {18, 40, 160, 10}, WS_GROUP),
          dlg::RadioButton(d.views[1], d.viewIds[1], {18, 52, 160, 10}),
          dlg::RadioButton(d.views[2], d.viewIds[2], {18, 64, 160, 10}),
          dlg::RadioButton(d.views[3], d.viewIds[3], {18, 76, 160, 10}),
          dlg::LText("Select Client", d.clientLabel, {18, 94, 60, 10}),
          dlg::ComboBox(d.clientList, {80, 92, 100, 80}, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
          dlg::LText("Select Scrip", d.scripLabel, {18, 114, 60, 10}),
          dlg::ComboBox(d.scripList, {80, 112, 100, 80}, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
          dlg::GroupBox("Output To", -1, {200, 28, 90, 70}),
          dlg::RadioButton("Printer", d.toPrinter, {208, 40, 70, 10}, WS_GROUP),
          dlg::RadioButton("File", d.toFile, {208, 52, 70, 10}),
          dlg::LText("OutFile Name", d.outNameLabel, {208, 66, 70, 10}),
          dlg::EditText(d.outName, {208, 78, 76, 12}),
          dlg::LText("LinesPerPage", -1, {200, 108, 50, 10}),
          dlg::EditText(d.lines, {254, 106, 30, 12}),
          dlg::DefPushButton("&Print", d.print, {60, 156, 60, 14}),
          dlg::PushButton("&Cancel", d.cancel, {170, 156, 60, 14}),
          dlg::LText("Reply :", -1, {10, 180, 30, 10}),
          dlg::EditText(d.reply, {42, 178, 248, 14}, ES_READONLY),
      }};
}

}  // namespace

const DialogTemplate PRNTNP = MakeTemplate(kNetPositionDialog);
const DialogTemplate PRNTNPRET = MakeTemplate(kSlbPositionDialog);

namespace {

// Each dialog's loaded file (one dialog of each at a time).
std::optional<LoadedTradeFile>& Loaded(const PositionDialog& d) {
  static std::optional<LoadedTradeFile> net, slb;
  // The slot is chosen by the table's address, not its contents, so callers must pass the table by
  // reference; a copy of the SLB table would get the other dialog's slot.
  return &d == &kSlbPositionDialog ? slb : net;
}

// The controls switched together: all on after a reset, all but Load once a file is in, and all
// off while a report is busy. The lists are left out because ShowLists controls them by view.
std::vector<int> PrintControls(const PositionDialog& d) {
  return {d.viewIds[0], d.viewIds[1], d.viewIds[2], d.viewIds[3], d.toPrinter, d.toFile, d.outName, d.lines,
          d.print, d.cancel, d.load};
}

// The lists are shown and enabled, with their labels, only in their views.
void ShowLists(const PositionDialog& d, Hwnd dialog) {
  const bool client = IsChecked(dialog, d.viewIds[2]);
  const bool scrip = IsChecked(dialog, d.viewIds[3]);
  Show(dialog, d.clientList, client);
  Show(dialog, d.clientLabel, client);
  Show(dialog, d.scripList, scrip);
  Show(dialog, d.scripLabel, scrip);
  Enable(dialog, d.clientList, client);
  Enable(dialog, d.scripList, scrip);
}

// Returns the dialog to its opening state but leaves the reply alone, so a message about a failed
// load stays readable.
void ResetDialog(const PositionDialog& d, Hwnd dialog) {
  Loaded(d).reset();
  for (int id : PrintControls(d)) Enable(dialog, id, true);
  ComboBox(GetDlgItem(dialog, d.clientList)).Reset();
  ComboBox(GetDlgItem(dialog, d.scripList)).Reset();
  // The view must be set before ShowLists, which reads the radio buttons to decide what to show.
  CheckRadioButton(dialog, d.viewIds[0], d.viewIds[3], d.viewIds[0]);
  CheckRadioButton(dialog, d.toPrinter, d.toFile, d.toPrinter);
  ShowLists(d, dialog);
  SetDlgItemText(dialog, d.lines, "50");
  SetDlgItemText(dialog, d.outName, "");
  ShowOutputName(dialog, d.outName, d.outNameLabel, false);
  SetWindowText(dialog, d.resetCaption);
  SetFocus(GetDlgItem(dialog, d.load));
}

void LoadFile(const PositionDialog& d, Hwnd dialog) {
  SetDlgItemText(dialog, d.reply, "");
  const FileChoice choice = LoadReportFile(d.selector, dialog, GetWindow(dialog, GW_OWNER), d.filter);
  if (!choice.chosen) {
    SetDlgItemText(dialog, d.reply, kInputRequired);
    return;
  }
  // The busy callback does nothing here, so loading does not switch the controls as printing does.
  DialogReportUi ui(dialog, d.reply, [](bool) {});
  // Loading goes into a local, so the dialog's slot is not touched until the file has been read
  // successfully.
  LoadedTradeFile file;
  if (!LoadNetPositionFile(choice.path, choice.flags.lendingFile, d.kind(), ui, &file)) {
    // An unopened file leaves the dialog as it was; every other failure empties it.
    if (std::filesystem::exists(choice.path)) ResetDialog(d, dialog);
    return;
  }
  // The lists are filled without clearing them first: a successful load disables Load, and
  // ResetDialog both empties the lists and enables it again.
  ComboBox clients(GetDlgItem(dialog, d.clientList)), scrips(GetDlgItem(dialog, d.scripList));
  for (const std::string& id : file.clients) clients.AddString(id);
  for (const std::string& id : file.scrips) scrips.AddString(id);
  clients.SetCurSel(0);
  scrips.SetCurSel(0);
  // Moved only after the lists are filled, since `file` can't be relied on for its ids afterwards.
  Loaded(d) = std::move(file);
  for (int id : PrintControls(d)) Enable(dialog, id, id != d.load);
  ShowLists(d, dialog);
  SetWindowText(dialog, (choice.flags.lendingFile ? d.loadedLendingCaption : d.loadedCaption) + choice.name);
  Reports().reportFileName.clear();
}

// The first view is not tested but is the fallback when none of the other three is checked.
PositionView ChosenView(const PositionDialog& d, Hwnd dialog) {
  return CheckedChoice(dialog,
                       {std::pair{d.viewIds[1], PositionView::kScrip}, {d.viewIds[2], PositionView::kClientScrip},
                        {d.viewIds[3], PositionView::kScripClient}},
                       PositionView::kClient);
}

void Print(const PositionDialog& d, Hwnd dialog) {
  NetPositionOptions options;
  options.view = ChosenView(d, dialog);
  options.linesPerPage = GetDlgItemText(dialog, d.lines);
  options.toFile = IsChecked(dialog, d.toFile);
  options.outName = GetDlgItemText(dialog, d.outName);
  options.chosenClient = ChosenText(dialog, d.clientList);
  options.chosenScrip = ChosenText(dialog, d.scripList);
  options.outputFolder = Reports().outputFolder;
  DialogReportUi ui(dialog, d.reply, [&d, dialog](bool busy) {
    for (int id : PrintControls(d)) Enable(dialog, id, !busy);
  });
  // The slot may be empty, as Print is also enabled after a reset; the report then gets a null
  // pointer.
  const std::optional<LoadedTradeFile>& loaded = Loaded(d);
  const RunResult result = RunNetPositionReport(loaded ? &*loaded : nullptr, options,
                                                FolderSinkOpener(options.outputFolder, "NETPOS"), ui, d.kind());
  // The reply is read before the reset and written back after it. The line count has to be
  // restored too, because the reset puts it at 50; the value shown is the one the run returned.
  const std::string reply = GetDlgItemText(dialog, d.reply);
  ResetDialog(d, dialog);
  SetDlgItemText(dialog, d.lines, std::to_string(result.linesPerPage));
  SetDlgItemText(dialog, d.reply, reply);
}

intptr_t PositionDialogProc(const PositionDialog& d, Hwnd dialog, uint32_t message, WParam wParam) {
  intptr_t result = 0;
  if (CommonReportDialogMessage(dialog, message, wParam, d.command, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      ResetDialog(d, dialog);
      // Returning 0 tells Windows to keep the focus that ResetDialog has just set on the Load
      // button.
      return 0;
    case WM_DESTROY:
      // The slot is static and outlives the window, so the file's memory is released here.
      Loaded(d).reset();
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == d.viewIds[0] || id == d.viewIds[1] || id == d.viewIds[2] || id == d.viewIds[3]) ShowLists(d, dialog);
      else if (id == d.toFile) ShowOutputName(dialog, d.outName, d.outNameLabel, true);
      else if (id == d.toPrinter) ShowOutputName(dialog, d.outName, d.outNameLabel, false);
      else if (id == d.load) LoadFile(d, dialog);
      else if (id == d.print) Print(d, dialog);
      else if (id == d.cancel) {
        // Cancel empties the dialog but does not close it. The reply is cleared separately because
        // the reset does not touch it.
        SetDlgItemText(dialog, d.reply, "");
        ResetDialog(d, dialog);
      } else return 0;
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

// The two procedures differ only in the table they pass on, so a change of behaviour in
// PositionDialogProc reaches both dialogs.
intptr_t NetPositionDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return PositionDialogProc(kNetPositionDialog, dialog, message, wParam);
}

intptr_t SlbPositionDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return PositionDialogProc(kSlbPositionDialog, dialog, message, wParam);
}

}  // namespace dorvik
