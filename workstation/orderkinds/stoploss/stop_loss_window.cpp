/*
 * Runs the stop-loss order window: it builds the dialog, turns its controls into new or modified
 * orders, and shows the pending ones in a list that can be sorted. Messages enter through
 * StopLossEntryProc, which hands them to the command, notification and layout helpers or to the
 * stop-loss modules. State lives in the shared StopLossBook(), whose mode and kind mirror the
 * combo boxes and must be kept in step by hand. List rows carry a record index as item data, so a
 * selection leads to its record through StopLossAt. Selecting a row fills the fields in MODIFY
 * mode, and Submit validates before it sends.
 */
#include "workstation/orderkinds/stoploss/stop_loss_window.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ipc/private_messages.h"
#include "ipc/ums_queue.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/imagelist.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_apply.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/stop_loss_messages.h"
#include "workstation/orderkinds/stoploss/stop_loss_requests.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_validation.h"
#include "workstation/orderkinds/stoploss/stop_loss_window_parts.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/notices/stop_loss_replies.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// InitDialog restores the window position under this key and WM_DESTROY saves it under the same
// one, so the two must not drift apart.
constexpr std::string_view kPositionName = "NEWSTOPLOSS";
constexpr std::string_view kSelectAll = "S&elect All";
constexpr std::string_view kDeselectAll = "D&eselect All";
constexpr int kSenderStatus = kRequestStatusControl;  // where the request sender writes why it refused
// Image numbers for the column headers. InitDialog adds the up icon before the down icon, and that
// order is what gives them 0 and 1.
constexpr int kNoImage = -1;
constexpr int kUpArrowImage = 0;
constexpr int kDownArrowImage = 1;

// The position in this table is the subitem number that SortBy, StopLossCellText and the sort
// buttons use: 2 is Scrip ID, 7 is Client ID, 8 is Time. Inserting a column in the middle
// therefore shifts the numbers written out in HandleCommand and SortBy.
constexpr platform::ListColumnSpec kColumns[kStopLossColumnCount] = {
    {"B/S", 50, false},       {"SCode", 100, false},    {"Scrip ID", 100, false},  {"Total Qty", 100, false},
    {"RevQty", 100, false},   {"LmtRate", 100, true},   {"TrgRate", 100, true},    {"Client ID", 100, false},
    {"Time", 100, false},     {"Ord ID", 150, false},   {"Client Type", 100, false}};

// The list's own window procedure, kept when InitDialog subclasses it. ListProc must pass messages
// on to it, or the list stops drawing and taking input.
WndProc g_listProc = nullptr;
HImageList g_images = 0;

