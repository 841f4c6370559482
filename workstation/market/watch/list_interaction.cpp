/*
 * Extends the market watch list's window procedure with row dragging, a scrip popup and the key
 * that carries the selection to other windows. TouchlineListProc does its own work first and then
 * passes the message to the list's former procedure, apart from the popup's colour request, which
 * it answers itself. A drag begins with BeginTouchlineRowDrag, scrolls the list on mouse moves and
 * ends in Drop when the button is released. Drag and popup share the one TouchlineDragState, and
 * InstallTouchlineListProc must have run for the list to get its messages back.
 */
#include "workstation/market/watch/list_interaction.h"

#include <algorithm>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/gdi.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/watch/corporate_actions.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/watch_state.h"

using namespace platform;

namespace {

WndProc g_listProc = nullptr;  // the list's own procedure
HBrush g_popupBrush = 0;

LResult PassOn(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  return CallWindowProc(g_listProc ? g_listProc : DefWindowProc, list, message, wParam, lParam);
}

// Does nothing without a popup, so callers need not check; clearing the handle is what lets the
// next call and the colour request tell that it is gone.
void RemovePopup() {
  TouchlineDragState& d = TouchlineDrag();
  if (!d.popup) return;
  ShowWindow(d.popup, SW_HIDE);
  SetWindowText(d.popup, "");
  DestroyWindow(d.popup);
  d.popup = 0;
  d.popupRow = -1;
}

// The row that is focused and selected, -1 when none.
int FocusedSelectedRow(const ListView& list) {
  const int row = list.FocusedItem();
  if (row < 0) return -1;
  for (int selected : list.SelectedItems())
    if (selected == row) return row;
  return -1;
}

// The row's item data is an index into the auction scrips in the auction view and into the scrip
// master otherwise, so the view decides which table checks it before use.
void KeyReleased(Hwnd listWindow) {
  const ListView list(listWindow);
  const int row = FocusedSelectedRow(list);
  if (row < 0) return;
  const auto data = static_cast<int32_t>(list.ItemData(row));
  if (WatchShowsAuction()) {
    const AuctionTablesState& a = AuctionTables();
    if (!a.Loaded() || !a.connected || data < 0 || static_cast<size_t>(data) >= a.scrips.size()) return;
    PassScripToOfferEntry(data);
    ShowAuctionDetails(data);
    return;
  }
  if (!WatchScrip(data)) return;
  ListInteractionHooks& hooks = ListInteraction();
  // Details is refreshed here just when it already shows this scrip; the order windows get the
  // scrip either way.
  if (hooks.detailsScrip.Available() && hooks.detailsScrip() == data) hooks.refreshScripDetails(data);
  RowActions().passScripToOrderWindows(data);
}

// Moves the row by deleting and inserting it, so it ends at index `target` in both directions.
// With source 2 and target 5, the delete shifts old row 5 to 4 and the insert lands behind it;
// with source 5 and target 2 it lands before old row 2.
void Drop(Hwnd listWindow, int y) {
  TouchlineDragState& d = TouchlineDrag();
  const ListView list(listWindow);
  const int target = TouchlineDropRow(listWindow, y);
  const int source = d.sourceRow;
  if (target >= 0 && source >= 0 && source < list.ItemCount() && target != source) {
    SendMessage(listWindow, WM_SETREDRAW, 0, 0);
    // Read before the delete, which discards the item and its data with it.
    const LParam data = list.ItemData(source);
    list.DeleteItem(source);
    list.InsertCallbackItem(target, data);
    list.Select(-1, false);
    list.Select(target);
    list.SetFocusedItem(target);
    InvalidateRect(listWindow, nullptr, true);
    SendMessage(listWindow, WM_SETREDRAW, 1, 0);
    // The watch window is told of a click on the moved row, which the lines above made both
    // selected and focused, as ClickRow requires.
    NmHdr click{};
    click.hwndFrom = listWindow;
    click.idFrom = static_cast<uintptr_t>(GetDlgCtrlID(listWindow));
    click.code = NM_CLICK;
    if (Watch().window) SendMessage(Watch().window, WM_NOTIFY, click.idFrom, reinterpret_cast<LParam>(&click));
    ResetTouchlineSort(1);
    d.sourceRow = -1;
  }
  d.dragging = false;
}

// The row comes from focus and selection, not from the pointer's position. An earlier popup is
// removed even when the new row has no lines to show.
void ShowPopup(Hwnd listWindow) {
  if (WatchShowsAuction()) return;
  const ListView list(listWindow);
  const int row = FocusedSelectedRow(list);
  if (row < 0) return;
  const ScripInfoText info = BuildScripInfoText(static_cast<int32_t>(list.ItemData(row)));
  RemovePopup();
  if (info.lines <= 0) return;
  TouchlineDragState& d = TouchlineDrag();
  // Created hidden at a token size, because the real size depends on text metrics read from the
  // control itself.
  d.popup = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_BORDER | WS_DISABLED | ES_MULTILINE | ES_READONLY, 0, 0, 10,
                           10, listWindow, static_cast<HMenu>(kScripInfoPopup), 0, nullptr);
  if (!d.popup) return;
  d.popupRow = row;
  TextMetric metrics{};
  const Hdc dc = GetDC(d.popup);
  GetTextMetrics(dc, &metrics);
  ReleaseDC(d.popup, dc);
  // Four lines are added to the text's own: with a 13 pixel line and 3 lines of text the height is
  // 13 * 7 = 91.
  const int height = (metrics.tmHeight + metrics.tmExternalLeading) * (info.lines + 4);
  const int width = metrics.tmAveCharWidth * 25;
  const Rect r = list.ItemRect(row);
  Rect client{};
  GetClientRect(listWindow, &client);
  // Below the row if it fits, else above it. With a client bottom of 300, a row from 250 to 267
  // and a height of 91, 358 is too low and the top becomes 159.
  const int top = r.bottom + height <= client.bottom ? r.bottom : r.top - height;
  MoveWindow(d.popup, r.left, top, width, height, false);
  ShowWindow(d.popup, SW_SHOW);
  SetWindowText(d.popup, info.text);
}

}  // namespace

