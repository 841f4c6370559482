/*
 * Runs the pending orders dialog: the listed orders are kept as order indexes in Pending().rows,
 * and a list control mirrors them while it is shown. The order table changes the rows through the
 * hooks set by InstallPendingListHooks, which are in place before the dialog is created. Row
 * changes made while the control is hidden only mark it stale, and SyncListOnShow refills it. A
 * sort request starts a timer; when it ends, the keys are copied for the worker, whose answer
 * comes back as kPendingSortDone and is applied only if no row was inserted meanwhile. Replies,
 * commands and deletion steps pass through the dialog procedure to their handlers.
 */
#include "workstation/orders/pending/pending_window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_cells.h"
#include "workstation/orders/pending/oup_window.h"
#include "workstation/orders/pending/pending_commands.h"
#include "workstation/orders/pending/pending_replies.h"
#include "workstation/orders/pending/pending_rows.h"
#include "workstation/orders/pending/pending_sort.h"
#include "workstation/orders/pending/pending_sort_thread.h"
#include "workstation/orders/pending/pending_list_view.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/control_tooltip.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr uintptr_t kSortTimer = 25025;
// Both pauses set up in SetUpView use this one timer id, so starting one while the other runs
// replaces it.
constexpr uintptr_t kPauseTimer = 25030;
constexpr uint32_t kSortDelayMs = 50;
constexpr uint32_t kListStyle = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