// Called once, while the StopLossEntryTemplate constant is initialised. The order of the items is
// also the Tab order, and the coordinates are dialog units, not pixels. The 1x1 hidden edit is
// where the request sender leaves its reason, which ShowSenderRefusal reads back.
std::vector<DialogItem> EntryItems() {
  const uint32_t combo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  const uint32_t edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  return {
      dlg::LText("Mode", -1, {4, 6, 22, 8}),
      dlg::ComboBox(kStopLossMode, {28, 4, 50, 60}, combo),
      dlg::LText("Type", -1, {84, 6, 20, 8}),
      dlg::ComboBox(kStopLossKind, {106, 4, 60, 80}, combo),
      dlg::LText("B/S", -1, {4, 22, 20, 8}),
      dlg::EditText(kStopLossSide, {4, 32, 20, 12}, edit | ES_UPPERCASE),
      dlg::LText("ScripCode/id", -1, {28, 22, 60, 8}),
      dlg::EditText(kStopLossScrip, {28, 32, 80, 12}, edit | ES_UPPERCASE),
      dlg::LText("TotQty", -1, {112, 22, 40, 8}),
      dlg::EditText(kStopLossTotalQty, {112, 32, 44, 12}, edit | ES_NUMBER),
      dlg::LText("RevQty", -1, {160, 22, 40, 8}),
      dlg::EditText(kStopLossRevealedQty, {160, 32, 44, 12}, edit | ES_NUMBER),
      dlg::LText("TrgRate", -1, {208, 22, 40, 8}),
      dlg::EditText(kStopLossTriggerRate, {208, 32, 48, 12}, edit),
      dlg::LText("LmtRate", -1, {260, 22, 40, 8}),
      dlg::EditText(kStopLossLimitRate, {260, 32, 48, 12}, edit),
      dlg::LText("Short/Client ID", -1, {312, 22, 60, 8}),
      dlg::EditText(kStopLossClientId, {312, 32, 60, 12}, edit | ES_UPPERCASE),
      dlg::LText("MProt", -1, {4, 50, 24, 8}),
      dlg::EditText(kStopLossMarketProtection, {28, 48, 30, 12}, edit),
      dlg::LText("%", -1, {60, 50, 8, 8}),
      dlg::LText("Client Type", -1, {70, 50, 40, 8}),
      dlg::ComboBox(kStopLossClientType, {112, 48, 56, 80}, combo),
      dlg::LText("Retain Till", -1, {172, 50, 40, 8}),
      dlg::ComboBox(kStopLossRetention, {214, 48, 56, 80}, combo),
      dlg::DefPushButton("S&ubmit", kStopLossSubmit, {276, 47, 44, 14}),
      dlg::LText("Action on selected orders", -1, {4, 68, 90, 8}),
      dlg::ComboBox(kStopLossAction, {96, 66, 60, 80}, combo),
      dlg::PushButton("Appl&y", kStopLossApply, {160, 65, 40, 14}),
      dlg::PushButton("S&elect All", kStopLossSelectAll, {204, 65, 50, 14}),
      dlg::PushButton("&Refresh", kStopLossRefresh, {258, 65, 40, 14}),
      dlg::LText("Reply", -1, {4, 86, 24, 8}),
      dlg::EditText(kStopLossStatus, {28, 84, 344, 12}, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER),
      dlg::Hidden(dlg::EditText(kSenderStatus, {0, 0, 1, 1}, ES_READONLY)),
      dlg::PushButton("C&lient", kStopLossSortClient, {4, 100, 36, 12}),
      dlg::PushButton("&Scrip", kStopLossSortScrip, {44, 100, 36, 12}),
      dlg::PushButton("&Time", kStopLossSortTime, {84, 100, 36, 12}),
      dlg::PushButton("&Bulk", kStopLossBulk, {128, 100, 30, 12}),
      dlg::PushButton("&Add", kStopLossAdd, {162, 100, 30, 12}),
      dlg::PushButton("&View", kStopLossView, {196, 100, 30, 12}),
      dlg::GroupBox("View", kStopLossViewGroup, {2, 114, 374, 120}),
      dlg::ListView(kStopLossList, {6, 122, 366, 108},
                    LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
  };
}

Hwnd Item(int id) { return GetDlgItem(StopLossWindow(), id); }
ListView List() { return ListView(StopLossBook().list); }
// Does nothing while no window exists, so code that reacts to host replies can call it at any
// time.
void Enable(int id, bool on) {
  if (StopLossWindow()) EnableWindow(Item(id), on);
}
void Focus(int id) {
  if (StopLossWindow()) SetFocus(Item(id));
}

// The row order here is the numbering of b.kind, so new kinds must go at the end. Reset also drops
// the selection, hence the final SetCurSel. Setting a combo box from code raises no CBN_SELCHANGE,
// so KindChanged does not run and callers set b.kind themselves.
void FillKinds(bool modify) {
  ComboBox kinds(Item(kStopLossKind));
  kinds.Reset();
  kinds.AddString("SL-Limit");
  kinds.AddString("SL-Market");
  if (modify) {
    kinds.AddString("R-Limit");
    kinds.AddString("R-Market");
  }
  kinds.SetCurSel(0);
}

// The configured market protection text, or an empty string while the hook is not connected.
std::string SettingText() {
  StopLossBookState& b = StopLossBook();
  return b.hooks.marketProtectionText.Available() ? b.hooks.marketProtectionText() : std::string();
}

// The OWN rule of the client type box.
void ApplyOwnClientTypeRule() {
  // OWN forces the client id to "OWN" and locks the box. The id is blanked only on the step away
  // from OWN, so a change between two other types keeps what was typed. This runs on both
  // selection change and loss of focus; a repeat run is harmless because previousClientType then
  // equals the current type.
  StopLossBookState& b = StopLossBook();
  const std::string type = GetDlgItemText(StopLossWindow(), kStopLossClientType);
  if (type == "OWN") {
    SetDlgItemText(StopLossWindow(), kStopLossClientId, "OWN");
    Enable(kStopLossClientId, false);
  } else {
    Enable(kStopLossClientId, true);
    if (b.previousClientType == "OWN") SetDlgItemText(StopLossWindow(), kStopLossClientId, "");
  }
  b.previousClientType = type;
}

// The trigger rate is open for the two SL kinds and the limit rate for the two Limit kinds.
// SL-Market thus leaves the trigger alone open, R-Limit the limit alone, and R-Market neither.
void SetKindControls(int kind) {
  Enable(kStopLossTriggerRate, kind == kSlLimit || kind == kSlMarket);
  Enable(kStopLossLimitRate, kind == kSlLimit || kind == kRLimit);
}

int SelectedCount() { return StopLossBook().list ? List().SelectedCount() : 0; }

// The record of the one selected row; -1 with the row count otherwise.
int32_t OneSelected(int& count) {
  // The count goes back to the caller even on failure, so it can tell "none selected" from
  // "several selected" in its status text.
  count = SelectedCount();
  if (count != 1) return -1;
  const int row = List().NextItem(-1, LVNI_SELECTED);
  return row < 0 ? -1 : int32_t(List().ItemData(row));
}

// A request that could not be queued: the sender's reason in the status line.
void ShowSenderRefusal() {
  // The reason is read from the hidden control, then wiped, so that a later refusal without a
  // reason falls back to the no-free-sessions text instead of repeating an old one.
  const std::string why = GetDlgItemText(StopLossWindow(), kSenderStatus);
  SetStopLossStatus(why.empty() ? std::string(kNoFreeSessionsText) : why);
  SetDlgItemText(StopLossWindow(), kSenderStatus, "");
}

// Sends one order: a new one taken from the fields in ADD mode, or changes to the single selected
// record in MODIFY mode. Both paths validate, zero the rates the chosen kind does not use, disable
// the buttons and then send. A failure at validation or sending undoes what was done to the
// record.
void Submit() {
  StopLossBookState& b = StopLossBook();
  // Both flags go off before anything else, so validation and sending run as a single order and
  // not as part of a bulk action.
  b.batch = false;
  StopLoss().multipleMode = false;
  if (b.mode != 1) {
    // The record is taken before validation because validation writes the fields into it. From
    // here on, a failing path has to clear it again, or the slot stays occupied by an order that
    // was not sent.
    const int32_t index = TakeStopLossRecord();
    if (index < 0) return;
    if (!ValidateNewStopLoss(StopLossWindow())) {
      ClearStopLossRecord(index);
      return;
    }
    StopLossRecord& r = *StopLossAt(index);
    // A market order has no limit rate. Zero is also what FillStopLossEntry later reads as
    // SL-Market.
    if (b.kind == kSlMarket) r.limitRate = 0;
    EnableStopLossButtons(0, false);
    SetStopLossStatus(kStopLossPleaseWait);
    if (SendStopLossOrderRequest(kStopLossConvertEntry, index, 'A') < 0) {
      ClearStopLossRecord(index);
      // The buttons come back here because no reply will arrive for a request that was not queued.
      ShowSenderRefusal();
      EnableStopLossButtons(Item(kStopLossSide), true);
      return;
    }
    Focus(kStopLossSubmit);
    return;
  }
  if (b.rows.empty()) return SetStopLossStatus("No orders present for Updation");
  int count = 0;
  const int32_t index = OneSelected(count);
  if (count == 0) return SetStopLossStatus("No orders selected for Updation");
  if (count > 1) return SetStopLossStatus("Multiple Order cannot be updated");
  StopLossRecord* r = StopLossAt(index);
  // Also catches an index of -1, which OneSelected gives when the list reports no selected row
  // after all.
  if (!r) return SetStopLossStatus("No order selected for Updation");
  StopLossSeams& seams = StopLoss();
  // The copy must be taken before validation, which changes the live record in place. keptQuantity
  // holds the total quantity as it was before the edit.
  seams.savedCopy = *r;
  seams.keptQuantity = r->totalQty;
  if (!ValidateStopLossModification(StopLossWindow(), index, false)) {
    *r = seams.savedCopy;
    // The key is rebuilt after the old contents are back, so that it matches the restored record.
    // The same pair of steps follows a failed send below.
    RekeyStopLossRecord(index);
    if (b.list) InvalidateRect(b.list, nullptr, false);
    return;
  }
  // Rates the kind does not use are zeroed whatever the fields held: SL-Market drops the limit,
  // R-Limit the trigger, R-Market both.
  if (b.kind == kSlMarket) r->limitRate = 0;
  else if (b.kind == kRLimit) r->triggerRate = 0;
  else if (b.kind == kRMarket) r->limitRate = r->triggerRate = 0;
  EnableStopLossButtons(0, false);
  SetStopLossStatus(kStopLossPleaseWait);
  if (SendStopLossOrderRequest(kStopLossConvertEntry, index, 'U') < 0) {
    *r = seams.savedCopy;
    RekeyStopLossRecord(index);
    ShowSenderRefusal();
    EnableStopLossButtons(Item(kStopLossSubmit), true);
    return;
  }
  Focus(kStopLossSubmit);
}

// Switches the fields between ADD and MODIFY. ADD offers two kinds, opens side and scrip and
// empties the rates. MODIFY offers four kinds, loads the selected record if there is exactly one,
// and locks side and scrip, since those identify the order and are not open to change.
void ModeChanged() {
  StopLossBookState& b = StopLossBook();
  const int mode = ComboBox(Item(kStopLossMode)).CurSel();
  Enable(kStopLossTriggerRate, true);
  Enable(kStopLossLimitRate, true);
  // Anything but row 1 counts as ADD, including the -1 of a combo box without a selection.
  if (mode != 1) {
    FillKinds(false);
    Enable(kStopLossSide, true);
    Enable(kStopLossScrip, true);
    SetDlgItemText(StopLossWindow(), kStopLossTriggerRate, "");
    SetDlgItemText(StopLossWindow(), kStopLossLimitRate, "");
    b.mode = 0;
    b.kind = 0;
    return;
  }
  FillKinds(true);
  int count = 0;
  const int32_t index = OneSelected(count);
  if (b.rows.empty()) SetStopLossStatus("No orders present for Updation");
  else if (count == 1 && StopLossAt(index)) {
    FillStopLossEntry(index);
    SetStopLossStatus("");
  } else if (count == 1) SetStopLossStatus("No orders selected");
  else if (count == 0) SetStopLossStatus("No orders selected for Updation");
  else {
    // The fields are cleared before the status text is written because ClearStopLossFields empties
    // the status line too.
    ClearStopLossFields();
    SetStopLossStatus("No/Invalid orders selected for Updation");
  }
  ComboBox(Item(kStopLossKind)).SetCurSel(0);
  Enable(kStopLossSide, false);
  Enable(kStopLossScrip, false);
  b.mode = 1;
  b.kind = 0;
}

void KindChanged() {
  StopLossBookState& b = StopLossBook();
  const int kind = ComboBox(Item(kStopLossKind)).CurSel();
  // Skips a box without a selection (-1) and a repeat of the current kind.
  if (kind < 0 || kind == b.kind) return;
  b.kind = kind;
  SetKindControls(kind);
}

// Works as a toggle: with 5 rows and 5 selected it deselects them, with 5 rows and 3 selected it
// selects the other two as well. Row -1 addresses the whole list.
void SelectAll() {
  StopLossBookState& b = StopLossBook();
  if (b.rows.empty()) {
    SetStopLossStatus("Orders do not exist");
    StopLossBeep();
    Focus(kStopLossSide);
    return;
  }
  char text[64];
  const long n = long(b.rows.size());
  if (SelectedCount() == int(n)) {
    List().Select(-1, false);
    std::snprintf(text, sizeof text, "%ld Order(s) Deselected", n);
    SetDlgItemText(StopLossWindow(), kStopLossSelectAll, kSelectAll);
  } else {
    List().Select(-1, true);
    std::snprintf(text, sizeof text, "%ld Order(s) Selected", n);
    SetDlgItemText(StopLossWindow(), kStopLossSelectAll, kDeselectAll);
  }
  // The reset puts the fields back into ADD mode and moves the focus to the side box, so the focus
  // must be given to the list after it.
  ResetStopLossEntry();
  SetStopLossStatus(text);
  SetFocus(b.list);
}

// Finds the scrip whose market picture is to be requested and returns its master index, or -1
// after writing the reason to the status line. MODIFY mode with rows present uses the selected
// record; otherwise the text of the scrip box decides.
int32_t RefreshScrip() {
  StopLossBookState& b = StopLossBook();
  if (b.mode == 1 && !b.rows.empty()) {
    const int count = SelectedCount();
    if (count > 1) return SetStopLossStatus("Multiple selection not allowed"), -1;
    if (count == 0) return SetStopLossStatus("No Orders Selected"), -1;
    int n = 0;
    const StopLossRecord* r = StopLossAt(OneSelected(n));
    if (!r) return SetStopLossStatus("Invalid ScripCode/ID"), -1;
    return FindScripByCode(r->scripCode);
  }
  std::string text = GetDlgItemText(StopLossWindow(), kStopLossScrip);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  if (text.empty()) return SetStopLossStatus("Invalid ScripCode/ID"), -1;
  // Text made up of digits and '%' is taken as a code. atoi stops at the first non-digit, so
  // "500%" looks up code 500.
  if (text.find_first_not_of("0123456789%") == std::string::npos) {
    const int32_t i = FindScripByCode(std::atoi(text.c_str()));
    if (i < 0) SetStopLossStatus("Invalid Scrip Code");
    return i;
  }
  // The id is padded with spaces to 39 characters, the same length InitDialog allows in the scrip
  // box, before it is looked up.
  text.resize(39, ' ');
  const int32_t i = FindScripById(text);
  if (i < 0) SetStopLossStatus("Invalid Scrip ID");
  return i;
}

// Clears the arrow of each column first, so at most one header shows one. A sortColumn of -1
// leaves them blank.
void ShowHeaderArrows() {
  StopLossBookState& b = StopLossBook();
  if (!b.list) return;
  for (int c = 0; c < kStopLossColumnCount; ++c) List().SetHeaderImage(c, kNoImage);
  if (b.sortColumn >= 0) List().SetHeaderImage(b.sortColumn, b.sortDescending ? kDownArrowImage : kUpArrowImage);
}

// A second request for the same column reverses the order; a different column starts ascending.
// Header clicks and the three sort buttons both come through here, so they share this state.
void SortBy(int column) {
  StopLossBookState& b = StopLossBook();
  if (b.rows.empty()) {
    SetStopLossStatus("No order(s) present for Sorting");
    // With no rows, -1 is set just long enough to wipe the arrows. Afterwards the sort state is
    // left at Time (8), descending, which the next SortStopLossRows can use when orders arrive.
    b.sortColumn = -1;
    ShowHeaderArrows();
    b.sortColumn = 8;
    b.sortDescending = true;
    return;
  }
  if (column == b.sortColumn) b.sortDescending = !b.sortDescending;
  else {
    b.sortColumn = column;
    b.sortDescending = false;
  }
  ShowHeaderArrows();
  SortStopLossRows();
}

// Makes sure a row is selected and focused before the list gets the keyboard, so the arrow keys
// have a starting point.
void View() {
  StopLossBookState& b = StopLossBook();
  if (!b.rows.empty() && SelectedCount() == 0) {
    List().Select(0);
    List().SetFocusedItem(0);
  }
  SetFocus(b.list);
}

// A click or a key moved the selection.
void SelectionMoved() {
  // Brings the entry fields in line with the selection. An empty selection resets them to ADD
  // mode; otherwise a selected row's record fills them, which switches to MODIFY mode.
  StopLossBookState& b = StopLossBook();
  if (b.rows.empty()) return;
  const int focused = List().FocusedItem();
  const bool focusedSelected = focused >= 0 && !List().SelectedItems().empty() &&
                               std::find(List().SelectedItems().begin(), List().SelectedItems().end(), focused) !=
                                   List().SelectedItems().end();
  if (SelectedCount() == 0) {
    ResetStopLossEntry();
    SetStopLossStatus("");
    return;
  }
  const int row = focusedSelected ? focused : List().NextItem(-1, LVNI_SELECTED);
  FillStopLossEntry(int32_t(List().ItemData(row)));
  ShowSelectAllCaption();
  SetStopLossTitle();
  // FillStopLossEntry sets MODIFY mode but leaves these two boxes as they were, so they are locked
  // here.
  Enable(kStopLossSide, false);
  Enable(kStopLossScrip, false);
}

// Shows the reply text of the single selected order in a small read-only box below the list. The
// box is created on first use, then reused; HideReplyPopup merely empties and hides it.
void ShowReplyPopup() {
  StopLossBookState& b = StopLossBook();
  const int count = SelectedCount();
  if (count == 0) return SetStopLossStatus("No Orders Selected");
  if (count > 1) return SetStopLossStatus("Message for only one item will be shown");
  int n = 0;
  const StopLossRecord* r = StopLossAt(OneSelected(n));
  if (!r) return;
  if (!b.replyPopup) {
    Rect client{};
    GetClientRect(b.list, &client);
    Rect list{};
    GetWindowRect(b.list, &list);
    // The list rectangle is in screen coordinates, while a child window is placed in its parent's
    // client coordinates. A list at (10, 200) with a client area 600 by 170 puts the box at (13,
    // 389), 600 wide.
    Point p{list.left, list.top};
    ScreenToClient(StopLossWindow(), &p);
    b.replyPopup = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_READONLY, p.x + 3, p.y + client.bottom + 19,
                                  client.right, 26, StopLossWindow(), 0, 0, nullptr);
  }
  // strnlen stops at the array's end, so a reply that fills it without a terminating zero is not
  // read past.
  SetWindowText(b.replyPopup, std::string(r->replyText, strnlen(r->replyText, sizeof r->replyText)));
  ShowWindow(b.replyPopup, SW_SHOW);
}

