// "Trader Limit Details" (TRADELIMITALL, position ADMTLIMITALL): every
// trader's limits and rights, downloaded from the host (22003: reply 1656,
// pages 1660, end 1661), listed in 29 columns, exported, and the way to the
// password reset.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/files/atomic_rewrite.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/admin/admin_requests.h"
#include "workstation/limits/admin/apply_limits_run.h"
#include "workstation/limits/admin/file_submit_run.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_controls.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_files.h"
#include "workstation/limits/admin/trader_limits_file_view.h"
#include "workstation/limits/admin/trader_suspension.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

// An entry's place in this table is the column number TraderLimitCellText switches on, so an entry
// inserted or moved here alone would put headings over the wrong values. Columns 4, 8, 12 and 15
// have width 0: they take no room on screen but keep the numbering whole.
constexpr platform::ListColumnSpec kColumns[29] = {
    {"Trader", 50, false},     {"Name", 55, false},         {"URTrdRights", 60, true}, {"ScripMasDnload", 55, true},
    {"SLB", 0, true},          {"ActiveStatus", 45, true},  {"Oddlot", 55, true},      {"Basket", 55, true},
    {"AVMTrd", 0, true},       {"Stoploss", 55, true},      {"6A7A", 55, true},        {"MemQuery", 55, true},
    {"CliReg", 0, true},       {"Auction", 55, true},       {"ClientRectify", 50, true}, {"Reserved", 0, true},
    {"BlockDeal", 60, true},   {"GrBuy", 75, true},         {"GrSell", 75, true},      {"NetVal", 75, true},
    {"NetBuyQty", 90, true},   {"NetSellQty", 75, true},    {"SingleOrdQty", 75, true}, {"SingleOrdVal", 75, true},
    {"TrdGrp", 45, false},     {"Branch", 55, false},       {"URQtyLmt", 75, true},    {"URGrpLmt", 75, true},
    {"TolLoss(Rs)", 75, true}};
// The column numbers of kColumns from left to right: Branch (25) and TrdGrp (24) come first, then
// Trader (0). Each of the 29 numbers appears once, and a new column needs its number here too.
// Only the display moves; the list still asks for cells by the original number.
const std::vector<int> kDisplayOrder = {25, 24, 0, 1, 5, 17, 18, 19, 22, 23, 28, 20, 21, 26, 27,
                                        2,  3,  4, 6, 7, 8,  9,  10, 11, 12, 13, 14, 15, 16};

// One instance serves the whole program and outlives the window. When the window is destroyed only
// `window` goes back to 0, so `downloaded` and `traderIds` still answer for the last complete
// download.
struct DetailsState {
  Hwnd window = 0;
  bool downloaded = false;
  bool selectAll = false;
  int shownRow = -1;
  // Replaced only after a download's counts have matched; a failed download leaves the former ids
  // in place.
  std::vector<int32_t> traderIds;
};
DetailsState& D() {
  static DetailsState state;
  return state;
}

// List and Reply work on D().window, so they are of use only between SetUp, which stores the
// handle, and WM_DESTROY, which sets it back to 0.
ListView List() { return ListView(GetDlgItem(D().window, kDetailsList)); }
void Reply(std::string_view text) { SetDlgItemText(D().window, kDetailsReplyLine, text); }

// The lock for a download. Here it covers the password reset, the export and the tabs; unlike
// EnableDetailsCommandGroups it leaves the panel's edits and the Apply, Suspend and Activate
// buttons alone.
void EnableCommandGroups(bool enable) {
  if (TraderAdminServiceHooks().enableOrderWindowButtons) TraderAdminServiceHooks().enableOrderWindowButtons(enable);
  if (TraderAdminServiceHooks().enableTradeLimitsButtons) TraderAdminServiceHooks().enableTradeLimitsButtons(enable);
  for (int id : {kDetailsResetPassWdButton, kDetailsExportButton, kDetailsTabs})
    EnableWindow(GetDlgItem(D().window, id), enable);
}

// Unlike ClearTraderLimitFields, this leaves the ticks of the rights boxes as they are.
void ClearFields(Hwnd w) {
  for (int id :
       {kPanelTrader, kPanelName, kPanelBranch, kPanelGroup, kPanelGrossBuy, kPanelGrossSell, kPanelNetValue,
        kPanelSingleQty, kPanelSingleValue, kPanelNetBuyQty, kPanelNetSellQty, kPanelTolerableLoss, kDetailsReplyLine})
    SetDlgItemText(w, id, "");
  CheckDlgButton(w, kPanelUnrestrictedQty, 0);
  CheckDlgButton(w, kPanelUnrestrictedGroup, 0);
}

// Replaces the items and selects the first. Setting the selection by message sends no
// CBN_SELCHANGE, so a filter handler can refill another filter without setting off that filter's
// handler, and must itself refill every list that depends on it.
void FillCombo(int id, const std::vector<std::string>& items) {
  const Hwnd combo = GetDlgItem(D().window, id);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(item.c_str()));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
}

std::string ComboText(int id) { return GetDlgItemText(D().window, id); }

// Rows carry no text, only their index as lParam. The list asks for each cell through
// LVN_GETDISPINFO, so `count` must not exceed the rows of the current view; a row beyond it would
// stay empty.
void ListRows(int count) {
  const ListView list = List();
  list.DeleteAllItems();
  for (int i = 0; i < count; ++i) list.InsertCallbackItem(i, LParam(i));
}

