/*
 * Lays out and runs the dialog over the rows of returned orders. Returned() holds the shared
 * state: rows lists order indexes in display order and the list control carries the same sequence,
 * so a selected row number serves directly as an index into rows. ReturnedOrdersProc receives the
 * messages and hands them to the command, drawing and layout helpers, or to
 * HandleReturnedOrderMessage when it has no case for them. Filtering refills rows and sorting
 * reorders them, both ending in ShowRows. The hooks are installed before the dialog exists, so
 * rows can gather first and InitDialog then shows them.
 */
#include "workstation/orders/returned/returned_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/fields.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/returned/returned_list.h"
#include "workstation/orders/returned/returned_notices.h"
#include "workstation/orders/returned/returned_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// The order matters: InitDialog adds these after "-Select-", and the combo box index becomes
// reasonChoice, so "END OF SESSION" is 1 and "PCAS" is 2.
constexpr std::string_view kFilterNames[] = {"END OF SESSION", "PCAS", "RRM", "SPOS", "OTHER", "MASSCANCEL"};
constexpr std::string_view kPickerOnFormat = "HH':'mm':'ss";
// The whole format is quoted, so the picker shows the letters HH:mm:ss themselves instead of a
// time while the time filter is off.
constexpr std::string_view kPickerOffFormat = "'HH:mm:ss'";
constexpr std::string_view kNothingToSave = "No Return Orders present to Save";