void HideReplyPopup() {
  StopLossBookState& b = StopLossBook();
  if (!b.replyPopup) return;
  SetWindowText(b.replyPopup, "");
  ShowWindow(b.replyPopup, SW_HIDE);
}

// Sits in front of the list's own procedure. A right click shows the reply box and the next mouse
// move over the list hides it.
LResult ListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_MOUSEMOVE: HideReplyPopup(); break;
    case WM_KEYUP: {
      // The list handles the key first, so that SelectionMoved sees the selection after the key
      // and not before it.
      const LResult r = CallWindowProc(g_listProc, list, message, wParam, lParam);
      SelectionMoved();
      return r;
    }
    case WM_RBUTTONUP: ShowReplyPopup(); break;
    default: break;
  }
  return CallWindowProc(g_listProc, list, message, wParam, lParam);
}

void SaveCommand() {
  StopLossBookState& b = StopLossBook();
  if (b.rows.empty()) {
    b.hooks.box(StopLossWindow(), "No Order(s) to save", "! Warning !", MB_OK);
    return;
  }
  const HMenu menu = GetSystemMenu(StopLossWindow(), false);
  // The menu entry is grey for the length of the save, so it cannot be chosen again until the save
  // returns.
  if (menu) EnableMenuItem(menu, kSaveStopLossOrdersCommand, MF_GRAYED);
  SaveStopLossOrders(StopLossWindow(), int(b.rows.size()));
  if (menu) EnableMenuItem(menu, kSaveStopLossOrdersCommand, MF_ENABLED);
  SetFocus(b.list);
}

