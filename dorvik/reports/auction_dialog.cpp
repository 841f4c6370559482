/*
 * Runs the dialog that loads an auction file and prints one of five reports from it. Loading
 * stores the path and the lending flags in one static state; printing joins that state with the
 * controls' current values into an AuctionOptions and hands it to PrintAuctionReport. The chosen
 * report decides the file filter at load time and which sort keys are visible. Opening the dialog,
 * printing and cancelling all go through the same reset, which forgets the file, so each print
 * needs a fresh load.
 */
#include "dorvik/reports/auction_dialog.h"

#include <filesystem>
#include <fstream>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/auction_report.h"
#include "dorvik/reports/breakup_report.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// WS_GROUP on the first button of each radio set starts a new group, which keeps keyboard movement
// within one set. It must stay on the first button if a set is reordered.
const DialogTemplate AUCRPT{
    "AUCRPT",
    "Auction Report Printing",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 290, 210},
    DialogFont{},
    {
        dlg::PushButton("&LOAD FILE", kAuLoadFile, {10, 8, 60, 14}),
        dlg::GroupBox("Report To Print ", -1, {10, 30, 130, 76}),
        dlg::RadioButton("Money Statement", kAuMoney, {18, 42, 110, 10}, WS_GROUP),
        dlg::RadioButton("Delivery Statement", kAuDelivery, {18, 54, 110, 10}),
        dlg::RadioButton("Offer Status Statement", kAuOfferStatus, {18, 66, 110, 10}),
        dlg::RadioButton("BDA Details", kAuBda, {18, 78, 110, 10}),
        dlg::RadioButton("Rejected Entitlements", kAuEntitlements, {18, 90, 110, 10}),
        dlg::GroupBox("Print To", -1, {150, 30, 130, 52}),
        dlg::RadioButton("Printer", kAuToPrinter, {158, 42, 50, 10}, WS_GROUP),
        dlg::RadioButton("File", kAuToFile, {216, 42, 50, 10}),
        dlg::LText("OutFile Name", kAuOutNameLabel, {158, 60, 50, 10}),
        dlg::EditText(kAuOutName, {210, 58, 64, 12}),
        dlg::GroupBox("Sort By", -1, {10, 110, 130, 64}),
        dlg::RadioButton("Scrip Name", kAuSortScripName, {18, 122, 110, 10}, WS_GROUP),
        dlg::RadioButton("Scrip Code", kAuSortScripCode, {18, 134, 110, 10}),
        dlg::RadioButton("Member ID", kAuSortMemberId, {18, 146, 110, 10}),
        dlg::RadioButton("Opp Member ID", kAuSortOppMemberId, {18, 158, 110, 10}),
        dlg::LText("Lines Per Page", -1, {150, 92, 60, 10}),
        dlg::EditText(kAuLinesPerPage, {216, 90, 30, 12}),
        dlg::DefPushButton("&PRINT", kAuPrint, {150, 120, 60, 14}),
        dlg::PushButton("&CANCEL", kAuCancel, {220, 120, 60, 14}),
        dlg::LText("Reply :", -1, {10, 186, 30, 10}),
        dlg::EditText(kAuReply, {42, 184, 238, 14}, ES_READONLY),
    }};