std::vector<DialogItem> ReturnedItems() {
  const uint32_t picker = WS_TABSTOP | DTS_UPDOWN;
  return {
      dlg::ListView(kReturnedList, {4, 4, 382, 100}, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
      dlg::GroupBox("Filter", -1, {4, 106, 382, 40}),
      dlg::CheckBox("&Reason Filter", kReturnedReasonCheck, {10, 116, 60, 10}),
      dlg::LText("Reason", -1, {10, 130, 26, 8}),
      dlg::Disabled(dlg::ComboBox(kReturnedReasonCombo, {38, 128, 70, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
      dlg::CheckBox("&Time  Filter", kReturnedTimeCheck, {116, 116, 60, 10}),
      dlg::LText("From", -1, {116, 130, 18, 8}),
      dlg::Disabled(dlg::Control("", kReturnedFromTime, DATETIMEPICK_CLASS, picker, {136, 128, 50, 12})),
      dlg::LText("To", -1, {190, 130, 10, 8}),
      dlg::Disabled(dlg::Control("", kReturnedToTime, DATETIMEPICK_CLASS, picker, {202, 128, 50, 12})),
      dlg::PushButton("&Filter", kReturnedFilter, {262, 126, 50, 14}),
      dlg::Disabled(dlg::PushButton("Show &All", kReturnedShowAll, {318, 126, 60, 14})),
      dlg::PushButton("Re&Submit", kReturnedResubmit, {4, 150, 60, 14}),
      dlg::PushButton("&Batch ReSubmit", kReturnedBatchResubmit, {68, 150, 70, 14}),
      dlg::LText("Reply", kReturnedReplyLabel, {142, 153, 24, 8}),
      dlg::EditText(kReturnedStatus, {168, 150, 218, 14}, ES_READONLY | ES_AUTOHSCROLL),
  };
}

ListView List() { return ListView(Returned().list); }

// Does nothing while there is no window, so it may be called before creation and after WM_DESTROY.
// An empty text clears the field.
void Status(std::string_view text) {
  if (const Hwnd w = Returned().window) SetDlgItemText(w, kReturnedStatus, text);
}

void Enable(int id, bool on) {
  if (const Hwnd w = Returned().window) EnableWindow(GetDlgItem(w, id), on);
}

// The rows shown again from Returned().rows.
void ShowRows() {
  ReturnedState& r = Returned();
  // Set ahead of the window test, so the order table has the right count even when there is no
  // list control to fill.
  OrderTable().returnedRowCount = int32_t(r.rows.size());
  if (!r.list) return;
  ListView list = List();
  list.DeleteAllItems();
  // The item carries the order index rather than a text; HandleNotify and DrawReturnedOrderRow
  // look the order up from it when the row is drawn.
  for (size_t i = 0; i < r.rows.size(); ++i) list.InsertCallbackItem(int(i), LParam(r.rows[i]));
}

// Reached from the order table through insertReturnedRow. The position is clamped to the present
// rows, since inserting beyond the end of the vector is undefined: with 3 rows, 10 becomes 3
// (appended) and -1 becomes 0. The row is kept even without a window.
void InsertRow(int row, int32_t orderIndex) {
  ReturnedState& r = Returned();
  row = std::clamp(row, 0, int(r.rows.size()));
  r.rows.insert(r.rows.begin() + row, orderIndex);
  if (r.list) List().InsertCallbackItem(row, LParam(orderIndex));
}

// Gives a fixed eight-character time, such as "09:05:07", or midnight when the picker holds no
// valid time. The remainders by 100 keep each part to two digits.
std::string PickerText(Hwnd dialog, int id) {
  SystemTime t;
  if (DatePicker(GetDlgItem(dialog, id)).Get(&t) != GDT_VALID) return "00:00:00";
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour % 100, t.wMinute % 100, t.wSecond % 100);
  return text;
}

// Enabling and format change together, so a disabled picker shows the placeholder and an enabled
// one a real time.
void SetPickers(Hwnd dialog, bool on) {
  for (int id : {kReturnedFromTime, kReturnedToTime}) {
    EnableWindow(GetDlgItem(dialog, id), on);
    DatePicker(GetDlgItem(dialog, id)).SetFormat(on ? kPickerOnFormat : kPickerOffFormat);
  }
}

// Rebuilds the list; the rows added, or -1 when the to-time is earlier.
int Rebuild(Hwnd dialog, int mode) {
  ReturnedState& r = Returned();
  ReturnedFilter f;
  f.timeOn = r.timeFilterOn;
  f.reasonOn = r.reasonFilterOn;
  f.reasonChoice = r.reasonChoice;
  std::string from, to;
  // Mode 0 is the unfiltered rebuild of ShowAll: the pickers are not read and both times stay
  // empty.
  if (mode != 0) {
    from = PickerText(dialog, kReturnedFromTime);
    to = PickerText(dialog, kReturnedToTime);
  }
  f.fromText = from;
  f.toText = to;
  // Lifts the hold that returnedListFrozen reports; FilterCommand sets the flag again after this
  // function has returned.
  r.filterApplied = false;
  const bool ok = FilterReturnedOrders(f, mode, r.rows);
  // Runs even when the filter refused the times, so that the control still matches whatever rows
  // now holds.
  ShowRows();
  return ok ? int(r.rows.size()) : -1;
}

void CountStatus() {
  const int n = int(Returned().rows.size());
  char text[64];
  if (n == 0) Status("No Return Orders available to Show.");
  else {
    std::snprintf(text, sizeof text, n == 1 ? "%d Returned Order Found" : "%d Returned Orders Found", n);
    Status(text);
  }
}

// Undoes the filter, from the button or when CheckCommand sees the last filter box cleared. The
// two flags must be cleared before Rebuild, which copies them into its filter. The controls are
// then set to match; CheckDlgButton sends no BN_CLICKED, so clearing the boxes does not lead back
// into CheckCommand.
void ShowAll(Hwnd dialog) {
  ReturnedState& r = Returned();
  r.filterApplied = false;
  Status("");
  Enable(kReturnedShowAll, false);
  r.timeFilterOn = r.reasonFilterOn = false;
  Rebuild(dialog, 0);
  CountStatus();
  CheckDlgButton(dialog, kReturnedTimeCheck, 0);
  CheckDlgButton(dialog, kReturnedReasonCheck, 0);
  ComboBox(GetDlgItem(dialog, kReturnedReasonCombo)).SetCurSel(0);
  r.reasonChoice = 0;
  Enable(kReturnedReasonCombo, false);
  SetPickers(dialog, false);
  SetFocus(r.list);
}

void FilterCommand(Hwnd dialog) {
  ReturnedState& r = Returned();
  Status("");
  // The three buttons stay disabled while the filter runs. Each way out of this function has to
  // call reEnable, or they would remain so; it also puts the focus back, which a disabled button
  // cannot hold.
  for (int id : {kReturnedFilter, kReturnedResubmit, kReturnedBatchResubmit}) Enable(id, false);
  auto reEnable = [dialog] {
    for (int id : {kReturnedFilter, kReturnedResubmit, kReturnedBatchResubmit}) Enable(id, true);
    SetFocus(GetDlgItem(dialog, kReturnedFilter));
  };
  if (!r.timeFilterOn && !r.reasonFilterOn) {
    r.filterApplied = false;
    r.showBox(dialog, "Please select a filter option and try again", "Alert", MB_OK);
    reEnable();
    return;
  }
  r.reasonChoice = ComboBox(GetDlgItem(dialog, kReturnedReasonCombo)).CurSel();
  // Index 0 is "-Select-" and a negative index means no selection, so neither names a reason. The
  // choice is checked only when the reason filter is on.
  if (r.reasonFilterOn && r.reasonChoice <= 0) {
    r.showBox(dialog, "Please Select The Valid Reason", "Alert", MB_OK);
    reEnable();
    return;
  }
  if (Rebuild(dialog, 1) < 0) Status("From Time Should be less than To Time");
  else CountStatus();
  // Has to follow Rebuild, which clears the flag. From here on returnedListFrozen answers true
  // until the filter is undone or run again.
  r.filterApplied = true;
  Enable(kReturnedShowAll, true);
  reEnable();
}

// Ticking a box only records the choice and opens its controls; the rows stay as they are until
// the filter button is pressed.
void CheckCommand(Hwnd dialog, int id) {
  ReturnedState& r = Returned();
  const bool on = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
  if (id == kReturnedTimeCheck) {
    r.timeFilterOn = on;
    SetPickers(dialog, on);
  } else {
    r.reasonFilterOn = on;
    Enable(kReturnedReasonCombo, on);
    ComboBox(GetDlgItem(dialog, kReturnedReasonCombo)).SetCurSel(0);
  }
  // With both boxes ticked, clearing the time box leaves the reason filter on and the rows
  // untouched; clearing the reason box as well leaves no filter, and the full list comes back.
  if (!on && !r.timeFilterOn && !r.reasonFilterOn) ShowAll(dialog);
}

void SortBy(int column) {
  ReturnedState& r = Returned();
  if (column >= 0 && column < kReturnedSortableColumns) {
    const bool ascending = r.sortAscending;
    // The direction is handled inside CompareReturnedOrders, which must answer 0 for equal orders
    // either way, because the sort needs a strict ordering. Being stable, the sort leaves equal
    // orders in their earlier sequence.
    std::stable_sort(r.rows.begin(), r.rows.end(), [column, ascending](int32_t a, int32_t b) {
      return CompareReturnedOrders(a, b, column, ascending) < 0;
    });
    ShowRows();
  }
  // One flag serves all columns and flips on each header click, so a click on another column sorts
  // in the opposite direction to the previous one.
  r.sortAscending = !r.sortAscending;
}

// Submits nothing itself: it loads the selected order into order entry, where the user changes and
// sends it. Without a valid selection, or in fast order entry mode, it only leaves a status text.
void Resubmit(Hwnd dialog) {
  ReturnedState& r = Returned();
  const int row = r.list ? List().NextItem(-1, LVNI_SELECTED) : -1;
  if (row < 0 || row >= int(r.rows.size())) {
    r.beep();
    Status("No Order Selected");
    return;
  }
  if (r.hooks.fastOrderEntryMode()) {
    Status("To Submit Order, Use \"Normal Order Entry\" Window");
    return;
  }
  const int32_t index = r.rows[size_t(row)];
  const OrderRecord* o = OrderAt(index);
  // The scrip index must lie within the scrip master before the order is handed to order entry;
  // otherwise the command ends here.
  if (!o || o->ScripIndex < 0 || size_t(o->ScripIndex) >= ScripMaster().scripMaster.size()) return;
  Status("Modify and Submit From \"Order Entry\" Window");
  r.hooks.showOrderInOrderEntry(index);
  // The order is looked up again because a hook has run since o was fetched. Without a short
  // client provider the resolver is given null.
  const ResubmitClient c = ResolveResubmitClient(r.shortClients ? r.shortClients() : nullptr, *OrderAt(index));
  r.hooks.setOrderEntryClient(c.shortClient, c.client, c.shortEnabled);
  (void)dialog;
}

bool NothingToSave(Hwnd dialog) {
  if (!Returned().rows.empty()) return false;
  Returned().showBox(dialog, kNothingToSave, "MESSAGE", MB_OK);
  return true;
}

void SystemCommand(Hwnd dialog, uint32_t item) {
  ReturnedState& r = Returned();
  ReturnedHooks& h = r.hooks;
  switch (item) {
    // The last argument tells the currency saves (1) from the others (0). These two plain saves
    // call the hook even with no rows, while the CSV and batch saves ask NothingToSave first.
    case kSaveRetOrdersItem: h.saveReturnedOrders(dialog, r.rows, 0); return;
    case kSaveCurrencyRetOrdersItem: h.saveReturnedOrders(dialog, r.rows, 1); return;
    case kSaveRetOrdersCsvItem:
      if (!NothingToSave(dialog)) h.saveReturnedOrdersCsv(dialog, r.rows, 0);
      return;
    case kSaveCurrencyRetOrdersCsvItem:
      if (!NothingToSave(dialog)) h.saveReturnedOrdersCsv(dialog, r.rows, 1);
      return;
    case kSaveRetOrdersBatchItem:
      if (!NothingToSave(dialog)) h.saveReturnedOrdersBatchCsv(dialog, r.rows);
      return;
    default: return;
  }
}

void SetUpSystemMenu(Hwnd dialog) {
  ReturnedState& r = Returned();
  TrimSystemMenu(dialog);
  // Passing false asks Windows for this window's own copy of the menu, which can be changed
  // without affecting other windows.
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    r.showBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
    return;
  }
  struct Item {
    uint32_t id;
    std::string_view text;
  };
  static constexpr Item kItems[] = {
      {kSaveRetOrdersItem, "S&ave Ret Orders"},
      {kSaveRetOrdersCsvItem, "Sa&ve Return Orders in CSV"},
      {kSaveRetOrdersBatchItem, "Save Return Orders CSV For &Batch"},
      {kSaveCurrencyRetOrdersItem, "Save &Currency Ret Orders"},
      {kSaveCurrencyRetOrdersCsvItem, "Save Currency &Return Orders in CSV"},
  };
  bool ok = AppendMenu(menu, MF_SEPARATOR, 0, "");
  // AppendMenu stands to the left of &&, so the remaining items are still added after one has
  // failed, and a single box reports the failure.
  for (const Item& i : kItems) ok = AppendMenu(menu, MF_STRING, i.id, i.text) && ok;
  if (!ok) r.showBox(dialog, "AppendMenu Failed", "MES", MB_OK);
}

// Shared by the show/hide message, WM_CLOSE and Esc, so closing the window merely hides it and its
// rows and filter state live on. The toolbar button is told the new state both ways.
void ToggleShown(Hwnd dialog) {
  ReturnedState& r = Returned();
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    r.hooks.toolbarButton(false);
    return;
  }
  SetPickers(dialog, IsDlgButtonChecked(dialog, kReturnedTimeCheck) == BST_CHECKED);
  ShowWindow(dialog, SW_SHOW);
  BringWindowToTop(dialog);
  SetFocus(r.list);
  Enable(kReturnedShowAll, false);
  Enable(kReturnedFilter, true);
  r.hooks.toolbarButton(true);
}

// Esc: the focus to the next visible window below, then hidden.
void Escape(Hwnd dialog) {
  // Without this test Esc on a hidden window would show it, because ToggleShown switches whichever
  // state it finds.
  if (!IsWindowVisible(dialog)) return;
  FocusVisibleWindowBelow(dialog);
  ToggleShown(dialog);
}

// Stretches the list and keeps the bottom row of controls at the lower edge. At 800 by 500 the
// list becomes 790 by 380 and the bottom controls move to y 470. Heights up to 180 are ignored,
// which also covers a minimised window reporting 0.
void Layout(Hwnd dialog, int width, int height) {
  if (height <= 180) return;
  auto leftOf = [dialog](int id) {
    Rect rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates, hence the conversion.
    Point p{rect.left, rect.top};
    ScreenToClient(dialog, &p);
    return p;
  };
  const Point list = leftOf(kReturnedList);
  MoveWindow(GetDlgItem(dialog, kReturnedList), list.x, list.y, width - 10, height - 120, true);
  const struct {
    int id, w;
  } bottom[] = {{kReturnedStatus, 375}, {kReturnedResubmit, 100}, {kReturnedBatchResubmit, 130}, {kReturnedReplyLabel, 50}};
  for (const auto& b : bottom) MoveWindow(GetDlgItem(dialog, b.id), leftOf(b.id).x, height - 30, b.w, 25, true);
}

// The list view asks in stages: the first two answers request calls for items and then for
// sub-items, and only the last stage sets colours. Dropping either answer would stop the cell
// calls from coming. CDRF_NEWFONT tells the control to use the changed colours.
LResult DrawReturnedOrderRow(NmLvCustomDraw& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      if (draw.iSubItem >= kReturnedSortableColumns) return CDRF_DODEFAULT;
      const ReturnedRowColours c = Returned().colours ? Returned().colours() : ReturnedRowColours{};
      draw.clrTextBk = c.background;
      const OrderRecord* o = OrderAt(int32_t(draw.nmcd.lItemlParam));
      draw.clrText = o ? ReturnedRowTextColour(*o, c) : RGB(0, 0, 0);
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

LResult HandleNotify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kReturnedList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!WantsItemText(info->item)) return 0;
    // The order is read at drawing time, so a repaint shows its current fields; an index that no
    // longer yields an order gives an empty cell.
    const OrderRecord* o = OrderAt(int32_t(info->item.lParam));
    const std::string text = o ? ReturnedCellText(*o, info->item.iSubItem) : std::string();
    SetCallbackText(info->item, text);
    return 0;
  }
  if (header.code == LVN_COLUMNCLICK) {
    SortBy(reinterpret_cast<const NmListView*>(lParam)->iSubItem);
    return 0;
  }
  if (header.code == NM_CUSTOMDRAW) return DrawReturnedOrderRow(*reinterpret_cast<NmLvCustomDraw*>(lParam));
  return 0;
}