void ResetFilters() {
  FillCombo(kDetailsBranchFilter, BranchChoices());
  FillCombo(kDetailsGroupFilter, GroupChoices(kAllChoice));
  FillCombo(kDetailsTraderFilter, TraderChoices(kAllChoice, kAllChoice));
}

// Closes by destroying: the list and panel are emptied, the tables freed, and the focus handed to
// the trade limits window if that is visible. "&ShowAll" is enabled last so the window can be
// opened again.
void CloseWindow() {
  Hwnd w = D().window;
  // The list goes before the tables, so that no row is left asking for a record that has been
  // freed.
  List().DeleteAllItems();
  ShowWindow(w, SW_HIDE);
  ClearFields(w);
  FreeTraderLimitTables();
  if (TraderAdminServiceHooks().tradeLimitsWindow && TraderAdminServiceHooks().tradeLimitsWindow() != 0 &&
      IsWindowVisible(TraderAdminServiceHooks().tradeLimitsWindow()))
    SetFocus(TraderAdminServiceHooks().tradeLimitsWindow());
  // WM_DESTROY is handled inside this call, and it sets D().window to 0. Nothing after this line
  // may use List or Reply, and the handle had to be copied to `w` beforehand.
  DestroyWindow(w);
  ClearSuspensionFlags();
  if (TraderAdminServiceHooks().enableShowAll) TraderAdminServiceHooks().enableShowAll(true);
}

// Starts a fresh download: leaves any search, refills the filters, renews the tables and sends
// request 22003. The records arrive later as window messages, and the commands locked at the end
// are released by OnDownloadEnd or DownloadFailed.
void StartDownload(WParam wParam) {
  Hwnd w = D().window;
  TraderLimitTables& t = TraderLimitTablesState();
  t.searchView = false;
  ResetFilters();
  // 4 is the risk monitor's hidden download, so the window is not brought up; other values show it
  // first.
  if (wParam != 4) {
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
  }
  FreeTraderLimitTables();
  // Without tables no request is sent, since its pages would have nowhere to go.
  if (!AllocTraderLimitTables()) return;
  Reply(" Please Wait...");
  const auto request =
      BuildLimitsDownloadRequest(TraderAdminServiceHooks().subTraderId ? TraderAdminServiceHooks().subTraderId() : 0);
  // A negative answer means the request was not queued and no reply will come, so the window is
  // hidden and the commands are not locked.
  if (SendHostRequest(request.data(), static_cast<int>(request.size()), 22003, w) < 0) {
    MessageBox(w, "No free slot! Unable to send Download Query  !", "Error", MB_OK);
    ShowWindow(w, SW_HIDE);
    return;
  }
  // Both counters start at 0 so that OnDownloadEnd compares the host's announced number with the
  // records of this download alone.
  t.nextRow = 0;
  t.rowCount = 0;
  Reply("Downloading data. Please Wait...");
  EnableCommandGroups(false);
}

// Releases the risk monitor when the records it waits for will not be usable. Both hooks must be
// set, and nothing happens when it is not waiting.
void EndWait() {
  if (TraderAdminServiceHooks().riskMonitorWaiting && TraderAdminServiceHooks().riskMonitorWaiting() &&
      TraderAdminServiceHooks().endRiskMonitorWait)
    TraderAdminServiceHooks().endRiskMonitorWait();
}

void DownloadFailed(const std::string& text) {
  // On a visible window this runs CloseWindow, after which D().window is 0. EnableCommandGroups
  // below then still matters for the order and trade limits windows, which it reaches through the
  // hooks.
  SendMessage(D().window, kShowMessage, 0, 0);
  EnableCommandGroups(true);
  LogAdminAction(kAdminLogAllTraders, kAdminTraderDownloadFailed, text.c_str());
  EndWait();
}

// The host's answer to the request, before any page. It ends in one of three ways: a refusal told
// by wParam, a status of 0 that lets the pages follow, or another status whose text is shown,
// logged and treated as a failed download.
void OnDownloadReply(WParam wParam, LParam lParam) {
  // Tested before lParam is touched: in this case the reply is not read at all, and a fixed text
  // stands in for the host's.
  if (wParam == ipc::kHandedRefusal) {
    MessageBeep(MB_OK);
    MessageBox(D().window, "Query For Trade Limits Download Failed", "Trade Limits : !Host Error!", MB_OK | MB_ICONSTOP);
    DownloadFailed("Query For Trade Limits Download Failed");
    return;
  }
  const void* reply = reinterpret_cast<const void*>(lParam);
  ForwardReplyToMessageScreen(kDownloadReply, reply, 52);
  const StatusReply r = ReadStatusReply(reply, 52, 12);
  // Accepted: the commands stay locked until the end message.
  if (r.status == 0) return;
  const std::string text(r.text);
  MessageBox(D().window, text, "ERROR : DOWNLOAD REPLY", MB_OK | MB_ICONSTOP);
  DownloadFailed(text);
}

// Each page is taken as 948 bytes. It is forwarded to the message screen before it is stored, so a
// page that cannot be stored has still been passed on. A null page gets the same error as one that
// could not be stored.
void OnDownloadPage(LParam lParam) {
  const auto* page = reinterpret_cast<const uint8_t*>(lParam);
  if (page) ForwardReplyToMessageScreen(kDownloadPage, page, 948);
  if (!page || !StoreLimitsDownloadRecord(std::span<const uint8_t>(page, 948))) {
    MessageBox(D().window, "Insufficient Memory", " Trade Limits :Error", MB_OK);
    EndWait();
  }
}

