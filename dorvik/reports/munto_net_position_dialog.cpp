/*
 * Runs the dialog that loads a lending trade file and prints its net positions by client, by scrip
 * or by one within the other. Loading fills the two lists and keeps the file in a single static
 * holder, and printing reads the view and output choices from the controls and hands them over
 * with that file. Print is enabled only by a successful load. A finished print, a failed load and
 * Cancel all lead back to the reset state, which drops the file, so each report begins with Load
 * File.
 */
#include "dorvik/reports/munto_net_position_dialog.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/munto_net_position_report.h"
#include "dorvik/reports/munto_net_position_texts.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// WS_GROUP on the first view button and on "Printer" keeps the two sets of radio buttons apart for
// the arrow keys. Both combo boxes sort themselves, so the load can add ids in any order.
const DialogTemplate PRNTNETPOS{
    "PRNTNETPOS",
    kMuntoNetPositionPrinting,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{50, 50, 300, 220},
    DialogFont{},
    {
        dlg::PushButton("&Load File", kMnpLoad, {10, 8, 80, 14}),
        dlg::GroupBox("Select Option", -1, {10, 28, 180, 120}),
        dlg::RadioButton("Client Wise NetPosition ", kMnpClientWise, {18, 40, 160, 10}, WS_GROUP),
        dlg::RadioButton("Scrip Wise NetPosion", kMnpScripWise, {18, 52, 160, 10}),
        dlg::RadioButton("Client-ScripWise NetPosition", kMnpClientScrip, {18, 64, 160, 10}),
        dlg::RadioButton("Scrip-Client Wise NetPosition", kMnpScripClient, {18, 76, 160, 10}),
        dlg::LText("Select Client", kMnpClientLabel, {18, 94, 60, 10}),
        dlg::ComboBox(kMnpClientList, {80, 92, 100, 80}, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
        dlg::LText("Select Scrip", kMnpScripLabel, {18, 114, 60, 10}),
        dlg::ComboBox(kMnpScripList, {80, 112, 100, 80}, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
        dlg::GroupBox("Output To", -1, {200, 28, 90, 70}),
        dlg::RadioButton("Printer", kMnpToPrinter, {208, 40, 70, 10}, WS_GROUP),
        dlg::RadioButton("File", kMnpToFile, {208, 52, 70, 10}),
        dlg::LText("Enter OutFile Name :", kMnpOutNameLabel, {208, 66, 78, 10}),
        dlg::EditText(kMnpOutName, {208, 78, 76, 12}),
        dlg::LText("LinesPerPage :", -1, {200, 108, 52, 10}),
        dlg::EditText(kMnpLinesPerPageField, {254, 106, 30, 12}),
        dlg::DefPushButton("&Print", kMnpPrint, {60, 156, 60, 14}),
        dlg::PushButton("&Cancel", kMnpCancel, {170, 156, 60, 14}),
        dlg::LText("Reply :", -1, {10, 180, 30, 10}),
        dlg::EditText(kMnpReply, {42, 178, 248, 14}, ES_READONLY),
    }};

namespace {

// The loaded file lives outside the window, so two such dialogs open at once would share it. It is
// empty until a load succeeds.
std::optional<LoadedLendingTradeFile>& MuntoNetPositionLoaded() {
  static std::optional<LoadedLendingTradeFile> loaded;
  return loaded;
}

constexpr int kMuntoNetPositionViews[] = {kMnpClientWise, kMnpScripWise, kMnpClientScrip, kMnpScripClient};

// The client list only in the client-scrip view, the scrip list only in
// the scrip-client view, each with its label.
void ShowMuntoNetPositionLists(Hwnd dialog) {
  // Reads the radio buttons as they stand, so a caller that changes the view must set the button
  // first.
  const bool client = IsChecked(dialog, kMnpClientScrip), scrip = IsChecked(dialog, kMnpScripClient);
  Show(dialog, kMnpClientList, client);
  Show(dialog, kMnpClientLabel, client);
  Show(dialog, kMnpScripList, scrip);
  Show(dialog, kMnpScripLabel, scrip);
}

// The dialog as created: nothing loaded, client-wise to the printer.
void ResetMuntoNetPositionDialog(Hwnd dialog, const char* caption) {
  // The reply box is not touched by the reset; each caller decides what it shows afterwards.
  MuntoNetPositionLoaded().reset();
  ComboBox(GetDlgItem(dialog, kMnpClientList)).Reset();
  ComboBox(GetDlgItem(dialog, kMnpScripList)).Reset();
  // Checks one button and clears the others in the id range, so the ids of the four views must
  // stay consecutive. It has to come before the lists are shown or hidden.
  CheckRadioButton(dialog, kMnpClientWise, kMnpScripClient, kMnpClientWise);
  CheckRadioButton(dialog, kMnpToPrinter, kMnpToFile, kMnpToPrinter);
  ShowMuntoNetPositionLists(dialog);
  ShowOutputName(dialog, kMnpOutName, kMnpOutNameLabel, false);
  SetDlgItemText(dialog, kMnpOutName, "");
  SetDlgItemText(dialog, kMnpLinesPerPageField, "50");
  SetWindowText(dialog, caption);
  Enable(dialog, kMnpPrint, false);
  Enable(dialog, kMnpLoad, true);
  // Focus is set after the button is enabled, because a disabled control cannot take it.
  SetFocus(GetDlgItem(dialog, kMnpLoad));
}

void LoadMuntoNetPositionDialogFile(Hwnd dialog) {
  SetDlgItemText(dialog, kMnpReply, "");
  // Load File goes off before the file is chosen and comes back here only if nothing is picked.
  // After a good load it stays off until a print or Cancel resets the dialog.
  Enable(dialog, kMnpLoad, false);
  const FileChoice choice =
      LoadReportFile(kMuntoNetPositionSelector, dialog, GetWindow(dialog, GW_OWNER), kMuntoNetPositionFilter);
  if (!choice.chosen) {
    Enable(dialog, kMnpLoad, true);
    SetFocus(GetDlgItem(dialog, kMnpLoad));
    return;
  }
  DialogReportUi ui(dialog, kMnpReply, [](bool) {});
  // The file is read into a local and moved to the shared holder only at the end, so a failed load
  // cannot leave half a file there.
  LoadedLendingTradeFile file;
  const MuntoLoadEnd end = LoadMuntoNetPositionFile(choice.path, choice.flags.lendingFile, ui, &file);
  if (end == MuntoLoadEnd::kNotOpened) return;  // Load File stays off until Cancel
  if (end != MuntoLoadEnd::kLoaded) {
    // The failure text stays; the lists, the name box and Print go.
    const std::string reply = GetDlgItemText(dialog, kMnpReply);
    ResetMuntoNetPositionDialog(dialog, kMuntoNetPositionPrinting);
    SetDlgItemText(dialog, kMnpReply, reply);
    // The reset has just enabled Load File, so it is turned off again for kFailed. Other
    // unsuccessful ends leave it on for another try.
    if (end == MuntoLoadEnd::kFailed) Enable(dialog, kMnpLoad, false);
    return;
  }
  ComboBox clients(GetDlgItem(dialog, kMnpClientList)), scrips(GetDlgItem(dialog, kMnpScripList));
  for (const std::string& id : file.clients) clients.AddString(id);
  for (const std::string& id : file.scrips) scrips.AddString(id);
  // Index 0 is the first id in sorted order, not the first in the file. With an empty list nothing
  // is selected.
  clients.SetCurSel(0);
  scrips.SetCurSel(0);
  // Comes after the loops that fill the lists, because the move takes the ids out of file.
  MuntoNetPositionLoaded() = std::move(file);
  std::string caption = kMuntoLoadedCaption + std::string(10, ' ') + choice.name;
  // The lambda takes an unsigned char because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  std::transform(caption.begin(), caption.end(), caption.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  SetWindowText(dialog, caption);
  Enable(dialog, kMnpPrint, true);
  SetFocus(GetDlgItem(dialog, kMnpPrint));
  Reports().reportFileName.clear();
}

// Client-wise has no entry of its own: it is the fallback when none of the three listed buttons is
// checked.
PositionView ChosenMuntoNetPositionView(Hwnd dialog) {
  return CheckedChoice(dialog,
                       {std::pair{int(kMnpScripWise), PositionView::kScrip},
                        {int(kMnpClientScrip), PositionView::kClientScrip},
                        {int(kMnpScripClient), PositionView::kScripClient}},
                       PositionView::kClient);
}

void PrintFromMuntoNetPositionDialog(Hwnd dialog) {
  NetPositionOptions options;
  options.view = ChosenMuntoNetPositionView(dialog);
  options.linesPerPage = GetDlgItemText(dialog, kMnpLinesPerPageField);
  options.toFile = IsChecked(dialog, kMnpToFile);
  options.outName = GetDlgItemText(dialog, kMnpOutName);
  options.chosenClient = ChosenText(dialog, kMnpClientList);
  options.chosenScrip = ChosenText(dialog, kMnpScripList);
  options.outputFolder = Reports().outputFolder;
  // Print and Cancel are off while the report is busy, so neither a second print nor a reset that
  // drops the file can be started from them meanwhile.
  DialogReportUi ui(dialog, kMnpReply, [dialog](bool busy) {
    for (int id : {kMnpPrint, kMnpCancel}) Enable(dialog, id, !busy);
  });
  const std::optional<LoadedLendingTradeFile>& loaded = MuntoNetPositionLoaded();
  // The report gets a pointer into the shared holder, or null when nothing is loaded, so the
  // holder must not be reset before the call returns.
  const RunResult result = RunMuntoNetPositionReport(loaded ? &*loaded : nullptr, options,
                                                     FolderSinkOpener(options.outputFolder, "NETPOS"), ui);
  // kKept leaves the file and all choices in place so the user can correct something and print
  // again; for file output the name box gets the focus.
  if (result.end == RunEnd::kKept) {
    if (options.toFile) SetFocus(GetDlgItem(dialog, kMnpOutName));
    return;
  }
  const std::string reply = GetDlgItemText(dialog, kMnpReply);
  ResetMuntoNetPositionDialog(dialog, kMuntoNetpositionPrinted);
  // The reset puts 50 back in this box, so the number the report returned is written after it.
  SetDlgItemText(dialog, kMnpLinesPerPageField, std::to_string(result.linesPerPage));
  SetDlgItemText(dialog, kMnpReply, reply);
}

}  // namespace

intptr_t MuntoNetPositionDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  intptr_t result = 0;
  // The common handler goes first, and a message it takes never reaches the switch below.
  if (CommonReportDialogMessage(dialog, message, wParam, kMuntoNetPositionCommand, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      ResetMuntoNetPositionDialog(dialog, kMuntoNetPositionPrinting);
      // Returning 0 tells the dialog manager to leave the focus where the reset put it, on Load
      // File.
      return 0;
    case WM_DESTROY:
      MuntoNetPositionLoaded().reset();
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // A change of view alters only which list is visible; the view itself is read when Print is
      // pressed, so no reload is needed.
      if (std::find(std::begin(kMuntoNetPositionViews), std::end(kMuntoNetPositionViews), id) != std::end(kMuntoNetPositionViews)) {
        SetDlgItemText(dialog, kMnpReply, "");
        ShowMuntoNetPositionLists(dialog);
      } else if (id == kMnpToFile) {
        SetDlgItemText(dialog, kMnpOutName, "");
        ShowOutputName(dialog, kMnpOutName, kMnpOutNameLabel, true);
        SetFocus(GetDlgItem(dialog, kMnpOutName));
      } else if (id == kMnpToPrinter) {
        SetDlgItemText(dialog, kMnpOutName, "");
        ShowOutputName(dialog, kMnpOutName, kMnpOutNameLabel, false);
      } else if (id == kMnpLoad) {
        LoadMuntoNetPositionDialogFile(dialog);
      } else if (id == kMnpPrint) {
        PrintFromMuntoNetPositionDialog(dialog);
      } else if (id == kMnpCancel) {
        SetDlgItemText(dialog, kMnpReply, "");
        // Cancel does not close the window here. It unloads the file and enables Load File again,
        // which is also the way out after a file could not be opened.
        ResetMuntoNetPositionDialog(dialog, kMuntoNetPositionPrinting);
      } else {
        // Other ids, such as notices from the edit boxes and lists, are reported as not handled.
        return 0;
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace dorvik
