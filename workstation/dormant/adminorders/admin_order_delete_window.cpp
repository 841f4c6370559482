/*
 * Drives the dialog that downloads pending orders, filters and sorts them, and deletes the
 * selected ones. Requests go out from the button handlers, and the answers come back as window
 * messages that AdminOrderDeleteDlgProc hands to the Take functions. The orders sit in the store
 * shared with the deletion log; a list item carries just its row number, and its text is made on
 * demand. Deletions go one at a time, with each reply leading to the next selected item. Row
 * numbers must hold still during a run, so deleted rows are only marked until EndDeletionRun drops
 * them and rebuilds the list.
 */
#include "workstation/dormant/adminorders/admin_order_delete_window.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/market/client_types.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "ADMINORDDEL";
// Arrives in wParam when a request failed; both reply handlers test it before they read any bytes.
constexpr WParam kRequestFailed = 1174;
constexpr int kDeleteConversionKind = 1312;
constexpr int kQueryReplyLength = 12, kPageLength = 1020;

AdminOrderDeleteWindowState& S() { return AdminOrderDeleteWindow(); }
AdminPendingOrdersState& P() { return AdminPendingOrders(); }
Hwnd W() { return S().window; }
Hwnd Item(int id) { return GetDlgItem(W(), id); }
ListView List() { return ListView(S().list); }
void Status(std::string_view text) {
  if (W()) SetDlgItemText(W(), kAdminOrderReplyEdit, text);
}
int Box(std::string_view text, std::string_view caption, uint32_t type = MB_OK) {
  return P().services.showBox(W(), text, caption, type);
}
void SelectAllText(bool deselect) {
  SetDlgItemText(W(), kAdminOrderSelectAllButton, deselect ? "Deselect A&ll" : "Select A&ll");
}

// The format must take exactly one long; text past 95 characters is cut.
std::string Format(const char* format, long a) {
  char text[96];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

// Null for a number outside the store, such as the -1 that stands for no selection. The pointer
// goes stale once the rows are sorted, cleared, compacted or moved by growth, so it must be
// fetched again after such a step.
const AdminPendingOrderRow* RowAt(LParam data) {
  const auto& rows = P().rows;
  return data >= 0 && size_t(data) < rows.size() ? &rows[size_t(data)] : nullptr;
}

// The list from the deletion log's index (list position -> row).
void ShowListedRows() {
  const ListView list = List();
  list.DeleteAllItems();
  const auto& listed = P().listed;
  // With listed rows {0, 2, 5}, item 1 carries row 2: item position and row number differ as soon
  // as a filter is on.
  for (size_t i = 0; i < listed.size(); ++i) list.InsertCallbackItem(int(i), LParam(listed[i]));
}

// Leaves the "all" entry alone in each filter; TakePage adds the values of the rows as they
// arrive.
void ResetCombos() {
  for (int id : {kAdminOrderClientFilter, kAdminOrderScripFilter, kAdminOrderTraderFilter}) {
    const ComboBox c(Item(id));
    c.Reset();
    c.AddString(kAdminOrderFilterAll);
  }
}

// Many rows share a client, scrip or trader, so a value is added when the exact search finds none.
void AddOnce(int id, const std::string& text) {
  const ComboBox c(Item(id));
  if (c.FindExact(text) < 0) c.AddString(text);
}

// The column numbers follow the order of the columns inserted in Initialise; a column moved there
// must move here and in the range that Sort accepts.
std::string Cell(const AdminPendingOrderRow& row, int column) {
  const protocol::AdminPendingOrderEntry& o = row.order;
  char text[64];
  switch (column) {
    case 0: return std::string(1, o.side ? o.side : ' ');
    case 1: return std::to_string(o.traderId);
    case 2: return std::to_string(o.quantity);
    case 3: return std::to_string(o.revealedQuantity);
    case 4: return std::to_string(o.scripCode);
    case 5: return S().services.scripDisplay(o.scripCode);
    case 6: return AdminOrderRateText(o, S().services.spreadPriced(o.scripCode), S().services.marketPhase());
    case 7: return AdminOrderTriggerText(o, S().services.spreadPriced(o.scripCode));
    // The client id may fill its whole field with no closing zero, so the length is bounded by the
    // field size.
    case 8: return std::string(o.clientId, strnlen(o.clientId, sizeof o.clientId));
    case 9:
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", o.hour, o.minute, o.second);
      return text;
    case 10:
      // Order 7300000001 of type 'L' reads "7300000001L"; a zero type byte becomes a blank, as a
      // zero side does in column 0.
      std::snprintf(text, sizeof text, "%" PRId64 "%c", int64_t(o.orderId), o.type ? o.type : ' ');
      return text;
    case 11: return std::string(GetClientTypeName(int16_t(o.clientType)));
    default: return {};
  }
}

// A toggle: callers that mean to hide must first check that the window is visible.
void ShowOrHide(Hwnd w) {
  AdminOrderDeleteWindowState& s = S();
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    s.services.toolbarButton(false, true);
    return;
  }
  ShowWindow(w, SW_SHOW);
  List().DeleteAllItems();
  ResetCombos();
  // Filter answers "No order(s) present!" for as long as this is false.
  P().filtersReset = false;
  s.queryFlag = s.filterFlag = false;
  s.services.toolbarButton(true, true);
  BringWindowToTop(w);
  SetDlgItemText(w, kAdminOrderTraderEdit, "");
  SetDlgItemText(w, kAdminOrderScripEdit, "");
  Status("");
  SelectAllText(false);
}