// Decides whether the download counts. No records, or a number other than the announced one, ends
// it with a message. Otherwise the ids are kept, the filters and list rebuilt, the commands
// released and the risk monitor told.
void OnDownloadEnd(LParam lParam) {
  Hwnd w = D().window;
  TraderLimitTables& t = TraderLimitTablesState();
  Reply("");
  const auto* end = reinterpret_cast<const uint8_t*>(lParam);
  ForwardReplyToMessageScreen(kDownloadEnd, end, 12);
  int32_t announced = 0;
  // The announced count is the 32-bit number at byte 4. It is copied out because the message may
  // not be aligned for a direct read. A null message leaves 0, which cannot match once records
  // have arrived.
  if (end) std::memcpy(&announced, end + 4, 4);
  if (t.rowCount == 0) {
    MessageBox(w, "No  data downloaded !", "Message", MB_OK);
    EnableCommandGroups(true);
    if (TraderAdminServiceHooks().enableShowAll) TraderAdminServiceHooks().enableShowAll(false);
    EndWait();
    return;
  }
  // With 40 announced and 38 held, the whole download is dropped. Both counters go to 0, so a
  // partial set is neither listed nor saved.
  if (announced != t.rowCount) {
    MessageBox(w, "Mismatch in downloaded and received No. of Records", "ERROR", MB_OK);
    t.rowCount = 0;
    t.nextRow = 0;
    EnableCommandGroups(true);
    if (TraderAdminServiceHooks().enableShowAll) TraderAdminServiceHooks().enableShowAll(false);
    // Closes a visible window. CloseWindow enables "&ShowAll" again, so this has to come after the
    // line that disables it.
    SendMessage(w, kShowMessage, 0, 0);
    EndWait();
    return;
  }
  D().traderIds.clear();
  for (int i = 0; i < t.nextRow; ++i) D().traderIds.push_back(t.main[i].traderId);
  LoadTraderInfoFile(TraderAdminServiceHooks().installFolder ? TraderAdminServiceHooks().installFolder()
                                                             : std::filesystem::path("."));
  // The filters were last filled before these records arrived, so their choices are built again.
  ResetFilters();
  D().selectAll = false;
  ListRows(t.nextRow);
  char text[64];
  std::snprintf(text, sizeof text, "%ld records downloaded successfully", static_cast<long>(t.rowCount));
  Reply(text);
  EnableCommandGroups(true);
  EnableLimitEditControls(w);
  if (TraderAdminServiceHooks().enableShowAll) TraderAdminServiceHooks().enableShowAll(false);
  D().downloaded = true;
  if (TraderAdminServiceHooks().riskMonitorLimitsDownloaded) TraderAdminServiceHooks().riskMonitorLimitsDownloaded();
  t.firstDownloadEnded = true;
  // A waiting risk monitor is answered through the main window: "&ShowAll", disabled just above,
  // is enabled again and command 9307 is posted. Posting instead of sending lets this handler
  // finish before the command runs.
  if (TraderAdminServiceHooks().riskMonitorWaiting && TraderAdminServiceHooks().riskMonitorWaiting()) {
    if (TraderAdminServiceHooks().enableShowAll) TraderAdminServiceHooks().enableShowAll(true);
    if (TraderAdminServiceHooks().mainWindow) PostMessage(TraderAdminServiceHooks().mainWindow(), WM_COMMAND, 9307, 0);
  }
}

// Fills the fields both views have in common. OnClick calls it first and then lets the current
// view's own function add to the panel.
void FillPanel(const TraderLimitRecord& r) {
  Hwnd w = D().window;
  // For these limits any negative value means there is no number to show, so 250 gives "250" and
  // -1 or -2 an empty edit.
  auto number = [](int32_t v) { return v >= 0 ? std::to_string(v) : std::string(); };
  SetDlgItemText(w, kPanelTrader, std::to_string(r.traderId));
  SetDlgItemText(w, kPanelName, std::string(r.alias, strnlen(r.alias, sizeof r.alias)));
  SetDlgItemText(w, kPanelBranch, TraderLimitCellText(r, 25));
  SetDlgItemText(w, kPanelGroup, TraderLimitCellText(r, 24));
  // Net value does not go through `number`, because it can be negative in its own right; only -1
  // empties the edit.
  SetDlgItemText(w, kPanelNetValue, r.netValue == -1 ? std::string() : std::to_string(r.netValue));
  SetDlgItemText(w, kPanelSingleQty, number(r.singleOrderQty));
  SetDlgItemText(w, kPanelSingleValue, number(r.singleOrderValue));
  SetDlgItemText(w, kPanelGrossBuy, number(r.grossBuy));
  SetDlgItemText(w, kPanelGrossSell, number(r.grossSell));
  const bool unrestrictedQty = r.unrestrictedNetQty == 'Y';
  CheckDlgButton(w, kPanelUnrestrictedQty, unrestrictedQty ? 1 : 0);
  // With unrestricted quantity both edits show -1, whatever the record holds in its quantity
  // fields.
  SetDlgItemText(w, kPanelNetBuyQty, unrestrictedQty ? "-1" : std::to_string(r.netBuyQty));
  SetDlgItemText(w, kPanelNetSellQty, unrestrictedQty ? "-1" : std::to_string(r.netSellQty));
  CheckDlgButton(w, kPanelUnrestrictedGroup, r.unrestrictedGroup == 'Y' ? 1 : 0);
  char loss[48];
  std::snprintf(loss, sizeof loss, "%.2f", r.tolerableLoss);
  SetDlgItemText(w, kPanelTolerableLoss, loss);
}