// Each rectangle is x, y, width and height: the list at {2, 16, 476, 120} ends at 136, just above
// the Modify group at 138. The collapse and expand buttons lie on the same spot, and the expand
// button starts hidden so that one of them shows.
std::vector<DialogItem> PendingItems() {
  return {
      dlg::LText("B/S :", -1, {2, 4, 18, 8}),
      dlg::EditText(kPendingSideFilter, {20, 2, 12, 12}, ES_UPPERCASE),
      dlg::LText("Scrip Code/Id :", -1, {34, 4, 50, 8}),
      dlg::EditText(kPendingScripFilter, {84, 2, 54, 12}, ES_UPPERCASE),
      dlg::LText("Client Id :", -1, {140, 4, 34, 8}),
      dlg::EditText(kPendingClientFilter, {174, 2, 36, 12}, ES_UPPERCASE),
      dlg::LText("TLSel :", -1, {212, 4, 24, 8}),
      dlg::CheckBox("  ", 2684, {238, 3, 12, 10}),
      dlg::CheckBox("5L", 9375, {254, 3, 22, 10}),
      dlg::Hidden(dlg::PushButton("C&lient", 190, {280, 2, 30, 12})),
      dlg::Hidden(dlg::PushButton("&Scrip", 191, {312, 2, 30, 12})),
      dlg::Hidden(dlg::PushButton("&Time", 192, {344, 2, 30, 12})),
      dlg::ListView(kPendingList, {2, 16, 476, 120}, kListStyle),
      dlg::GroupBox("Modify", 9378, {2, 138, 476, 46}),
      dlg::LText("Total Qty", 9357, {6, 148, 34, 8}),
      dlg::EditText(kPendingTotalQtyBox, {6, 158, 40, 12}, ES_NUMBER),
      dlg::LText("Revealed Qty", 9358, {50, 148, 44, 8}),
      dlg::EditText(kPendingRevealedQtyBox, {50, 158, 40, 12}, ES_NUMBER),
      dlg::LText("Rate", 9344, {94, 148, 20, 8}),
      dlg::EditText(kPendingRateBox, {94, 158, 44, 12}),
      dlg::LText("Retain Till", 9360, {142, 148, 40, 8}),
      dlg::ComboBox(kPendingRetentionList, {142, 158, 46, 60}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
      dlg::LText("Short/Client ID", 9361, {192, 148, 54, 8}),
      dlg::Disabled(dlg::EditText(kPendingClientBox, {192, 158, 50, 12}, ES_UPPERCASE)),
      dlg::CheckBox("&o", kPendingTypeCheck, {246, 158, 18, 10}),
      dlg::LText("OType", 9362, {266, 148, 22, 8}),
      dlg::Disabled(dlg::ComboBox(kPendingTypeList, {266, 158, 24, 40}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
      dlg::LText("Mkt Prot", 9369, {294, 148, 30, 8}),
      dlg::Disabled(dlg::EditText(kPendingProtectionBox, {294, 158, 24, 12})),
      dlg::LText("%", 9367, {320, 160, 6, 8}),
      dlg::DefPushButton("&Change", kPendingChange, {330, 156, 40, 14}),
      dlg::PushButton("&Delete", kPendingDelete, {374, 156, 40, 14}),
      dlg::LText("Scrip Code", 9365, {418, 148, 40, 8}),
      dlg::EditText(kPendingDeleteScripBox, {418, 158, 40, 12}, ES_UPPERCASE),
      dlg::PushButton("S&elect All", kPendingSelectAll, {4, 188, 50, 14}),
      dlg::PushButton("Sa&ve", kPendingSave, {58, 188, 40, 14}),
      dlg::LText("Reply :", 9366, {102, 191, 24, 8}),
      dlg::EditText(kPendingStatus, {128, 188, 170, 12}, ES_READONLY),
      dlg::LText("Scrip Id :", kPendingFooterScripLabel, {302, 191, 32, 8}),
      dlg::EditText(kPendingFooterScrip, {334, 188, 50, 12}, ES_READONLY),
      dlg::LText("Pending BQ :", kPendingFooterBuyLabel, {2, 206, 44, 8}),
      dlg::EditText(kPendingFooterBuy, {48, 204, 40, 12}, ES_READONLY),
      dlg::LText("Pending SQ :", kPendingFooterSellLabel, {92, 206, 44, 8}),
      dlg::EditText(kPendingFooterSell, {138, 204, 40, 12}, ES_READONLY),
      dlg::PushButton("&M", kPendingCollapseButton, {462, 204, 14, 12}),
      dlg::Hidden(dlg::PushButton("&M", kPendingExpandButton, {462, 204, 14, 12})),
  };
}

// Cuts trailing spaces and NUL characters, so a text of blanks becomes empty. The result is a view
// into the caller's characters and lives only as long as they do.
std::string_view TrimRightText(std::string_view t) {
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
  return t;
}

}  // namespace

PendingCellScrip PendingScripOf(const OrderRecord& o) {
  PendingCellScrip s;
  const auto& master = ScripMaster().scripMaster;
  // An order whose scrip index lies outside the master gets the default cell scrip, so callers
  // need no check of their own.
  if (o.ScripIndex < 0 || size_t(o.ScripIndex) >= master.size()) return s;
  const ScripMasterRecord& r = master[size_t(o.ScripIndex)];
  s.known = true;
  s.code = r.ScripCode;
  // The length is bounded by the array because a name that fills it has no terminator. The id
  // stays a view into the master record, so it must not be kept past a change of the master;
  // SortInBackground copies it for that reason.
  s.id = std::string_view(r.DisplayName, strnlen(r.DisplayName, sizeof r.DisplayName));
  s.segment = r.Segment;
  s.qel = r.SpreadFlag == 1;
  return s;
}

namespace {

PendingCellScrip ScripOf(const OrderRecord& o) { return PendingScripOf(o); }

// Done only when FindPendingRow needs it, so a download that inserts thousands of rows without a
// lookup in between costs one rebuild at the next lookup instead of one for each insert.
void RebuildRowCache(PendingState& p) {
  p.rowOf.clear();
  for (size_t i = 0; i < p.rows.size(); ++i) p.rowOf[p.rows[i]] = int(i);
  p.rowsMoved = false;
}

// Code that reads the control's row numbers as positions in p.rows has to ask this first: while
// the list is hidden the two can differ.
bool ListLive() { return Pending().list && Pending().listLive; }

// Bumped by every insert: a sort result of older rows is not applied.
uint64_t g_rowGeneration = 0;

void InsertRow(int row, int32_t orderIndex) {
  PendingState& p = Pending();
  ++g_rowGeneration;
  // A row outside the list is pulled to its nearer end: with 5 rows, 9 becomes 5 (append) and -1
  // becomes 0.
  row = std::clamp(row, 0, int(p.rows.size()));
  p.rows.insert(p.rows.begin() + row, orderIndex);
  const bool repaint = p.lastDeleted.valid && p.lastDeleted.row == row && p.lastDeleted.order == orderIndex;
  // Only the first insert after a delete can count as a repaint. Just the flag is cleared here;
  // rowsMovedBefore is still read below.
  p.lastDeleted.valid = false;
  const OrderRecord* o = OrderAt(orderIndex);
  const int32_t scrip = o ? o->ScripIndex : -1;
  // An order already listed keeps the scrip it was first filed under, which holds `listed` and
  // `listedOfScrip` in step. An order without a record is filed under -1.
  if (p.listed.emplace(orderIndex, scrip).second) p.listedOfScrip[scrip].insert(orderIndex);
  // The same order back at the row it left: every other row kept its place.
  p.rowsMoved = repaint ? p.lastDeleted.rowsMovedBefore : true;
  if (ListLive()) PendingListView().InsertCallbackItem(row, LParam(orderIndex));
  else p.listStale = true;
}

void DeleteRow(int row) {
  PendingState& p = Pending();
  if (row < 0 || row >= int(p.rows.size())) return;
  const int32_t orderIndex = p.rows[size_t(row)];
  // The scrip stored at listing time is used, not the record's present one, so the order leaves
  // the right set even if its record has changed or gone since. A set that becomes empty is
  // dropped with its scrip.
  if (const auto it = p.listed.find(orderIndex); it != p.listed.end()) {
    const auto scrip = p.listedOfScrip.find(it->second);
    if (scrip != p.listedOfScrip.end() && scrip->second.erase(orderIndex) && scrip->second.empty())
      p.listedOfScrip.erase(scrip);
    p.listed.erase(it);
  }
  p.rows.erase(p.rows.begin() + row);
  // The old rowsMoved value has to be saved here, before the next line overwrites it.
  p.lastDeleted = {true, row, orderIndex, p.rowsMoved};
  p.rowsMoved = true;
  if (ListLive()) PendingListView().DeleteItem(row);
  else p.listStale = true;
}

// The footer of the focused row's scrip: its pending buy and sell quantities over the listed rows.
void ShowPendingScripTotals(int32_t orderIndex) {
  PendingState& p = Pending();
  const OrderRecord* focused = OrderAt(orderIndex);
  if (!focused || !p.window) return;
  // Sums are 64-bit because many 32-bit quantities may add up. Buys of 100 and 50 with a sell of
  // 30 show as 150 and 30.
  int64_t buy = 0, sell = 0;
  static const std::unordered_set<int32_t> kNone;
  const auto it = p.listedOfScrip.find(int32_t(focused->ScripIndex));
  for (int32_t i : it == p.listedOfScrip.end() ? kNone : it->second) {
    const OrderRecord* r = OrderAt(i);
    // An order is filed under the scrip it had when listed, so its present scrip is compared again
    // before its quantity counts.
    if (!r || r->ScripIndex != focused->ScripIndex) continue;
    (r->Side == 'B' ? buy : sell) += r->PendingQty;
  }
  if (buy == 0 && sell == 0) {
    for (int id : {kPendingFooterScrip, kPendingFooterBuy, kPendingFooterSell}) SetDlgItemText(p.window, id, "");
    return;
  }
  SetDlgItemText(p.window, kPendingFooterScrip, std::string(TrimRightText(ScripOf(*focused).id)));
  SetDlgItemText(p.window, kPendingFooterBuy, std::to_string(buy));
  SetDlgItemText(p.window, kPendingFooterSell, std::to_string(sell));
}

void RefreshPendingScripTotals(int32_t orderIndex, int mode) {
  PendingState& p = Pending();
  // Hidden, the footer is brought up to date when the window is shown.
  if (!ListLive()) return;
  const int row = PendingListView().FocusedItem();
  if (row < 0 || row >= int(p.rows.size())) return;
  const int32_t focused = p.rows[size_t(row)];
  // In mode 0 a change to one order matters only when it shares the focused row's scrip; otherwise
  // the footer would be recomputed to the same figures. Another mode, or a negative index,
  // recomputes it regardless, as SyncListOnShow does with -1 and 1.
  if (mode == 0 && orderIndex >= 0) {
    const OrderRecord* a = OrderAt(orderIndex);
    const OrderRecord* b = OrderAt(focused);
    if (!a || !b || a->ScripIndex != b->ScripIndex) return;
  }
  ShowPendingScripTotals(focused);
}

}  // namespace

// Sort refreshes come in bursts (a download lists thousands of orders):
// one sort after the burst.
void PostPendingSortRefresh() {
  PendingState& p = Pending();
  // Requests made while the timer runs are absorbed, so the delay counts from the first one:
  // requests at 0, 20 and 45 ms lead to one sort at about 50 ms. Without a chosen sort column no
  // timer starts.
  if (p.sortColumn < 0 || !p.window || p.sortDue) return;
  p.sortDue = true;
  SetTimer(p.window, kSortTimer, kSortDelayMs, nullptr);
}

namespace {

void FillList() {
  PendingState& p = Pending();
  ListView list = PendingListView();
  list.DeleteAllItems();
  // An item carries only its order index. The cell texts are asked for later through
  // LVN_GETDISPINFO, which keeps a refill of thousands of rows cheap.
  for (size_t i = 0; i < p.rows.size(); ++i) list.InsertCallbackItem(int(i), LParam(p.rows[i]));
}

void ShowRows() {
  PendingState& p = Pending();
  if (ListLive()) FillList();
  else p.listStale = true;
}

// The window is being shown: the control takes the rows changed while it was
// hidden, keeping the selected and the focused orders, and the footer follows.
void SyncListOnShow() {
  PendingState& p = Pending();
  if (!p.list) return;
  // Set before anything else because RefreshPendingScripTotals, called at the end, returns at once
  // while the list is not live.
  p.listLive = true;
  if (!p.listStale) return;
  p.listStale = false;
  ListView list = PendingListView();
  // The selection is remembered by order index, taken from the control's own items. Row numbers
  // would be useless here, since p.rows may have changed while the control still held its old
  // items, and FillList deletes those items.
  std::vector<int32_t> selected;
  for (int row : list.SelectedItems()) selected.push_back(int32_t(list.ItemData(row)));
  const int focusedRow = list.FocusedItem();
  const int32_t focused = focusedRow >= 0 ? int32_t(list.ItemData(focusedRow)) : -1;
  FillList();
  for (int32_t order : selected)
    if (const int row = FindPendingRow(order); row >= 0) list.Select(row, true);
  // With nothing focused before, -1 is looked up, which is not found, and the focus goes to the
  // first row if there is one.
  const int row = FindPendingRow(focused);
  if (row >= 0 || !p.rows.empty()) list.SetFocusedItem(row >= 0 ? row : 0);
  RefreshPendingScripTotals(-1, 1);
}

// The burst is over: the worker sorts the rows' keys; without a worker the window does.
void SortInBackground() {
  PendingState& p = Pending();
  // Cleared first so that a request arriving from now on starts a new timer.
  p.sortDue = false;
  if (p.sortColumn < 0 || p.sortColumn >= kPendingColumnCount) return;
  auto job = std::make_unique<PendingSortJob>();
  job->column = p.sortColumn;
  job->descending = p.sortDescending[p.sortColumn];
  // Stamps the job with the insert count of this moment; TakeSortResult compares it to learn
  // whether rows were added since.
  job->generation = g_rowGeneration;
  job->rows.reserve(p.rows.size());
  for (int32_t i : p.rows) {
    PendingSortKey k;
    // An order without a record still goes into the job with a blank key. Left out, it would be
    // missing from the sorted order, and the row count check in TakeSortResult would fail.
    if (const OrderRecord* o = OrderAt(i)) {
      // The record is copied because the worker reads the key while this thread goes on changing
      // the order table.
      k.order = *o;
      const PendingCellScrip s = ScripOf(*o);
      k.known = s.known;
      k.code = s.code;
      k.segment = s.segment;
      // At most 40 characters are copied into the zeroed 41-byte array, so the last byte stays a
      // terminator.
      std::memcpy(k.id, s.id.data(), std::min(s.id.size(), sizeof k.id - 1));
    }
    k.index = i;
    job->rows.push_back(k);
  }
  // False means no worker took the job; the rows are still untouched, so the window can sort them
  // itself.
  if (!PostPendingSortJob(std::move(job))) ResortPendingList();
}

// The worker's answer: the sorted order when the rows are still the ones sorted, else a new sort.
void TakeSortResult() {
  PendingState& p = Pending();
  const std::unique_ptr<PendingSortResult> r = TakePendingSortResult();
  if (!r) return;
  if (!r->sorted) {
    if (p.window && IsWindowVisible(p.window)) InvalidateRect(p.list, nullptr, false);
    return;
  }
  size_t stillListed = 0;
  // Rows deleted during the sort do not spoil the result. If the worker returns 7, 3, 9 and order
  // 3 has been deleted, two are still listed against two rows, and the list becomes 7, 9. An
  // insert changes the generation and leads to a new sort instead.
  for (int32_t i : r->order) stillListed += p.listed.count(i);
  if (r->generation != g_rowGeneration || stillListed != p.rows.size()) {
    PostPendingSortRefresh();
    return;
  }
  p.rows.clear();
  for (int32_t i : r->order)
    if (p.listed.count(i)) p.rows.push_back(i);
  p.rowsMoved = true;
  // Positions have changed, so a delete made before the sort must not be paired with a later
  // insert at the same row number.
  p.lastDeleted.valid = false;
  ShowRows();
}

void SetUpView(Hwnd dialog) {
  // The callbacks belong to the current PendingState. ResetPending replaces that object and these
  // callbacks with it, so they last only until then.
  PendingView& v = Pending().view;
  v.status = [dialog](std::string_view t) { SetDlgItemText(dialog, kPendingStatus, t); };
  v.beep = [](int n) {
    for (int i = 0; i < n; ++i) MessageBeep(0);
  };
  v.errorBox = [dialog](std::string_view t) {
    // A modal box inside a reply: the reply slot's semaphore goes back first.
    ReleaseReplySemaphoreBeforeModal();
    Pending().showBox(dialog, t, "Error", MB_ICONSTOP);
  };
  v.buttons = [](int mode) { EnablePendingOrderButtons(mode); };
  v.deletionStep = [dialog](WParam w, LParam l) { PostMessage(dialog, kPendingDeletionStep, w, l); };
  v.clearPanel = [dialog] {
    for (int id : {kPendingTotalQtyBox, kPendingRevealedQtyBox, kPendingRateBox, kPendingClientBox})
      SetDlgItemText(dialog, id, "");
    SetDlgItemText(dialog, kPendingProtectionBox, Pending().hooks.marketProtectionText());
  };
  v.focus = [dialog](int id) { SetFocus(GetDlgItem(dialog, id)); };
  v.forward = [](int32_t kind, const void* bytes, int length) { ForwardReplyToMessageScreen(kind, bytes, length); };
  v.pauseDrawing = [dialog](int ms) { SetTimer(dialog, kPauseTimer, uint32_t(ms), nullptr); };
  v.pauseThenStep = [dialog](int ms, WParam w, LParam l) {
    // The step is stored before the timer starts, so it is there when the pause ends.
    Pending().pausedStep = {true, w, l};
    SetTimer(dialog, kPauseTimer, uint32_t(ms), nullptr);
  };
  // A changed order whose client no longer passes the filter leaves the list.
  v.recheckFilter = [](int32_t order) {
    if (FindPendingRow(order) >= 0 && !PendingPassesFilter(order)) RemovePendingOrderItem(order);
  };
}

void HandleReply(uint32_t message, WParam wParam, LParam lParam) {
  HostLinkState& h = HostLink();
  PendingReplyInput in;
  in.message = message;
  in.kind = wParam;
  in.reply = reinterpret_cast<const uint8_t*>(lParam);
  in.slot = h.CurrentReplySlot;
  // A failed request brings no reply to identify the order, so the request that was sent is read
  // back from its slot. The slot index is checked before it is used, and the length is limited to
  // the message buffer whatever the slot states.
  if (wParam == kRequestFailed && h.requestView && ipc::IsSlotIndex(in.slot)) {
    const ipc::RequestSlot& slot = h.requestView->slots[in.slot];
    in.request = slot.message;
    in.requestLength = std::min<size_t>(slot.length, sizeof slot.message);
  }
  HandlePendingReply(in);
}

void ToggleShown(Hwnd dialog) {
  if (IsWindowVisible(dialog)) {
    // Closing under the save dialog would lose its window.
    if (FileDialogShown()) {
      Pending().showBox(dialog, kSaveDialogOpenText, "Error", MB_ICONSTOP);
      SetFocus(Pending().list);
      return;
    }
    ShowWindow(dialog, SW_HIDE);
    CheckToolbarButton(kPendingToolbarButton, false);
  } else {
    // Runs while the list is still hidden, so row changes made here only mark the control stale
    // and the show that follows fills it once.
    ApplyTlSelFilter();
    ShowWindow(dialog, SW_SHOW);
    BringWindowToTop(dialog);
    SetDlgItemText(dialog, kPendingStatus, "");
    SetFocus(Pending().list);
    CheckToolbarButton(kPendingToolbarButton, true);
  }
  FocusPendingRowAfterToggle();
  EnableToolbarButton(kPendingToolbarButton, true);
}

LResult HandleNotify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kPendingList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!WantsItemText(info->item)) return 0;
    // The item's lParam holds the order index, so the text belongs to the right order whatever its
    // row. An order without a record shows empty cells.
    const OrderRecord* o = OrderAt(int32_t(info->item.lParam));
    const std::string text = o ? PendingCellText(*o, ScripOf(*o), info->item.iSubItem) : std::string();
    SetCallbackText(info->item, text);
    return 0;
  }
  if (header.code == LVN_COLUMNCLICK) {
    SortPendingBy(reinterpret_cast<const NmListView*>(lParam)->iSubItem);
    return 0;
  }
  if (header.code == NM_CLICK) {
    OnPendingSelection();
    return 0;
  }
  if (header.code == NM_CUSTOMDRAW) return DrawPendingOrderRow(*reinterpret_cast<NmLvCustomDraw*>(lParam));
  if (header.code == NM_DBLCLK) {
    OpenPendingMarketPicture();
    return 0;
  }
  return 0;
}

}  // namespace