// ---- Query ------------------------------------------------------------------------------

void Query() {
  AdminOrderDeleteWindowState& s = S();
  AdminPendingOrdersState& p = P();
  // The run's marks are row numbers, so the store must not be emptied while a run is on.
  if (s.run.running) return;
  List().DeleteAllItems();
  s.filtered = false;
  SelectAllText(false);
  p.rows.clear();
  p.listed.clear();
  // A cancel pressed during an earlier query must not carry over into this one.
  p.cancelRequested = false;
  ResetCombos();
  // The cut equals the edit's typing limit set in Initialise; 39 characters hold ten three-digit
  // numbers with their nine commas.
  const AdminTraderIds ids = ParseAdminTraderIds(GetDlgItemText(W(), kAdminOrderTraderEdit).substr(0, 39));
  if (!ids.error.empty()) {
    Status(ids.error);
    return;
  }
  const std::string scrip = GetDlgItemText(W(), kAdminOrderScripEdit).substr(0, 6);
  if (ids.traders.empty() && scrip.empty()) {
    Status("Trader & Scrip shouldn't be blank");
    return;
  }
  // A scrip-only query asks for every trader at once (-1).
  p.chosenTraders = ids.traders.empty() ? std::vector<int32_t>{-1} : ids.traders;
  // Set together with the -1 entry above, so the two must stay in step.
  p.allTradersChosen = ids.traders.empty();
  p.nextTrader = 0;
  p.queryScrip = scrip;
  // Starts the count anew for the whole query; TakePage adds to it page after page.
  s.receivedTotal = 0;
  Status("");
  if (!SendAdminPendingOrderQuery()) return;
  s.queryFlag = true;
  s.filterFlag = false;
}

// Status 0 merely announces that pages will come. Any other status ends the download here: the
// user is told, the personal download kind goes back to 0 and the controls are enabled again.
void TakeQueryReply(WParam wParam, const uint8_t* reply) {
  if (wParam == kRequestFailed || !reply) {
    S().services.beep();
    Status("Operation Failed.");
    EnableAdminOrderDeleteControls(true);
    return;
  }
  S().services.toMessageScreen(2118, reply, kQueryReplyLength);
  protocol::AdminPendingOrderQueryReply answer;
  // Copying the bytes into a local struct avoids reading fields through a pointer that may not be
  // aligned for them.
  std::memcpy(&answer, reply, sizeof answer);
  const int16_t status = answer.status;
  if (status == 0) {
    SetFocus(S().list);
    return;  // the orders follow; the download's end asks for the next trader
  }
  // Stays in place for a status that the switch doesn't list.
  std::string_view text = " Pending order(s) Downloading Failed";
  switch (status) {
    case 363: text = "Market Halt."; break;
    case 101: text = "Invalid Session for query."; break;
    case 158: text = "Invalid Trader Id entered."; break;
    case 503: text = "Invalid Scrip Code entered."; break;
    case 851: text = "Invalid Trader Id and Scrip Code entered."; break;
    default: break;
  }
  Box(text, "!Error!", MB_OK | MB_ICONSTOP);
  P().services.setPersonalDownloadKind(0);
  EnableAdminOrderDeleteControls(true);
}