// Shows the first selected row in the panel. The item's lParam, and not its place in the list,
// gives the index into the current view.
void OnClick() {
  D().selectAll = false;
  Reply("");
  const ListView list = List();
  const int item = list.NextItem(-1, LVNI_SELECTED);
  if (item < 0) {
    MessageBeep(MB_OK);
    Reply("No Record Selected");
    return;
  }
  ClearFields(D().window);
  const int row = static_cast<int>(list.ItemData(item));
  D().shownRow = row;
  std::span<TraderLimitRecord> rows = CurrentViewRows();
  // The panel has been cleared by now, so a row outside the view or one without a trader id leaves
  // it empty.
  if (row < 0 || row >= static_cast<int>(rows.size()) || rows[row].traderId == 0) return;
  FillPanel(rows[row]);
  if (TraderLimitTablesState().fileView) FillLoadedRowPanel(D().window, rows[row]);
  else FillApplyPanel(D().window, rows[row]);
}

ExportDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0 and tm_year from 1900: a tm of 5, 2 and 124 becomes 5, 3 and 2024.
  return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// Copies as many rows from the start of the view as the list has items. That matches the list
// because ListRows fills it with rows 0 to count - 1; the second bound covers a view shorter than
// the list. After a search the export therefore holds only the rows found.
std::vector<TraderLimitRecord> ListedRows() {
  std::vector<TraderLimitRecord> out;
  std::span<TraderLimitRecord> rows = CurrentViewRows();
  const int count = List().ItemCount();
  for (int i = 0; i < count && i < static_cast<int>(rows.size()); ++i) out.push_back(rows[i]);
  return out;
}

bool WriteText(const std::string& path, const std::string& text) {
  // Every outcome other than kReplaced counts as a failed write.
  return ReplaceFileContents(path, text) == ReplaceOutcome::kReplaced;
}