// Hides a visible window and shows a hidden one, keeping the toolbar button in step. Closing the
// window also ends here, so the dialog and its contents survive a close. Limits and title are
// refreshed on the way in, as they may have changed while it was hidden.
void ToggleShown(Hwnd dialog) {
  StopLossBookState& b = StopLossBook();
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    b.hooks.toolbarButton(kStopLossToolbarButton, false);
    return;
  }
  ShowWindow(dialog, SW_SHOW);
  b.hooks.updateLimitCaptions();
  SetStopLossTitle();
  BringWindowToTop(dialog);
  Focus(kStopLossKind);
  b.hooks.toolbarButton(kStopLossToolbarButton, true);
}

// The list asks in stages: the answer to CDDS_PREPAINT must request per-item calls, or the item
// stage below does not come. Sell orders get the sell colour; a row without a record falls to the
// buy colour.
LResult DrawRow(NmLvCustomDraw& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      uint32_t buy = RGB(0, 0, 255), sell = RGB(255, 0, 0), background = RGB(255, 255, 255);
      StopLossBook().hooks.rowColours(buy, sell, background);
      const StopLossRecord* r = StopLossAt(int32_t(draw.nmcd.lItemlParam));
      draw.clrText = r && r->side == 'S' ? sell : buy;
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

// Answers the list's notifications. The return value matters for custom draw, and
// StopLossEntryProc passes it on as the message result.
LResult HandleNotify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kStopLossList) return 0;
  switch (header.code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      if (!WantsItemText(info->item)) return 0;
      // Cell text is not stored in the list but built from the record when a cell is drawn, so a
      // changed record shows after a repaint. The item's lParam is the record index, which stays
      // right when rows are sorted.
      const StopLossRecord* r = StopLossAt(int32_t(info->item.lParam));
      std::string text = r ? StopLossCellText(*r, info->item.iSubItem) : std::string();
      if (text.size() > 100) text.resize(100);
      SetCallbackText(info->item, text);
      return 0;
    }
    case LVN_COLUMNCLICK: SortBy(reinterpret_cast<const NmListView*>(lParam)->iSubItem); return 0;
    case NM_CLICK: SelectionMoved(); return 0;
    case NM_CUSTOMDRAW: return DrawRow(*reinterpret_cast<NmLvCustomDraw*>(lParam));
    default: return 0;
  }
}