// Makes room first, then lets the deletion log's code append the page's orders to the store, and
// finally lists the rows that were added.
void TakePage(const uint8_t* page) {
  AdminOrderDeleteWindowState& s = S();
  AdminPendingOrdersState& p = P();
  if (!page) return;
  s.services.toMessageScreen(kAdminOrderPage, page, kPageLength);
  EnableAdminOrderDeleteControls(false);
  AdminPendingOrderData& rows = p.rows;
  // Room for a full page is made before any order is taken, so an allocation failure is reported
  // here with the store as it was. For example, 100 rows in a capacity of 100 leave no room, and
  // the reserve asks for 200.
  if (rows.capacity() - rows.size() < protocol::kAdminPendingOrderEntriesPerPage) {
    try {
      rows.reserve(rows.size() + kAdminPendingOrderBlock);
    } catch (const std::bad_alloc&) {
      Box("AdminMem Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
      return;
    }
    // The list index grows with the rows.
    try {
      // One index entry may be needed for each row, so the index gets the capacity of the store.
      p.listed.reserve(rows.capacity());
    } catch (const std::bad_alloc&) {
      Box("Admin Data : Memory Allocation Failure for Filter", "Error", MB_OK | MB_ICONSTOP);
      return;
    }
  }
  // Remembers where this page's rows begin; the loop below handles rows from here to the new end.
  const size_t first = p.rows.size();
  const int taken = TakeAdminPendingOrderPage(page, size_t(kPageLength));
  // Zero means a page without orders and is reported; a negative result leaves the status text
  // alone.
  if (taken <= 0) {
    if (taken == 0) Status("No Orders Present.with this Trader Id.");
    return;
  }
  s.receivedTotal += taken;
  for (size_t row = first; row < p.rows.size(); ++row) {
    const protocol::AdminPendingOrderEntry& o = p.rows[row].order;
    AddOnce(kAdminOrderClientFilter, std::string(o.clientId, strnlen(o.clientId, sizeof o.clientId)));
    AddOnce(kAdminOrderScripFilter, std::to_string(o.scripCode));
    AddOnce(kAdminOrderTraderFilter, std::to_string(o.traderId));
    // The index entry and the list item are both appended, which keeps their positions alike for
    // new rows.
    AddAdminPendingOrderRow(row);
    List().InsertCallbackItem(List().ItemCount(), LParam(row));
    char text[96];
    std::snprintf(text, sizeof text, "%ld Orders Present for Trader Id: %ld", long(s.receivedTotal), long(o.traderId));
    Status(text);
  }
}

// ---- Filter, select, sort -----------------------------------------------------------

std::string ComboText(int id) {
  const ComboBox c(Item(id));
  const int sel = c.CurSel();
  // A combo box with nothing selected counts as "all", which is the state after ResetCombos.
  return sel < 0 ? std::string(kAdminOrderFilterAll) : c.Text(sel);
}

void Filter() {
  AdminOrderDeleteWindowState& s = S();
  SelectAllText(false);
  if (!P().filtersReset) {
    Status("No order(s) present!");
    return;
  }
  // The three choices are kept because EndDeletionRun applies them again after the row numbers
  // have changed.
  s.filterClient = ComboText(kAdminOrderClientFilter);
  s.filterTrader = ComboText(kAdminOrderTraderFilter);
  s.filterScrip = ComboText(kAdminOrderScripFilter);
  FilterAdminPendingOrders(s.filterScrip, s.filterClient, s.filterTrader);
  // Sort and TakeDeleteReply read this copy to learn whether the list shows a subset of the store.
  s.filtered = P().filterOn;
  ShowListedRows();
  s.queryFlag = false;
  s.filterFlag = true;
  const long n = long(P().listed.size());
  Status(n > 0 ? Format(" %ld  Order(s) Present", n) : std::string("No order(s) present!"));
}

// Works as a toggle: with 5 of 5 items selected it clears the selection, while with 3 of 5 it
// selects the rest as well. The button's label names what the next press will do.
void SelectAll() {
  const ListView list = List();
  const int items = list.ItemCount();
  if (items == 0) {
    Status("Orders does not exist.");
    S().services.beep();
    return;
  }
  if (list.SelectedCount() == items) {
    Status(Format("%ld Order(s) deselected", long(items)));
    // Item -1 addresses all items of a list view at once.
    list.Select(-1, false);
    SelectAllText(false);
    return;
  }
  Status(Format("%ld Order(s) selected", long(items)));
  list.Select(-1, true);
  SelectAllText(true);
}

void Sort(int column) {
  AdminOrderDeleteWindowState& s = S();
  // Columns 0 and 9 to 11 can't be sorted. During a run a sort would move orders away from the row
  // numbers already marked as deleted.
  if (column < 1 || column > 8 || s.run.running) return;
  auto& rows = P().rows;
  const auto scripId = [&s](int32_t code, std::string& id) { return s.services.scripId(code, id); };
  // A stable sort keeps the earlier order among equal rows, so sorting by scrip and then by trader
  // leaves each trader's rows in scrip order.
  std::stable_sort(rows.begin(), rows.end(), [&](const AdminPendingOrderRow& a, const AdminPendingOrderRow& b) {
    return CompareAdminPendingOrders(a, b, column, s.sortFlag, scripId) < 0;
  });
  // The direction flips after each accepted click, whichever column was clicked.
  s.sortFlag = s.sortFlag ? 0 : 1;
  // The rows moved: the list follows the new order, filtered or not.
  auto& listed = P().listed;
  listed.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The position moved along with its row, and a negative one means the filter left the row out.
    // If the sorted rows hold positions {1, -1, 0}, the index becomes {0, 2} and the positions
    // become {0, -1, 1}.
    if (s.filtered && rows[i].listPosition < 0) continue;
    rows[i].listPosition = int32_t(listed.size());
    listed.push_back(int32_t(i));
  }
  ShowListedRows();
}