// Exports the listed rows. The filter picked in the save dialog sets both the layout and the
// extension; TRD is preselected.
void Export() {
  Hwnd w = D().window;
  if (List().ItemCount() <= 0) {
    Reply("No records to download");
    return;
  }
  char name[1024] = {};
  OpenFileName ofn;
  ofn.hwndOwner = w;
  ofn.lpstrFilter = "CSV File\0*.csv\0TRD File\0*.TRD\0\0";
  ofn.nFilterIndex = 2;
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name - 8;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetSaveFileName(&ofn)) return;
  // The dialog writes the user's choice back into nFilterIndex, so it must be read after the call:
  // 1 is CSV, 2 is TRD.
  const bool trd = ofn.nFilterIndex == 2;
  const std::string path = std::string(name) + (trd ? ".trd" : ".csv");
  int replaced = 0;
  const std::string text = TraderLimitsExportText(
      ListedRows(), trd, TraderAdminServiceHooks().memberId ? TraderAdminServiceHooks().memberId() : 0, Today(),
      &replaced);
  if (!WriteText(path, text)) {
    MessageBox(w, "Error writing to file Trd file", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  // The reply line tells the user that names in the file differ from those on screen because a
  // separator inside a name was replaced.
  if (replaced > 0)
    Reply(std::to_string(replaced) + " separator(s) in names replaced by '_' in " + path);
}

void SaveSummary() {
  Hwnd w = D().window;
  const TraderLimitTables& t = TraderLimitTablesState();
  if (t.fileView && t.fileCount == 0) {
    Reply("No Data present");
    return;
  }
  if (List().ItemCount() <= 0) return;
  char name[1024] = {};
  OpenFileName ofn;
  ofn.hwndOwner = w;
  ofn.lpstrFilter = "Trader Limits\0*.*\0\0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  if (!GetSaveFileName(&ofn) || name[0] == 0) return;
  // Taken from the main table up to nextRow, so unlike Export the summary is not narrowed by a
  // search.
  std::span<const TraderLimitRecord> rows(t.main.data(), static_cast<size_t>(t.nextRow));
  if (!WriteText(name,
                 TraderLimitsSummaryText(
                     rows, TraderAdminServiceHooks().memberId ? TraderAdminServiceHooks().memberId() : 0, Today()))) {
    MessageBox(w, std::string("Can't Open Trader Limits Save-file :  ") + name, "ERROR", MB_OK | MB_ICONSTOP);
    return;
  }
  MessageBox(w, std::string("Trader Limits saved in file : ") + name, "MESSAGE", MB_OK);
}

// Filters the held records by the three combo boxes without asking the host. The texts are cut to
// 9 characters for the trader and 15 each for branch and group before they are compared.
void Search() {
  const std::string trader = ComboText(kDetailsTraderFilter).substr(0, 9);
  const std::string branch = ComboText(kDetailsBranchFilter).substr(0, 15);
  const std::string group = ComboText(kDetailsGroupFilter).substr(0, 15);
  TraderLimitTables& t = TraderLimitTablesState();
  // Three unrestricted filters mean no search. Leaving an earlier search downloads everything
  // again through kShowMessage 1; when no search was on, nothing happens.
  if (trader == kAllChoice && branch == kAllChoice && group == kAllChoice) {
    if (t.searchView) {
      t.searchView = false;
      SendMessage(D().window, kShowMessage, 1, 0);
    }
    return;
  }
  t.searchView = true;
  D().selectAll = false;
  // -1 stands for any trader. A chosen "125" is passed as the number 125, and the number of
  // matches sets how many rows are listed.
  const int found = FilterTraderLimits(group, branch, trader == kAllChoice ? -1 : std::atoi(trader.c_str()));
  ListRows(found);
  Reply(std::to_string(found) + " Records found");
}

// Each press flips the state, and the button then names what the next press will do. An empty list
// leaves the state unchanged.
void SelectAll() {
  const ListView list = List();
  if (list.ItemCount() <= 0) {
    Reply("No Record Present");
    return;
  }
  D().selectAll = !D().selectAll;
  // Item -1 addresses all the items at once.
  list.Select(-1, D().selectAll);
  SetDlgItemText(D().window, kDetailsSelectAllButton, D().selectAll ? "D&eselect All" : "S&elect All");
}

// The window stays while a file dialog of the workstation is up (it may be
// choosing a file this window is to load).
bool CloseRefusedForFileDialog(Hwnd w) {
  if (!platform::FileDialogShown()) return false;
  MessageBox(w, kCloseUnderFileDialogText, "Error", MB_OK | MB_ICONSTOP);
  return true;
}

void CloseFamily() {
  if (TraderAdminServiceHooks().enableToolbar) TraderAdminServiceHooks().enableToolbar(1439, true);
  if (TraderAdminServiceHooks().checkToolbar) TraderAdminServiceHooks().checkToolbar(1439, false);
  // Posted and not sent, so this window's own closing is finished before the main window acts on
  // it.
  if (TraderAdminServiceHooks().mainWindow)
    PostMessage(TraderAdminServiceHooks().mainWindow(), ipc::kMainCloseWindows, 0, 7);
}

// Answers the tab control and the list. The returned value matters for custom draw: the dialog
// procedure passes it on as the message result, and it tells the list which drawing stages to
// report next.
LResult Notify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) == kDetailsTabs && header.code == TCN_SELCHANGE) {
    // Row numbers belong to one view, so the select-all state and the shown row are dropped before
    // the switch.
    D().selectAll = false;
    D().shownRow = -1;
    SwitchLimitsTab(D().window);
    return 0;
  }
  if (int(header.idFrom) != kDetailsList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    // The list may ask for something other than text, and such a request is left unanswered.
    if (!WantsItemText(info->item)) return 0;
    std::span<TraderLimitRecord> rows = CurrentViewRows();
    const int row = static_cast<int>(info->item.lParam);
    // The view can change between filling the list and drawing it, so the stored row number is
    // checked against the rows of this moment.
    if (row >= 0 && row < static_cast<int>(rows.size()))
      SetCallbackText(info->item, TraderLimitCellText(rows[row], info->item.iSubItem));
    return 0;
  }
  if (header.code == NM_CUSTOMDRAW) {
    auto& draw = *reinterpret_cast<NmLvCustomDraw*>(lParam);
    switch (draw.nmcd.dwDrawStage) {
      // Drawing is reported in stages only on request: this answer asks for a notice for each
      // item, the next one for each cell, and only at the cell stage is the colour set.
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
      case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        std::span<TraderLimitRecord> rows = CurrentViewRows();
        const int row = static_cast<int>(draw.nmcd.lItemlParam);
        // The colour depends on the whole record, so all the cells of a row get the same one.
        if (row >= 0 && row < static_cast<int>(rows.size())) draw.clrText = TraderRowColour(rows[row]);
        return CDRF_NEWFONT;
      }
      default: return CDRF_DODEFAULT;
    }
  }
  if (header.code == NM_CLICK) OnClick();
  // Only the host view opens the scrip-wise window. A row without a trader id, or a double click
  // with nothing selected, opens nothing.
  if (header.code == NM_DBLCLK && !TraderLimitTablesState().fileView && TraderAdminServiceHooks().openScripWiseLimits) {
    const int item = List().NextItem(-1, LVNI_SELECTED);
    std::span<TraderLimitRecord> rows = CurrentViewRows();
    const int row = item < 0 ? -1 : static_cast<int>(List().ItemData(item));
    if (row >= 0 && row < static_cast<int>(rows.size()) && rows[row].traderId != 0)
      TraderAdminServiceHooks().openScripWiseLimits(
          rows[row].traderId, std::string(rows[row].alias, strnlen(rows[row].alias, sizeof rows[row].alias)));
  }
  return 0;
}

// Prepares the window once, on WM_INITDIALOG. It does not download: the first kShowMessage does
// that.
void SetUp(Hwnd w) {
  // Stored first because List and ResetFilters below look their controls up through it, and
  // CreateDialog has not yet returned the handle to its caller.
  D().window = w;
  if (TraderAdminServiceHooks().registerReceiver) TraderAdminServiceHooks().registerReceiver(kDetailsWindowName, w);
  TrimSystemMenu(w);
  if (HMenu menu = GetSystemMenu(w, false); !menu) {
    // A missing menu or entry is only reported; the window still opens, without its save command.
    MessageBox(w, "GetSystemMenu Failed", "MES", MB_OK);
  } else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") ||
             !AppendMenu(menu, MF_STRING, kSystemSaveTraderLimits, "S&ave Trader Limits")) {
    MessageBox(w, "AppendMenu Failed", "MES", MB_OK);
  }
  TraderLimitTablesState().fileView = false;
  // The file view starts with a full block of empty records. WM_DESTROY clears them again.
  TraderLimitTablesState().fileRows.assign(kTraderLimitBlockRows, TraderLimitRecord{});
  if (TraderAdminServiceHooks().restorePosition) TraderAdminServiceHooks().restorePosition(kDetailsPositionName, w);
  const ListView list = List();
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  list.SetExtendedStyle(extended, extended);
  // The columns must exist before SetColumnOrder can arrange them.
  list.InsertColumns(kColumns);
  list.SetColumnOrder(kDisplayOrder);
  ResetFilters();
  InitLimitsTabs(w);
}