const DialogTemplate PendingOrders{"PendingOrders",
                                   "Pending Orders",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                   DlgRect{0, 0, 480, 220},
                                   DialogFont{"Arial", 8},
                                   PendingItems()};

int PendingRowCount() { return int(Pending().rows.size()); }

int32_t GetPendingRowOrder(int row) {
  const PendingState& p = Pending();
  return row >= 0 && row < int(p.rows.size()) ? p.rows[size_t(row)] : -1;
}

int FindPendingRow(int32_t orderIndex) {
  PendingState& p = Pending();
  // Asked before the cache for two reasons: an order that is not listed never causes a rebuild,
  // and DeleteRow leaves the deleted order's old entry in rowOf, which must not be returned.
  if (!p.listed.count(orderIndex)) return -1;
  if (p.rowsMoved) RebuildRowCache(p);
  const auto it = p.rowOf.find(orderIndex);
  return it == p.rowOf.end() ? -1 : it->second;
}

void ResortPendingList() {
  PendingState& p = Pending();
  p.sortDue = false;
  if (p.sortColumn < 0 || p.sortColumn >= kPendingColumnCount) return;
  const int column = p.sortColumn;
  const bool descending = p.sortDescending[column];
  // Each order's record and scrip once, then one sort of the rows.
  struct Keyed {
    const OrderRecord* order;
    PendingCellScrip scrip;
    int32_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(p.rows.size());
  // Stands in for an order without a record, so that the comparison always has one to read. It is
  // static because the keys hold a pointer to it.
  static const OrderRecord kNone{};
  for (int32_t i : p.rows) {
    const OrderRecord* o = OrderAt(i);
    keyed.push_back({o ? o : &kNone, o ? ScripOf(*o) : PendingCellScrip{}, i});
  }
  // Rows that compare equal keep their present sequence, as in SortPendingKeys, so both ways of
  // sorting give the same list.
  std::stable_sort(keyed.begin(), keyed.end(), [column, descending](const Keyed& a, const Keyed& b) {
    return ComparePendingOrders(*a.order, a.scrip, *b.order, b.scrip, column, descending) < 0;
  });
  for (size_t i = 0; i < keyed.size(); ++i) p.rows[i] = keyed[i].index;
  p.rowsMoved = true;
  p.lastDeleted.valid = false;
  // Tells the worker that this many rows are already sorted. After 120 rows are sorted here, an
  // unforced job of 120 rows brings only a repaint.
  PostPendingSortResync(int(p.rows.size()));
  ShowRows();
}

void AddPendingOrderIfMatching(int32_t orderIndex) {
  if (PendingPassesFilter(orderIndex)) InsertPendingOrderRow(orderIndex);
}

void InstallPendingListHooks() {
  OrderListHooks& l = OrderTable().lists;
  l.pendingFilteredInsert = AddPendingOrderIfMatching;
  l.findPendingRow = FindPendingRow;
  l.insertPendingRow = InsertRow;
  l.deletePendingRow = DeleteRow;
  l.pendingRowCount = PendingRowCount;
  // While the list is hidden its selection may refer to old rows, so none is reported.
  l.selectedPendingRow = [] { return ListLive() ? PendingListView().NextItem(-1, LVNI_SELECTED) : -1; };
  l.setPendingRowFocus = [](int row, bool focus) {
    if (ListLive() && focus) PendingListView().SetFocusedItem(row);
  };
  l.blankPendingFooter = [] {
    if (const Hwnd w = Pending().window)
      for (int id : {kPendingFooterScrip, kPendingFooterBuy, kPendingFooterSell}) SetDlgItemText(w, id, " ");
  };
  l.refreshPendingTotals = RefreshPendingScripTotals;
  l.postPendingSort = [](uint32_t message) {
    // Every message other than the resync is taken as a request to sort.
    if (message == AM_PENDSORT_RESYNC) PostPendingSortResync(PendingRowCount());
    else PostPendingSortRefresh();
  };
  l.clearModifyPanel = [] {
    // The callback is set only in WM_INITDIALOG, while this hook is installed earlier, hence the
    // test.
    if (Pending().view.clearPanel) Pending().view.clearPanel();
  };
}

Hwnd CreatePendingOrdersWindow(Hwnd mainWindow) {
  InstallPendingListHooks();
  ResetPendingLayout();
  return CreateDialog(PendingOrders, mainWindow, PendingOrdersDlgProc);
}

intptr_t PendingOrdersDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  PendingState& p = Pending();
  switch (message) {
    case WM_INITDIALOG: {
      // The handles come first because the helpers below find the window and the list through
      // Pending().
      p.window = dialog;
      p.list = GetDlgItem(dialog, kPendingList);
      SetUpView(dialog);
      ComboBox retention(GetDlgItem(dialog, kPendingRetentionList));
      for (const char* item : {"EOTODY", "EOSESS", "IOC"}) retention.AddString(item);
      retention.SetCurSel(0);
      ComboBox type(GetDlgItem(dialog, kPendingTypeList));
      type.AddString("L");
      type.AddString("G");
      type.SetCurSel(0);
      ListView list = PendingListView();
      const uint32_t extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP;
      list.SetExtendedStyle(extended, extended);
      for (int c = 0; c < kPendingColumnCount; ++c) {
        const PendingColumnSpec& column = kPendingColumns[c];
        if (list.InsertColumn(c, column.text, column.width, column.right ? LVCFMT_RIGHT : LVCFMT_LEFT) < 0) return 0;
      }
      // Orders listed before the window existed (a download at log-on) reach the control when it is shown.
      p.listLive = IsWindowVisible(dialog);
      // Marked stale without looking at the rows, so that the first show always fills the control.
      p.listStale = true;
      if (p.listLive) SyncListOnShow();
      SetDlgItemText(dialog, kPendingProtectionBox, p.hooks.marketProtectionText());
      RestoreWindowPosition("PendingOrders", dialog);
      InstallPendingListKeyProc(p.list);
      AddPendingTooltip(GetDlgItem(dialog, kPendingTypeCheck));
      // The result can be ignored: without a worker, PostPendingSortJob returns false and
      // SortInBackground sorts on this thread.
      StartPendingSortThread(dialog);
      CreateOrderUnderProcessWindow(dialog);
      return 1;
    }
    case WM_NOTIFY:
      if (lParam) {
        // A dialog procedure's return value only says that the message was handled. The answer to
        // the notification itself, which custom drawing depends on, has to be stored in
        // DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case WM_COMMAND:
      // Enter reaches a dialog as IDOK. With the focus on the list it opens the market picture;
      // elsewhere it goes on to HandlePendingCommand like other commands.
      if (LOWORD(wParam) == IDOK && p.list && GetFocus() == p.list) {
        OpenPendingMarketPicture();
        return 1;
      }
      if (LOWORD(wParam) == kPendingCollapseButton && HIWORD(wParam) == BN_CLICKED) {
        PendingCollapseCommand(dialog);
        return 1;
      }
      if (LOWORD(wParam) == kPendingExpandButton && HIWORD(wParam) == BN_CLICKED) {
        PendingExpandCommand(dialog);
        return 1;
      }
      return HandlePendingCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? 1 : 0;
    case WM_TIMER:
      if (wParam == kSortTimer) {
        // A window timer repeats until it is killed, so each of the two is stopped as it fires and
        // acts once.
        KillTimer(dialog, kSortTimer);
        SortInBackground();
      } else if (wParam == kPauseTimer) {
        KillTimer(dialog, kPauseTimer);
        PendingPauseEnded();
      }
      return 1;
    // Closing only hides the window: the rows, the worker and the handles stay, and orders go on
    // being listed.
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE:
      ToggleShown(dialog);
      return 1;
    case kPendingSortDone:
      TakeSortResult();
      return 1;
    case WM_SHOWWINDOW:
      if (wParam) SyncListOnShow();
      else p.listLive = false;
      return 0;
    case WM_SIZE:
      PendingResize(dialog, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case kPendingDeletionStep:
      PendingDeletionStep(wParam, lParam);
      return 1;
    case kPendingColoursChanged:
      InvalidateRect(p.list, nullptr, true);
      return 1;
    case kPendingOrderReply:
    case kPendingShortAddReply:
    case kPendingShortCancelReply:
    case kPendingShortModifyReply:
    case kPendingReply1061:
    case kPendingReply1051:
      HandleReply(message, wParam, lParam);
      // The record behind a row may have changed without the row moving; a repaint makes the
      // control ask for the texts again.
      if (p.list) InvalidateRect(p.list, nullptr, false);
      return 1;
    case WM_DESTROY:
      KillTimer(dialog, kSortTimer);
      KillTimer(dialog, kPauseTimer);
      // Ending the worker can hold this thread for up to the join limit of five seconds. It comes
      // after the timers are killed, so no timer starts another sort.
      StopPendingSortThread();
      SaveWindowPosition("PendingOrders", dialog);
      // The handles are cleared only if they are still this dialog's, so a window created since
      // keeps its own.
      if (p.window == dialog) {
        p.window = 0;
        p.list = 0;
      }
      return 0;
    default:
      return 0;
  }
}

void OrderTimerProc(Hwnd window, uint32_t, uintptr_t timerId, uint32_t) {
  // Turns the timer callback into an ordinary message with the timer id in wParam. It is sent, not
  // posted, so the callback returns only after the window has handled it.
  SendMessage(window, kOrderTimerMessage, WParam(timerId), 0);
}

Hwnd AddPendingTooltip(Hwnd control) {
  // Only the order type check box has a tip here; for another control nothing is created and 0
  // comes back.
  if (GetDlgCtrlID(control) != kPendingTypeCheck) return 0;
  return AddControlTooltip(control, kPendingTypeCheckTip, RGB(200, 240, 250));
}
