// The scrip profiling window's lists and owner-drawn controls: the column
// sorts and their arrows, the drag of a profiled row, the select button's
// caption, the asset combos' type-ahead, painting and the profile buttons' tips.
#include <algorithm>
#include <cctype>

#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/paint.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/master_text.h"
#include "workstation/market/watch/controls.h"
#include "workstation/marketinfo/profiling/dynamic_profiles.h"
#include "workstation/marketinfo/profiling/profiling_cells.h"
#include "workstation/marketinfo/profiling/profiling_window_internal.h"
#include "workstation/marketinfo/profiling/scrip_profile_window.h"
#include "workstation/shell/ui/control_tooltip.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace profiling {
namespace {

constexpr int kNoImage = 101;
constexpr int kDefaultRowHeight = 17;
constexpr size_t kAssetTypeAheadMax = 40, kCurrencyTypeAheadMax = 12;

// The procedures the controls had before InstallBehaviours; each handler passes on to its own what
// it does not consume.
WndProc gProfiledProc = nullptr, gAvailableProc = nullptr, gAssetProc = nullptr, gCurrencyAssetProc = nullptr;
// The row being dragged, -1 outside a drag; BeginDrag sets it and Drop clears it.
int gDragRow = -1;
bool gDragging = false;

// The letters typed so far and the asset row where the search resumes. One instance serves both
// asset combos.
struct TypeAhead {
  std::string typed;
  size_t from = 0;
};
TypeAhead gTypeAhead;

ScripProfilingState& S() { return ScripProfiling(); }
ListView List(int list) { return ListView(GetDlgItem(Window(), list == 1 ? kAvailableList : kProfiledList)); }

constexpr ColorRef Rgb(int r, int g, int b) { return ColorRef(r | g << 8 | b << 16); }

int RowHeight(const ListView& list) {
  const int top = list.TopIndex();
  const Rect bounds = list.ItemRect(top, LVIR_SELECTBOUNDS);
  const int h = bounds.bottom - bounds.top;
  return h > 0 ? h : kDefaultRowHeight;
}

// Ends the drag at client height y. The drag state is cleared before any test, so a drop that is
// refused leaves no drag pending.
void Drop(Hwnd listWindow, int y) {
  const ListView list(listWindow);
  const int target = DropRow(list.TopIndex(), RowHeight(list), y, int(S().profiled.size()));
  const int from = gDragRow;
  gDragging = false;
  gDragRow = -1;
  if (target < 0 || from < 0 || size_t(from) >= S().profiled.size()) return;
  if (target == from) {
    SetFocus(listWindow);
    return;
  }
  MoveProfiledRow(from, target);
  list.Select(-1, false);
  list.Select(target, true);
  list.SetFocusedItem(target);
  InvalidateRect(listWindow, nullptr, true);
  UpdateDynamicButton();
  SetFocus(listWindow);
}

// While the left button alone is down, the list scrolls as the pointer goes above the second
// visible row or below the top of the last one. The moves and keys still reach the list's own
// procedure.
LResult ProfiledListProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_MOUSEMOVE && wParam == MK_LBUTTON) {
    const ListView list(hwnd);
    // The cast keeps the sign: a captured pointer above the client area gives a negative y.
    const int y = int16_t((lParam >> 16) & 0xFFFF);
    const int t = list.TopIndex();
    const int a = list.ItemRect(t + 1, LVIR_BOUNDS).top;
    const int b = list.ItemRect(t + list.CountPerPage() - 1, LVIR_BOUNDS).top;
    // Ten seventeenths of a row: a 17 pixel row scrolls by 10.
    const int s = RowHeight(list) * 10 / 17;
    if (y < a) list.Scroll(0, -s);
    else if (y > b) list.Scroll(0, s);
  } else if (message == WM_LBUTTONUP && gDragging) {
    // The list finishes its own button handling first, so it cannot change the selection that Drop
    // sets afterwards.
    const LResult r = CallWindowProc(gProfiledProc, hwnd, message, wParam, lParam);
    Drop(hwnd, int16_t((lParam >> 16) & 0xFFFF));
    return r;
  } else if (message == WM_KEYUP) {
    const LResult r = CallWindowProc(gProfiledProc, hwnd, message, wParam, lParam);
    UpdateDynamicButton();
    return r;
  }
  return CallWindowProc(gProfiledProc, hwnd, message, wParam, lParam);
}

LResult AvailableListProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  const LResult r = CallWindowProc(gAvailableProc, hwnd, message, wParam, lParam);
  if (message == WM_KEYUP) UpdateSelectAllCaption();
  return r;
}

std::string AssetNameAt(bool currency, size_t row) {
  const ScripMasterState& m = *S().master;
  if (currency) return row < m.currencyUnderlyings.size() ? std::string(TextOf(m.currencyUnderlyings[row].UnderlyingName)) : "";
  return row < m.dervScripSearch.size() ? std::string(TextOf(m.dervScripSearch[row].Name)) : "";
}