// Passes user commands and host answers to the functions above. Host answers arrive as window
// messages because SendHostRequest is given this window's handle. 1 marks a message as handled, 0
// leaves it to the dialog manager.
intptr_t TraderLimitDetailsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    // Returning 1 lets the dialog manager give the focus to the first control that can take it.
    case WM_INITDIALOG: SetUp(w); return 1;
    case WM_NOTIFY:
      // The list's custom draw reads its answer (the row colours) from the dialog's result.
      SetWindowLongPtr(w, DWLP_MSGRESULT, Notify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
      return 1;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == kSystemSaveTraderLimits || wParam == kSystemSaveTraderLimits) {
        SaveSummary();
        return 1;
      }
      // Other system commands, such as moving and sizing, need the default handling.
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDetailsResetPassWdButton:
          // An existing reset window is told through its own show message; a second one is not
          // created. A new one goes through the hook when that is set, otherwise it is made
          // directly.
          if (ResetPasswordWindow() != 0) SendMessage(ResetPasswordWindow(), kShowMessage, 0, 0);
          else if (TraderAdminServiceHooks().createResetWindow)
            TraderAdminServiceHooks().createResetWindow();
          else CreateResetPasswordWindow();
          return 1;
        case kDetailsExportButton: Export(); return 1;
        case kDetailsBatchLoadButton:
          if (TraderAdminServiceHooks().openBatchLoadSwLimits) TraderAdminServiceHooks().openBatchLoadSwLimits(w);
          return 1;
        case kDetailsChangePasswdButton:
          if (TraderAdminServiceHooks().openLimitsPasswordChange) TraderAdminServiceHooks().openLimitsPasswordChange(w);
          return 1;
        case kDetailsSelectAllButton: SelectAll(); return 1;
        case kDetailsLoadFileButton: LoadTraderLimitsFile(w); return 1;
        case kDetailsModifyButton: ModifyLoadedRowsCommand(w); return 1;
        case kDetailsDeleteButton: DeleteLoadedRowCommand(w); return 1;
        case kDetailsApplyButton: ApplyLimitsCommand(w); return 1;
        case kDetailsSubmitFileButton: SubmitFileCommand(w); return 1;
        case kDetailsSuspendButton: SuspendTradersCommand(w, true); return 1;
        case kDetailsActivateButton: SuspendTradersCommand(w, false); return 1;
        case kRightsUnrestrictedBox:
          // Other notices from the box, such as focus changes, are not clicks and must not change
          // the rights.
          if (HIWORD(wParam) == BN_CLICKED) UnrestrictedRightsClicked(w);
          return 1;
        case kDetailsSearchButton: Search(); return 1;
        case kDetailsRefreshButton:
          // The old trader's values go first, because the records behind them are freed when the
          // download starts.
          ClearFields(w);
          SendMessage(w, kShowMessage, 1, 0);
          return 1;
        case kDetailsBranchFilter:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            // Order matters: refilling the groups selects the first group, and the trader list
            // below is built from that new choice, not from the group selected before.
            FillCombo(kDetailsGroupFilter, GroupChoices(ComboText(kDetailsBranchFilter)));
            FillCombo(kDetailsTraderFilter, TraderChoices(ComboText(kDetailsBranchFilter), ComboText(kDetailsGroupFilter)));
          }
          return 1;
        case kDetailsGroupFilter:
          if (HIWORD(wParam) == CBN_SELCHANGE)
            FillCombo(kDetailsTraderFilter, TraderChoices(ComboText(kDetailsBranchFilter), ComboText(kDetailsGroupFilter)));
          return 1;
        case kDetailsCloseButton:
        case IDCANCEL:
          // Checked before anything is closed, so a refusal leaves the window and its records as
          // they were.
          if (CloseRefusedForFileDialog(w)) return 1;
          SendMessage(w, kShowMessage, 0, 0);
          CloseFamily();
          return 1;
        default: return 0;
      }
    case WM_CLOSE:
      if (CloseRefusedForFileDialog(w)) return 1;
      // On a hidden window kShowMessage would start a download instead of closing, so it is sent
      // only to a visible one.
      if (IsWindowVisible(w)) SendMessage(w, kShowMessage, 0, 0);
      CloseFamily();
      return 1;
    // Reached from CloseWindow or when the window is destroyed by others, so whatever must be
    // undone in each case is done here: the position saved, the receiver unregistered, the file
    // rows dropped and the trader info file written.
    case WM_DESTROY: {
      CloseLoadFileErrorsBox();
      if (TraderAdminServiceHooks().savePosition) TraderAdminServiceHooks().savePosition(kDetailsPositionName, w);
      if (TraderAdminServiceHooks().registerReceiver) TraderAdminServiceHooks().registerReceiver(kDetailsWindowName, 0);
      TraderLimitTablesState().fileRows.clear();
      TraderLimitTablesState().fileCount = 0;
      ClearSuspensionFlags();
      SaveTraderInfoFile(TraderAdminServiceHooks().installFolder ? TraderAdminServiceHooks().installFolder()
                                                                 : std::filesystem::path("."));
      // The handle is cleared only if it is still this window's, so a later window would keep its
      // own.
      if (D().window == w) D().window = 0;
      if (TraderAdminServiceHooks().forgetWindow) TraderAdminServiceHooks().forgetWindow(kDetailsWindowName);
      return 1;
    }
    default:
      if (message == kShowMessage) {
        // 1 downloads again even while the window is visible. Any other value works as a switch:
        // it closes a visible window and starts a download on a hidden one, where 4 keeps it
        // hidden.
        if (IsWindowVisible(w) && wParam != 1) CloseWindow();
        else StartDownload(wParam);
        return 1;
      }
      if (message == kDownloadReply) { OnDownloadReply(wParam, lParam); return 1; }
      if (message == kDownloadPage) { OnDownloadPage(lParam); return 1; }
      if (message == kDownloadEnd) { OnDownloadEnd(lParam); return 1; }
      if (message == kLimitsSetReply) {
        // Applying limits and submitting a file share this reply number, so the open view decides
        // which run gets it. This holds only while the tabs stay locked during a request.
        if (TraderLimitTablesState().fileView) OnFileSubmitReply(w, wParam, lParam);
        else OnApplyLimitsReply(w, wParam, lParam);
        return 1;
      }
      if (message == kSuspensionReply) { OnSuspensionReply(w, wParam, lParam); return 1; }
      return 0;
  }
}

}  // namespace

