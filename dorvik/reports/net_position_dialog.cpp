#include "dorvik/reports/net_position_dialog.h"

#include <optional>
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

const DialogTemplate PRNTNP{
    "PRNTNP",
    "Net Position Printing",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{50, 50, 300, 220},
    DialogFont{},
    {
        dlg::PushButton("L&oad Trade File", kNpLoad, {10, 8, 80, 14}),
        dlg::GroupBox("Select Option", -1, {10, 28, 180, 120}),
        dlg::RadioButton("Client Wise NetPosition", kNpClientWise, {18, 40, 160, 10}, WS_GROUP),
        dlg::RadioButton("Scrip Wise NetPosion", kNpScripWise, {18, 52, 160, 10}),
        dlg::RadioButton("Client-ScripWise NetPosition", kNpClientScrip, {18, 64, 160, 10}),
        dlg::RadioButton("Scrip-Client Wise NetPosition", kNpScripClient, {18, 76, 160, 10}),
        dlg::LText("Select Client", kNpClientLabel, {18, 94, 60, 10}),
        dlg::ComboBox(kNpClientList, {80, 92, 100, 80}, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
        dlg::LText("Select Scrip", kNpScripLabel, {18, 114, 60, 10}),
        dlg::ComboBox(kNpScripList, {80, 112, 100, 80}, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
        dlg::GroupBox("Output To", -1, {200, 28, 90, 70}),
        dlg::RadioButton("Printer", kNpToPrinter, {208, 40, 70, 10}, WS_GROUP),
        dlg::RadioButton("File", kNpToFile, {208, 52, 70, 10}),
        dlg::LText("OutFile Name", kNpOutNameLabel, {208, 66, 70, 10}),
        dlg::EditText(kNpOutName, {208, 78, 76, 12}),
        dlg::LText("LinesPerPage", -1, {200, 108, 50, 10}),
        dlg::EditText(kNpLinesPerPageField, {254, 106, 30, 12}),
        dlg::DefPushButton("&Print", kNpPrint, {60, 156, 60, 14}),
        dlg::PushButton("&Cancel", kNpCancel, {170, 156, 60, 14}),
        dlg::LText("Reply :", -1, {10, 180, 30, 10}),
        dlg::EditText(kNpReply, {42, 178, 248, 14}, ES_READONLY),
    }};

namespace {

// The dialog's loaded file (one net position dialog at a time).
std::optional<LoadedTradeFile>& Loaded() {
  static std::optional<LoadedTradeFile> loaded;
  return loaded;
}

const int kPrintControls[] = {kNpClientWise, kNpScripWise, kNpClientScrip, kNpScripClient, kNpToPrinter, kNpToFile,
                              kNpOutName,    kNpLinesPerPageField, kNpPrint, kNpCancel,    kNpLoad};

void Enable(Hwnd dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }
void Show(Hwnd dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

// The lists are shown and enabled, with their labels, only in their views.
void ShowLists(Hwnd dialog) {
  const bool client = IsDlgButtonChecked(dialog, kNpClientScrip) == BST_CHECKED;
  const bool scrip = IsDlgButtonChecked(dialog, kNpScripClient) == BST_CHECKED;
  for (int id : {static_cast<int>(kNpClientList), static_cast<int>(kNpClientLabel)}) Show(dialog, id, client);
  for (int id : {static_cast<int>(kNpScripList), static_cast<int>(kNpScripLabel)}) Show(dialog, id, scrip);
  Enable(dialog, kNpClientList, client);
  Enable(dialog, kNpScripList, scrip);
}

void ResetDialog(Hwnd dialog) {
  Loaded().reset();
  for (int id : kPrintControls) Enable(dialog, id, true);
  ComboBox(GetDlgItem(dialog, kNpClientList)).Reset();
  ComboBox(GetDlgItem(dialog, kNpScripList)).Reset();
  CheckRadioButton(dialog, kNpClientWise, kNpScripClient, kNpClientWise);
  CheckRadioButton(dialog, kNpToPrinter, kNpToFile, kNpToPrinter);
  ShowLists(dialog);
  SetDlgItemText(dialog, kNpLinesPerPageField, "50");
  SetDlgItemText(dialog, kNpOutName, "");
  ShowOutputName(dialog, kNpOutName, kNpOutNameLabel, false);
  SetWindowText(dialog, kNetPositionPrinting);
  SetFocus(GetDlgItem(dialog, kNpLoad));
}

void SetBusy(Hwnd dialog, bool busy) {
  for (int id : kPrintControls) Enable(dialog, id, !busy);
}

void LoadFile(Hwnd dialog) {
  SetDlgItemText(dialog, kNpReply, "");
  const FileChoice choice =
      LoadReportFile(kNetPositionSelector, dialog, GetWindow(dialog, GW_OWNER), kNetPositionFilter);
  if (!choice.chosen) {
    SetDlgItemText(dialog, kNpReply, kInputRequired);
    return;
  }
  DialogReportUi ui(dialog, kNpReply, [](bool) {});
  LoadedTradeFile file;
  if (!LoadNetPositionFile(choice.path, ui, &file)) {
    // An unopened file leaves the dialog as it was; every other failure empties it.
    if (std::filesystem::exists(choice.path)) ResetDialog(dialog);
    return;
  }
  ComboBox clients(GetDlgItem(dialog, kNpClientList)), scrips(GetDlgItem(dialog, kNpScripList));
  for (const std::string& id : file.clients) clients.AddString(id);
  for (const std::string& id : file.scrips) scrips.AddString(id);
  clients.SetCurSel(0);
  scrips.SetCurSel(0);
  Loaded() = std::move(file);
  for (int id : kPrintControls) Enable(dialog, id, id != kNpLoad);
  ShowLists(dialog);
  SetWindowText(dialog, "PRINTING NETPOSITION- " + choice.name);
  Reports().reportFileName.clear();
}

PositionView ChosenView(Hwnd dialog) {
  if (IsDlgButtonChecked(dialog, kNpScripWise) == BST_CHECKED) return PositionView::kScrip;
  if (IsDlgButtonChecked(dialog, kNpClientScrip) == BST_CHECKED) return PositionView::kClientScrip;
  if (IsDlgButtonChecked(dialog, kNpScripClient) == BST_CHECKED) return PositionView::kScripClient;
  return PositionView::kClient;
}

std::string Current(Hwnd dialog, int list) {
  ComboBox box(GetDlgItem(dialog, list));
  const int at = box.CurSel();
  return at < 0 ? std::string() : box.Text(at);
}

void Print(Hwnd dialog) {
  NetPositionOptions options;
  options.view = ChosenView(dialog);
  options.linesPerPage = GetDlgItemText(dialog, kNpLinesPerPageField);
  options.toFile = IsDlgButtonChecked(dialog, kNpToFile) == BST_CHECKED;
  options.outName = GetDlgItemText(dialog, kNpOutName);
  options.chosenClient = Current(dialog, kNpClientList);
  options.chosenScrip = Current(dialog, kNpScripList);
  options.outputFolder = Reports().outputFolder;
  DialogReportUi ui(dialog, kNpReply, [dialog](bool busy) { SetBusy(dialog, busy); });
  const std::optional<LoadedTradeFile>& loaded = Loaded();
  const RunResult result = RunNetPositionReport(loaded ? &*loaded : nullptr, options,
                                                FolderSinkOpener(options.outputFolder, "NETPOS"), ui);
  const std::string reply = GetDlgItemText(dialog, kNpReply);
  ResetDialog(dialog);
  SetDlgItemText(dialog, kNpLinesPerPageField, std::to_string(result.linesPerPage));
  SetDlgItemText(dialog, kNpReply, reply);
}

void CloseThroughMainWindow(Hwnd dialog) {
  SendMessage(GetWindow(dialog, GW_OWNER), WM_COMMAND, kNetPositionCommand, 0);
}

}  // namespace

intptr_t NetPositionDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ResetDialog(dialog);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_CLICKACTIVE) {
        BringWindowToTop(dialog);
        SetFocus(dialog);
      }
      return 0;
    case WM_CLOSE:
      CloseThroughMainWindow(dialog);
      return 1;
    case WM_DESTROY:
      Loaded().reset();
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kNpClientWise:
        case kNpScripWise:
        case kNpClientScrip:
        case kNpScripClient: ShowLists(dialog); return 1;
        case kNpToFile: ShowOutputName(dialog, kNpOutName, kNpOutNameLabel, true); return 1;
        case kNpToPrinter: ShowOutputName(dialog, kNpOutName, kNpOutNameLabel, false); return 1;
        case kNpLoad: LoadFile(dialog); return 1;
        case kNpPrint: Print(dialog); return 1;
        case kNpCancel:
          SetDlgItemText(dialog, kNpReply, "");
          ResetDialog(dialog);
          return 1;
        case IDCANCEL: CloseThroughMainWindow(dialog); return 1;
        default: return 0;
      }
    default:
      (void)lParam;
      return 0;
  }
}

}  // namespace dorvik
