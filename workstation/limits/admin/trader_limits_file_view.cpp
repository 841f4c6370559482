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
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_controls.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_loading.h"

using namespace platform;

namespace {

// The panel's edits (the details window's template ids).
constexpr int kGrossBuyEdit = 366, kGrossSellEdit = 368, kNetValueEdit = 2281, kTolerableLossEdit = 9301;
constexpr int kSingleQtyEdit = 2590, kSingleValueEdit = 2591, kNetBuyQtyEdit = 2588, kNetSellQtyEdit = 2589;
constexpr int kTraderEdit = 328, kNameEdit = 468, kBranchEdit = 9302, kGroupEdit = 9303;
constexpr int kUnrestrictedQtyBox = 365, kUnrestrictedGroupBox = 367;
constexpr int kPanelEdits[] = {kTraderEdit,    kNameEdit,      kBranchEdit,        kGroupEdit,
                               kGrossBuyEdit,  kGrossSellEdit, kNetValueEdit,      kTolerableLossEdit,
                               kSingleQtyEdit, kSingleValueEdit, kNetBuyQtyEdit,   kNetSellQtyEdit};
constexpr int kRightsBoxes[] = {kRightsUnrestrictedBox, kRightsScripMasterBox, kRightsSlbBox,     kRightsOddLotBox,
                                kRightsBasketBox,       kRightsAvmBox,         kRightsStopLossBox, kRights6A7ABox,
                                kRightsMemberQueryBox,  kRightsClientRegBox,   kRightsAuctionBox, kRightsClientRectifyBox,
                                kRightsExerciseBox,     kRightsBlockDealBox};
constexpr int kElevenRights[] = {kRightsOddLotBox,      kRightsBasketBox,    kRightsAvmBox,       kRightsMemberQueryBox,
                                 kRightsClientRegBox,   kRights6A7ABox,      kRightsBlockDealBox, kRightsAuctionBox,
                                 kRightsStopLossBox,    kRightsClientRectifyBox, kRightsExerciseBox};
constexpr int kFileButtons[] = {kDetailsLoadFileButton, kDetailsModifyButton, kDetailsDeleteButton,
                                kDetailsSubmitFileButton};
constexpr int kHostControls[] = {kDetailsResetPassWdButton, kDetailsExportButton, kDetailsBranchFilter,
                                 kDetailsGroupFilter,       kDetailsTraderFilter, kDetailsSearchButton,
                                 kDetailsRefreshButton,     9258, 9259, 9260,
                                 kDetailsApplyButton,       kDetailsSuspendButton, kDetailsActivateButton};

ListView List(Hwnd w) { return ListView(GetDlgItem(w, kDetailsList)); }
void Reply(Hwnd w, std::string_view text) { SetDlgItemText(w, kDetailsReplyLine, text); }

void Show(Hwnd w, int id, bool show) {
  const Hwnd control = GetDlgItem(w, id);
  ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  EnableWindow(control, show);
}

void ListFileRows(Hwnd w) {
  const TraderLimitTables& t = TraderLimitTablesState();
  const ListView list = List(w);
  list.DeleteAllItems();
  for (int i = 0; i < t.fileCount; ++i) list.InsertCallbackItem(i, LParam(i));
}

void EnableCommands(Hwnd w, bool enable) {
  for (int id : kFileButtons) EnableWindow(GetDlgItem(w, id), enable);
  EnableWindow(GetDlgItem(w, kDetailsTabs), enable);
  if (HMenu menu = GetSystemMenu(w, false))
    EnableMenuItem(menu, kSystemSaveTraderLimits, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

std::string Text(Hwnd w, int id) { return GetDlgItemText(w, id); }
bool Ticked(Hwnd w, int id) { return IsDlgButtonChecked(w, id) == BST_CHECKED; }

// After a change of the file rows: the panel emptied, the select-all state left.
void ClearFileDetails(Hwnd w) {
  for (int id : kPanelEdits) SetDlgItemText(w, id, "");
  SetDlgItemText(w, kDetailsSelectAllButton, "S&elect All");
}

// At most this many selected traders are deleted at once.
constexpr size_t kMostDeletedTraders = 1000;

}  // namespace

void InitLimitsTabs(Hwnd w) {
  const TabControl tabs(GetDlgItem(w, kDetailsTabs));
  tabs.InsertItem(0, "Trader Limits");
  tabs.InsertItem(1, "Load from file");
  tabs.SetCurSel(0);
}

void SwitchLimitsTab(Hwnd w) {
  TraderLimitTables& t = TraderLimitTablesState();
  const bool file = TabControl(GetDlgItem(w, kDetailsTabs)).CurSel() == 1;
  const ListView list = List(w);
  list.Select(-1, false);
  SetDlgItemText(w, kDetailsSelectAllButton, "S&elect All");
  t.searchView = false;
  t.fileView = file;
  Reply(w, "");
  for (int id : kHostControls) Show(w, id, !file);
  for (int id : kFileButtons) Show(w, id, file);
  for (int id : kRightsBoxes) Show(w, id, file);
  EnableWindow(GetDlgItem(w, kRightsAvmBox), false);  // always 'Y' in a loaded row
  for (int id : {kUnrestrictedQtyBox, kUnrestrictedGroupBox}) EnableWindow(GetDlgItem(w, id), file);
  // The panel is read-only in the host view and the form of "&Modify " in
  // the file view.
  for (int id : kPanelEdits) {
    SetDlgItemText(w, id, "");
    EnableWindow(GetDlgItem(w, id), file);
    SendMessage(GetDlgItem(w, id), EM_SETREADONLY, file ? 0 : 1, 0);
  }
  for (int id : {kDetailsBranchFilter, kDetailsGroupFilter, kDetailsTraderFilter})
    SendMessage(GetDlgItem(w, id), CB_SETCURSEL, 0, 0);
  if (file) {
    ListFileRows(w);
    SetFocus(list.Handle());
    return;
  }
  list.DeleteAllItems();
  EnableLimitEditControls(w);
  // A submission changed the host's rows: they are downloaded again.
  if (TakeFileSubmittedMark()) {
    if (!SendLimitsDownloadRequest()) {
      MessageBox(w, "Unable to send Refresh Request", "Error!", MB_OK);
      EnableFileControls(w, true);
    }
    return;
  }
  for (int i = 0; i < t.nextRow; ++i) list.InsertCallbackItem(i, LParam(i));
  SetFocus(GetDlgItem(w, kDetailsBranchFilter));
}

int LoadTraderLimitsFile(Hwnd w) {
  char name[1024] = {};
  OpenFileName ofn;
  ofn.hwndOwner = w;
  ofn.lpstrFilter = "Data Files(*.CSV)\0*.CSV\0Data Files(*.TRD)\0*.TRD\0\0";
  ofn.nFilterIndex = 2;  // the export's own form
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = "Load File";
  const auto install = TraderAdminServiceHooks().installFolder;
  const std::string user = ((install ? install() : std::filesystem::path(".")) / "User").string();
  ofn.lpstrInitialDir = user.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetOpenFileName(&ofn)) return 0;
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    MessageBox(w, "Failure finding specified file", "Trader Limit", MB_OK);
    return 0;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const bool trd = ofn.nFilterIndex == 2;
  ResetFileSubmission();

  EnableCommands(w, false);
  CreateLoadFileErrorsBox(w, [w] { EnableCommands(w, true); });
  std::vector<std::string> errors;
  int dataLines = 0;
  const std::string reply = LoadTraderLimitsIntoFileTable(text.str(), trd, &errors, &dataLines);
  for (const std::string& error : errors) AddLoadFileError(error);
  if (!errors.empty()) {
    SetLoadFileTotals(dataLines, static_cast<int>(errors.size()), 0);
  } else {
    CloseLoadFileErrorsBox();  // re-enables the commands
    SetFocus(w);
  }
  ListFileRows(w);
  Reply(w, reply);
  return 1;
}

void ModifyLoadedRowsCommand(Hwnd w) {
  Reply(w, "");
  TraderLimitTables& t = TraderLimitTablesState();
  if (t.fileCount <= 0) {
    Reply(w, "No File Loaded");
    return;
  }
  if (Text(w, kTraderEdit).empty()) {
    Reply(w, "No record selected");
    return;
  }
  const ListView list = List(w);
  std::vector<int> rows;
  for (int item : list.SelectedItems()) rows.push_back(static_cast<int>(list.ItemData(item)));
  LoadedRowsForm f;
  f.unrestrictedRights = Ticked(w, kRightsUnrestrictedBox);
  f.scripMasterDownload = Ticked(w, kRightsScripMasterBox);
  f.slb = Ticked(w, kRightsSlbBox);
  f.oddLot = Ticked(w, kRightsOddLotBox);
  f.basket = Ticked(w, kRightsBasketBox);
  f.avmScrips = Ticked(w, kRightsAvmBox);
  f.blockDeal = Ticked(w, kRightsBlockDealBox);
  f.stopLoss = Ticked(w, kRightsStopLossBox);
  f.sixA7A = Ticked(w, kRights6A7ABox);
  f.memberQuery = Ticked(w, kRightsMemberQueryBox);
  f.clientRegistration = Ticked(w, kRightsClientRegBox);
  f.auction = Ticked(w, kRightsAuctionBox);
  f.clientRectify = Ticked(w, kRightsClientRectifyBox);
  f.exercise = Ticked(w, kRightsExerciseBox);
  f.unrestrictedNetQty = Ticked(w, kUnrestrictedQtyBox);
  f.unrestrictedGroup = Ticked(w, kUnrestrictedGroupBox);
  f.trader = Text(w, kTraderEdit);
  f.name = Text(w, kNameEdit);
  f.grossBuy = Text(w, kGrossBuyEdit);
  f.grossSell = Text(w, kGrossSellEdit);
  f.netValue = Text(w, kNetValueEdit);
  f.netBuyQty = Text(w, kNetBuyQtyEdit);
  f.netSellQty = Text(w, kNetSellQtyEdit);
  f.singleOrderQty = Text(w, kSingleQtyEdit);
  f.singleOrderValue = Text(w, kSingleValueEdit);
  f.tolerableLoss = Text(w, kTolerableLossEdit);
  f.branch = Text(w, kBranchEdit);
  f.group = Text(w, kGroupEdit);
  std::span<TraderLimitRecord> table(t.fileRows.data(), static_cast<size_t>(std::max(t.fileCount, 0)));
  const ModifyOutcome out = ModifyLoadedRows(f, rows, table, [](int32_t trader) { return FindTraderRow(trader, 0) >= 0; });
  for (int i = 0; i < out.beeps; ++i) MessageBeep(MB_OK);
  if (!out.written) {
    Reply(w, out.reply);
    return;
  }
  ResetFileSubmission();
  ListFileRows(w);
  ClearFileDetails(w);
  Reply(w, "Data Modified");
}

void DeleteLoadedRowCommand(Hwnd w) {
  TraderLimitTables& t = TraderLimitTablesState();
  if (t.fileCount <= 0) {
    Reply(w, "No File Loaded");
    return;
  }
  const ListView list = List(w);
  const std::vector<int> selected = list.SelectedItems();
  if (selected.empty()) {
    Reply(w, "No record selected");
    return;
  }
  // Every file row of each selected item's trader goes.
  std::vector<int32_t> traders;
  for (int item : selected) {
    if (traders.size() == kMostDeletedTraders) break;
    const int row = static_cast<int>(list.ItemData(item));
    if (row >= 0 && row < t.fileCount) traders.push_back(t.fileRows[size_t(row)].traderId);
  }
  for (int32_t trader : traders)
    for (int row = t.fileCount - 1; row >= 0; --row)
      if (t.fileRows[size_t(row)].traderId == trader) DeleteLoadedRow(row);
  ResetFileSubmission();
  ListFileRows(w);
  list.Select(-1, false);
  ClearFileDetails(w);
  Reply(w, std::to_string(selected.size()) + " Records successfully deleted");
}

void UnrestrictedRightsClicked(Hwnd w) {
  const bool all = Ticked(w, kRightsUnrestrictedBox);
  for (int id : kElevenRights) {
    if (all) CheckDlgButton(w, id, BST_UNCHECKED);
    EnableWindow(GetDlgItem(w, id), !all && id != kRightsAvmBox);
  }
  Reply(w, "");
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
  for (auto [id, flag] : boxes) CheckDlgButton(w, id, flag == 'Y' ? BST_CHECKED : BST_UNCHECKED);
  if (r.singleOrderQty == -1) SetDlgItemText(w, kSingleQtyEdit, "-1");
  if (r.singleOrderValue == -1) SetDlgItemText(w, kSingleValueEdit, "-1");
  UnrestrictedRightsClicked(w);
}