// Fills the controls once, when the dialog is created. The window and list handles are stored
// first because ResetStopLossEntry and SortStopLossRows at the end work through the shared state.
void InitDialog(Hwnd dialog) {
  StopLossBookState& b = StopLossBook();
  b.window = dialog;
  b.list = GetDlgItem(dialog, kStopLossList);
  ComboBox modes(GetDlgItem(dialog, kStopLossMode));
  modes.AddString("ADD");
  modes.AddString("MODIFY");
  ComboBox types(GetDlgItem(dialog, kStopLossClientType));
  for (const ClientTypeRow& row : ClientTypeTable) types.AddString(row.Name);
  ComboBox retain(GetDlgItem(dialog, kStopLossRetention));
  // FillStopLossEntry selects these rows by number: 0 is EOTODY, 1 is EOSESS, 2 is IOC. The order
  // of both lists must change together.
  for (const char* r : {"EOTODY", "EOSESS", "IOC"}) retain.AddString(r);
  ComboBox actions(GetDlgItem(dialog, kStopLossAction));
  for (const char* a : {"Delete", "SL-Market", "R-Market"}) actions.AddString(a);
  TrimSystemMenu(dialog);
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) b.hooks.box(dialog, "GetSystemMenu Failed", "! Message !", MB_OK);
  else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") ||
           !AppendMenu(menu, MF_STRING, kSaveStopLossOrdersCommand, "Save StopLoss &Orders"))
    b.hooks.box(dialog, "AppendMenu Failed", "! Message !", MB_OK);
  ListView list(b.list);
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
  list.SetExtendedStyle(extended, extended);
  g_images = ImageList_Create(10, 10, ILC_COLOR, 2, 0);
  for (const char* name : {"UP_COL_ARROW", "DOWN_COL_ARROW"})
    if (const HIcon icon = LoadIcon(0, name); icon != 0) ImageList_AddIcon(g_images, icon);
  list.SetImageList(g_images, LVSIL_SMALL);
  list.InsertColumns(kColumns);
  for (int c = 0; c < kStopLossColumnCount; ++c) list.SetHeaderImage(c, kNoImage);
  RestoreWindowPosition(kPositionName, dialog);
  struct Limit {
    int id, chars;
  };
  // Nine digits keep a quantity at or below 999,999,999, which fits a 32-bit integer. The 39 of
  // the scrip box matches the padding in RefreshScrip.
  for (const Limit l : {Limit{kStopLossSide, 1}, {kStopLossScrip, 39}, {kStopLossTotalQty, 9}, {kStopLossRevealedQty, 9},
                        {kStopLossTriggerRate, 10}, {kStopLossLimitRate, 10}, {kStopLossClientId, 11}})
    SendDlgItemMessage(dialog, l.id, EM_LIMITTEXT, WParam(l.chars), 0);
  g_listProc = SubclassWindow(b.list, ListProc);
  InstallNoSpaceEditFilter(GetDlgItem(dialog, kStopLossTriggerRate));
  InstallNoSpaceEditFilter(GetDlgItem(dialog, kStopLossLimitRate));
  ResetStopLossEntry();
  // Orders downloaded before the window existed.
  SortStopLossRows();
}

