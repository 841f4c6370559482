/*
 * Runs the pending orders list and its window: row colours, keyboard, market picture, the scrip
 * filter taken from the market watch, and the layouts with the modify panel collapsed or expanded.
 * The list's messages pass first through a procedure put in front of its own, which updates the
 * panel and footer and then hands most messages on. Scrip and colour data from elsewhere come
 * through the links object. Whether the panel is collapsed is not stored: it is read from the
 * visibility of the expand button, so the layout functions must show and hide that button in step
 * with the panel.
 */
#include "workstation/orders/pending/pending_rows.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_commands.h"
#include "workstation/orders/pending/pending_list_view.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"

using namespace platform;

namespace {

// The list's former procedure, to which PendingListKeyProc passes messages; null until the first
// install.
WndProc g_listProc = nullptr;
int32_t g_footerScrip = -1;  // the scrip of the order whose footer the keys showed last

// The state of PendingResize: sizedOnce separates the first sizing from later ones, and inLayout
// stops a nested call, since moving windows can send size messages before the move returns.
struct Layout {
  bool sizedOnce = false;
  bool inLayout = false;
} g_layout;

// The modify panel's controls (the footer stays).
constexpr int kPanelControls[] = {9357, 9358, 9344, 9360, 9361, 9362, 9363, 9335, 9365, 9366, 9367, 9369,
                                  kPendingTotalQtyBox, kPendingRevealedQtyBox, kPendingRateBox,
                                  kPendingRetentionList, kPendingClientBox, kPendingTypeList,
                                  kPendingProtectionBox, kPendingDeleteScripBox, kPendingStatus,
                                  kPendingChange, kPendingDelete, kPendingSelectAll, kPendingSave,
                                  kPendingTypeCheck, kPendingModifyGroup};
// The footer: label, box, label, box, label, box.
constexpr int kFooter[] = {kPendingFooterScripLabel, kPendingFooterScrip, kPendingFooterBuyLabel,
                           kPendingFooterBuy,        kPendingFooterSellLabel, kPendingFooterSell};

// Answers an empty text for an index outside the master. The length is bounded by the field, so a
// name that fills it without a terminator is read correctly.
std::string TrimmedId(int32_t scripIndex) {
  const auto& master = ScripMaster().scripMaster;
  if (scripIndex < 0 || size_t(scripIndex) >= master.size()) return {};
  const ScripMasterRecord& r = master[size_t(scripIndex)];
  std::string id(r.DisplayName, strnlen(r.DisplayName, sizeof r.DisplayName));
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

std::string TrimRowText(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  return t;
}

// MoveWindow places a child in its parent's client coordinates while GetWindowRect answers screen
// coordinates, so both corners are converted.
Rect ChildRect(Hwnd dialog, Hwnd child) {
  Rect r;
  GetWindowRect(child, &r);
  Point a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return {a.x, a.y, b.x, b.y};
}

void Move(Hwnd dialog, int id, int x, int y, int w, int h) {
  if (const Hwnd c = GetDlgItem(dialog, id)) MoveWindow(c, x, y, w, h, true);
}

void ShowPanel(Hwnd dialog, bool show) {
  for (int id : kPanelControls)
    if (const Hwnd c = GetDlgItem(dialog, id)) ShowWindow(c, show ? SW_SHOW : SW_HIDE);
}

void RefreshFooterFor(int32_t orderIndex) {
  if (OrderTable().lists.refreshPendingTotals) OrderTable().lists.refreshPendingTotals(orderIndex, 1);
}

void ResizeWindowHeight(Hwnd dialog, int height) {
  Rect r;
  GetWindowRect(dialog, &r);
  MoveWindow(dialog, r.left, r.top, r.right - r.left, height, true);
}

}  // namespace

PendingListLinks& PendingLinks() {
  static PendingListLinks links;
  return links;
}

PendingRowColours PendingColoursNow() {
  PendingRowColours c;
  const ProfileMasterState* p = PendingLinks().profiles;
  if (!p) return c;
  const uint32_t* row = p->colourTable[kPendingColourRow];
  ColorRef* out[] = {&c.background, &c.buy, &c.sell, &c.stopLossBuy, &c.stopLossSell, &c.modifiedBuy, &c.modifiedSell};
  // The order of the pointers must match the element order of the profile row. The mask keeps the
  // three colour bytes and clears the top one.
  for (size_t i = 0; i < std::size(out); ++i) *out[i] = row[i] & 0xFFFFFF;
  return c;
}

// The rules run in order and a later match overrides an earlier one. A buy of type 'P' with
// HostTag 1 and ModifiedMark 0 takes stopLossBuy and keeps it, because the last rule excludes 'P';
// with ModifiedMark 1 it ends as modifiedBuy. The modified colour also wins over the spread colour
// of type 'B'. An order whose side is neither 'B' nor 'S' stays black unless its type is 'B'.
ColorRef PendingRowTextColour(const OrderRecord& o, const PendingRowColours& c) {
  const bool buy = o.Side == 'B';
  const bool sideKnown = o.Side == 'B' || o.Side == 'S';
  ColorRef text = RGB(0, 0, 0);
  if (sideKnown && o.OrderType != 'P' && o.HostTag == 2) text = buy ? c.buy : c.sell;
  else if (sideKnown && o.OrderType == 'P' && o.HostTag == 1) text = buy ? c.stopLossBuy : c.stopLossSell;
  if (o.OrderType == 'B') text = kPendingSpreadOrderColour;
  if (sideKnown && o.ModifiedMark == 1) text = buy ? c.modifiedBuy : c.modifiedSell;
  else if (sideKnown && o.ModifiedMark == 0 && o.OrderType != 'B' && o.OrderType != 'P') text = buy ? c.buy : c.sell;
  return text;
}

// Each stage must ask for the next: the list reports rows only after the first answer, and cells
// only after the second. The colours are set at the cell stage.
LResult DrawPendingOrderRow(NmLvCustomDraw& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const PendingRowColours colours = PendingColoursNow();
      draw.clrTextBk = colours.background;
      // The row's item parameter is used as the order index, so the colour follows the order and
      // not the row position; a row without an order is drawn in black.
      const OrderRecord* o = OrderAt(int32_t(draw.nmcd.lItemlParam));
      draw.clrText = o ? PendingRowTextColour(*o, colours) : RGB(0, 0, 0);
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

LResult PendingListKeyProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  // Enter on the list opens the market picture rather than pressing the default "&Change".
  if (message == WM_GETDLGCODE && wParam == VK_RETURN) {
    const LResult code = g_listProc ? CallWindowProc(g_listProc, list, message, wParam, lParam) : 0;
    // The flag is added to the list's own answer, so the dialog manager leaves Enter to the list
    // and the WM_KEYDOWN below arrives.
    return code | DLGC_WANTALLKEYS;
  }
  if (message == WM_KEYDOWN && wParam == VK_RETURN && list == Pending().list) {
    OpenPendingMarketPicture();
    return 0;
  }
  // Key up is used because the list has by then handled the key down and moved its focus, so the
  // row read here is the new one.
  if (message == WM_KEYUP && list == Pending().list) {
    PendingState& p = Pending();
    OnPendingSelection();
    const ListView view(list);
    const int row = view.FocusedItem();
    const int32_t index = GetPendingRowOrder(row);
    const OrderRecord* o = OrderAt(index);
    // With no order under the focus or no row selected, the client and revealed quantity boxes are
    // enabled again.
    if (p.window && (!o || view.NextItem(-1, LVNI_SELECTED) < 0)) {
      EnableWindow(GetDlgItem(p.window, kPendingClientBox), true);
      EnableWindow(GetDlgItem(p.window, kPendingRevealedQtyBox), true);
    }
    // The footer is refreshed only when the arrows reach another scrip, or on row 0. Moving from
    // row 4 to row 5 of the same scrip leaves it as it is.
    if ((wParam == VK_UP || wParam == VK_DOWN) && o && (o->ScripIndex != g_footerScrip || row == 0)) {
      g_footerScrip = o->ScripIndex;
      RefreshFooterFor(index);
    }
    const int count = view.ItemCount();
    // F4 clears the panel only when every row of a non-empty list is selected.
    if (wParam == VK_F4 && count > 0 && view.SelectedCount() == count && p.view.clearPanel) p.view.clearPanel();
  }
  return g_listProc ? CallWindowProc(g_listProc, list, message, wParam, lParam) : 0;
}

void InstallPendingListKeyProc(Hwnd list) {
  if (!list) return;
  // Forgetting the last scrip makes the first arrow key on the new list refresh the footer.
  g_footerScrip = -1;
  const WndProc previous = SubclassWindow(list, PendingListKeyProc);
  // On a second install for the same list the previous procedure is PendingListKeyProc itself.
  // Storing it would make the procedure call itself without end, so the one saved earlier is kept.
  if (previous != PendingListKeyProc) g_listProc = previous;
}

void OpenPendingMarketPicture() {
  const PendingState& p = Pending();
  if (!p.list) return;
  const int row = PendingListView().NextItem(-1, LVNI_SELECTED);
  const OrderRecord* o = OrderAt(GetPendingRowOrder(row));
  if (!o) return;
  // The scrip is looked up by code here, not taken from the index kept in the order; an unknown
  // code opens nothing.
  const int32_t scrip = FindScripByCode(o->ScripCode);
  if (scrip < 0) return;
  PendingLinks().openMarketPicture(scrip);
}

namespace {
// An unlinked hook gives the same -1 as a watch without a usable row, so callers test one value
// only.
int32_t TakenScrip() {
  PendingListLinks& l = PendingLinks();
  return l.watchFocusedScrip.Available() ? l.watchFocusedScrip() : -1;
}
int SecondViewRows() {
  PendingListLinks& l = PendingLinks();
  return l.watchSecondViewRows.Available() ? l.watchSecondViewRows() : -1;
}
bool TlSelTicked() { return Pending().window && IsDlgButtonChecked(Pending().window, kPendingTlSelCheck) != 0; }
}  // namespace

// Fills the scrip box from the market watch when the box is ticked, then compares it with the
// filter last applied. The filter is applied again only if the scrip differs or a client or side
// filter is stored; both of those are cleared first. The comparison also runs when the box is not
// ticked.
void ApplyTlSelFilter() {
  const Hwnd w = Pending().window;
  if (!w) return;
  const int32_t taken = TakenScrip();
  const bool tl = TlSelTicked();
  if (tl && taken >= 0) SetDlgItemText(w, kPendingScripFilter, TrimmedId(taken));
  // This comes after the scrip was filled in, so a second view with rows leaves the scrip box
  // empty.
  if (tl && SecondViewRows() > 0) SetDlgItemText(w, kPendingScripFilter, "");
  const PendingFilter& stored = LastPendingFilter();
  std::string resolved = stored.scrip;
  // A stored numeric code is turned into the scrip's id, because the box is filled with ids and
  // the two could not be compared otherwise. At most nine digits are accepted, which keeps the
  // value within a 32-bit int.
  if (!resolved.empty() && resolved.find_first_not_of("0123456789") == std::string::npos && resolved.size() < 10) {
    const int32_t scrip = FindScripByCode(std::atoi(resolved.c_str()));
    if (scrip >= 0) resolved = TrimmedId(scrip);
  }
  const bool otherFilters = !stored.client.empty() || !stored.side.empty();
  if (tl && taken >= 0 && TrimmedId(taken) == resolved && otherFilters) {
    SetDlgItemText(w, kPendingClientFilter, "");
    SetDlgItemText(w, kPendingSideFilter, "");
    ApplyPendingFilter(true);
  } else if (TrimRowText(GetDlgItemText(w, kPendingScripFilter)) != resolved || otherFilters) {
    SetDlgItemText(w, kPendingClientFilter, "");
    SetDlgItemText(w, kPendingSideFilter, "");
    ApplyPendingFilter(true);
  }
}

// The selected row gets the focus; without a selection or focus, the first row gets it and the
// footer follows.
void FocusPendingRowAfterToggle() {
  const PendingState& p = Pending();
  if (!p.list) return;
  const ListView list = PendingListView();
  const int selected = list.NextItem(-1, LVNI_SELECTED);
  if (selected >= 0) {
    list.SetFocusedItem(selected);
  } else if (list.FocusedItem() < 0 && list.ItemCount() > 0) {
    list.SetFocusedItem(0);
    RefreshFooterFor(GetPendingRowOrder(0));
  }
  // This runs last, so with a scrip taken from the watch the footer ends on the first row's order,
  // even when another row is selected.
  if (TlSelTicked() && TakenScrip() >= 0 && list.ItemCount() > 0) RefreshFooterFor(GetPendingRowOrder(0));
}

// Changes visibility only and moves nothing. Showing the expand button is also what makes
// PendingPanelCollapsed answer true.
void CollapseModifyPanel(Hwnd dialog) {
  ShowPanel(dialog, false);
  if (const Hwnd expand = GetDlgItem(dialog, kPendingExpandButton)) {
    EnableWindow(expand, true);
    ShowWindow(expand, SW_SHOW);
  }
  ShowWindow(GetDlgItem(dialog, kPendingCollapseButton), SW_HIDE);
}

// The list is cut to 130 high before the panel's controls are shown.
void ExpandModifyPanel(Hwnd dialog, int listWidth) {
  if (const Hwnd list = GetDlgItem(dialog, kPendingList)) {
    const Rect r = ChildRect(dialog, list);
    MoveWindow(list, r.left, r.top, listWidth, 130, true);
  }
  ShowPanel(dialog, true);
  for (int id : kFooter) ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
  if (const Hwnd collapse = GetDlgItem(dialog, kPendingCollapseButton)) {
    EnableWindow(collapse, true);
    ShowWindow(collapse, SW_SHOW);
  }
  ShowWindow(GetDlgItem(dialog, kPendingExpandButton), SW_HIDE);
}

bool PendingPanelCollapsed() {
  const Hwnd w = Pending().window;
  return w && IsWindowVisible(GetDlgItem(w, kPendingExpandButton));
}

// Makes the next PendingResize count as the first, so the window height again chooses between
// collapsed and expanded.
void ResetPendingLayout() { g_layout = {}; }

// The first sizing chooses the layout by height: 252 is below 300 and collapses the panel, 350
// expands it. Afterwards the limit is 1500, so at ordinary heights the current state decides: a
// collapsed window stays collapsed and its list is stretched, otherwise the expanded layout is set
// again.
void PendingResize(Hwnd dialog, int width, int height) {
  if (g_layout.inLayout) return;
  g_layout.inLayout = true;
  const int threshold = g_layout.sizedOnce ? 1500 : 300;
  Rect window;
  GetWindowRect(dialog, &window);
  const int windowHeight = window.bottom - window.top;
  const int windowWidth = window.right - window.left;
  // Read before anything is changed, since the calls at the end show or hide this button.
  const bool collapsed = IsWindowVisible(GetDlgItem(dialog, kPendingExpandButton));
  const Hwnd list = GetDlgItem(dialog, kPendingList);
  if (windowHeight < threshold && (!g_layout.sizedOnce || collapsed) && list) {
    const Rect r = ChildRect(dialog, list);
    if (windowHeight > 175 && windowWidth > 670) {
      // In a large enough window the list follows the client height and the footer moves to the
      // bottom: at height 400 the list is 315 high and the footer starts at 375.
      MoveWindow(list, 0, r.top, width, height - 85, true);
      Move(dialog, kPendingExpandButton, width - 24, height - 25, 18, 24);
      const int y = height - 25;
      // Labels and boxes keep their x on the new line.
      const int sizes[][2] = {{60, 24}, {170, 24}, {86, 23}, {90, 24}, {86, 23}, {95, 24}};
      for (size_t i = 0; i < std::size(kFooter); ++i) {
        if (const Hwnd c = GetDlgItem(dialog, kFooter[i])) {
          const Rect f = ChildRect(dialog, c);
          MoveWindow(c, f.left, y, sizes[i][0], sizes[i][1], true);
        }
      }
    } else {
      // A window too small for that keeps the list at 130 high and changes only its width; the
      // footer is not moved.
      MoveWindow(list, r.left, r.top, width, 130, true);
    }
  }
  if (!g_layout.sizedOnce) {
    if (windowHeight < threshold) CollapseModifyPanel(dialog);
    else ExpandModifyPanel(dialog, width);
  } else if (!(windowHeight < threshold && collapsed)) {
    ExpandModifyPanel(dialog, width);
  }
  // Both flags are set on the single way out. A return added after the guard would leave inLayout
  // set and block every later resize.
  g_layout.sizedOnce = true;
  g_layout.inLayout = false;
}

// The expand button is hidden before the window height changes, because PendingResize takes a
// visible one to mean collapsed and would keep the collapsed layout if the new height brings it
// in.
void PendingExpandCommand(Hwnd dialog) {
  const Hwnd expand = GetDlgItem(dialog, kPendingExpandButton);
  ShowWindow(expand, SW_HIDE);
  EnableWindow(expand, false);
  const Hwnd list = GetDlgItem(dialog, kPendingList);
  const Rect r = list ? ChildRect(dialog, list) : Rect{};
  // The footer goes 132 below the top of the list, two below a list 130 high: a list at 40 puts it
  // at 172.
  const int y = r.top + 132;
  const int offsets[][2] = {{5, 60}, {68, 170}, {245, 90}, {338, 100}, {441, 90}, {534, 100}};
  for (size_t i = 0; i < std::size(kFooter); ++i) Move(dialog, kFooter[i], r.left + offsets[i][0], y, offsets[i][1], 22);
  ResizeWindowHeight(dialog, 350);
  ShowPanel(dialog, true);
  for (int id : kFooter) ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
  if (const Hwnd collapse = GetDlgItem(dialog, kPendingCollapseButton)) {
    EnableWindow(collapse, true);
    ShowWindow(collapse, SW_SHOW);
  }
  SetFocus(list);
}

// The reverse order of states: the expand button is shown before the height drops to 252, so a
// resize caused by that already finds the window collapsed. The panel is hidden last.
void PendingCollapseCommand(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kPendingList);
  const Rect r = list ? ChildRect(dialog, list) : Rect{};
  if (const Hwnd expand = GetDlgItem(dialog, kPendingExpandButton)) {
    MoveWindow(expand, r.left + 550, r.top + 134, 18, 24, true);
    EnableWindow(expand, true);
    ShowWindow(expand, SW_SHOW);
  }
  ResizeWindowHeight(dialog, 252);
  ShowWindow(GetDlgItem(dialog, kPendingCollapseButton), SW_HIDE);
  ShowPanel(dialog, false);
  SetFocus(list);
}