bool InitDialog(Hwnd dialog) {
  ReturnedState& r = Returned();
  // Both handles are stored first, because Enable, Status and List, used further down, work from
  // them rather than from the dialog argument.
  r.window = dialog;
  r.list = GetDlgItem(dialog, kReturnedList);
  SetUpSystemMenu(dialog);
  RestoreWindowPosition("ReturnedOrders", dialog);
  ListView list = List();
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
  // The same bits serve as mask and value, so these styles are switched on and the others left
  // alone.
  list.SetExtendedStyle(extended, extended);
  for (int c = 0; c < kReturnedColumnCount; ++c) {
    const ReturnedColumnSpec& col = kReturnedColumns[c];
    if (list.InsertColumn(c, col.text, col.width, col.right ? LVCFMT_RIGHT : LVCFMT_LEFT) < 0) return false;
  }
  Enable(kReturnedShowAll, false);
  Enable(kReturnedFilter, true);
  ComboBox reasons(GetDlgItem(dialog, kReturnedReasonCombo));
  reasons.AddString("-Select-");
  for (std::string_view name : kFilterNames) reasons.AddString(name);
  reasons.SetCurSel(0);
  SetPickers(dialog, false);
  r.filterApplied = false;
  ShowRows();  // orders returned before the window existed
  return true;
}

}  // namespace