// Only the width follows the window; the heights stay at 189 and 170. MoveWindow wants client
// coordinates, so `at` converts the screen position and the controls keep their top left corner.
// At a width of 800 the list becomes 790 wide, inside its group box.
void Layout(Hwnd dialog, int width) {
  auto at = [dialog](int id) {
    Rect rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    Point p{rect.left, rect.top};
    ScreenToClient(dialog, &p);
    return p;
  };
  const Point group = at(kStopLossViewGroup);
  MoveWindow(GetDlgItem(dialog, kStopLossViewGroup), group.x, group.y, width, 189, true);
  const Point list = at(kStopLossList);
  MoveWindow(GetDlgItem(dialog, kStopLossList), list.x, list.y, width - 10, 170, true);
}

// Returns true when the command was dealt with. Edit and combo notifications are tested first,
// because the BN_CLICKED check after them turns away other codes.
bool HandleCommand(Hwnd dialog, int id, uint32_t code) {
  StopLossBookState& b = StopLossBook();
  if (id == kStopLossStatus && code == EN_SETFOCUS) {
    SetStopLossStatus("");
    return true;
  }
  if (id == kStopLossMode && code == CBN_SELCHANGE) return ModeChanged(), true;
  if (id == kStopLossKind && code == CBN_SELCHANGE) return KindChanged(), true;
  if (id == kStopLossClientType && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS)) return ApplyOwnClientTypeRule(), true;
  if (id == kStopLossAction && code == CBN_SELCHANGE) {
    // CurSel gives -1 without a selection; max turns that into 0, the Delete row.
    b.action = std::max(0, ComboBox(Item(kStopLossAction)).CurSel());
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kStopLossSubmit: Submit(); return true;
    case kStopLossApply: ApplyStopLossAction(); return true;
    case kStopLossSelectAll: SelectAll(); return true;
    case kStopLossRefresh:
      if (const int32_t scrip = RefreshScrip(); scrip >= 0) b.hooks.requestMarketPicture(scrip);
      return true;
    case kStopLossSortClient: SortBy(7); return true;
    case kStopLossSortScrip: SortBy(2); return true;
    case kStopLossSortTime: SortBy(8); return true;
    // Bulk, Add and View place no order: they move the keyboard focus to a part of the window,
    // which makes their Alt letters shortcuts.
    case kStopLossBulk: Focus(kStopLossSelectAll); return true;
    case kStopLossAdd: Focus(kStopLossMode); return true;
    case kStopLossView: View(); return true;
    case IDCANCEL:
      // Esc arrives as IDCANCEL. The visibility check matters because ToggleShown would otherwise
      // open a hidden window. The focus is handed on before hiding.
      if (IsWindowVisible(dialog)) {
        FocusVisibleWindowBelow(dialog);
        ToggleShown(dialog);
      }
      return true;
    default: return false;
  }
}

}  // namespace

const DialogTemplate StopLossEntryTemplate{"NEWSTOPLOSS",
                                           "Stoploss",
                                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                           DlgRect{0, 0, 380, 240},
                                           DialogFont{"System", 10},
                                           EntryItems()};

void SetStopLossStatus(std::string_view text) {
  if (const Hwnd w = StopLossWindow()) SetDlgItemText(w, kStopLossStatus, text);
}

// Returns record indexes, not row numbers, as a separate copy. A caller can go through it while
// rows are removed or sorted.
std::vector<int32_t> SelectedStopLossRecords() {
  std::vector<int32_t> out;
  if (!StopLossBook().list) return out;
  for (const int row : List().SelectedItems()) out.push_back(int32_t(List().ItemData(row)));
  return out;
}