namespace {

// Filled only after the chosen file has opened; put back to empty by the reset and when the window
// is destroyed.
struct AuctionDialogState {
  std::filesystem::path path;
  bool lendingFile = false, lendingAuctionFile = false;
};
// One instance for the whole process, so two such dialogs open at once would share the loaded
// file.
AuctionDialogState& AuctionChoice() {
  static AuctionDialogState state;
  return state;
}

constexpr int kAuctionKinds[] = {kAuMoney, kAuDelivery, kAuOfferStatus, kAuBda, kAuEntitlements};
constexpr int kAuctionSorts[] = {kAuSortScripName, kAuSortScripCode, kAuSortMemberId, kAuSortOppMemberId};
// Controls disabled while a print runs. The load button and the lines-per-page edit are not among
// them, which is why ResetAuctionDialog enables those two by name.
constexpr int kAuctionBusy[] = {kAuMoney,         kAuDelivery,      kAuOfferStatus,  kAuBda,
                         kAuEntitlements,  kAuToPrinter,     kAuToFile,       kAuSortScripName,
                         kAuSortScripCode, kAuSortMemberId,  kAuSortOppMemberId, kAuOutName,
                         kAuPrint,         kAuCancel};

// Money Statement is the fallback, so it has no entry in the list and is also the answer when
// nothing is checked.
AuctionKind CheckedKind(Hwnd dialog) {
  return CheckedChoice(dialog,
                       {std::pair{int(kAuDelivery), AuctionKind::kDelivery},
                        {int(kAuOfferStatus), AuctionKind::kOfferStatus},
                        {int(kAuBda), AuctionKind::kCloseOut},
                        {int(kAuEntitlements), AuctionKind::kEntitlements}},
                       AuctionKind::kMoney);
}

// Sets every button of the list, so exactly the one named by on ends up checked; an id outside the
// list clears them all.
void CheckOne(Hwnd dialog, const int* ids, size_t n, int on) {
  for (size_t i = 0; i < n; ++i) CheckDlgButton(dialog, ids[i], ids[i] == on ? BST_CHECKED : BST_UNCHECKED);
}

// The sort keys a kind offers, and its choice.
void ShowSortsOf(Hwnd dialog, AuctionKind kind) {
  // Close-out and entitlements offer no sort key at all; only delivery offers the two member keys.
  const bool scrip = kind == AuctionKind::kMoney || kind == AuctionKind::kDelivery || kind == AuctionKind::kOfferStatus;
  const bool member = kind == AuctionKind::kDelivery;
  Show(dialog, kAuSortScripName, scrip);
  Show(dialog, kAuSortScripCode, scrip);
  Show(dialog, kAuSortMemberId, member);
  Show(dialog, kAuSortOppMemberId, member);
  // Keeps a hidden key from staying in force: with Member ID chosen under Delivery, a click on
  // Money Statement returns the sort to Scrip Name. Switching to Delivery keeps the current key.
  if (kind != AuctionKind::kDelivery) CheckOne(dialog, kAuctionSorts, std::size(kAuctionSorts), kAuSortScripName);
}

// Leaves the Reply field alone, so the text from a finished print can still be read; the Cancel
// branch clears it itself.
void ResetAuctionDialog(Hwnd dialog) {
  AuctionChoice() = {};
  SetDlgItemText(dialog, kAuOutName, "");
  ShowOutputName(dialog, kAuOutName, kAuOutNameLabel, false);
  CheckDlgButton(dialog, kAuToPrinter, BST_CHECKED);
  CheckDlgButton(dialog, kAuToFile, BST_UNCHECKED);
  CheckOne(dialog, kAuctionKinds, std::size(kAuctionKinds), kAuMoney);
  ShowSortsOf(dialog, AuctionKind::kMoney);
  SetDlgItemText(dialog, kAuLinesPerPage, "40");
  SetWindowText(dialog, "AUCTION REPORT PRINTING");
  for (int id : kAuctionBusy) Enable(dialog, id, true);
  Enable(dialog, kAuLoadFile, true);
  Enable(dialog, kAuLinesPerPage, true);
  SetFocus(GetDlgItem(dialog, kAuLoadFile));
}

// The chosen file opens for binary reading.
bool OpenAuctionFile(const std::filesystem::path& path) { return static_cast<bool>(std::ifstream(path, std::ios::binary)); }

// Money breaks out to the final return, which also serves any value outside the enum. With no
// default label, compilers can warn when a new kind has no case.
int FilterOf(AuctionKind kind) {
  switch (kind) {
    case AuctionKind::kDelivery: return 2040;
    case AuctionKind::kOfferStatus: return 2041;
    case AuctionKind::kCloseOut: return 2043;
    case AuctionKind::kEntitlements: return 2044;
    case AuctionKind::kMoney: break;
  }
  return 2039;
}

// A cancelled selection or a file that does not open leaves the earlier state as it was.
void LoadAuctionDialogFile(Hwnd dialog) {
  SetDlgItemText(dialog, kAuReply, "");
  const FileChoice choice =
      LoadReportFile(kAuctionSelector, dialog, GetWindow(dialog, GW_OWNER), FilterOf(CheckedKind(dialog)));
  if (!choice.chosen) return;
  if (!OpenAuctionFile(choice.path)) {
    MessageBox(dialog, "Error in Loading Auction File", "PRINTING AUCTION REPORT", MB_ICONSTOP);
    SetDlgItemText(dialog, kAuReply, "Error in Loading Auction File");
    return;
  }
  AuctionChoice() = {choice.path, choice.flags.lendingFile, choice.flags.lendingAuctionFile};
  SetWindowText(dialog, "AUCTION PRINTING - " + choice.path.filename().string());
  // Stays disabled until the next reset, so changing to another file means printing or cancelling
  // first.
  Enable(dialog, kAuLoadFile, false);
  SetFocus(GetDlgItem(dialog, kAuPrint));
}

// The kind is read again here and may differ from the one that chose the filter, as its buttons
// stay enabled after loading. With no file loaded the path is passed on empty.
void PrintFromAuctionDialog(Hwnd dialog) {
  AuctionOptions o;
  o.path = AuctionChoice().path;
  o.lendingFile = AuctionChoice().lendingFile;
  o.lendingAuctionFile = AuctionChoice().lendingAuctionFile;
  o.kind = CheckedKind(dialog);
  o.sort = CheckedChoice(dialog,
                         {std::pair{int(kAuSortScripCode), AuctionSort::kScripCode},
                          {int(kAuSortMemberId), AuctionSort::kMemberId},
                          {int(kAuSortOppMemberId), AuctionSort::kOppMemberId}},
                         AuctionSort::kScripName);
  o.linesPerPage = GetDlgItemText(dialog, kAuLinesPerPage);
  o.toFile = IsChecked(dialog, kAuToFile);
  o.outName = GetDlgItemText(dialog, kAuOutName);
  o.outputFolder = Reports().outputFolder;
  o.runDate = BreakupRunDate();
  // The callback gets true to disable the listed controls and false to enable them again.
  DialogReportUi ui(dialog, kAuReply, [dialog](bool busy) {
    for (int id : kAuctionBusy) Enable(dialog, id, !busy);
  });
  PrintAuctionReport(o, FolderSinkOpener(o.outputFolder, "AUCTION"), ui);
  // Runs however the print ended, so a refused one also needs the file loaded again.
  ResetAuctionDialog(dialog);
}

}  // namespace