// Item data is the asset's row in its table, or -1 for all assets. Setting a combo's selection
// from code sends no CBN_SELCHANGE, so the window is told here by hand, even when no item carries
// the data.
void SelectAssetItem(Hwnd combo, uintptr_t data) {
  const ComboBox box(combo);
  for (int i = 0; i < box.Count(); ++i)
    if (box.ItemData(i) == data) {
      box.SetCurSel(i);
      break;
    }
  const int id = GetDlgCtrlID(combo);
  SendMessage(Window(), WM_COMMAND, MAKEWPARAM(uint16_t(id), uint16_t(CBN_SELCHANGE)), LParam(combo));
}

// One typed character of an asset combo: the first asset from the search
// position whose name begins with what was typed.
void TypeAheadChar(Hwnd combo, char typed, bool currency) {
  TypeAhead& t = gTypeAhead;
  // At the limit the buffer is emptied and this character is dropped, so the next one starts a new
  // search.
  if (t.typed.size() >= (currency ? kCurrencyTypeAheadMax : kAssetTypeAheadMax)) {
    t.typed.clear();
    return;
  }
  if (t.typed.empty()) {
    // Started by the first character only, so the buffer lasts 2 seconds from there and later
    // characters do not extend it.
    SetTimer(combo, kAssetTypeAheadTimer, 2000, nullptr);
    t.from = 0;
  }
  t.typed.push_back(char(std::toupper(static_cast<unsigned char>(typed))));
  // The entry for all assets begins with a blank, so typing a blank first selects it, and a
  // following A or L keeps it.
  if (std::string_view(" ALL").rfind(t.typed, 0) == 0) {
    SelectAssetItem(combo, uintptr_t(-1));
    return;
  }
  const ScripMasterState& m = *S().master;
  const size_t rows = currency ? m.currencyUnderlyings.size() : m.dervScripSearch.size();
  for (size_t row = t.from; row < rows; ++row) {
    if (AssetNameAt(currency, row).rfind(t.typed, 0) != 0) continue;
    // A longer prefix can match no row before the first match of a shorter one, so the next
    // character searches from here.
    t.from = row;
    SelectAssetItem(combo, uintptr_t(row));
    return;
  }
}

LResult ComboProc(WndProc own, bool currency, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_CHAR) {
    TypeAheadChar(hwnd, char(wParam), currency);
    // Returning 0 without passing the character on keeps the combo's own letter search from moving
    // the selection as well.
    return 0;
  }
  if (message == WM_TIMER && wParam == kAssetTypeAheadTimer) {
    // Windows timers repeat until killed, so the timer goes together with the buffer.
    gTypeAhead = TypeAhead{};
    KillTimer(hwnd, kAssetTypeAheadTimer);
    return 0;
  }
  return CallWindowProc(own, hwnd, message, wParam, lParam);
}

LResult AssetComboProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  return ComboProc(gAssetProc, false, hwnd, message, wParam, lParam);
}
LResult CurrencyAssetComboProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  return ComboProc(gCurrencyAssetProc, true, hwnd, message, wParam, lParam);
}

void DrawAssetItem(const DrawItemStruct& item, bool currency) {
  if (!item.hDC) return;
  // The signed type turns the item data -1 of the entry for all assets back into a negative row.
  const intptr_t row = intptr_t(item.itemData);
  std::string text = row < 0 ? std::string(" ALL") : AssetNameAt(currency, size_t(row));
  PadString(text, ' ', 39);
  Rect rect = item.rcItem;
  DrawText(item.hDC, text, &rect, DT_SINGLELINE | DT_NOPREFIX);
}

void DrawAssetComboItem(const DrawItemStruct& item) { DrawAssetItem(item, false); }
void DrawCurrencyAssetComboItem(const DrawItemStruct& item) { DrawAssetItem(item, true); }

void DrawScripSetButton(const DrawItemStruct& item) {
  if (!item.hDC) return;
  std::string caption = GetWindowText(item.hwndItem);
  if (caption.size() > 14) caption.resize(14);
  Rect rect = item.rcItem;
  DrawText(item.hDC, caption, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

}  // namespace

void ResetSortArrows(int list) {
  S().lastSortedList = list;
  const ListView view = List(list);
  for (int c = 0, n = list == 1 ? 6 : 8; c < n; ++c) view.SetHeaderImage(c, kNoImage);
}

void SortList(int list, int column) {
  ScripProfilingState& s = S();
  s.resorted = true;
  std::vector<int32_t>& rows = list == 1 ? s.available : s.profiled;
  if (rows.empty()) {
    Status("No Scrips present for sorting");
    ResetSortArrows(list);
    return;
  }
  if (column == kColMoneyness) return;
  ListSortState& sort = list == 1 ? s.availableSort : s.profiledSort;
  sort.column = column;
  ResetSortArrows(list);
  // The direction flips with each sort, and the flipped value is the one used: starting from true,
  // this sort is ascending and the next descending.
  sort.descendingNext = !sort.descendingNext;
  const bool reversed = sort.descendingNext;
  const ScripMasterState& m = *s.master;
  // A stable sort keeps equal rows in their earlier order, so a sort by strike after one by expiry
  // leaves the rows of one strike in expiry order.
  std::stable_sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) {
    return (list == 1 ? CompareAvailableItems(m, a, b, column, reversed) : CompareProfiledItems(m, a, b, column, reversed)) < 0;
  });
  if (list == 2) WorkingListFromProfiled(s);
  const ListView view = List(list);
  view.Select(-1, false);
  view.SetHeaderImage(column, reversed ? 1 : 0);
  InvalidateRect(view.Handle(), nullptr, true);
}