// ---- Deletion -----------------------------------------------------------------------

// The first selected item's row, or -1.
int32_t FirstSelectedRow() {
  // Searching from -1 starts at the top of the list; the item's data, not its position, gives the
  // row.
  const int item = List().NextItem(-1, LVNI_SELECTED);
  return item < 0 ? -1 : int32_t(List().ItemData(item));
}

// Sends the request for one row and returns false when the row isn't in the store or the request
// is refused. The caller then has to end the run: Delete clears the running flag, and
// TakeDeleteReply calls EndDeletionRun because rows may already be marked.
bool SendDeletion(int32_t row) {
  AdminOrderDeleteWindowState& s = S();
  const AdminPendingOrderRow* r = RowAt(row);
  if (!r) return false;
  const protocol::AdminOrderDeleteRequest q = BuildAdminOrderDeleteRequest(r->order, P().services.subTraderId());
  s.run.rowInFlight = row;
  P().queriedTrader = r->order.traderId;
  if (P().services.sendRequest(&q, int(sizeof q), W()) < 0) {
    Box("Cannot send Query. All Slots are Full!!", "ERR", MB_OK | MB_ICONSTOP);
    EnableAdminOrderDeleteControls(true);
    EnableWindow(s.list, true);
    return false;
  }
  return true;
}

// The order matters. Compacting renumbers the rows and unlists them, the filter then rebuilds the
// index from the new numbers, and the list is refilled last, since its items still carry the old
// numbers until then.
void EndDeletionRun() {
  AdminOrderDeleteWindowState& s = S();
  CompactAdminDeletedRows(s.run);
  // After a press of Filter its saved choices apply; otherwise the filters held in the shared
  // state do.
  if (s.filterFlag)
    FilterAdminPendingOrders(s.filterScrip, s.filterClient, s.filterTrader);
  else
    FilterAdminPendingOrders(P().scripFilter, P().clientFilter, P().traderFilter);
  s.filtered = P().filterOn;
  ShowListedRows();
  SelectAllText(false);
  EnableWindow(s.list, true);
  Status(Format(" %ld  Order(s) Deleted.", long(s.run.deleted)));
  // Cleared after the status text has used the count.
  s.run.deleted = 0;
  EnableAdminOrderDeleteControls(true);
}