intptr_t AuctionReportDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  intptr_t result = 0;
  // The shared handler goes first; the messages it takes never reach the switch below.
  if (CommonReportDialogMessage(dialog, message, wParam, kAuctionCommand, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      ResetAuctionDialog(dialog);
      return 1;
    case WM_DESTROY:
      AuctionChoice() = {};
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      for (int kind : kAuctionKinds)
        if (id == kind) {
          // The buttons are set before ShowSortsOf, because CheckedKind reads the kind back from
          // them.
          CheckOne(dialog, kAuctionKinds, std::size(kAuctionKinds), kind);
          ShowSortsOf(dialog, CheckedKind(dialog));
          return 1;
        }
      switch (id) {
        // Both branches derive the name field's visibility from the button's state, not from which
        // one was clicked: it shows when output goes to a file.
        case kAuToPrinter: ShowOutputName(dialog, kAuOutName, kAuOutNameLabel, !IsChecked(dialog, kAuToPrinter)); return 1;
        case kAuToFile: ShowOutputName(dialog, kAuOutName, kAuOutNameLabel, IsChecked(dialog, kAuToFile)); return 1;
        case kAuLoadFile: LoadAuctionDialogFile(dialog); return 1;
        case kAuPrint: PrintFromAuctionDialog(dialog); return 1;
        // Puts the dialog back to its starting state and leaves the window open.
        case kAuCancel:
          SetDlgItemText(dialog, kAuReply, "");
          ResetAuctionDialog(dialog);
          return 1;
        default: return 0;
      }
    }
    default:
      return 0;
  }
}

Hwnd CreateAuctionReportDialog(Hwnd owner) { return CreateDialog(AUCRPT, owner, AuctionReportDlgProc); }

}  // namespace dorvik