// The controls must exist already and be hooked once: a second call would store these handlers as
// their own predecessors, and they would call themselves without end.
void InstallBehaviours(Hwnd w) {
  gProfiledProc = SubclassWindow(GetDlgItem(w, kProfiledList), ProfiledListProc);
  gAvailableProc = SubclassWindow(GetDlgItem(w, kAvailableList), AvailableListProc);
  gAssetProc = SubclassWindow(GetDlgItem(w, kAssetCombo), AssetComboProc);
  gCurrencyAssetProc = SubclassWindow(GetDlgItem(w, kCurrencyAssetCombo), CurrencyAssetComboProc);
  gTypeAhead = TypeAhead{};
  gDragging = false;
  gDragRow = -1;
}

void BeginDrag(int row) {
  if (List(2).SelectedCount() > 1) {
    Status("Cannot drag more than one row..");
    return;
  }
  ResetSortArrows(2);
  // SortList flips this, so the first sort after a drag is ascending.
  S().profiledSort.descendingNext = true;
  gDragRow = row;
  gDragging = true;
}

// The row a pointer at y falls on, with one row's height taken off for the header. For top 3,
// height 17 and y 60, 60 / 17 is 3, plus 3 minus 1 gives row 5; with only 5 rows in all that
// becomes the last, row 4. In the header of an unscrolled list the result is -1, no drop.
int DropRow(int top, int rowHeight, int y, int count) {
  if (count <= 0) return -1;
  const int h = rowHeight > 0 ? rowHeight : kDefaultRowHeight;
  const int target = y / h + top - 1;
  if (target < 0) return -1;
  return std::min(target, count - 1);
}

void MoveProfiledRow(int from, int to) {
  std::vector<int32_t>& rows = S().profiled;
  if (from < 0 || to < 0 || size_t(from) >= rows.size() || size_t(to) >= rows.size() || from == to) return;
  const int32_t moved = rows[size_t(from)];
  // Inserting after the erase puts the row at its target index in both directions: in A B C D, 0
  // to 2 gives B C A D and 3 to 1 gives A D B C.
  rows.erase(rows.begin() + from);
  rows.insert(rows.begin() + to, moved);
  WorkingListFromProfiled(S());
}

bool DrawOwnerItem(const DrawItemStruct& item) {
  const int id = int(item.CtlID);
  if (id >= kProfile1Button && id <= kProfile3Button) {
    PaintProfileButton(&item, S().selected == id - kProfile1Button + 1, Rgb(200, 243, 253));
    return true;
  }
  if (id == kIpoButton || id == kSpreadButton || id == kInactiveButton) {
    DrawScripSetButton(item);
    return true;
  }
  if (id == kAssetCombo || id == kCurrencyAssetCombo) {
    // One call may carry several actions, so each bit is tested; the text comes first, since
    // selection and focus go on top.
    if (item.itemAction & ODA_DRAWENTIRE) (id == kCurrencyAssetCombo ? DrawCurrencyAssetComboItem : DrawAssetComboItem)(item);
    if (item.itemAction & ODA_SELECT) DrawSelectionInColour(item, 0, Rgb(0, 0, 255));
    if (item.itemAction & ODA_FOCUS) DrawFocusInColour(item, -1, Rgb(255, 255, 255));
    return true;
  }
  DrawItemSelection(item, 0);
  DrawItemFocus(item, 0);
  return true;
}

void AddProfileButtonTooltip(Hwnd button, int profile) {
  static const char* const kTips[] = {"Press (Alt+1) to view profiled scrip for User Profile 1",
                                      "Press (Alt+2) to view profiled scrip for User Profile 2",
                                      "Press (Alt+3) to view profiled scrip for User Profile 3"};
  if (profile >= 1 && profile <= 3) AddControlTooltip(button, kTips[profile - 1], Rgb(255, 183, 255));
}

void UpdateDynamicButton() {
  const Hwnd button = GetDlgItem(Window(), kMarkDynamicButton);
  const std::vector<int> selected = List(2).SelectedItems();
  bool enabled = false;
  const int32_t index = selected.empty() || size_t(selected[0]) >= S().profiled.size() ? -1 : S().profiled[size_t(selected[0])];
  SetWindowText(button, index < 0 ? std::string("Mark Dynamic") : DynamicButtonCaption(S(), index, enabled));
  EnableWindow(button, enabled);
}

void UpdateSelectAllCaption() {
  const ListView list = List(1);
  const int selected = list.SelectedCount();
  if (selected == 0) Status("");
  // The test for more than 0 matters for an empty list, where 0 selected equals 0 rows.
  SetDlgItemText(Window(), kSelectAllButton,
                 selected > 0 && size_t(selected) == S().available.size() ? "Dese&lect All" : "Se&lect All");
}

}  // namespace profiling