// Starts a run and sends just the first deletion; TakeDeleteReply carries it on from there.
void Delete() {
  AdminOrderDeleteWindowState& s = S();
  if (s.run.running) return;
  const ListView list = List();
  if (list.ItemCount() == 0) {
    Status("Orders does not exist for Deletion..");
    s.services.beep();
    EnableAdminOrderDeleteControls(true);
    return;
  }
  const int selected = list.SelectedCount();
  if (selected == 0) {
    Status("No order(s) selected");
    MessageBeep(MB_ICONASTERISK);
    EnableAdminOrderDeleteControls(true);
    return;
  }
  if (Box(" Confirm ?", "Delete----", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The mark table is sized to the whole store, not to the selection, because marks are set by row
  // number.
  StartAdminDeletionRun(s.run, P().rows.size(), selected);
  // The selection itself is the queue of deletions still to do, so the user must not change it
  // during the run.
  EnableWindow(s.list, false);
  EnableAdminOrderDeleteControls(false);
  // Nothing is marked yet at this point, so a failed first send needs no compaction.
  if (!SendDeletion(FirstSelectedRow())) s.run.running = false;
}

// Takes the outcome of one deletion, logs it, removes the item from the selection and sends the
// next. With three rows selected and the second refused, the last status reads "Selected : 3
// Deleted : 2" before the run ends.
void TakeDeleteReply(WParam wParam, const uint8_t* reply) {
  AdminOrderDeleteWindowState& s = S();
  if (wParam == kRequestFailed || !reply) {
    s.services.beep();
    Status("Operation Failed.");
    EnableAdminOrderDeleteControls(true);
    EnableWindow(s.list, true);
    // Rows deleted before the failure are still marked and have to leave the store.
    if (s.run.running) EndDeletionRun();
    return;
  }
  s.services.toMessageScreen(2121, reply, int(protocol::kAdminOrderDeleteReplyLength));
  // A reply that comes after the run has ended is passed to the message screen and changes no row.
  if (!s.run.running) return;
  AdminDeletionReply r;
  ReadAdminDeletionReply(reply, protocol::kAdminOrderDeleteReplyLength, r);
  const ListView list = List();
  // The request went out for the first selected item, and the list has been disabled since, so the
  // same search finds the row this reply answers.
  const int item = list.NextItem(-1, LVNI_SELECTED);
  const int32_t row = item < 0 ? -1 : int32_t(list.ItemData(item));
  const AdminPendingOrderRow* order = RowAt(row);
  if (!order) {
    EndDeletionRun();
    return;
  }
  AppendAdminDeletionLog(*order, r);
  if (r.status == 0) {
    MarkAdminRowDeleted(s.run, row);
    // Both branches take the item out of the selection, without which the next search would find
    // the same order again. Removing an item shifts the positions below it, but the row numbers
    // stored in the items stay valid.
    if (s.filtered)
      list.Select(item, false);
    else
      list.DeleteItem(item);
    char text[96];
    std::snprintf(text, sizeof text, " Selected : %ld  Deleted : %d", long(s.run.toDelete), int(s.run.deleted));
    Status(text);
  } else {
    // A refused order stays in the store with the reply's message; deselecting it lets the run
    // move on.
    list.Select(item, false);
    SetAdminPendingOrderMessage(r.message, size_t(row));
  }
  const int32_t next = FirstSelectedRow();
  if (next < 0) {
    EndDeletionRun();
    return;
  }
  // When no further request can be sent, the rows deleted so far are still dropped and the list is
  // rebuilt.
  if (!SendDeletion(next)) EndDeletionRun();
}

// ---- The list's pop-up --------------------------------------------------------------

WndProc g_listProc = nullptr;
// Shows a message about the selected orders on a right click and passes every message on to the
// list's own procedure.
LResult AdminOrderListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const Hwnd popup = S().popup;
  // The hit test comes with mouse movement and also ahead of a button press, so the old text is
  // gone before a right click shows a new one.
  if (message == WM_NCHITTEST && popup) {
    ShowWindow(popup, SW_HIDE);
    SetWindowText(popup, "");
  }
  // This runs before the list's own handling, so it describes the selection as it was before the
  // click.
  if (message == WM_RBUTTONDOWN && popup) {
    const ListView v(list);
    std::vector<int32_t> positions;
    for (int item : v.SelectedItems()) {
      // The rows behind the items, through the index table's positions.
      const AdminPendingOrderRow* r = RowAt(v.ItemData(item));
      positions.push_back(r ? r->listPosition : -1);
    }
    const bool filterOn = P().filterOn;
    P().filterOn = true;  // the positions are the index table's
    if (const auto text = AdminOrderListMessage(positions)) {
      SetWindowText(popup, *text);
      ShowWindow(popup, SW_SHOW);
    }
    // The forced flag lasts for the one call above; the real value decides how later code reads
    // the list.
    P().filterOn = filterOn;
  }
  return CallWindowProc(g_listProc, list, message, wParam, lParam);
}

LResult Notify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kAdminOrderList) return 0;
  switch (header.code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      if (!WantsItemText(info->item)) return 0;
      // The item's data names the row, so the text shown is read from the store at the time of
      // drawing.
      if (const AdminPendingOrderRow* r = RowAt(info->item.lParam)) SetCallbackText(info->item, Cell(*r, info->item.iSubItem));
      return 0;
    }
    case LVN_COLUMNCLICK: Sort(reinterpret_cast<const NmListView*>(lParam)->iSubItem); return 0;
    case NM_CLICK: {
      const ListView list = List();
      // A click may complete or break a full selection, so the label is worked out again.
      SelectAllText(list.ItemCount() > 0 && list.SelectedCount() == list.ItemCount());
      return 0;
    }
    default: return 0;
  }
}

