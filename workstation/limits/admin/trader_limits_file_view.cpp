/*
 * Runs one dialog list over two tables: the host's rows on tab 0 and the rows of a loaded file on
 * tab 1. List items carry a table index as item data, and the commands use it to get from a
 * selected item back to its row. Loading, modifying and deleting therefore share one pattern:
 * change the file table, call ResetFileSubmission, and fill the list again. The panel's edits and
 * rights boxes serve as the input form in the file view, and SwitchLimitsTab swaps the controls
 * that belong to each tab.
 */
#include "workstation/limits/admin/trader_limits_file_view.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/file_submit_run.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/limits/admin/loaded_rows_modify.h"
#include "workstation/limits/admin/trader_admin_helpers.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_controls.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_loading.h"

using namespace platform;

namespace {

// Handled as one group: emptied after a change of the rows, and switched between read-only and
// editable with the tab.
constexpr int kPanelEdits[] = {kPanelTrader,    kPanelName,        kPanelBranch,    kPanelGroup,
                               kPanelGrossBuy,  kPanelGrossSell,   kPanelNetValue,  kPanelTolerableLoss,
                               kPanelSingleQty, kPanelSingleValue, kPanelNetBuyQty, kPanelNetSellQty};
constexpr int kRightsBoxes[] = {kRightsUnrestrictedBox, kRightsScripMasterBox, kRightsSlbBox,     kRightsOddLotBox,
                                kRightsBasketBox,       kRightsAvmBox,         kRightsStopLossBox, kRights6A7ABox,
                                kRightsMemberQueryBox,  kRightsClientRegBox,   kRightsAuctionBox, kRightsClientRectifyBox,
                                kRightsExerciseBox,     kRightsBlockDealBox};
// The rights that "unrestricted" takes over. The other three of the fourteen boxes (unrestricted
// itself, scrip master and SLB) stay usable whatever its state.
constexpr int kFileViewElevenRights[] = {kRightsOddLotBox,        kRightsBasketBox,    kRightsAvmBox,
                                         kRightsMemberQueryBox,   kRightsClientRegBox, kRights6A7ABox,
                                         kRightsBlockDealBox,     kRightsAuctionBox,   kRightsStopLossBox,
                                         kRightsClientRectifyBox, kRightsExerciseBox};
constexpr int kFileViewButtons[] = {kDetailsLoadFileButton, kDetailsModifyButton, kDetailsDeleteButton,
                                    kDetailsSubmitFileButton};
// Shown exactly when kFileViewButtons are hidden; a control that belongs to one view must be in
// one of these two lists.
constexpr int kHostControls[] = {kDetailsResetPassWdButton, kDetailsExportButton, kDetailsBranchFilter,
                                 kDetailsGroupFilter,       kDetailsTraderFilter, kDetailsSearchButton,
                                 kDetailsRefreshButton,     9258, 9259, 9260,
                                 kDetailsApplyButton,       kDetailsSuspendButton, kDetailsActivateButton};

// Hiding a window does not disable it, so both states are set together. The other side is that
// showing a control also enables it, and one that must stay disabled has to be disabled again
// afterwards.
void Show(Hwnd w, int id, bool show) {
  const Hwnd control = GetDlgItem(w, id);
  ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  EnableWindow(control, show);
}

// Item i stands for file row i. Run this after each change to the file table, or items would point
// at rows that have moved or gone.
void ListFileRows(Hwnd w) {
  const TraderLimitTables& t = TraderLimitTablesState();
  const ListView list = DetailsList(w);
  list.DeleteAllItems();
  for (int i = 0; i < t.fileCount; ++i) list.InsertCallbackItem(i, LParam(i));
}

// The tab control is included, so the view cannot be switched while the commands are off, and so
// is the save command in the system menu.
void EnableCommands(Hwnd w, bool enable) {
  for (int id : kFileViewButtons) EnableWindow(GetDlgItem(w, id), enable);
  EnableWindow(GetDlgItem(w, kDetailsTabs), enable);
  // With false, GetSystemMenu hands back the window's own menu instead of resetting it to the
  // default.
  if (HMenu menu = GetSystemMenu(w, false))
    EnableMenuItem(menu, kSystemSaveTraderLimits, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

std::string Text(Hwnd w, int id) { return GetDlgItemText(w, id); }

// After a change of the file rows: the panel emptied, the select-all state left.
void ClearFileDetails(Hwnd w) {
  for (int id : kPanelEdits) SetDlgItemText(w, id, "");
  SetDlgItemText(w, kDetailsSelectAllButton, "S&elect All");
}

// At most this many selected traders are deleted at once.
constexpr size_t kMostDeletedTraders = 1000;

}  // namespace

// The positions matter: SwitchLimitsTab takes index 1 as the file view.
void InitLimitsTabs(Hwnd w) {
  const TabControl tabs(GetDlgItem(w, kDetailsTabs));
  tabs.InsertItem(0, "Trader Limits");
  tabs.InsertItem(1, "Load from file");
  tabs.SetCurSel(0);
}

void SwitchLimitsTab(Hwnd w) {
  TraderLimitTables& t = TraderLimitTablesState();
  const bool file = TabControl(GetDlgItem(w, kDetailsTabs)).CurSel() == 1;
  const ListView list = DetailsList(w);
  list.Select(-1, false);
  SetDlgItemText(w, kDetailsSelectAllButton, "S&elect All");
  // A search result does not survive a change of tab; the host view comes back with the main rows
  // from 0 up to nextRow.
  t.searchView = false;
  t.fileView = file;
  DetailsReply(w, "");
  for (int id : kHostControls) Show(w, id, !file);
  for (int id : kFileViewButtons) Show(w, id, file);
  for (int id : kRightsBoxes) Show(w, id, file);
  // Has to follow the loop above, because Show has just enabled this box with the others.
  EnableWindow(GetDlgItem(w, kRightsAvmBox), false);  // always 'Y' in a loaded row
  for (int id : {kPanelUnrestrictedQty, kPanelUnrestrictedGroup}) EnableWindow(GetDlgItem(w, id), file);
  // The panel is read-only in the host view and the form of "&Modify " in
  // the file view.
  for (int id : kPanelEdits) {
    SetDlgItemText(w, id, "");
    EnableWindow(GetDlgItem(w, id), file);
    SendMessage(GetDlgItem(w, id), EM_SETREADONLY, file ? 0 : 1, 0);
  }
  for (int id : {kDetailsBranchFilter, kDetailsGroupFilter, kDetailsTraderFilter})
    SendMessage(GetDlgItem(w, id), CB_SETCURSEL, 0, 0);
  // This path returns before the submission mark is looked at, so a submission made in the file
  // view is still noticed on the way back to the host view.
  if (file) {
    ListFileRows(w);
    SetFocus(list.Handle());
    return;
  }
  list.DeleteAllItems();
  EnableLimitEditControls(w);
  // A submission changed the host's rows: they are downloaded again.
  if (TakeFileSubmittedMark()) {
    // When the request goes out, the list stays empty here and the old rows are not shown again.
    // When it fails, the user is told and the controls are enabled.
    if (!SendLimitsDownloadRequest()) {
      MessageBox(w, "Unable to send Refresh Request", "Error!", MB_OK);
      EnableFileControls(w, true);
    }
    return;
  }
  for (int i = 0; i < t.nextRow; ++i) list.InsertCallbackItem(i, LParam(i));
  SetFocus(GetDlgItem(w, kDetailsBranchFilter));
}

// Nothing in the file table or the submission state changes until a file has been picked and
// opened, so both results of 0 leave the earlier file in place.
int LoadTraderLimitsFile(Hwnd w) {
  // Must start as an empty string: the dialog takes the buffer's first content as the preset file
  // name.
  char name[1024] = {};
  OpenFileName ofn;
  ofn.hwndOwner = w;
  ofn.lpstrFilter = "Data Files(*.CSV)\0*.CSV\0Data Files(*.TRD)\0*.TRD\0\0";
  // Filter indexes count from 1, so 2 is the TRD pair.
  ofn.nFilterIndex = 2;  // the export's own form
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = "Load File";
  const auto install = TraderAdminServiceHooks().installFolder;
  // Kept in a named string because ofn stores just the pointer, which must stay valid until the
  // dialog returns.
  const std::string user = ((install ? install() : std::filesystem::path(".")) / "User").string();
  ofn.lpstrInitialDir = user.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetOpenFileName(&ofn)) return 0;
  // Binary mode hands the line ends to the parser as they are in the file.
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    MessageBox(w, "Failure finding specified file", "Trader Limit", MB_OK);
    return 0;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The chosen filter decides the format, not the file name: a .CSV name typed under the TRD
  // filter is read as TRD.
  const bool trd = ofn.nFilterIndex == 2;
  ResetFileSubmission();

  EnableCommands(w, false);
  // The commands are already off at this point, and closing the box turns them on again. With
  // errors the box stays open, so the commands wait until the user closes it.
  CreateLoadFileErrorsBox(w, [w] { EnableCommands(w, true); });
  std::vector<std::string> errors;
  int dataLines = 0;
  const std::string reply = LoadTraderLimitsIntoFileTable(text.str(), trd, &errors, &dataLines);
  for (const std::string& error : errors) AddLoadFileError(error);
  // Ten data lines with two errors pass 10 and 2 to the totals.
  if (!errors.empty()) {
    SetLoadFileTotals(dataLines, static_cast<int>(errors.size()), 0);
  } else {
    CloseLoadFileErrorsBox();  // re-enables the commands
    SetFocus(w);
  }
  // Done with or without errors, so the list shows what the table now holds.
  ListFileRows(w);
  DetailsReply(w, reply);
  return 1;
}

// Collects the form and the selected rows, and leaves the checking and writing to
// ModifyLoadedRows. An empty table and an empty trader field are refused before that.
void ModifyLoadedRowsCommand(Hwnd w) {
  DetailsReply(w, "");
  TraderLimitTables& t = TraderLimitTablesState();
  if (t.fileCount <= 0) {
    DetailsReply(w, "No File Loaded");
    return;
  }
  if (Text(w, kPanelTrader).empty()) {
    DetailsReply(w, "No record selected");
    return;
  }
  const ListView list = DetailsList(w);
  std::vector<int> rows;
  // Item positions are turned into table rows, since the writer indexes the file table.
  for (int item : list.SelectedItems()) rows.push_back(static_cast<int>(list.ItemData(item)));
  LoadedRowsForm f;
  f.unrestrictedRights = BoxTicked(w, kRightsUnrestrictedBox);
  f.scripMasterDownload = BoxTicked(w, kRightsScripMasterBox);
  f.slb = BoxTicked(w, kRightsSlbBox);
  f.oddLot = BoxTicked(w, kRightsOddLotBox);
  f.basket = BoxTicked(w, kRightsBasketBox);
  f.avmScrips = BoxTicked(w, kRightsAvmBox);
  f.blockDeal = BoxTicked(w, kRightsBlockDealBox);
  f.stopLoss = BoxTicked(w, kRightsStopLossBox);
  f.sixA7A = BoxTicked(w, kRights6A7ABox);
  f.memberQuery = BoxTicked(w, kRightsMemberQueryBox);
  f.clientRegistration = BoxTicked(w, kRightsClientRegBox);
  f.auction = BoxTicked(w, kRightsAuctionBox);
  f.clientRectify = BoxTicked(w, kRightsClientRectifyBox);
  f.exercise = BoxTicked(w, kRightsExerciseBox);
  f.unrestrictedNetQty = BoxTicked(w, kPanelUnrestrictedQty);
  f.unrestrictedGroup = BoxTicked(w, kPanelUnrestrictedGroup);
  f.trader = Text(w, kPanelTrader);
  f.name = Text(w, kPanelName);
  f.grossBuy = Text(w, kPanelGrossBuy);
  f.grossSell = Text(w, kPanelGrossSell);
  f.netValue = Text(w, kPanelNetValue);
  f.netBuyQty = Text(w, kPanelNetBuyQty);
  f.netSellQty = Text(w, kPanelNetSellQty);
  f.singleOrderQty = Text(w, kPanelSingleQty);
  f.singleOrderValue = Text(w, kPanelSingleValue);
  f.tolerableLoss = Text(w, kPanelTolerableLoss);
  f.branch = Text(w, kPanelBranch);
  f.group = Text(w, kPanelGroup);
  // Covers just the fileCount rows in use. It is a view and not a copy, so changes made through it
  // land directly in the file table.
  std::span<TraderLimitRecord> table(t.fileRows.data(), static_cast<size_t>(std::max(t.fileCount, 0)));
  // The test lets the writer ask whether a trader is among the host's rows without knowing those
  // tables.
  const ModifyOutcome out = ModifyLoadedRows(f, rows, table, [](int32_t trader) { return FindTraderRow(trader, 0) >= 0; });
  for (int i = 0; i < out.beeps; ++i) MessageBeep(MB_OK);
  // A refusal leaves the panel as typed, so the user can correct the entry and try again.
  if (!out.written) {
    DetailsReply(w, out.reply);
    return;
  }
  ResetFileSubmission();
  ListFileRows(w);
  ClearFileDetails(w);
  DetailsReply(w, "Data Modified");
}

// Works by trader and not by row: if trader 7 has three rows in the file and one is selected, all
// three go.
void DeleteLoadedRowCommand(Hwnd w) {
  TraderLimitTables& t = TraderLimitTablesState();
  if (t.fileCount <= 0) {
    DetailsReply(w, "No File Loaded");
    return;
  }
  const ListView list = DetailsList(w);
  const std::vector<int> selected = list.SelectedItems();
  if (selected.empty()) {
    DetailsReply(w, "No record selected");
    return;
  }
  // Every file row of each selected item's trader goes.
  std::vector<int32_t> traders;
  // The ids are gathered before anything is deleted, because a deletion can change which row an
  // item's index stands for.
  for (int item : selected) {
    if (traders.size() == kMostDeletedTraders) break;
    const int row = static_cast<int>(list.ItemData(item));
    if (row >= 0 && row < t.fileCount) traders.push_back(t.fileRows[size_t(row)].traderId);
  }
  // Going from the last row down, a removal cannot shift a row that is still to be looked at. A
  // trader selected twice finds nothing left the second time.
  for (int32_t trader : traders)
    for (int row = t.fileCount - 1; row >= 0; --row)
      if (t.fileRows[size_t(row)].traderId == trader) DeleteLoadedRow(row);
  ResetFileSubmission();
  ListFileRows(w);
  list.Select(-1, false);
  ClearFileDetails(w);
  DetailsReply(w, std::to_string(selected.size()) + " Records successfully deleted");
}

// Ticking clears the eleven boxes for good: unticking enables them again but does not bring the
// earlier ticks back.
void UnrestrictedRightsClicked(Hwnd w) {
  const bool all = BoxTicked(w, kRightsUnrestrictedBox);
  for (int id : kFileViewElevenRights) {
    if (all) CheckDlgButton(w, id, BST_UNCHECKED);
    // The AVM box fails this test in both states and so stays disabled.
    EnableWindow(GetDlgItem(w, id), !all && id != kRightsAvmBox);
  }
  DetailsReply(w, "");
}

void FillLoadedRowPanel(Hwnd w, const TraderLimitRecord& r) {
  const std::pair<int, char> boxes[] = {
      {kRightsUnrestrictedBox, r.unrestrictedRights}, {kRightsScripMasterBox, r.scripMasterDownload},
      {kRightsSlbBox, r.slb},                         {kRightsOddLotBox, r.oddLot},
      {kRightsBasketBox, r.basket},                   {kRightsAvmBox, r.avmScrips},
      {kRightsStopLossBox, r.stopLoss},               {kRights6A7ABox, r.sixA7A},
      {kRightsMemberQueryBox, r.memberQuery},         {kRightsClientRegBox, r.clientRegistration},
      {kRightsAuctionBox, r.auction},                 {kRightsClientRectifyBox, r.clientRectify},
      {kRightsExerciseBox, r.exercise},               {kRightsBlockDealBox, r.blockDeal}};
  // Just 'Y' counts as granted; any other character, a zero byte included, unticks the box.
  for (auto [id, flag] : boxes) CheckDlgButton(w, id, flag == 'Y' ? BST_CHECKED : BST_UNCHECKED);
  // Only -1 is written here; with any other value the field keeps the text it has.
  if (r.singleOrderQty == -1) SetDlgItemText(w, kPanelSingleQty, "-1");
  if (r.singleOrderValue == -1) SetDlgItemText(w, kPanelSingleValue, "-1");
  // Comes last, after the ticks are set: it brings the enabled states in line with the row, and
  // for an unrestricted row it clears the eleven ticks set just above.
  UnrestrictedRightsClicked(w);
}