// Puts the entry fields back to an empty ADD order. Since setting combo boxes from code sends no
// change notification, mode, kind, action and previousClientType are set here too. It takes the
// focus to the side box, so callers that want it elsewhere set it afterwards.
void ResetStopLossEntry() {
  StopLossBookState& b = StopLossBook();
  const Hwnd w = StopLossWindow();
  if (!w) return;
  for (int id : {kStopLossSide, kStopLossScrip, kStopLossTotalQty, kStopLossRevealedQty, kStopLossTriggerRate,
                 kStopLossLimitRate, kStopLossClientId})
    SetDlgItemText(w, id, "");
  // While a bulk action still has rows selected, the market protection text in the window is left
  // alone.
  if (b.rowsStillSelected == 0) SetDlgItemText(w, kStopLossMarketProtection, SettingText());
  Enable(kStopLossClientId, true);
  ComboBox(Item(kStopLossMode)).SetCurSel(0);
  FillKinds(false);
  ComboBox(Item(kStopLossClientType)).SetCurSel(0);
  // Any value other than OWN serves here: it keeps the next ApplyOwnClientTypeRule from blanking
  // an id typed since the reset.
  b.previousClientType = "CLIENT";
  ComboBox(Item(kStopLossRetention)).SetCurSel(0);
  ComboBox(Item(kStopLossAction)).SetCurSel(0);
  b.action = 0;
  for (int id : {kStopLossLimitRate, kStopLossTriggerRate, kStopLossSide, kStopLossScrip}) Enable(id, true);
  b.mode = 0;
  b.kind = 0;
  Focus(kStopLossSide);
  SetStopLossTitle();
}

// Lighter than ResetStopLossEntry: client id, market protection, the combo boxes and the mode stay
// as they are, while the status line is emptied as well.
void ClearStopLossFields() {
  const Hwnd w = StopLossWindow();
  if (!w) return;
  for (int id : {kStopLossSide, kStopLossScrip, kStopLossTotalQty, kStopLossRevealedQty, kStopLossTriggerRate,
                 kStopLossLimitRate, kStopLossStatus})
    SetDlgItemText(w, id, "");
}

// Focus is set after enabling, since a disabled control cannot take it. When disabling, the handle
// is ignored and callers pass 0.
void EnableStopLossButtons(Hwnd focus, bool enable) {
  for (int id : {kStopLossSubmit, kStopLossApply, kStopLossSelectAll}) Enable(id, enable);
  if (enable && focus) SetFocus(focus);
}

// Loads a record into the fields and puts the window into MODIFY mode. Nothing changes if the
// index has no record or there is no window.
void FillStopLossEntry(int32_t index) {
  StopLossBookState& b = StopLossBook();
  const StopLossRecord* found = StopLossAt(index);
  const Hwnd w = StopLossWindow();
  if (!found || !w) return;
  const StopLossRecord& r = *found;
  const bool currency = IsCurrencyStopLoss(r);
  // Rates are whole numbers, in ten-thousandths for a currency contract and hundredths otherwise:
  // 12345 becomes "1.2345" or "123.45".
  auto rate = [currency](int32_t v) {
    char text[40];
    const long unit = currency ? 10000 : 100;
    std::snprintf(text, sizeof text, currency ? "%ld.%04ld" : "%ld.%02ld", long(v) / unit, std::labs(long(v) % unit));
    return std::string(text);
  };
  SetDlgItemText(w, kStopLossSide, std::string(1, r.side));
  SetDlgItemText(w, kStopLossScrip, std::to_string(r.scripCode));
  SetDlgItemText(w, kStopLossTotalQty, std::to_string(r.totalQty));
  SetDlgItemText(w, kStopLossRevealedQty, std::to_string(r.revealedQty));
  SetDlgItemText(w, kStopLossLimitRate, rate(r.limitRate));
  SetDlgItemText(w, kStopLossTriggerRate, rate(r.triggerRate));
  SetDlgItemText(w, kStopLossClientId, std::string(r.clientId, strnlen(r.clientId, sizeof r.clientId)));
  ComboBox(Item(kStopLossRetention)).SetCurSel(r.retention == 2 ? 0 : r.retention == 1 ? 1 : 2);
  Enable(kStopLossClientId, r.clientType != 20);
  int typeRow = 0;
  // A client type has separate codes for buying and selling, so the record's side decides which
  // one is compared. The first match wins, and an unknown code falls back to row 0.
  for (size_t i = 0; i < ClientTypeTable.size(); ++i)
    if ((r.side == 'B' ? ClientTypeTable[i].BuyCode : ClientTypeTable[i].SellCode) == r.clientType) {
      typeRow = int(i);
      break;
    }
  ComboBox(Item(kStopLossClientType)).SetCurSel(typeRow);
  // Kept in step with the row just chosen. If OWN were left over from the previous record, the
  // next loss of focus would blank the client id filled in above.
  b.previousClientType = ClientTypeTable[size_t(typeRow)].Name;
  ComboBox(Item(kStopLossMode)).SetCurSel(1);
  // FillKinds empties the box, so the four kinds are loaded just on the change into MODIFY mode.
  if (b.mode != 1) {
    FillKinds(true);
    b.mode = 1;
  }
  // The kind is read from the limit rate: a non-zero one means SL-Limit, zero means SL-Market,
  // matching what Submit stores. The two R kinds are not preselected; the trader picks them.
  if (r.limitRate != 0) {
    ComboBox(Item(kStopLossKind)).SetCurSel(kSlLimit);
    b.kind = kSlLimit;
    SetKindControls(kSlLimit);
    SetDlgItemText(w, kStopLossMarketProtection, SettingText());
  } else {
    ComboBox(Item(kStopLossKind)).SetCurSel(kSlMarket);
    b.kind = kSlMarket;
    SetKindControls(kSlMarket);
    char text[24];
    // Protection is held in hundredths of a percent, so 250 shows as "2.50". A record without its
    // own value shows the configured text.
    std::snprintf(text, sizeof text, "%.2f", r.marketProtection / 100.0);
    SetDlgItemText(w, kStopLossMarketProtection, r.marketProtection == kNoMarketProtection ? SettingText() : text);
  }
}