// The window opens in its host view. The hidden file buttons lie over that view's buttons ("&Load
// File" has the place of "&ResetPassWd", "&Delete" that of the export), so both sets must not be
// visible together. The panel starts disabled and the rights boxes hidden until
// EnableLimitEditControls opens them after a download.
const DialogTemplate TRADELIMITALL{
    "TRADELIMITALL",
    "Trader Limit Details",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 460, 300},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("(All Value Limits are in Rs Lacs)", -1, {4, 2, 160, 8}),
        dlg::Control("", kDetailsTabs, "SysTabControl32", dlg::kChild | WS_TABSTOP, {300, 0, 156, 12}),
        dlg::ListView(kDetailsList, {4, 12, 452, 110}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        dlg::LText("Branch:", 9258, {4, 127, 30, 8}),
        dlg::ComboBox(kDetailsBranchFilter, {36, 125, 70, 80}),
        dlg::LText("Trader Group:", 9259, {112, 127, 48, 8}),
        dlg::ComboBox(kDetailsGroupFilter, {162, 125, 70, 80}),
        dlg::LText("Trader:", 9260, {238, 127, 28, 8}),
        dlg::ComboBox(kDetailsTraderFilter, {268, 125, 60, 80}),
        dlg::PushButton("&Search", kDetailsSearchButton, {334, 124, 50, 14}),
        dlg::PushButton("Reset && Re&fresh", kDetailsRefreshButton, {388, 124, 68, 14}),
        dlg::LText("Trader", -1, {4, 146, 30, 8}),
        dlg::Disabled(dlg::EditText(kPanelTrader, {40, 144, 50, 12}, ES_READONLY)),
        dlg::LText("Name", -1, {96, 146, 24, 8}),
        dlg::Disabled(dlg::EditText(kPanelName, {122, 144, 60, 12}, ES_READONLY)),
        dlg::LText("Branch", -1, {188, 146, 28, 8}),
        dlg::Disabled(dlg::EditText(kPanelBranch, {218, 144, 60, 12}, ES_READONLY)),
        dlg::LText("Trader Group", -1, {284, 146, 46, 8}),
        dlg::Disabled(dlg::EditText(kPanelGroup, {332, 144, 60, 12}, ES_READONLY)),
        dlg::LText("Gross Buy", -1, {4, 164, 40, 8}),
        dlg::Disabled(dlg::EditText(kPanelGrossBuy, {48, 162, 50, 12})),
        dlg::LText("Gross Sell", -1, {104, 164, 40, 8}),
        dlg::Disabled(dlg::EditText(kPanelGrossSell, {146, 162, 50, 12})),
        dlg::LText("Net Value", -1, {202, 164, 36, 8}),
        dlg::Disabled(dlg::EditText(kPanelNetValue, {240, 162, 50, 12})),
        dlg::LText("Tolerable Loss", -1, {296, 164, 50, 8}),
        dlg::Disabled(dlg::EditText(kPanelTolerableLoss, {348, 162, 60, 12})),
        dlg::LText("Single Ord Qty", -1, {4, 182, 50, 8}),
        dlg::Disabled(dlg::EditText(kPanelSingleQty, {56, 180, 50, 12})),
        dlg::LText("Single Ord Val", -1, {112, 182, 50, 8}),
        dlg::Disabled(dlg::EditText(kPanelSingleValue, {164, 180, 50, 12})),
        dlg::LText("Net Buy Qty", -1, {220, 182, 42, 8}),
        dlg::Disabled(dlg::EditText(kPanelNetBuyQty, {264, 180, 50, 12})),
        dlg::LText("Net Sell Qty", -1, {320, 182, 42, 8}),
        dlg::Disabled(dlg::EditText(kPanelNetSellQty, {364, 180, 50, 12})),
        dlg::Disabled(dlg::CheckBox("Unrestricted Net Qty Limit", kPanelUnrestrictedQty, {4, 198, 100, 10})),
        dlg::Disabled(dlg::CheckBox("Unrestricted Group Limit", kPanelUnrestrictedGroup, {110, 198, 100, 10})),
        dlg::Hidden(dlg::CheckBox("Unrestricted Trading Rights", kRightsUnrestrictedBox, {4, 210, 110, 10})),
        dlg::Hidden(dlg::CheckBox("Cmpulsry Scrmas Dnld", kRightsScripMasterBox, {118, 210, 100, 10})),
        dlg::Hidden(dlg::CheckBox("SLB Trading", kRightsSlbBox, {222, 210, 70, 10})),
        dlg::Hidden(dlg::CheckBox("Odd Lot", kRightsOddLotBox, {4, 222, 70, 10})),
        dlg::Hidden(dlg::CheckBox("Basket ", kRightsBasketBox, {78, 222, 70, 10})),
        dlg::Hidden(dlg::Disabled(dlg::CheckBox("AVM Scrips", kRightsAvmBox, {152, 222, 70, 10}))),
        dlg::Hidden(dlg::CheckBox("Block Deal", kRightsBlockDealBox, {226, 222, 70, 10})),
        dlg::Hidden(dlg::CheckBox("Stoploss", kRightsStopLossBox, {300, 222, 70, 10})),
        dlg::Hidden(dlg::CheckBox("6A7A", kRights6A7ABox, {374, 222, 70, 10})),
        dlg::Hidden(dlg::CheckBox("Mbr Qry", kRightsMemberQueryBox, {4, 234, 70, 10})),
        dlg::Hidden(dlg::CheckBox("CliReg", kRightsClientRegBox, {78, 234, 70, 10})),
        dlg::Hidden(dlg::CheckBox("Auction", kRightsAuctionBox, {152, 234, 70, 10})),
        dlg::Hidden(dlg::CheckBox("CliRect", kRightsClientRectifyBox, {226, 234, 70, 10})),
        dlg::Hidden(dlg::CheckBox("Exercise", kRightsExerciseBox, {300, 234, 70, 10})),
        dlg::EditText(kDetailsReplyLine, {4, 248, 452, 12}, ES_READONLY),
        dlg::PushButton("S&elect All", kDetailsSelectAllButton, {4, 266, 56, 14}),
        dlg::PushButton("&ResetPassWd", kDetailsResetPassWdButton, {66, 266, 60, 14}),
        dlg::PushButton("Change Passwd", kDetailsChangePasswdButton, {132, 266, 60, 14}),
        dlg::PushButton("Exp&ort to CSV/TRD", kDetailsExportButton, {198, 266, 76, 14}),
        dlg::Hidden(dlg::PushButton("&Load File", kDetailsLoadFileButton, {66, 266, 60, 14})),
        dlg::Hidden(dlg::PushButton("&Modify ", kDetailsModifyButton, {280, 266, 60, 14})),
        dlg::Hidden(dlg::PushButton("&Delete", kDetailsDeleteButton, {198, 266, 60, 14})),
        dlg::Hidden(dlg::PushButton("&Submit File", kDetailsSubmitFileButton, {344, 266, 52, 14})),
        dlg::PushButton("&Apply", kDetailsApplyButton, {280, 266, 36, 14}),
        dlg::PushButton("Suspe&nd", kDetailsSuspendButton, {320, 266, 38, 14}),
        dlg::PushButton("Acti&vate", kDetailsActivateButton, {362, 266, 36, 14}),
        dlg::PushButton("&Close", kDetailsCloseButton, {400, 266, 56, 14}),
        dlg::PushButton("    Load/Save \nScrip&Wise Limits", kDetailsBatchLoadButton, {4, 282, 90, 16}),
    }};