void Initialise(Hwnd dialog) {
  AdminOrderDeleteWindowState& s = S();
  s.window = dialog;
  // The shared query and log code has its own copy of the handle; WM_DESTROY clears both.
  P().window = dialog;
  s.list = GetDlgItem(dialog, kAdminOrderList);
  RestoreWindowPosition(kPositionName, dialog);
  const ListView list(s.list);
  list.SetExtendedStyle(0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_FLATSB);
  // The position in this table is the column number that Cell and Sort receive.
  const ListColumnSpec columns[] = {{"B/S", 35, false},        {"Trader ID", 80, false}, {"Total Qty", 80, false},
                                    {"Rev. Qty", 80, false},   {"SCode", 80, false},     {"Scrip", 120, false},
                                    {"Rate", 95, false},       {"Trig. Rate", 95, false}, {"Client", 80, false},
                                    {"Time", 80, false},       {"Ord Id", 155, false},   {"Client Type", 90, false}};
  list.InsertColumns(columns);
  // Both limits match the cuts that Query applies to the same fields.
  SendMessage(GetDlgItem(dialog, kAdminOrderTraderEdit), EM_LIMITTEXT, 39, 0);
  SendMessage(GetDlgItem(dialog, kAdminOrderScripEdit), EM_LIMITTEXT, 6, 0);
  try {
    P().rows.reserve(kAdminPendingOrderBlock);
  } catch (const std::bad_alloc&) {
    MessageBox(dialog, "AdminMem Data : Memory Allocation Failure", "Error", MB_OK);
    return;
  }
  try {
    P().listed.reserve(kAdminPendingOrderBlock);
  } catch (const std::bad_alloc&) {
    MessageBox(dialog, "Admin Data : Memory Allocation Failure for Filter", "Error", MB_OK);
    return;
  }
  g_listProc = SubclassWindow(s.list, AdminOrderListProc);
  Rect client;
  GetClientRect(s.list, &client);
  // Created without WS_VISIBLE, so it stays hidden until AdminOrderListProc has a text for it.
  s.popup = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_READONLY, 3, client.bottom + 92, client.right, 26,
                           dialog, 0, 0, nullptr);
  // Passing false yields a copy of the window menu that may be changed. The added command comes
  // back as WM_SYSCOMMAND, and its number, 8028, lies below 0xF000, where the system's own
  // commands begin.
  if (const HMenu menu = GetSystemMenu(dialog, false); !menu) {
    MessageBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
  } else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") ||
             !AppendMenu(menu, MF_STRING, kAdminOrderSaveCommand, "Save Admin &Pending orders")) {
    MessageBox(dialog, "AppendMenu Failed", "MES", MB_OK);
  }
}

void Command(Hwnd dialog, int id) {
  switch (id) {
    case kAdminOrderQueryButton: Query(); return;
    case kAdminOrderFilterButton: Filter(); return;
    case kAdminOrderSelectAllButton: SelectAll(); return;
    case kAdminOrderDeleteButton: Delete(); return;
    // Only leaves a request in the shared state; nothing is sent or cleared here.
    case kAdminOrderCancelButton: P().cancelRequested = true; return;
    case IDCANCEL:
      // Without this check the toggle would show a hidden window instead of closing it.
      if (!IsWindowVisible(dialog)) return;
      // The focus moves on while this window is still visible and has its place in the window
      // order.
      FocusVisibleWindowBelow(dialog);
      ShowOrHide(dialog);
      return;
    default: return;
  }
}