// Builds the caption from two rupee amounts. With several orders selected the limits are left out,
// as they may belong to different segments.
std::string StopLossTitleText(char segment, double buy, double sell, bool several) {
  if (several) return " Stop Loss Order Entry";
  const char* word = segment == 'X' ? "CDX" : segment == 'E' ? "EQX" : "EDX";
  auto lakhs = [](double rupees, int64_t& whole, long& part) {
    // Amounts are cut, not rounded, to two decimals of a lakh: 12,345,678 rupees gives 123 whole
    // and 45678 / 1000 = 45, shown as 123.45. A negative amount shows as zero.
    const int64_t v = rupees < 0 ? 0 : int64_t(rupees);
    whole = v / 100000;
    part = long((v % 100000) / 1000);
  };
  int64_t buyWhole = 0, sellWhole = 0;
  long buyPart = 0, sellPart = 0;
  lakhs(buy, buyWhole, buyPart);
  lakhs(sell, sellWhole, sellPart);
  char text[200];
  std::snprintf(text, sizeof text,
                " Stop Loss Order Entry %s -  Buy Limit: [%10" PRId64 ".%02ld L], Sell Limit: [%10" PRId64 ".%02ld L]",
                word, buyWhole, buyPart, sellWhole, sellPart);
  return text;
}

void SetStopLossTitle() {
  StopLossBookState& b = StopLossBook();
  const Hwnd w = StopLossWindow();
  if (!w) return;
  const int count = b.rows.empty() ? 0 : SelectedCount();
  // The limits shown are those of 'E' unless exactly one order is selected. Then its scrip
  // decides: 'X' and 'E' are kept, and any other segment becomes 'D', which the caption writes as
  // EDX.
  char segment = 'E';
  if (count == 1) {
    int n = 0;
    if (const StopLossRecord* r = StopLossAt(OneSelected(n))) {
      const auto& master = ScripMaster().scripMaster;
      const int32_t i = FindScripByCode(r->scripCode);
      if (i >= 0 && size_t(i) < master.size()) segment = master[size_t(i)].Segment == 'X' ? 'X'
                                                        : master[size_t(i)].Segment == 'E' ? 'E' : 'D';
    }
  }
  double buy = 0, sell = 0;
  b.hooks.remainingGrossLimits(segment, buy, sell);
  // Redrawing is off while the caption changes, to avoid flicker, and must be switched on again
  // before the window is invalidated, or the repaint is lost.
  SendMessage(w, WM_SETREDRAW, 0, 0);
  SetWindowText(w, StopLossTitleText(segment, buy, sell, count >= 2));
  SendMessage(w, WM_SETREDRAW, 1, 0);
  InvalidateRect(w, nullptr, true);
}

void ShowSelectAllCaption() {
  StopLossBookState& b = StopLossBook();
  if (!StopLossWindow()) return;
  // The caption turns to Deselect when the whole list is selected; an empty list keeps Select,
  // though 0 equals 0 there.
  const bool all = !b.rows.empty() && SelectedCount() == int(b.rows.size());
  SetDlgItemText(StopLossWindow(), kStopLossSelectAll, all ? kDeselectAll : kSelectAll);
}

// Returns 1 if a trade already carries the order id or the order table has it, else 0. Trades are
// asked first, so the table search is skipped on a hit.
int OrderIdExists(int32_t scripCode, int64_t orderId) {
  if (StopLossBook().hooks.tradeCarriesOrder(scripCode, orderId)) return 1;
  return FindOrderIndex(scripCode, orderId) >= 0 ? 1 : 0;
}

// The dialog procedure: non-zero means the message was handled, 0 leaves it to the dialog manager.
// Page, notice and returned-entry messages carry a pointer in lParam to a block that must hold at
// least the size passed along with it.
intptr_t StopLossEntryProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  StopLossBookState& b = StopLossBook();
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return 1;
    case WM_NOTIFY:
      if (!lParam) return 0;
      // A dialog procedure's return value just says "handled", so the real answer to a
      // notification goes into DWLP_MSGRESULT. Without it the list would not get the custom draw
      // flags.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
      return 1;
    case WM_COMMAND: return HandleCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? 1 : 0;
    case WM_SYSCOMMAND:
      if (uint32_t(wParam) != kSaveStopLossOrdersCommand) return 0;
      SaveCommand();
      return 1;
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE: ToggleShown(dialog); return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_SIZE: Layout(dialog, LOWORD(lParam)); return 0;
    case WM_SHOWWINDOW: SyncStopLossListOnShow(wParam != 0); return 0;
    case WM_DESTROY:
      // The position is saved while the window still exists. Clearing the handles afterwards makes
      // later calls from other modules find no list instead of a dead one.
      SaveWindowPosition(kPositionName, dialog);
      if (g_images) ImageList_Destroy(g_images);
      g_images = 0;
      if (b.window == dialog) b.window = b.list = b.replyPopup = 0;
      return 0;
    case kStopLossDownloadMessage:
      LoadStopLossDownloadPage(reinterpret_cast<const uint8_t*>(lParam), protocol::kStopLossDownloadPageSize);
      return 1;
    case kStopLossTriggerWindowMessage:
      HandleStopLossTriggerNotice(reinterpret_cast<const uint8_t*>(lParam), protocol::kStopLossTriggerNoticeSize);
      return 1;
    case kStopLossReturnedEntryMessage:
    case kStopLoss3233EntryMessage:
      // The message number goes along because two different messages share this path and the
      // receiver has to tell them apart.
      ReturnStopLossEntry(message, int(wParam), reinterpret_cast<const uint8_t*>(lParam), ipc::kUmsMessageSize);
      return 1;
    // Bulk deletion and updation advance by messages to this window, with wParam passed to the
    // next step, so the window keeps handling input between steps.
    case kStopLossDeletionStep: ContinueStopLossDeletion(int(wParam)); return 1;
    case kStopLossUpdationStep: ContinueStopLossUpdation(int(wParam)); return 1;
    default: return 0;
  }
}