// WS_VISIBLE is absent from the style, which keeps the new dialog hidden until ToggleShown shows
// it.
const DialogTemplate ReturnedOrders{"ReturnedOrders",
                                    "Returned Orders",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                    DlgRect{0, 0, 390, 178},
                                    DialogFont{"System", 10},
                                    ReturnedItems()};

void InstallReturnedListHooks() {
  OrderListHooks& l = OrderTable().lists;
  l.insertReturnedRow = InsertRow;
  // Evaluated at each call, so the order table sees a filter being applied or lifted at once.
  l.returnedListFrozen = [] { return Returned().filterApplied; };
}

Hwnd CreateReturnedOrdersWindow(Hwnd mainWindow) {
  InstallReturnedListHooks();
  return CreateDialog(ReturnedOrders, mainWindow, ReturnedOrdersProc);
}

intptr_t ReturnedOrdersProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  ReturnedState& r = Returned();
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      return 1;
    case WM_NOTIFY:
      if (lParam) {
        // A dialog procedure's return value only says whether the message was handled; the real
        // answer, such as the custom draw codes, has to be left in DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const uint32_t code = HIWORD(wParam);
      if (id == kReturnedStatus && code == EN_SETFOCUS) {
        Status("");
        return 1;
      }
      // BN_CLICKED is 0, which is also the code that comes with IDCANCEL when Esc is pressed, so
      // that case passes this test.
      if (code != BN_CLICKED) return 0;
      switch (id) {
        case kReturnedFilter: FilterCommand(dialog); return 1;
        case kReturnedShowAll: ShowAll(dialog); return 1;
        case kReturnedTimeCheck:
        case kReturnedReasonCheck: CheckCommand(dialog, id); return 1;
        case kReturnedResubmit: Resubmit(dialog); return 1;
        case kReturnedBatchResubmit:
          if (!NothingToSave(dialog)) r.hooks.saveReturnedOrdersBatchCsv(dialog, r.rows);
          return 1;
        case IDCANCEL: Escape(dialog); return 1;
        default: return 0;
      }
    }
    case WM_SYSCOMMAND:
      switch (uint32_t(wParam)) {
        case kSaveRetOrdersItem:
        case kSaveRetOrdersCsvItem:
        case kSaveRetOrdersBatchItem:
        case kSaveCurrencyRetOrdersItem:
        case kSaveCurrencyRetOrdersCsvItem: SystemCommand(dialog, uint32_t(wParam)); return 1;
        // Answering 0 leaves the standard items, such as moving and sizing, to Windows.
        default: return 0;
      }
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE:
      ToggleShown(dialog);
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_SIZE:
      Layout(dialog, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_DESTROY:
      SaveWindowPosition("ReturnedOrders", dialog);
      // Clears the handles only if they belong to this dialog. Afterwards InsertRow and ShowRows
      // go on keeping rows without touching a control.
      if (r.window == dialog) {
        r.window = 0;
        r.list = 0;
      }
      return 0;
    default:
      return HandleReturnedOrderMessage(message, wParam, lParam) ? 1 : 0;
  }
}