ListInteractionHooks& ListInteraction() {
  static ListInteractionHooks hooks;
  return hooks;
}

TouchlineDragState& TouchlineDrag() {
  static TouchlineDragState state;
  return state;
}

// The popup has to go before the state is overwritten, or its handle would be lost. The brush is
// kept for reuse.
void ResetListInteraction() {
  RemovePopup();
  TouchlineDrag() = TouchlineDragState{};
  g_listProc = nullptr;
}

void InstallTouchlineListProc(Hwnd list) {
  if (!list) return;
  const WndProc previous = SubclassWindow(list, TouchlineListProc);
  // On a second install the previous procedure is TouchlineListProc itself; storing it would make
  // PassOn call back into it without end.
  if (previous != TouchlineListProc) g_listProc = previous;
}

// A negative row leaves no drag under way, so the next button release drops nothing.
void BeginTouchlineRowDrag(int row) {
  TouchlineDragState& d = TouchlineDrag();
  d.dragging = row >= 0;
  d.sourceRow = row;
}

int TouchlineRowHeight(Hwnd listWindow) {
  const ListView list(listWindow);
  if (list.ItemCount() <= 0) return kDefaultRowHeight;
  const int height = list.ItemRect(std::max(0, list.TopIndex())).Height();
  return height > 0 ? height : kDefaultRowHeight;
}

int TouchlineDropRow(Hwnd listWindow, int y) {
  const ListView list(listWindow);
  const int count = list.ItemCount();
  if (count <= 0) return -1;
  // The minus one takes off the first row height of the client area, where a report list has its
  // header. With y 100, rows of 17 and top row 3 the result is 5 + 3 - 1 = 7.
  const int target = y / TouchlineRowHeight(listWindow) + list.TopIndex() - 1;
  return std::clamp(target, 0, count - 1);
}

LResult TouchlineListProc(Hwnd listWindow, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (wParam & MK_LBUTTON) {
        const ListView list(listWindow);
        const int top = list.TopIndex();
        // The cast keeps the sign: y is negative when a captured mouse is above the list.
        const int y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
        // Ten pixels at the default row height of 17, scaled with it: a height of 20 gives 200 /
        // 17 = 11.
        const int step = TouchlineRowHeight(listWindow) * 10 / 17;
        const int second = list.ItemRect(top + 1).top;
        const int last = list.ItemRect(top + list.CountPerPage() - 1).top;
        // Scrolls up while the pointer is above the second visible row, and down once it is below
        // the top of the page's last row.
        if (list.ItemCount() > 1 && y < second) list.Scroll(0, -step);
        else if (list.ItemCount() > 1 && y > last) list.Scroll(0, step);
      }
      break;
    case WM_NCHITTEST:
      RemovePopup();
      break;
    case WM_KEYUP:
      KeyReleased(listWindow);
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      // A disabled or read-only edit asks its parent for colours with the static message, so both
      // messages lead here; lParam is the control's handle.
      if (TouchlineDrag().popup && static_cast<Hwnd>(lParam) == TouchlineDrag().popup) {
        // Made once and held, since the system paints with the returned brush after this call
        // ends.
        if (!g_popupBrush) g_popupBrush = CreateSolidBrush(0xFFFFFF);
        return static_cast<LResult>(g_popupBrush);
      }
      break;
    case WM_LBUTTONUP:
      if (TouchlineDrag().dragging) Drop(listWindow, static_cast<int16_t>((lParam >> 16) & 0xFFFF));
      break;
    case WM_RBUTTONDOWN:
      ShowPopup(listWindow);
      break;
    default:
      break;
  }
  return PassOn(listWindow, message, wParam, lParam);
}

// A negative depth tag disables both buttons and sets the two captions; otherwise the buttons are
// enabled and the captions stay as they are. Without a detail record nothing changes.
void SetDetailsDepthButtons(int32_t scrip) {
  const ScripDetailRecord* d = WatchScripDetail(scrip);
  if (!d) return;
  ListInteractionHooks& hooks = ListInteraction();
  const bool deep = d->DepthTag >= 0;
  hooks.enableDetailsControl(8032, deep);
  hooks.enableDetailsControl(8033, deep);
  if (!deep) {
    hooks.setDetailsText(8034, "BRate");
    hooks.setDetailsText(8035, "ORate");
  }
}