intptr_t AdminOrderDeleteDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: Initialise(dialog); return 1;
    case ipc::AM_SHOW_HIDE:
    case WM_CLOSE: ShowOrHide(dialog); return 1;
    case WM_COMMAND: Command(dialog, int(LOWORD(wParam))); return 1;
    case WM_SYSCOMMAND:
      // Returning 0 leaves moving, closing and the other system commands to the default handling.
      if (wParam != kAdminOrderSaveCommand) return 0;
      if (List().ItemCount() == 0) {
        Box("No order present to Save", "MESSAGE");
        return 1;
      }
      SaveAdminPendingOrders([](int32_t code, std::string& id) { return S().services.scripId(code, id); });
      return 1;
    case WM_MOUSEACTIVATE: SetFocus(dialog); return 0;
    case WM_NOTIFY:
      // A dialog procedure can't return a notification's result directly; it has to be stored
      // here, with a nonzero return to say so.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, Notify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
      return 1;
    case kAdminOrderQueryReply: TakeQueryReply(wParam, data); return 1;
    case kAdminOrderPage: TakePage(data); return 1;
    case kAdminOrderDeleteReply: TakeDeleteReply(wParam, data); return 1;
    case WM_DESTROY:
      // The log and the window position are saved first, while the handle is still valid; the
      // owner is told last.
      SaveAdminDeletionLog();
      SaveWindowPosition(kPositionName, dialog);
      P().filtersReset = false;
      S().queryFlag = S().filterFlag = false;
      // The handle is cleared only when it names this dialog. From then on Status does nothing.
      if (S().window == dialog) S().window = 0;
      if (P().window == dialog) P().window = 0;
      S().services.destroyed();
      return 0;
    default: return 0;
  }
}

}  // namespace

// Built on first use and kept for the life of the program, so the service hooks and the sort
// direction survive a destroyed window.
AdminOrderDeleteWindowState& AdminOrderDeleteWindow() {
  static AdminOrderDeleteWindowState state;
  return state;
}

// There is no WS_VISIBLE in the style, so the dialog starts hidden and the first AM_SHOW_HIDE
// shows it.
const DialogTemplate ADMINORDDEL{
    "ADMINORDDEL",
    "Admin Pending Order",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 394, 196},
    DialogFont{"System", 10},
    {dlg::LText("Trader ID", -1, {6, 8, 36, 10}),
     dlg::EditText(kAdminOrderTraderEdit, {44, 6, 110, 13}, ES_AUTOHSCROLL | WS_TABSTOP),
     dlg::LText("[ Max.10, Comma Seperated ]", -1, {44, 20, 110, 8}),
     dlg::LText("Scrip Code", -1, {160, 8, 40, 10}),
     dlg::EditText(kAdminOrderScripEdit, {202, 6, 40, 13}, ES_NUMBER | WS_TABSTOP),
     dlg::DefPushButton("&Query", kAdminOrderQueryButton, {250, 5, 44, 14}),
     dlg::PushButton("&Cancel", kAdminOrderCancelButton, {298, 5, 44, 14}),
     dlg::GroupBox("Filter options", -1, {4, 30, 386, 30}),
     dlg::LText("ClientId", -1, {8, 42, 30, 10}),
     dlg::ComboBox(kAdminOrderClientFilter, {40, 40, 70, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::LText("Scrip Code", -1, {114, 42, 40, 10}),
     dlg::ComboBox(kAdminOrderScripFilter, {156, 40, 60, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::LText("Trader ID", -1, {220, 42, 36, 10}),
     dlg::ComboBox(kAdminOrderTraderFilter, {258, 40, 60, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::PushButton("&Filter", kAdminOrderFilterButton, {324, 40, 44, 13}),
     dlg::ListView(kAdminOrderList, {4, 64, 386, 96}, LVS_SHOWSELALWAYS),
     dlg::PushButton("S&elect All", kAdminOrderSelectAllButton, {4, 164, 56, 14}),
     dlg::PushButton("&Delete", kAdminOrderDeleteButton, {64, 164, 44, 14}),
     dlg::LText("Reply :-", -1, {4, 182, 30, 10}),
     dlg::EditText(kAdminOrderReplyEdit, {36, 180, 354, 13}, ES_READONLY | ES_AUTOHSCROLL)}};

int CreateAdminOrderDeleteWindow() {
  // IsWindow guards against a handle left from a window that no longer exists.
  if (W() && IsWindow(W())) return 1;
  const Hwnd dialog = CreateDialog(ADMINORDDEL, S().services.mainWindow(), AdminOrderDeleteDlgProc);
  return dialog ? 1 : 0;
}