Hwnd TraderLimitDetailsWindow() { return D().window; }
const std::vector<int32_t>& DownloadedTraderIds() { return D().traderIds; }
bool TraderLimitsDownloaded() { return D().downloaded; }

void ResetDetailsSelectAll() {
  D().selectAll = false;
  // The flag is cleared even when there is no window; only the list and the button need one.
  if (D().window == 0) return;
  List().Select(-1, false);
  SetDlgItemText(D().window, kDetailsSelectAllButton, "S&elect All");
}

// There is one details window at a time: a live one is returned as it is, and IsWindow sorts out a
// handle whose window is gone. SetUp stores the new handle while CreateDialog is still running.
Hwnd CreateTraderLimitDetailsWindow() {
  if (D().window != 0 && IsWindow(D().window)) return D().window;
  return CreateDialog(TRADELIMITALL, TraderAdminServiceHooks().mainWindow ? TraderAdminServiceHooks().mainWindow() : 0,
                      TraderLimitDetailsDlgProc);
}

// Sends the same request as StartDownload but does not renew the tables, touch the filters or lock
// the commands. Returns 1 when the request was queued and 0 when it was not, in which case the
// window is hidden.
int SendLimitsDownloadRequest() {
  Hwnd w = D().window;
  const auto request =
      BuildLimitsDownloadRequest(TraderAdminServiceHooks().subTraderId ? TraderAdminServiceHooks().subTraderId() : 0);
  Reply(" Please Wait...");
  if (SendHostRequest(request.data(), static_cast<int>(request.size()), 22003, w) < 0) {
    MessageBox(w, "No free slot! Unable to send Download Query  !", "Error", MB_OK);
    ShowWindow(w, SW_HIDE);
    return 0;
  }
  // Reset only once the request is queued, so a refused one leaves the counts of the held records
  // as they were.
  TraderLimitTablesState().nextRow = 0;
  TraderLimitTablesState().rowCount = 0;
  Reply("Downloading data. Please Wait...");
  return 1;
}

// One set of hooks for the whole program, made at the first call, so the wiring may fill it at any
// time after that. The functions here test a hook before they call it and go without, or use a
// default such as 0 or the current folder.
TraderAdminServices& TraderAdminServiceHooks() {
  static TraderAdminServices services;
  return services;
}
