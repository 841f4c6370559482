// The report list view and its header control.
#include "platform/window/controls/listview.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <set>
#include <utility>

#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/imagelist.h"

namespace platform::detail {
namespace {

// Runs the report list view and its header as two window procedures over shared column data. List
// messages reach ListViewProc, which reads or changes the ListViewState; changes tell the parent
// window, invalidate what they touched and report the change to the control layer. A list keeps
// its own rows or, when virtual, just a count and a set of selected indexes, and asks the parent
// for the texts. Painting and the cell query share one routine, RenderRows, so both see the same
// custom drawing. A header inside a list edits the list's columns and order directly, while a
// standalone one uses its own.
constexpr int kTextBuffer = 1024;
// Pixels. Painting trims half of it from each side of a cell, so 3 left and 3 right, while
// AutoWidth adds it twice, so an automatic width is the text plus 12.
constexpr int kCellPadding = 6;

// One column, used by the list and its header alike. Its index in the vector is its identity for
// messages; where it is shown is decided by the order vector.
struct ColumnData {
  std::string text;
  int width = 50;
  // The list's alignment for the cells. The header paints from headerFmt instead, so a change of
  // alignment through LVM_SETCOLUMN has to update both.
  int fmt = LVCFMT_LEFT;
  // Which text of a row this column shows: 0 is the row's own text, 1 and up are its cells. It is
  // not renumbered when columns are inserted or deleted.
  int subItem = 0;
  int image = I_IMAGENONE;
  int headerFmt = HDF_STRING;
  LParam headerParam = 0;
};

// A sub-item's stored content. With callback set the text is asked of the parent each time it is
// needed, unless the parent replies that it may be stored.
struct Cell {
  bool callback = false;
  std::string text;
  int image = I_IMAGENONE;
};

// One row of a list that keeps its own data. Selection and focus travel in state, so a sort that
// moves whole rows takes them along.
struct Row {
  LParam param = 0;
  uint32_t state = 0;
  int image = I_IMAGENONE;
  int indent = 0;
  bool callback = false;  // the item's text (and its sub-items' unless set) is asked for
  std::string text;
  std::unique_ptr<std::vector<Cell>> cells;  // sub-items 1.. that were set
};

// Everything one list view knows. In a virtual list rows stays empty, and virtualCount,
// virtualSelected and focus stand in for it; Count, Valid and StateOfItem hide the difference from
// the other code.
struct ListViewState : ControlData {
  std::vector<ColumnData> columns;
  // A permutation of the column indexes 0 to n-1. Every insertion or deletion of a column must
  // renumber it, since painting and hit testing index columns with its values unchecked.
  std::vector<int> order;  // display position -> column
  // A deque: the trades window puts every new row at the top, and a row
  // added or taken at either end must not move the thousands below it.
  std::deque<Row> rows;
  // Read from the window style once, at WM_CREATE. A later style change does not turn one kind of
  // list into the other.
  bool ownerData = false;
  int virtualCount = 0;
  // Ordered, so that the next selected item after a given one, and the items past a new count, are
  // found without a walk over all rows.
  std::set<int> virtualSelected;
  // Index of the focused row or -1. In a list with its own rows it must agree with the
  // LVIS_FOCUSED bit of that row; SetItemState and SortDone keep the two together.
  int focus = -1;
  // The anchor of a shift selection: the range runs from here to the clicked row. It stays put
  // while the range is extended, so successive shift clicks pivot on the same row.
  int mark = -1;
  int hot = -1;
  // Index of the first row under the header. Vertical scrolling moves by whole rows, horizontal
  // scrolling (scrollX) by pixels.
  int top = 0;
  int scrollX = 0;
  uint32_t exStyle = 0;
  // CLR_NONE in textBk means that texts are drawn on the list's background colour bk.
  ColorRef bk = 0, text = 0, textBk = CLR_NONE;
  HImageList images[3] = {0, 0, 0};
  uint32_t callbackMask = 0;
  Hwnd header = 0;
  bool focused = false;
  // Mouse tracking.
  int downItem = -1;
  int downSubItem = 0;
  Point downAt;
  bool clickPending = false;
  bool rclickPending = false;
  bool dragStarted = false;
  // Lent to the parent during LVN_GETDISPINFO. The next request overwrites it, so GetCell copies
  // the text out at once.
  char buffer[kTextBuffer] = {};
};

// A header's own state. For the header of a list view, own and ownOrder stay unused, because
// ViewOf points to the list's vectors instead.
struct HeaderState : ControlData {
  std::vector<ColumnData> own;  // a header that belongs to no list view
  std::vector<int> ownOrder;
  HImageList images = 0;
  int pressed = -1;
};

ListViewState* ListOf(Hwnd h) { return ControlOf<ListViewState>(h); }

int Count(const ListViewState& s) { return s.ownerData ? s.virtualCount : static_cast<int>(s.rows.size()); }
bool Valid(const ListViewState& s, int i) { return i >= 0 && i < Count(s); }

// A missing or hidden header takes no room, so the rows then start at the top of the client area.
int HeaderHeight(Hwnd, const ListViewState& s) {
  if (!s.header || !IsWindowVisible(s.header)) return 0;
  return WindowRect(s.header).Height();
}

int RowHeight(Hwnd h, const ListViewState& s) {
  int height = MetricsOf(h).tmHeight + 4;
  int cx = 0, cy = 0;
  // A small image list can make the rows taller than the font asks: with a text height of 13 a row
  // is 17 pixels, but 24-pixel icons make it 25.
  if (s.images[LVSIL_SMALL] && ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy)) height = std::max(height, cy + 1);
  // Row heights are used as divisors in RowsPerPage, HitTest and LVM_SCROLL, so the result must
  // not be 0.
  return std::max(height, 1);
}

// Counts fully visible rows and may return 0 in a very small window. Callers that step or page by
// it raise it to 1 first.
int RowsPerPage(Hwnd h, const ListViewState& s) {
  int avail = ClientRect(h).Height() - HeaderHeight(h, s);
  return std::max(0, avail / RowHeight(h, s));
}

// Walks the columns in display order. With widths {50, 80}, order {1, 0} and scrollX 10, column 0
// starts at -10 + 80 = 70. The argument is a column index, not a sub-item.
int ColumnLeft(const ListViewState& s, int column) {
  int x = -s.scrollX;
  for (int c : s.order) {
    if (c == column) return x;
    x += s.columns[c].width;
  }
  return x;
}

int TotalWidth(const ListViewState& s) {
  int w = 0;
  for (auto& c : s.columns) w += c.width;
  return w;
}

// Works for rows that are scrolled out too; their rectangle then lies above the header's lower
// edge or below the window. With a header of 24, rows of 20 and top 10, row 12 starts at 24 + 2 *
// 20 = 64.
Rect RowRect(Hwnd h, const ListViewState& s, int i) {
  int rh = RowHeight(h, s);
  int y = HeaderHeight(h, s) + (i - s.top) * rh;
  return {-s.scrollX, y, -s.scrollX + std::max(TotalWidth(s), 0), y + rh};
}

Rect CellRect(Hwnd h, const ListViewState& s, int i, int column) {
  Rect r = RowRect(h, s, i);
  int left = ColumnLeft(s, column);
  return {left, r.top, left + s.columns[column].width, r.bottom};
}

bool Selected(const ListViewState& s, int i) {
  if (s.ownerData) return s.virtualSelected.count(i) > 0;
  return Valid(s, i) && (s.rows[i].state & LVIS_SELECTED);
}

// For a virtual list the state is put together from the selection set and the focus index, so no
// other state bits can come back from it.
uint32_t StateOfItem(const ListViewState& s, int i) {
  if (!Valid(s, i)) return 0;
  if (s.ownerData) return (Selected(s, i) ? LVIS_SELECTED : 0) | (s.focus == i ? LVIS_FOCUSED : 0);
  return s.rows[i].state;
}

// Virtual rows have no stored value, so notices about them carry 0.
LParam ParamOf(const ListViewState& s, int i) { return !s.ownerData && Valid(s, i) ? s.rows[i].param : 0; }

void InvalidateRow(Hwnd h, ListViewState& s, int i) {
  // The row at top + RowsPerPage is let through on purpose: it is the one that may be partly
  // visible at the bottom edge.
  if (i < 0 || i < s.top || i > s.top + RowsPerPage(h, s)) return;
  Rect r = RowRect(h, s, i);
  r.left = 0;
  r.right = ClientRect(h).right;
  InvalidateRect(h, &r, true);
}

// For changes that shift all later rows, such as an insertion or a deletion. The start is held
// below the header, so rows changed above the view repaint the whole visible list.
void InvalidateFrom(Hwnd h, ListViewState& s, int first) {
  int from = std::max(first, s.top);
  Rect c = ClientRect(h);
  int y = std::max(HeaderHeight(h, s), RowRect(h, s, from).top);
  if (y >= c.bottom) return;
  Rect r{0, y, c.right, c.bottom};
  InvalidateRect(h, &r, true);
}

template <class T>
LResult Tell(Hwnd h, uint32_t code, T& record) {
  return NotifyParent(h, code, record);
}

// Sets state bits of one item with LVN_ITEMCHANGING / LVN_ITEMCHANGED.
bool SetItemState(Hwnd h, ListViewState& s, int i, uint32_t state, uint32_t mask) {
  // False means that the row does not exist or the parent refused the change. Asking for a state
  // the row already has counts as success and sends nothing.
  if (!Valid(s, i)) return false;
  uint32_t old = StateOfItem(s, i);
  // Bits outside mask keep their old value: with old selected and focused, state 0 and mask
  // LVIS_SELECTED, the row stays focused.
  uint32_t now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  NmListView nm;
  nm.iItem = i;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = ParamOf(s, i);
  // A nonzero reply stops the change before anything is stored. Virtual lists are not asked; they
  // get the notice afterwards.
  if (!s.ownerData && Tell(h, LVN_ITEMCHANGING, nm)) return false;
  if (s.ownerData) {
    if (now & LVIS_SELECTED) {
      s.virtualSelected.insert(i);
    } else {
      s.virtualSelected.erase(i);
    }
  } else {
    s.rows[i].state = now;
  }
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
    int previous = s.focus;
    s.focus = i;
    // At most one row holds the focus. The row that loses it has its bit cleared directly, without
    // a notice of its own, and is repainted for its focus frame.
    if (previous != i && Valid(s, previous)) {
      if (!s.ownerData) s.rows[previous].state &= ~LVIS_FOCUSED;
      InvalidateRow(h, s, previous);
    }
  } else if (!(now & LVIS_FOCUSED) && (old & LVIS_FOCUSED) && s.focus == i) {
    s.focus = -1;
  }
  NmListView done = nm;
  Tell(h, LVN_ITEMCHANGED, done);
  InvalidateRow(h, s, i);
  ChangedControl(h, ControlChange::kSelection);
  return true;
}

void SelectOnly(Hwnd h, ListViewState& s, int keep) {
  if (s.ownerData) {
    // Copied first because SetItemState erases from the set, which would invalidate an iterator
    // walking it.
    std::vector<int> others(s.virtualSelected.begin(), s.virtualSelected.end());
    for (int i : others)
      if (i != keep) SetItemState(h, s, i, 0, LVIS_SELECTED);
  } else {
    for (int i = 0; i < Count(s); ++i)
      if (i != keep && (s.rows[i].state & LVIS_SELECTED)) SetItemState(h, s, i, 0, LVIS_SELECTED);
  }
  // With keep at -1 this clears the whole selection. Otherwise the kept row is selected last,
  // after the others were released, and it gets no notice if it was selected already.
  if (keep >= 0) SetItemState(h, s, keep, LVIS_SELECTED, LVIS_SELECTED);
}

void EnsureVisible(Hwnd h, ListViewState& s, int i, bool partialOk) {
  if (!Valid(s, i)) return;
  int rows = std::max(1, RowsPerPage(h, s));
  int top = s.top;
  if (i < top) top = i;
  // Scrolls just far enough to make the row the last full one: with 10 rows a page and top 0, row
  // 15 gives top 15 - 10 + 1 = 6. With partialOk, row 10 would stay where it is, cut off at the
  // bottom.
  if (i >= top + rows && !(partialOk && i == top + rows)) top = i - rows + 1;
  // The last page stays full: top cannot pass Count - rows, and a list shorter than a page stays
  // at 0.
  top = std::clamp(top, 0, std::max(0, Count(s) - rows));
  if (top != s.top) {
    s.top = top;
    InvalidateRect(h, nullptr, true);
    ChangedControl(h, ControlChange::kScroll);
  }
}

void ScrollRows(Hwnd h, ListViewState& s, int delta) {
  int rows = RowsPerPage(h, s);
  // The limits make oversized steps harmless, which SB_TOP and SB_BOTTOM rely on when they pass
  // the whole row count as the step.
  int top = std::clamp(s.top + delta, 0, std::max(0, Count(s) - std::max(rows, 1)));
  if (top == s.top) return;
  s.top = top;
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kScroll);
}

// The text of a cell: stored, or asked of the owner (LVN_GETDISPINFO).
struct CellInfo {
  std::string text;
  int image = I_IMAGENONE;
};

// Precondition: i is a valid row. Stored text comes back directly; a callback text, or an image
// marked as one when wantImage is set, costs one LVN_GETDISPINFO to the parent, so callers leave
// wantImage off where they need just the text.
CellInfo GetCell(Hwnd h, ListViewState& s, int i, int subItem, bool wantImage) {
  CellInfo out;
  bool callback;
  const Cell* cell = nullptr;
  if (s.ownerData) {
    callback = true;
    out.image = I_IMAGECALLBACK;
  } else {
    const Row& row = s.rows[i];
    if (subItem == 0) {
      callback = row.callback;
      out.text = row.text;
      out.image = row.image;
    } else {
      if (row.cells && static_cast<size_t>(subItem - 1) < row.cells->size()) cell = &(*row.cells)[subItem - 1];
      // A sub-item that was not set follows the row's own flag, so a row inserted with
      // LPSTR_TEXTCALLBACK is asked about in every column.
      callback = cell ? cell->callback : row.callback;
      if (cell) {
        out.text = cell->text;
        out.image = cell->image;
      }
    }
  }
  bool askImage = wantImage && out.image == I_IMAGECALLBACK;
  if (!callback && !askImage) return out;
  NmLvDispInfo di;
  di.item.mask = (callback ? LVIF_TEXT : 0) | (askImage ? LVIF_IMAGE : 0);
  di.item.iItem = i;
  di.item.iSubItem = subItem;
  di.item.lParam = ParamOf(s, i);
  s.buffer[0] = '\0';
  di.item.pszText = s.buffer;
  di.item.cchTextMax = kTextBuffer;
  Tell(h, LVN_GETDISPINFO, di);
  if (callback) {
    // The parent may fill the lent buffer or point pszText at a string of its own. Both are copied
    // here, so the result does not depend on how long that string lives.
    const char* p = di.item.pszText;
    if (p == s.buffer) {
      // Forces an end on the text in case the parent filled the buffer to its last byte.
      s.buffer[kTextBuffer - 1] = '\0';
      out.text = s.buffer;
    } else if (p && p != LPSTR_TEXTCALLBACK) {
      // Reads at most 4096 bytes of the parent's string.
      out.text.assign(p, strnlen(p, 4096));
    } else {
      out.text.clear();
    }
    // The parent may ask for its answer to be kept, so that it is not asked again. The row is
    // checked and looked up anew because the notice ran the parent's code in between.
    if ((di.item.mask & LVIF_DI_SETITEM) && !s.ownerData && Valid(s, i)) {
      Row& row = s.rows[i];
      if (subItem == 0) {
        row.text = out.text;
        row.callback = false;
      } else {
        if (!row.cells) row.cells = std::make_unique<std::vector<Cell>>();
        if (row.cells->size() < static_cast<size_t>(subItem)) row.cells->resize(subItem, Cell{row.callback, {}, I_IMAGENONE});
        (*row.cells)[subItem - 1] = Cell{false, out.text, I_IMAGENONE};
      }
    }
  }
  if (askImage) out.image = di.item.iImage;
  return out;
}

// Stores one text or marks it as a callback; a null text stores an empty one. The caller checks
// the row and repaints, and sub-items count from 1 in the cells vector, so sub-item 3 lives at
// index 2.
void SetCellText(ListViewState& s, int i, int subItem, const char* text) {
  Row& row = s.rows[i];
  bool callback = text == LPSTR_TEXTCALLBACK;
  std::string value = callback || !text ? std::string() : std::string(text);
  if (subItem == 0) {
    row.callback = callback;
    row.text = std::move(value);
    return;
  }
  if (!row.cells) row.cells = std::make_unique<std::vector<Cell>>();
  // The gap is filled with cells that carry the row's callback flag. Setting sub-item 3 of a fresh
  // row creates cells 1 and 2 as well, and they go on behaving as unset ones did.
  if (row.cells->size() < static_cast<size_t>(subItem)) row.cells->resize(subItem, Cell{row.callback, {}, I_IMAGENONE});
  (*row.cells)[subItem - 1].callback = callback;
  (*row.cells)[subItem - 1].text = std::move(value);
}

// The first column showing the sub-item, or -1. Needed because column index and sub-item part ways
// once columns are inserted with LVCF_SUBITEM or others are deleted.
int ColumnOfSubItem(const ListViewState& s, int subItem) {
  for (size_t c = 0; c < s.columns.size(); ++c)
    if (s.columns[c].subItem == subItem) return static_cast<int>(c);
  return -1;
}

// Returns the row, or -1 with a flag that tells on which side the point missed. The tests run in
// order, so a point over the header counts as above even if it is left of the window too.
int HitTest(Hwnd h, ListViewState& s, Point p, uint32_t* flags, int* subItem) {
  Rect client = ClientRect(h);
  int headerH = HeaderHeight(h, s);
  uint32_t f = 0;
  int item = -1, sub = 0;
  if (p.y < headerH) {
    f = LVHT_ABOVE;
  } else if (p.x < 0) {
    f = LVHT_TOLEFT;
  } else if (p.x >= client.right) {
    f = LVHT_TORIGHT;
  } else if (p.y >= client.bottom) {
    f = LVHT_BELOW;
  } else {
    // Whole-number division finds the row: with a header of 24, rows of 20 and top 10, a y of 70
    // gives 10 + 46 / 20 = 12. The header test above guarantees that the difference is not
    // negative.
    int i = s.top + (p.y - headerH) / RowHeight(h, s);
    int x = -s.scrollX;
    int column = -1;
    for (int c : s.order) {
      if (p.x >= x && p.x < x + s.columns[c].width) column = c;
      x += s.columns[c].width;
    }
    // The point must lie in a column as well as in a row. A click to the right of the last column
    // hits nothing, even at the height of a row.
    if (Valid(s, i) && column >= 0) {
      item = i;
      sub = s.columns[column].subItem;
      int iconRight = ColumnLeft(s, column) + 16;
      f = (sub == 0 && s.images[LVSIL_SMALL] && p.x < iconRight) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    } else {
      f = LVHT_NOWHERE;
    }
  }
  if (flags) *flags = f;
  if (subItem) *subItem = sub;
  return item;
}

// Reads the key state at the time of the call, so the flags describe the moment the notice is
// sent.
uint32_t KeyFlags() {
  return (GetKeyState(VK_MENU) < 0 ? LVKF_ALT : 0) | (GetKeyState(VK_CONTROL) < 0 ? LVKF_CONTROL : 0) |
         (GetKeyState(VK_SHIFT) < 0 ? LVKF_SHIFT : 0);
}

// Sends a notice for a click, double click or activation. An item of -1 is allowed and means empty
// space; its value and state are then reported as 0.
void SendActivate(Hwnd h, ListViewState& s, uint32_t code, int item, int subItem, Point p) {
  NmItemActivate nm;
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.ptAction = p;
  nm.lParam = ParamOf(s, item);
  nm.uKeyFlags = KeyFlags();
  nm.uNewState = StateOfItem(s, item);
  Tell(h, code, nm);
}

// The selection a click or a key gives.
void SelectByUser(Hwnd h, ListViewState& s, int item, bool control, bool shift, bool moveSelection) {
  if (!Valid(s, item)) return;
  bool single = (StyleOf(h) & LVS_SINGLESEL) != 0;
  // Moving with Control held shifts the focus alone; selection and anchor stay, so that a row
  // further on can be added with the space bar.
  if (!moveSelection) {
    SetItemState(h, s, item, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (shift && !single && s.mark >= 0) {
    int a = std::min(s.mark, item), b = std::max(s.mark, item);
    if (s.ownerData) {
      // Gathered into a separate list first, since deselecting erases from the set being read.
      std::vector<int> outside;
      for (int i : s.virtualSelected)
        if (i < a || i > b) outside.push_back(i);
      if (!control)
        for (int i : outside) SetItemState(h, s, i, 0, LVIS_SELECTED);
      // The range enters the set without a notice for each row; one LVN_ODSTATECHANGED covers it,
      // so a large virtual range costs a single call to the parent.
      for (int i = a; i <= b; ++i) {
        if (!s.virtualSelected.count(i)) s.virtualSelected.insert(i);
      }
      NmLvOdStateChange od;
      od.iFrom = a;
      od.iTo = b;
      od.uNewState = LVIS_SELECTED;
      Tell(h, LVN_ODSTATECHANGED, od);
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kSelection);
    } else {
      for (int i = 0; i < Count(s); ++i) {
        // Each row is set to its wanted state in one pass. Rows that already have it return early
        // from SetItemState, so notices go out just for real changes.
        bool want = (i >= a && i <= b) || (control && (s.rows[i].state & LVIS_SELECTED));
        SetItemState(h, s, i, want ? LVIS_SELECTED : 0, LVIS_SELECTED);
      }
    }
    SetItemState(h, s, item, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (control && !single) {
    // Control toggles this row and leaves the others as they are; the row becomes the new anchor
    // either way.
    SetItemState(h, s, item, Selected(s, item) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    SetItemState(h, s, item, LVIS_FOCUSED, LVIS_FOCUSED);
    s.mark = item;
  } else {
    SelectOnly(h, s, item);
    SetItemState(h, s, item, LVIS_FOCUSED, LVIS_FOCUSED);
    s.mark = item;
  }
  EnsureVisible(h, s, item, false);
}

// ---- Rows as shown: the engine behind paint and QueryListViewCells ----------

bool InRegion(const std::vector<Rect>& region, const Rect& r) {
  for (const Rect& u : region)
    if (u.Intersects(r)) return true;
  return false;
}

// Sends one stage of custom drawing. The record is passed by reference, so the colours the parent
// writes are in cd when this returns, and the reply says which further stages it wants.
LResult CustomDraw(Hwnd h, NmLvCustomDraw& cd, uint32_t stage) {
  cd.nmcd.dwDrawStage = stage;
  return Tell(h, NM_CUSTOMDRAW, cd);
}

// Walks rows first to last, last included, and either paints them (draw, with region) or gathers
// them (out), or both. The parent gets the same notices both ways, so gathered colours and fonts
// match the painted ones.
void RenderRows(Hwnd h, ListViewState& s, Hdc dc, const std::vector<Rect>& region, std::vector<ListRow>* out,
                int first, int last, bool draw) {
  Rect client = ClientRect(h);
  int headerH = HeaderHeight(h, s);
  SelectControlFont(h, dc);
  ColorRef textColor = s.text;
  ColorRef bkColor = s.textBk == CLR_NONE ? s.bk : s.textBk;
  if (draw) {
    // The background is filled under the whole repaint area at once, the part below the last row
    // included, since WM_ERASEBKGND leaves erasing to this code. The header strip is cut out.
    for (const Rect& r : region) {
      Rect area = r.Intersect({client.left, headerH, client.right, client.bottom});
      if (!area.IsEmpty()) dc->FillSolid(area, s.bk);
    }
  }
  first = std::max(first, 0);
  // Callers may ask for more rows than exist; the partly visible row at the bottom is requested
  // even when the list ends above it.
  last = std::min(last, Count(s) - 1);
  if (last < first) return;
  // Announces the range before the first text is asked for, so the owner of a virtual list can
  // load it in one go.
  if (s.ownerData) {
    NmLvCacheHint hint;
    hint.iFrom = first;
    hint.iTo = last;
    Tell(h, LVN_ODCACHEHINT, hint);
  }
  NmLvCustomDraw cd;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = client;
  cd.clrText = textColor;
  cd.clrTextBk = bkColor;
  LResult prepaint = CustomDraw(h, cd, CDDS_PREPAINT);
  bool listFocused = s.focused;
  // Without focus the selection shows only if the style asks for it, and then in the button colour
  // instead of the highlight colour.
  bool showSel = listFocused || (StyleOf(h) & LVS_SHOWSELALWAYS);
  bool fullRow = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
  for (int i = first; i <= last; ++i) {
    Rect rowRect = RowRect(h, s, i);
    Rect rowArea{0, rowRect.top, client.right, rowRect.bottom};
    // Rows outside the repaint area are skipped before any notice is sent, which keeps a small
    // repaint cheap for the parent.
    if (draw && !InRegion(region, rowArea)) continue;
    uint32_t state = StateOfItem(s, i);
    bool selected = (state & LVIS_SELECTED) != 0;
    ListRow row;
    row.index = i;
    row.data = ParamOf(s, i);
    row.selected = selected;
    row.focused = (state & LVIS_FOCUSED) != 0;
    cd.nmcd.dwItemSpec = static_cast<uintptr_t>(i);
    cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | (row.focused && listFocused ? CDIS_FOCUS : 0);
    cd.nmcd.lItemlParam = row.data;
    cd.nmcd.rc = rowRect;
    // The colours are set back for every row because the parent writes into the same record;
    // without this one row's colour would run on into the next.
    cd.clrText = textColor;
    cd.clrTextBk = bkColor;
    cd.iSubItem = 0;
    // The parent may change the font or other settings of the canvas during its notice. The saved
    // state is brought back at the end of the row, and once more around each cell.
    int saved = dc->SaveState();
    LResult item = (prepaint & CDRF_NOTIFYITEMDRAW) ? CustomDraw(h, cd, CDDS_ITEMPREPAINT) : CDRF_DODEFAULT;
    // The parent draws this row itself. The query still lists the row, but without cells.
    if (item & CDRF_SKIPDEFAULT) {
      dc->RestoreState(saved);
      if (out) out->push_back(std::move(row));
      continue;
    }
    // What the parent chose for the row is the starting point for each of its cells, so a colour
    // set for one cell does not leak into its neighbour.
    ColorRef itemText = cd.clrText, itemBk = cd.clrTextBk;
    for (int column : s.order) {
      const ColumnData& col = s.columns[column];
      Rect cellRect = CellRect(h, s, i, column);
      cd.nmcd.rc = cellRect;
      cd.clrText = itemText;
      cd.clrTextBk = itemBk;
      cd.iSubItem = col.subItem;
      int cellSaved = dc->SaveState();
      LResult sub = (item & CDRF_NOTIFYSUBITEMDRAW) ? CustomDraw(h, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM) : CDRF_DODEFAULT;
      ListCell cell;
      CellInfo info = GetCell(h, s, i, col.subItem, col.subItem == 0 || (s.exStyle & LVS_EX_SUBITEMIMAGES));
      cell.text = std::move(info.text);
      cell.image = info.image;
      cell.textColor = cd.clrText;
      cell.backColor = cd.clrTextBk == CLR_NONE || cd.clrTextBk == CLR_DEFAULT ? s.bk : cd.clrTextBk;
      // Read after the sub-item notice, so a font the parent selected for this cell is the one
      // reported.
      cell.font = dc->Font();
      if (draw && !(sub & CDRF_SKIPDEFAULT)) {
        ColorRef fg = cell.textColor, bg = cell.backColor;
        // The selection colours override the parent's when painting, but the cell record keeps the
        // parent's. Without full row select just the columns of sub-item 0 are highlighted.
        if (selected && showSel && (fullRow || col.subItem == 0)) {
          bg = listFocused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
          fg = listFocused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
        }
        dc->FillSolid(cellRect, bg);
        Rect textRect = cellRect.Inflate(-kCellPadding / 2, 0);
        if (cell.image >= 0 && s.images[LVSIL_SMALL]) {
          int cx = 16, cy = 16;
          ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
          ImageList_Draw(s.images[LVSIL_SMALL], cell.image, dc, textRect.left, cellRect.top + (cellRect.Height() - cy) / 2, ILD_NORMAL);
          // The text starts 2 pixels after the icon; with a 16-pixel icon it moves 18 to the
          // right.
          textRect.left += cx + 2;
        }
        dc->SetTextColor(fg);
        dc->SetBkMode(TRANSPARENT);
        uint32_t align = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT
                         : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
        // DT_NOPREFIX keeps an ampersand in the data as a plain character.
        dc->DrawText(cell.text, &textRect, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (sub & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, cd, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM);
      }
      dc->RestoreState(cellSaved);
      row.cells.push_back(std::move(cell));
    }
    if (draw) {
      if (s.exStyle & LVS_EX_GRIDLINES) {
        HPen pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
        HGdiObj old = dc->SelectObject(pen);
        dc->MoveTo(rowRect.left, rowRect.bottom - 1);
        dc->LineTo(rowRect.right, rowRect.bottom - 1);
        for (int column : s.order) {
          Rect cr = CellRect(h, s, i, column);
          dc->MoveTo(cr.right - 1, cr.top);
          dc->LineTo(cr.right - 1, cr.bottom);
        }
        // The pen has to leave the canvas before it is deleted.
        dc->SelectObject(old);
        DeleteObject(pen);
      }
      if (row.focused && listFocused) dc->DrawFocusRect(rowRect);
      if (item & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.rc = rowRect;
        CustomDraw(h, cd, CDDS_ITEMPOSTPAINT);
      }
    }
    dc->RestoreState(saved);
    if (out) out->push_back(std::move(row));
  }
  if (prepaint & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.rc = client;
    CustomDraw(h, cd, CDDS_POSTPAINT);
  }
}

void Paint(Hwnd h, ListViewState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  // The repaint area is copied under the lock and used after its release, because RenderRows calls
  // the parent and must not hold the mutex meanwhile.
  std::vector<Rect> region;
  {
    auto w = Find(h);
    std::lock_guard lock(D().mutex);
    region = w->paintRegion;
  }
  if (region.empty()) region.push_back(ps.rcPaint);
  int rows = RowsPerPage(h, s);
  // The row partly visible at the bottom is painted too.
  RenderRows(h, s, dc, region, nullptr, s.top, s.top + rows, true);
  EndPaint(h, &ps);
}

// An estimate: text length times the average character width, not a measurement. Ten characters at
// 7 pixels give 70 + 12 = 82. It reads every row, so a virtual list or callback texts cost one
// request per row.
int AutoWidth(Hwnd h, ListViewState& s, int column, bool useHeader) {
  TextMetric tm = MetricsOf(h);
  int width = 0;
  for (int i = 0; i < Count(s); ++i) {
    CellInfo c = GetCell(h, s, i, s.columns[column].subItem, false);
    width = std::max(width, static_cast<int>(c.text.size()) * tm.tmAveCharWidth);
  }
  // The header draws an ampersand as a mnemonic mark, so the mark is left out of the length.
  if (useHeader) width = std::max(width, static_cast<int>(WithoutMnemonic(s.columns[column].text).size()) * tm.tmAveCharWidth);
  return width + kCellPadding * 2;
}

void LayoutHeader(Hwnd h, ListViewState& s) {
  if (!s.header) return;
  Rect c = ClientRect(h);
  int height = MetricsOf(h).tmHeight + 8;
  // The header window itself is shifted left by scrollX, so its items need no scroll offset of
  // their own. With a client width of 300, scrollX 50 and columns of 320 it is 350 wide and still
  // ends at the right edge.
  SetWindowPos(s.header, 0, -s.scrollX, 0, std::max(c.Width() + s.scrollX, TotalWidth(s)), height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// To be called after any change to columns or order; repaints list and header and reports the
// change.
void ColumnsChanged(Hwnd h, ListViewState& s) {
  InvalidateRect(h, nullptr, true);
  if (s.header) InvalidateRect(s.header, nullptr, true);
  ChangedControl(h, ControlChange::kColumns);
}

// Returns the index the column got. The list and, for its own header, HDM_INSERTITEM both come
// through here, so order and header layout are kept up in one place.
int InsertColumn(Hwnd h, ListViewState& s, int index, const LvColumn& c) {
  ColumnData col;
  if (c.mask & LVCF_FMT) col.fmt = c.fmt;
  if (c.mask & LVCF_WIDTH) col.width = std::max(c.cx, 0);
  if ((c.mask & LVCF_TEXT) && c.pszText) col.text = c.pszText;
  if (c.mask & LVCF_IMAGE) col.image = c.iImage;
  int at = std::clamp(index, 0, static_cast<int>(s.columns.size()));
  // Without LVCF_SUBITEM the column shows the sub-item numbered like its index. Columns already
  // there keep their sub-items.
  col.subItem = (c.mask & LVCF_SUBITEM) ? c.iSubItem : at;
  col.headerFmt = HDF_STRING | ((col.fmt & LVCFMT_JUSTIFYMASK)) | ((c.mask & LVCF_IMAGE) && (col.fmt & LVCFMT_IMAGE) ? HDF_IMAGE : 0) |
                  ((col.fmt & LVCFMT_BITMAP_ON_RIGHT) ? HDF_BITMAP_ON_RIGHT : 0);
  s.columns.insert(s.columns.begin() + at, col);
  // Column indexes from at upward move up by one before the new one is placed. Order {1, 0, 2}
  // with a column inserted at 1 becomes {2, 0, 3}, and then {2, 1, 0, 3}.
  for (int& o : s.order)
    if (o >= at) ++o;
  int position = (c.mask & LVCF_ORDER) ? std::clamp(c.iOrder, 0, static_cast<int>(s.order.size())) : at;
  position = std::min(position, static_cast<int>(s.order.size()));
  s.order.insert(s.order.begin() + position, at);
  LayoutHeader(h, s);
  ColumnsChanged(h, s);
  return at;
}

bool DeleteColumn(Hwnd h, ListViewState& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.columns.size())) return false;
  s.columns.erase(s.columns.begin() + index);
  s.order.erase(std::remove(s.order.begin(), s.order.end(), index), s.order.end());
  // Closes the gap the deleted index leaves: order {2, 0, 1} without column 0 is {2, 1} and
  // becomes {1, 0}. The rows' cells are untouched, since they go by sub-item.
  for (int& o : s.order)
    if (o > index) --o;
  LayoutHeader(h, s);
  ColumnsChanged(h, s);
  return true;
}

void FillColumn(const ColumnData& col, int index, const ListViewState& s, LvColumn* c) {
  if (c->mask & LVCF_FMT) c->fmt = col.fmt;
  if (c->mask & LVCF_WIDTH) c->cx = col.width;
  if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0)
    CopyOut(col.text, c->pszText, static_cast<size_t>(c->cchTextMax));
  if (c->mask & LVCF_SUBITEM) c->iSubItem = col.subItem;
  if (c->mask & LVCF_IMAGE) c->iImage = col.image;
  // The place on screen is not stored in the column; it is the position of the column's index in
  // the order vector.
  if (c->mask & LVCF_ORDER) {
    auto it = std::find(s.order.begin(), s.order.end(), index);
    c->iOrder = static_cast<int>(it - s.order.begin());
  }
}

// Returns the new row's index, or -1 for a virtual list or a sub-item. The index may differ from
// the one asked for, because it is limited to the list or chosen by the sort style.
int InsertItem(Hwnd h, ListViewState& s, const LvItem& item) {
  if (s.ownerData || item.iSubItem != 0) return -1;
  Row row;
  if (item.mask & LVIF_TEXT) {
    row.callback = item.pszText == LPSTR_TEXTCALLBACK;
    if (!row.callback && item.pszText) row.text = item.pszText;
  }
  if (item.mask & LVIF_PARAM) row.param = item.lParam;
  if (item.mask & LVIF_IMAGE) row.image = item.iImage;
  if (item.mask & LVIF_INDENT) row.indent = item.iIndent;
  uint32_t state = (item.mask & LVIF_STATE) ? (item.state & item.stateMask) : 0;
  int at = std::clamp(item.iItem, 0, Count(s));
  uint32_t style = StyleOf(h);
  // With a sort style the requested place is ignored, and the row goes behind the rows with an
  // equal text. A callback text is not known here, so such a row keeps the place asked for.
  if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !row.callback) {
    bool descending = (style & LVS_SORTDESCENDING) != 0;
    at = 0;
    while (at < Count(s)) {
      int c = CompareNoCase(row.text, s.rows[at].text);
      if (descending ? c > 0 : c < 0) break;
      ++at;
    }
  }
  s.rows.insert(s.rows.begin() + at, std::move(row));
  // Stored indexes at or after the new row move along with their rows. A value of -1 stays as it
  // is, because at is 0 or more.
  if (s.focus >= at) ++s.focus;
  if (s.mark >= at) ++s.mark;
  if (s.hot >= at) ++s.hot;
  // The state goes through SetItemState rather than into the row, so that the parent hears of it
  // and an earlier focused row gives the focus up.
  if (state) {
    s.rows[at].state = 0;
    SetItemState(h, s, at, state, state);
  }
  NmListView nm;
  nm.iItem = at;
  nm.lParam = s.rows[at].param;
  Tell(h, LVN_INSERTITEM, nm);
  InvalidateFrom(h, s, at);
  RowsChanged(h, at, Count(s) - 1, Count(s));
  return at;
}

bool DeleteItem(Hwnd h, ListViewState& s, int i) {
  if (!Valid(s, i)) return false;
  NmListView nm;
  nm.iItem = i;
  nm.lParam = ParamOf(s, i);
  // Sent while the row still exists, so the parent can read it and release what its value stands
  // for.
  Tell(h, LVN_DELETEITEM, nm);
  if (s.ownerData) {
    --s.virtualCount;
    std::set<int> moved;
    for (int x : s.virtualSelected)
      if (x != i) moved.insert(x > i ? x - 1 : x);
    s.virtualSelected = std::move(moved);
  } else {
    s.rows.erase(s.rows.begin() + i);
  }
  // The deleted row's focus, anchor or hot mark is dropped, not handed to a neighbour; marks
  // behind it move down by one.
  auto fix = [&](int& v) {
    if (v == i) {
      v = -1;
    } else if (v > i) {
      --v;
    }
  };
  fix(s.focus);
  fix(s.mark);
  fix(s.hot);
  s.top = std::clamp(s.top, 0, std::max(0, Count(s) - 1));
  InvalidateFrom(h, s, i);
  RowsChanged(h, i, Count(s), Count(s));
  return true;
}

bool DeleteAll(Hwnd h, ListViewState& s) {
  NmListView nm;
  nm.iItem = -1;
  // A nonzero reply says that the parent does not want a notice for each row. Virtual rows get
  // none in either case.
  bool suppress = Tell(h, LVN_DELETEALLITEMS, nm) != 0;
  if (!suppress && !s.ownerData) {
    for (int i = 0; i < Count(s); ++i) {
      NmListView one;
      one.iItem = i;
      one.lParam = s.rows[i].param;
      Tell(h, LVN_DELETEITEM, one);
    }
  }
  s.rows.clear();
  s.virtualCount = 0;
  s.virtualSelected.clear();
  s.focus = s.mark = s.hot = -1;
  s.top = 0;
  InvalidateRect(h, nullptr, true);
  // A last index below the first tells that no rows are left.
  RowsChanged(h, 0, -1, 0);
  ChangedControl(h, ControlChange::kSelection);
  return true;
}

// Puts the row that stood at from[j] at j: the rows are moved in their new
// order into a vector the thread keeps between sorts, then back. The reads
// of the first pass lie anywhere in the deque but are known ahead (from is
// read in order), so each is asked for a few dozen rows early and the moves
// wait for memory many at a time; the second pass runs in order. The
// vector keeps its room, 64 bytes a row of the largest list the thread sorted.
void ListViewPermuteRows(std::deque<Row>& rows, std::vector<uint32_t>& from) {
  thread_local std::vector<Row> moved;
  constexpr size_t kAhead = 32;
  const size_t n = from.size();
  moved.reserve(n);
  // Needs from to be a permutation of all row indexes; a repeated one would take a row that was
  // already moved out. With rows A, B, C and from {2, 0, 1} the result is C, A, B.
  for (size_t j = 0; j < n; ++j) {
    if (j + kAhead < n) {
      const char* row = reinterpret_cast<const char*>(&rows[from[j + kAhead]]);
      __builtin_prefetch(row);
      // The last byte is asked for too, since a row can straddle two cache lines.
      __builtin_prefetch(row + sizeof(Row) - 1);
    }
    moved.push_back(std::move(rows[from[j]]));
  }
  for (size_t j = 0; j < n; ++j) rows[j] = std::move(moved[j]);
  // Clearing keeps the capacity, which makes the next sort's reserve free, and leaves the vector
  // empty as the next call expects.
  moved.clear();
}

// After the rows were reordered: the focus found again, the list repainted.
void SortDone(Hwnd h, ListViewState& s) {
  // Row indexes mean other rows after a sort, so the focus is found by its state bit. The anchor
  // follows it, as its old row is no longer known.
  s.focus = -1;
  int i = 0;
  for (const Row& row : s.rows) {
    if (row.state & LVIS_FOCUSED) s.focus = i;
    ++i;
  }
  s.mark = s.focus;
  InvalidateRect(h, nullptr, true);
  RowsChanged(h, 0, Count(s) - 1, Count(s));
}

bool Sort(Hwnd h, ListViewState& s, PfnLvCompare compare, LParam sortValue, bool byIndex) {
  // A virtual list has no rows to reorder; its owner has to sort.
  if (s.ownerData || !compare) return false;
  if (byIndex) {
    // The comparison is given the rows' places before the sort.
    std::vector<uint32_t> idx(s.rows.size());
    std::iota(idx.begin(), idx.end(), 0);
    // Stable, so rows the comparison calls equal keep their order, and sorting by one column and
    // then by another leaves the first as the tie-break.
    std::stable_sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) { return compare(a, b, sortValue) < 0; });
    ListViewPermuteRows(s.rows, idx);
  } else {
    // The keys and places are sorted, small and flat, and the rows moved
    // once into their order: moving whole rows (texts, cells) at every step
    // of the merge cost more than the owner's comparisons.
    struct Key {
      LParam param;
      int place;
    };
    std::vector<Key> keys;
    keys.reserve(s.rows.size());
    for (const Row& row : s.rows) keys.push_back(Key{row.param, static_cast<int>(keys.size())});
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const Key& a, const Key& b) { return compare(a.param, b.param, sortValue) < 0; });
    std::vector<uint32_t> from(keys.size());
    for (size_t j = 0; j < keys.size(); ++j) from[j] = static_cast<uint32_t>(keys[j].place);
    ListViewPermuteRows(s.rows, from);
  }
  SortDone(h, s);
  return true;
}

// A row's sort key and its place before the sort.
struct KeyedPlace {
  LvSortKey key;
  uint32_t place;
};

uint32_t KeyByte(const LvSortKey& key, int digit) {
  // Digit 0 is the lowest byte of low, 7 its highest, 8 the lowest of high and 15 the highest, so
  // rising digits run from least to most significant.
  return static_cast<uint32_t>((digit < 8 ? key.low >> (8 * digit) : key.high >> (8 * (digit - 8))) & 0xFF);
}

// The buffers of the sorts by key, kept by the thread between sorts: a list
// of 100,000 rows otherwise takes 5 MB of fresh pages from the kernel at
// every sort, which costs more than the sort.
struct KeySortBuffers {
  std::vector<KeyedPlace> places;
  std::vector<KeyedPlace> other;
  std::vector<uint64_t> packed;
  std::vector<uint64_t> packedOther;
  std::vector<uint32_t> from;
};
KeySortBuffers& SortBuffers() {
  thread_local KeySortBuffers buffers;
  return buffers;
}

// A byte-at-a-time pass, stable: `items` into `out` by `byteOf`, its buckets
// starting where `starts` says (the counts turned into starts here).
template <class Item, class ByteOf>
void RadixPass(const std::vector<Item>& items, std::vector<Item>& out, uint32_t* starts, ByteOf byteOf) {
  // Counts become start positions: {2, 3, 1} turns into {0, 2, 5}. Each start then moves on as its
  // bucket fills, and reading items in order is what makes the pass stable. The output must
  // already have the size of the input.
  uint32_t total = 0;
  for (int b = 0; b < 256; ++b) total += std::exchange(starts[b], total);
  for (const Item& item : items) out[starts[byteOf(item)]++] = item;
}

// The byte passes where at most four bytes of the keys differ: each row's
// differing bytes and its place are one word, a third of what a pass moves
// with the whole key. `digits` are the differing bytes, the least
// significant first.
void SortPlacesByFewBytes(KeySortBuffers& buffers, const int* digits, int count) {
  const std::vector<KeyedPlace>& places = buffers.places;
  const size_t n = places.size();
  // One table of 256 counts per digit, filled in a single walk. The passes reorder the items but
  // do not change how often a byte occurs, so all tables stay right.
  std::vector<uint32_t> counts(static_cast<size_t>(count) * 256, 0);
  std::vector<uint64_t>& packed = buffers.packed;
  packed.resize(n);
  buffers.packedOther.resize(n);
  for (size_t i = 0; i < n; ++i) {
    uint64_t word = places[i].place;
    for (int c = 0; c < count; ++c) {
      const uint32_t byte = KeyByte(places[i].key, digits[c]);
      ++counts[static_cast<size_t>(c) * 256 + byte];
      // The place fills the low 32 bits and the key bytes follow from bit 32 up. Four bytes end
      // exactly at bit 64, which is why this way is limited to four.
      word |= uint64_t(byte) << (32 + 8 * c);
    }
    packed[i] = word;
  }
  for (int c = 0; c < count; ++c) {
    const int shift = 32 + 8 * c;
    RadixPass(packed, buffers.packedOther, counts.data() + static_cast<size_t>(c) * 256,
              [shift](uint64_t word) { return uint32_t(word >> shift) & 0xFF; });
    // Each pass reads what the one before wrote; after the swap packed holds the latest order
    // whatever the number of passes.
    packed.swap(buffers.packedOther);
  }
  // Cutting the word to 32 bits drops the key bytes and leaves the place. The caller has already
  // given from its size.
  for (size_t j = 0; j < n; ++j) buffers.from[j] = uint32_t(packed[j]);
}

// The byte passes over the whole keys and places.
void SortPlacesByBytes(KeySortBuffers& buffers, const int* digits, int count) {
  std::vector<KeyedPlace>& places = buffers.places;
  std::vector<uint32_t> counts(static_cast<size_t>(count) * 256, 0);
  for (const KeyedPlace& p : places)
    for (int c = 0; c < count; ++c) ++counts[static_cast<size_t>(c) * 256 + KeyByte(p.key, digits[c])];
  buffers.other.resize(places.size());
  for (int c = 0; c < count; ++c) {
    const int digit = digits[c];
    RadixPass(places, buffers.other, counts.data() + static_cast<size_t>(c) * 256,
              [digit](const KeyedPlace& p) { return KeyByte(p.key, digit); });
    places.swap(buffers.other);
  }
  for (size_t j = 0; j < places.size(); ++j) buffers.from[j] = places[j].place;
}

// The rows' places in the order of their keys, equal keys in their order,
// into `from`: a byte at a time from the least significant (each pass
// stable), skipping the bytes no two keys differ in, or a merge sort where
// too many bytes differ or the rows are few.
void SortKeyedPlaces(KeySortBuffers& buffers) {
  std::vector<KeyedPlace>& places = buffers.places;
  const size_t n = places.size();
  buffers.from.resize(n);
  // A bit differs between keys exactly where the AND and the OR of all keys disagree. For 0x1205
  // and 0x1305 these are 0x1205 and 0x1305, their XOR is 0x0100, and byte 1 alone needs a pass.
  LvSortKey all{~uint64_t{0}, ~uint64_t{0}}, any{};
  bool sorted = true;
  for (size_t i = 0; i < n; ++i) {
    const LvSortKey& k = places[i].key;
    all.high &= k.high, all.low &= k.low;
    any.high |= k.high, any.low |= k.low;
    // Finds out on the way whether the keys are in order already; the places are then used as they
    // stand. Equal keys all round count as sorted, so the byte passes have at least one digit to
    // work on.
    if (i && k < places[i - 1].key) sorted = false;
  }
  const LvSortKey differ{all.high ^ any.high, all.low ^ any.low};
  int digits[16];
  int count = 0;
  for (int d = 0; d < 16; ++d)
    if (KeyByte(differ, d)) digits[count++] = d;
  constexpr int kMostPasses = 6;
  // Below 256 rows the count tables would cost more than they save, so the merge sort takes over.
  const bool passes = !sorted && n >= 256;
  if (passes && count <= 4) {
    SortPlacesByFewBytes(buffers, digits, count);
  } else if (passes && count <= kMostPasses) {
    SortPlacesByBytes(buffers, digits, count);
  } else {
    if (!sorted) {
      std::stable_sort(places.begin(), places.end(),
                       [](const KeyedPlace& a, const KeyedPlace& b) { return a.key < b.key; });
    }
    for (size_t j = 0; j < n; ++j) buffers.from[j] = places[j].place;
  }
}

// The parent's key function is called once per row instead of at every comparison, and the sort
// then works on plain numbers without calling out.
bool SortByKey(Hwnd h, ListViewState& s, const LvSortByKey& sort) {
  if (s.ownerData || !sort.key) return false;
  KeySortBuffers& buffers = SortBuffers();
  std::vector<KeyedPlace>& places = buffers.places;
  places.resize(s.rows.size());
  uint32_t place = 0;
  for (const Row& row : s.rows) {
    LvSortKey key = sort.key(row.param, sort.sortValue);
    // Inverting all bits reverses the order of the keys while equal keys stay equal. Ties
    // therefore keep their present order in a descending sort too, which reversing the result
    // would not do.
    if (sort.descending) key = {~key.high, ~key.low};
    places[place] = KeyedPlace{key, place};
    ++place;
  }
  SortKeyedPlaces(buffers);
  ListViewPermuteRows(s.rows, buffers.from);
  SortDone(h, s);
  return true;
}

// The search begins after start, so -1 covers the whole list. A virtual list passes the question
// to its owner and returns the answer as it comes.
int FindItem(Hwnd h, ListViewState& s, int start, const LvFindInfo& f) {
  if (s.ownerData) {
    NmLvFindItem find;
    find.iStart = start + 1;
    find.lvfi = f;
    return static_cast<int>(Tell(h, LVN_ODFINDITEM, find));
  }
  int n = Count(s);
  int from = start + 1;
  for (int k = 0; k < n; ++k) {
    int i = from + k;
    if (i >= n) {
      // With LVFI_WRAP the search goes on from the top and looks at n rows in all: for n 5 and
      // start 2 it visits 3, 4, 0, 1, 2.
      if (!(f.flags & LVFI_WRAP)) break;
      i -= n;
    }
    // A search by value ignores any string in the request, and it needs no texts, so callback rows
    // are not asked.
    if (f.flags & LVFI_PARAM) {
      if (s.rows[i].param == f.lParam) return i;
      continue;
    }
    if ((f.flags & (LVFI_STRING | LVFI_PARTIAL)) && f.psz) {
      std::string text = GetCell(h, s, i, 0, false).text;
      bool match = (f.flags & LVFI_PARTIAL) ? StartsWithNoCase(text, f.psz) : CompareNoCase(text, f.psz) == 0;
      if (match) return i;
    }
  }
  return -1;
}

void KeyDown(Hwnd h, ListViewState& s, uint32_t vk) {
  NmLvKeyDown kd;
  kd.wVKey = static_cast<uint16_t>(vk);
  Tell(h, LVN_KEYDOWN, kd);
  // Counted after the notice, because the parent may have added or removed rows while handling the
  // key.
  int n = Count(s);
  if (n == 0) return;
  int at = s.focus < 0 ? 0 : s.focus;
  int rows = std::max(1, RowsPerPage(h, s));
  bool control = GetKeyState(VK_CONTROL) < 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  int target = -1;
  switch (vk) {
    case VK_UP: target = s.focus < 0 ? 0 : at - 1; break;
    case VK_DOWN: target = s.focus < 0 ? 0 : at + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    // The first press goes to the top row of the view, the next one a page further. With 10 rows a
    // page, top 20 and focus 25, the focus moves to 20 and then to 11.
    case VK_PRIOR: target = at == s.top ? at - rows + 1 : s.top; break;
    // The mirror image of page up: with 10 rows a page, top 20 and focus 25, the focus moves to 29
    // and then to 38. Targets past the ends are limited below.
    case VK_NEXT: target = at == s.top + rows - 1 ? at + rows - 1 : s.top + rows - 1; break;
    case VK_SPACE:
      if (s.focus >= 0) {
        if (control) {
          SetItemState(h, s, s.focus, Selected(s, s.focus) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        } else {
          SetItemState(h, s, s.focus, LVIS_SELECTED, LVIS_SELECTED);
        }
      }
      return;
    case VK_RETURN: {
      NmHdr hdr;
      NotifyParent(h, NM_RETURN, hdr);
      if (s.focus >= 0) SendActivate(h, s, LVN_ITEMACTIVATE, s.focus, 0, {});
      return;
    }
    default: return;
  }
  target = std::clamp(target, 0, n - 1);
  // With Control held the last argument is false, so the arrow keys move the focus and leave the
  // selection alone.
  SelectByUser(h, s, target, control, shift, !control);
}

}  // namespace

LResult ListViewProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<ListViewState>(h);
  // Messages that arrive while the window has no list state get the default handling, so the cases
  // below may use s freely.
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_CREATE: {
      uint32_t style = StyleOf(h);
      s->ownerData = (style & LVS_OWNERDATA) != 0;
      s->bk = GetSysColor(COLOR_WINDOW);
      s->text = GetSysColor(COLOR_WINDOWTEXT);
      if (!(style & LVS_NOCOLUMNHEADER)) {
        uint32_t hs = WS_CHILD | WS_VISIBLE | HDS_HORZ | ((style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
        // The header is made without a size; LayoutHeader gives it its place. With
        // LVS_NOCOLUMNHEADER it stays 0, and the code that uses it tests for that.
        s->header = CreateWindowEx(0, WC_HEADER, "", hs, 0, 0, 0, 0, h, 0, 0, nullptr);
        LayoutHeader(h, *s);
      }
      return 0;
    }
    case WM_SIZE: LayoutHeader(h, *s); return 0;
    case WM_SETFONT: {
      LResult r = DefWindowProc(h, m, wParam, lParam);
      // The header's height follows the list's font, so it gets the same font and is laid out
      // again after the list has taken it.
      if (s->header) SendMessage(s->header, WM_SETFONT, wParam, lParam);
      LayoutHeader(h, *s);
      return r;
    }
    case WM_DESTROY:
      // Gives the parent its delete notices for the remaining rows, so that it can release what
      // their values refer to.
      if (Count(*s) > 0) DeleteAll(h, *s);
      return 0;
    case LVM_GETITEMCOUNT: return Count(*s);
    case LVM_SETITEMCOUNT: {
      int n = static_cast<int>(wParam);
      if (n < 0) return 0;
      if (!s->ownerData) return 1;  // the rows' deque grows a block at a time: nothing to set aside
      s->virtualCount = n;
      // Drops the selection of rows that no longer exist, without notices. With a new count of
      // 100, everything from index 100 up goes.
      for (auto it = s->virtualSelected.lower_bound(n); it != s->virtualSelected.end();) it = s->virtualSelected.erase(it);
      if (s->focus >= n) s->focus = -1;
      if (s->mark >= n) s->mark = -1;
      s->top = std::clamp(s->top, 0, std::max(0, n - 1));
      if (!(lParam & LVSICF_NOINVALIDATEALL)) InvalidateRect(h, nullptr, true);
      RowsChanged(h, 0, n - 1, n);
      return 1;
    }
    case LVM_INSERTITEM: return lParam ? InsertItem(h, *s, *reinterpret_cast<LvItem*>(lParam)) : -1;
    case LVM_DELETEITEM: return DeleteItem(h, *s, static_cast<int>(static_cast<intptr_t>(wParam))) ? 1 : 0;
    case LVM_DELETEALLITEMS: return DeleteAll(h, *s) ? 1 : 0;
    case LVM_GETITEM: {
      auto* item = reinterpret_cast<LvItem*>(lParam);
      // The item must exist, for virtual lists as well; mask then says which fields are filled and
      // the others stay untouched.
      if (!item || !Valid(*s, item->iItem)) return 0;
      int i = item->iItem;
      if (item->mask & LVIF_TEXT) {
        CellInfo c = GetCell(h, *s, i, item->iSubItem, false);
        if (item->pszText && item->pszText != LPSTR_TEXTCALLBACK && item->cchTextMax > 0)
          CopyOut(c.text, item->pszText, static_cast<size_t>(item->cchTextMax));
      }
      if (item->mask & LVIF_IMAGE) item->iImage = GetCell(h, *s, i, item->iSubItem, true).image;
      if (item->mask & LVIF_PARAM) item->lParam = ParamOf(*s, i);
      if (item->mask & LVIF_STATE) item->state = StateOfItem(*s, i) & item->stateMask;
      if ((item->mask & LVIF_INDENT) && !s->ownerData) item->iIndent = s->rows[i].indent;
      return 1;
    }
    case LVM_SETITEM: {
      auto* item = reinterpret_cast<LvItem*>(lParam);
      if (!item || !Valid(*s, item->iItem)) return 0;
      int i = item->iItem;
      if (item->mask & LVIF_STATE) SetItemState(h, *s, i, item->state, item->stateMask);
      // A virtual list stores nothing but selection and focus, so the rest of the request is
      // accepted and dropped.
      if (s->ownerData) return 1;
      if (item->mask & LVIF_TEXT) SetCellText(*s, i, item->iSubItem, item->pszText);
      if ((item->mask & LVIF_PARAM) && item->iSubItem == 0) s->rows[i].param = item->lParam;
      if (item->mask & LVIF_IMAGE) {
        if (item->iSubItem == 0) {
          s->rows[i].image = item->iImage;
        } else {
          SetCellText(*s, i, item->iSubItem, nullptr);
          (*s->rows[i].cells)[item->iSubItem - 1].image = item->iImage;
        }
      }
      if (item->mask & LVIF_INDENT) s->rows[i].indent = item->iIndent;
      InvalidateRow(h, *s, i);
      RowsChanged(h, i, i, Count(*s));
      return 1;
    }
    case LVM_SETITEMTEXT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* item = reinterpret_cast<LvItem*>(lParam);
      if (!item || !Valid(*s, i) || s->ownerData) return 0;
      SetCellText(*s, i, item->iSubItem, item->pszText);
      InvalidateRow(h, *s, i);
      RowsChanged(h, i, i, Count(*s));
      return 1;
    }
    case LVM_GETITEMTEXT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* item = reinterpret_cast<LvItem*>(lParam);
      if (!item || !Valid(*s, i)) return 0;
      CellInfo c = GetCell(h, *s, i, item->iSubItem, false);
      if (!item->pszText || item->cchTextMax <= 0) return 0;
      return CopyOut(c.text, item->pszText, static_cast<size_t>(item->cchTextMax));
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<LvItem*>(lParam);
      if (!item) return 0;
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i == -1) {
        if (s->ownerData && !(item->state & item->stateMask & LVIS_SELECTED) && (item->stateMask & LVIS_SELECTED)) {
          // All rows of a virtual list: one notice for the whole range.
          s->virtualSelected.clear();
          NmListView nm;
          nm.iItem = -1;
          nm.uChanged = LVIF_STATE;
          nm.uOldState = LVIS_SELECTED;
          Tell(h, LVN_ITEMCHANGED, nm);
          InvalidateRect(h, nullptr, true);
          ChangedControl(h, ControlChange::kSelection);
          return 1;
        }
        // The focus bit is left out, since it belongs to one row at a time and would otherwise
        // wander down the whole list.
        for (int k = 0; k < Count(*s); ++k) SetItemState(h, *s, k, item->state, item->stateMask & ~LVIS_FOCUSED);
        return 1;
      }
      // In a single-selection list the old selection is cleared before the new one is set.
      if ((item->state & item->stateMask & LVIS_SELECTED) && (StyleOf(h) & LVS_SINGLESEL)) SelectOnly(h, *s, -1);
      return SetItemState(h, *s, i, item->state, item->stateMask) ? 1 : 0;
    }
    case LVM_GETITEMSTATE:
      return StateOfItem(*s, static_cast<int>(static_cast<intptr_t>(wParam))) & static_cast<uint32_t>(lParam);
    case LVM_GETNEXTITEM: {
      int start = static_cast<int>(static_cast<intptr_t>(wParam));
      uint32_t flags = static_cast<uint32_t>(lParam);
      int n = Count(*s);
      // Above and below give the direct neighbour and do not combine with the selected or focused
      // flags.
      if (flags & LVNI_ABOVE) return start > 0 ? start - 1 : -1;
      if (flags & LVNI_BELOW) return start + 1 < n ? start + 1 : -1;
      if ((flags & LVNI_FOCUSED) && !(flags & LVNI_SELECTED))
        return (s->focus > start && Valid(*s, s->focus)) ? s->focus : -1;
      if (flags & LVNI_SELECTED) {
        if (s->ownerData) {
          // The first selected index greater than start, so calling again with each result visits
          // the whole selection once, beginning with -1.
          auto it = s->virtualSelected.upper_bound(start);
          while (it != s->virtualSelected.end()) {
            if (!(flags & LVNI_FOCUSED) || *it == s->focus) return *it;
            ++it;
          }
          return -1;
        }
        for (int i = start + 1; i < n; ++i)
          if ((s->rows[i].state & LVIS_SELECTED) && (!(flags & LVNI_FOCUSED) || i == s->focus)) return i;
        return -1;
      }
      return start + 1 < n ? start + 1 : -1;
    }
    case LVM_GETSELECTEDCOUNT: {
      if (s->ownerData) return static_cast<LResult>(s->virtualSelected.size());
      int n = 0;
      for (auto& r : s->rows) n += (r.state & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_FINDITEM:
      return lParam ? FindItem(h, *s, static_cast<int>(static_cast<intptr_t>(wParam)), *reinterpret_cast<LvFindInfo*>(lParam)) : -1;
    case LVM_GETITEMRECT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* r = reinterpret_cast<Rect*>(lParam);
      if (!r || !Valid(*s, i)) return 0;
      // The rectangle carries the request in: its left field says which part is wanted, and it
      // must be read before the result overwrites it.
      int code = r->left;
      Rect row = RowRect(h, *s, i);
      if (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS || s->order.empty()) {
        *r = row;
        return 1;
      }
      // Icon and label are measured in the column shown first, which need not be column 0. The
      // icon is taken as 16 pixels wide when a small image list is set.
      Rect first = CellRect(h, *s, i, s->order.front());
      int icon = s->images[LVSIL_SMALL] ? 16 : 0;
      if (code == LVIR_ICON) {
        *r = {first.left, first.top, first.left + icon, first.bottom};
      } else {
        *r = {first.left + icon, first.top, first.right, first.bottom};
      }
      return 1;
    }
    case LVM_GETSUBITEMRECT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* r = reinterpret_cast<Rect*>(lParam);
      if (!r || !Valid(*s, i)) return 0;
      // On input the top field holds the sub-item and the left field the part wanted. Bounds of
      // sub-item 0 mean the entire row, anything else the single cell.
      int column = ColumnOfSubItem(*s, r->top);
      if (column < 0) return 0;
      *r = r->top == 0 && r->left == LVIR_BOUNDS ? RowRect(h, *s, i) : CellRect(h, *s, i, column);
      return 1;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LvHitTestInfo*>(lParam);
      if (!info) return -1;
      info->iItem = HitTest(h, *s, info->pt, &info->flags, &info->iSubItem);
      if (m == LVM_HITTEST) info->iSubItem = 0;
      return info->iItem;
    }
    case LVM_ENSUREVISIBLE: EnsureVisible(h, *s, static_cast<int>(static_cast<intptr_t>(wParam)), lParam != 0); return 1;
    case LVM_SCROLL: {
      int dy = static_cast<int>(lParam);
      int rh = RowHeight(h, *s);
      // The vertical distance is in pixels but the list moves by whole rows: 50 pixels with rows
      // of 20 scroll 2 rows, and 15 pixels scroll none.
      ScrollRows(h, *s, dy / rh);
      int dx = static_cast<int>(static_cast<intptr_t>(wParam));
      if (dx) {
        s->scrollX = std::clamp(s->scrollX + dx, 0, std::max(0, TotalWidth(*s) - ClientRect(h).Width()));
        // The header has to move whenever scrollX changes, or its items would no longer stand
        // above their columns.
        LayoutHeader(h, *s);
        InvalidateRect(h, nullptr, true);
        ChangedControl(h, ControlChange::kScroll);
      }
      return 1;
    }
    case LVM_REDRAWITEMS: {
      int a = static_cast<int>(static_cast<intptr_t>(wParam)), b = static_cast<int>(lParam);
      int last = s->top + RowsPerPage(h, *s);
      for (int i = std::max(a, s->top); i <= std::min(b, last); ++i) InvalidateRow(h, *s, i);
      return 1;
    }
    case LVM_UPDATE: InvalidateRow(h, *s, static_cast<int>(static_cast<intptr_t>(wParam))); return 1;
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE: return RowsPerPage(h, *s);
    case LVM_GETORIGIN: return 0;
    case LVM_GETVIEWRECT: {
      auto* r = reinterpret_cast<Rect*>(lParam);
      if (!r) return 0;
      *r = {0, 0, TotalWidth(*s), Count(*s) * RowHeight(h, *s)};
      return 1;
    }
    case LVM_INSERTCOLUMN:
      return lParam ? InsertColumn(h, *s, static_cast<int>(static_cast<intptr_t>(wParam)), *reinterpret_cast<LvColumn*>(lParam)) : -1;
    case LVM_DELETECOLUMN: return DeleteColumn(h, *s, static_cast<int>(static_cast<intptr_t>(wParam))) ? 1 : 0;
    case LVM_GETCOLUMN: {
      int c = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* col = reinterpret_cast<LvColumn*>(lParam);
      if (!col || c < 0 || c >= static_cast<int>(s->columns.size())) return 0;
      FillColumn(s->columns[c], c, *s, col);
      return 1;
    }
    case LVM_SETCOLUMN: {
      int c = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* col = reinterpret_cast<LvColumn*>(lParam);
      if (!col || c < 0 || c >= static_cast<int>(s->columns.size())) return 0;
      ColumnData& d = s->columns[c];
      if (col->mask & LVCF_FMT) {
        d.fmt = col->fmt;
        // Only the alignment bits are replaced, so a sort arrow set through the header survives a
        // change of format.
        d.headerFmt = (d.headerFmt & ~HDF_JUSTIFYMASK) | (col->fmt & LVCFMT_JUSTIFYMASK);
        if (col->fmt & LVCFMT_IMAGE) d.headerFmt |= HDF_IMAGE;
        if (col->fmt & LVCFMT_BITMAP_ON_RIGHT) d.headerFmt |= HDF_BITMAP_ON_RIGHT;
      }
      if (col->mask & LVCF_WIDTH) d.width = std::max(col->cx, 0);
      if ((col->mask & LVCF_TEXT) && col->pszText) d.text = col->pszText;
      if (col->mask & LVCF_IMAGE) {
        d.image = col->iImage;
        d.headerFmt |= HDF_IMAGE;
      }
      if (col->mask & LVCF_SUBITEM) d.subItem = col->iSubItem;
      LayoutHeader(h, *s);
      ColumnsChanged(h, *s);
      return 1;
    }
    case LVM_GETCOLUMNWIDTH: {
      int c = static_cast<int>(static_cast<intptr_t>(wParam));
      return c >= 0 && c < static_cast<int>(s->columns.size()) ? s->columns[c].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      int c = static_cast<int>(static_cast<intptr_t>(wParam));
      if (c < 0 || c >= static_cast<int>(s->columns.size())) return 0;
      // The width is read as a signed 16-bit number because the automatic modes are negative: a
      // low word of 0xFFFF arrives as -1.
      int width = static_cast<int>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))));
      if (width == LVSCW_AUTOSIZE) {
        width = AutoWidth(h, *s, c, false);
      } else if (width == LVSCW_AUTOSIZE_USEHEADER) {
        width = AutoWidth(h, *s, c, true);
      }
      s->columns[c].width = std::max(width, 0);
      LayoutHeader(h, *s);
      ColumnsChanged(h, *s);
      return 1;
    }
    case LVM_GETHEADER: return static_cast<LResult>(s->header);
    case LVM_SETCOLUMNORDERARRAY: {
      auto* order = reinterpret_cast<const int*>(lParam);
      size_t n = wParam;
      if (!order || n != s->columns.size()) return 0;
      std::vector<int> next(order, order + n);
      std::vector<int> check = next;
      std::sort(check.begin(), check.end());
      // The new order must be a permutation: sorted, it has to read 0, 1, 2 and so on. {0, 0, 2}
      // fails at the second place, and the old order stays.
      for (size_t k = 0; k < n; ++k)
        if (check[k] != static_cast<int>(k)) return 0;
      s->order = std::move(next);
      ColumnsChanged(h, *s);
      return 1;
    }
    case LVM_GETCOLUMNORDERARRAY: {
      auto* order = reinterpret_cast<int*>(lParam);
      if (!order) return 0;
      size_t n = std::min(static_cast<size_t>(wParam), s->order.size());
      std::copy(s->order.begin(), s->order.begin() + static_cast<long>(n), order);
      return 1;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      uint32_t old = s->exStyle;
      // A zero mask means that all style bits are replaced; otherwise just those in the mask
      // change. The former style is returned.
      uint32_t mask = wParam ? static_cast<uint32_t>(wParam) : 0xFFFFFFFFu;
      s->exStyle = (s->exStyle & ~mask) | (static_cast<uint32_t>(lParam) & mask);
      if (s->header) {
        uint32_t hs = GetWindowStyle(s->header);
        SetWindowLongPtr(s->header, GWL_STYLE, (s->exStyle & LVS_EX_HEADERDRAGDROP) ? (hs | HDS_DRAGDROP) : (hs & ~HDS_DRAGDROP));
      }
      ColumnsChanged(h, *s);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->exStyle;
    case LVM_SETBKCOLOR:
      // CLR_NONE is turned into the window colour here, because every row is painted over a filled
      // background.
      s->bk = static_cast<ColorRef>(lParam) == CLR_NONE ? GetSysColor(COLOR_WINDOW) : static_cast<ColorRef>(lParam);
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kColumns);
      return 1;
    case LVM_GETBKCOLOR: return s->bk;
    case LVM_SETTEXTCOLOR:
      s->text = static_cast<ColorRef>(lParam);
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kColumns);
      return 1;
    case LVM_GETTEXTCOLOR: return s->text;
    case LVM_SETTEXTBKCOLOR:
      s->textBk = static_cast<ColorRef>(lParam);
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kColumns);
      return 1;
    case LVM_GETTEXTBKCOLOR: return s->textBk;
    case LVM_SETIMAGELIST: {
      int which = static_cast<int>(wParam);
      if (which < 0 || which > 2) return 0;
      HImageList old = s->images[which];
      s->images[which] = static_cast<HImageList>(lParam);
      InvalidateRect(h, nullptr, true);
      return static_cast<LResult>(old);
    }
    case LVM_GETIMAGELIST: {
      int which = static_cast<int>(wParam);
      return which >= 0 && which <= 2 ? static_cast<LResult>(s->images[which]) : 0;
    }
    case LVM_SORTITEMS:
      return Sort(h, *s, reinterpret_cast<PfnLvCompare>(lParam), static_cast<LParam>(wParam), false) ? 1 : 0;
    case LVM_SORTITEMSEX:
      return Sort(h, *s, reinterpret_cast<PfnLvCompare>(lParam), static_cast<LParam>(wParam), true) ? 1 : 0;
    case LVM_SORTITEMSBYKEY:
      return lParam && SortByKey(h, *s, *reinterpret_cast<const LvSortByKey*>(lParam)) ? 1 : 0;
    case LVM_SETCALLBACKMASK: s->callbackMask = static_cast<uint32_t>(wParam); return 1;
    case LVM_GETCALLBACKMASK: return s->callbackMask;
    case LVM_GETSTRINGWIDTH:
      return lParam ? static_cast<LResult>(std::strlen(reinterpret_cast<const char*>(lParam))) * MetricsOf(h).tmAveCharWidth : 0;
    case LVM_SETSELECTIONMARK: return std::exchange(s->mark, static_cast<int>(lParam));
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETHOTITEM: return std::exchange(s->hot, static_cast<int>(static_cast<intptr_t>(wParam)));
    case LVM_GETHOTITEM: return s->hot;
    case LVM_GETEDITCONTROL:
    case LVM_SETTOOLTIPS:
    case LVM_GETTOOLTIPS: return 0;
    case LVM_ARRANGE: return 1;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NmHdr*>(lParam);
      // Notices from other children are ignored; the cast to a header record below relies on the
      // sender being this list's header.
      if (!hdr || hdr->hwndFrom != s->header) return 0;
      auto* nh = reinterpret_cast<NmHeader*>(lParam);
      if (hdr->code == HDN_ITEMCLICK && !(StyleOf(h) & LVS_NOSORTHEADER)) {
        NmListView nm;
        nm.iItem = -1;
        // The parent is told the column's index, not its sub-item or its place on the screen.
        nm.iSubItem = nh->iItem;
        Tell(h, LVN_COLUMNCLICK, nm);
      } else if (hdr->code == HDN_ITEMCHANGED || hdr->code == HDN_ENDDRAG) {
        InvalidateRect(h, nullptr, true);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      Point p = PointOf(lParam);
      if (s->header && p.y < HeaderHeight(h, *s)) {
        Point hp = p;
        // The header expects coordinates of its own window, which differ from the list's by the
        // horizontal scroll.
        MapWindowPoints(h, s->header, &hp, 1);
        return SendMessage(s->header, m, wParam, PointToLParam(hp));
      }
      if (GetFocus() != h) SetFocus(h);
      uint32_t flags;
      int sub = 0;
      int item = HitTest(h, *s, p, &flags, &sub);
      bool control = (wParam & MK_CONTROL) != 0, shift = (wParam & MK_SHIFT) != 0;
      if (item >= 0) {
        SelectByUser(h, *s, item, control, shift, true);
      } else if (!control) {
        SelectOnly(h, *s, -1);
      }
      s->downItem = item;
      s->downSubItem = sub;
      s->downAt = p;
      s->clickPending = true;
      s->dragStarted = false;
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->header && GetCapture() == s->header) return SendMessage(s->header, m, wParam, lParam);
      // Reports the row pressed, even if the pointer has moved a little since. Once a drag has
      // begun there is no click.
      if (s->clickPending && !s->dragStarted) SendActivate(h, *s, NM_CLICK, s->downItem, s->downSubItem, PointOf(lParam));
      s->clickPending = false;
      s->downItem = -1;
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      Point p = PointOf(lParam);
      if (s->header && p.y < HeaderHeight(h, *s)) return 0;
      int sub = 0;
      int item = HitTest(h, *s, p, nullptr, &sub);
      SendActivate(h, *s, NM_DBLCLK, item, sub, p);
      // The plain double click is reported on empty space too, the activation only for a real row.
      if (item >= 0) SendActivate(h, *s, LVN_ITEMACTIVATE, item, sub, p);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      Point p = PointOf(lParam);
      if (GetFocus() != h) SetFocus(h);
      int sub = 0;
      int item = HitTest(h, *s, p, nullptr, &sub);
      // A right click on a selected row keeps the whole selection, so that a menu can act on all
      // of it; on an unselected row it selects that one.
      if (item >= 0 && !Selected(*s, item)) SelectByUser(h, *s, item, false, false, true);
      s->downItem = item;
      s->downSubItem = sub;
      s->rclickPending = true;
      return 0;
    }
    case WM_RBUTTONUP:
      if (s->rclickPending) SendActivate(h, *s, NM_RCLICK, s->downItem, s->downSubItem, PointOf(lParam));
      s->rclickPending = false;
      return 0;
    case WM_MOUSEMOVE: {
      if (!(wParam & MK_LBUTTON) || s->downItem < 0 || s->dragStarted) return 0;
      Point p = PointOf(lParam);
      // The pointer has to travel more than 4 pixels from the press in one direction before it
      // counts as a drag. The flag then keeps the notice from being sent again until the next
      // press.
      if (std::abs(p.x - s->downAt.x) > 4 || std::abs(p.y - s->downAt.y) > 4) {
        s->dragStarted = true;
        NmListView nm;
        nm.iItem = s->downItem;
        nm.ptAction = s->downAt;
        nm.lParam = ParamOf(*s, s->downItem);
        Tell(h, LVN_BEGINDRAG, nm);
      }
      return 0;
    }
    case WM_KEYDOWN: KeyDown(h, *s, static_cast<uint32_t>(wParam)); return 0;
    case WM_CHAR: return 0;
    case WM_VSCROLL: {
      int rows = std::max(1, RowsPerPage(h, *s));
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollRows(h, *s, -1); break;
        case SB_LINEDOWN: ScrollRows(h, *s, 1); break;
        case SB_PAGEUP: ScrollRows(h, *s, -rows); break;
        case SB_PAGEDOWN: ScrollRows(h, *s, rows); break;
        case SB_TOP: ScrollRows(h, *s, -Count(*s)); break;
        case SB_BOTTOM: ScrollRows(h, *s, Count(*s)); break;
        case SB_THUMBPOSITION:
        // The thumb gives an absolute row, so the current top is taken off to make a step of it.
        case SB_THUMBTRACK: ScrollRows(h, *s, static_cast<int>(HIWORD(wParam)) - s->top); break;
        default: break;
      }
      return 0;
    }
    case WM_HSCROLL: {
      int step = 20;
      int x = s->scrollX;
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: x -= step; break;
        case SB_LINERIGHT: x += step; break;
        case SB_PAGELEFT: x -= ClientRect(h).Width(); break;
        case SB_PAGERIGHT: x += ClientRect(h).Width(); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: x = HIWORD(wParam); break;
        default: break;
      }
      // scrollX is held between 0 and the width by which the columns exceed the window, and stays
      // 0 when they all fit.
      x = std::clamp(x, 0, std::max(0, TotalWidth(*s) - ClientRect(h).Width()));
      if (x != s->scrollX) {
        s->scrollX = x;
        LayoutHeader(h, *s);
        InvalidateRect(h, nullptr, true);
        ChangedControl(h, ControlChange::kScroll);
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One wheel notch is 120 and scrolls three rows; turning away from the user is positive and
      // moves towards the top, hence the sign. A delta of -240 gives +6 rows.
      ScrollRows(h, *s, -static_cast<int>(static_cast<int16_t>(HIWORD(wParam))) / 120 * 3);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
      s->focused = true;
      // The selection colour and the focus frame depend on the focus, so the list is repainted
      // both when it comes and when it goes.
      InvalidateRect(h, nullptr, false);
      NmHdr hdr;
      NotifyParent(h, NM_SETFOCUS, hdr);
      return 0;
    }
    case WM_KILLFOCUS: {
      s->focused = false;
      InvalidateRect(h, nullptr, false);
      NmHdr hdr;
      NotifyParent(h, NM_KILLFOCUS, hdr);
      return 0;
    }
    case WM_PAINT: Paint(h, *s); return 0;
    // Claims the erasing as done; RenderRows fills the background itself, which avoids a flash
    // between the two steps.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

// ---- Header ---------------------------------------------------------------------

namespace {

// Points at the columns the header works on, the list's or its own. It is made anew for each
// message and owns nothing, so it must not outlive the state it points into.
struct HeaderView {
  std::vector<ColumnData>* columns;
  std::vector<int>* order;
  HImageList images;
};

HeaderView ViewOf(Hwnd h, HeaderState& hs) {
  Hwnd parent = ParentOf(h);
  // The parent must know this very window as its header. A header that merely sits inside a list
  // view as another child keeps its own columns.
  if (auto* list = ListOf(parent); list && list->header == h)
    return {&list->columns, &list->order, hs.images ? hs.images : list->images[LVSIL_SMALL]};
  return {&hs.own, &hs.ownOrder, hs.images};
}

Rect HeaderItemRect(Hwnd h, const HeaderView& v, int column) {
  Rect c = ClientRect(h);
  // Starts at 0 with no scroll offset, because LayoutHeader shifts the whole header window. A
  // column that is not in the order gives an empty rectangle.
  int x = 0;
  for (int k : *v.order) {
    int w = (*v.columns)[k].width;
    if (k == column) return {x, 0, x + w, c.bottom};
    x += w;
  }
  return {};
}

int HeaderHit(Hwnd h, const HeaderView& v, Point p) {
  for (int k : *v.order)
    if (HeaderItemRect(h, v, k).Contains(p)) return k;
  return -1;
}

void PaintHeader(Hwnd h, HeaderState& hs) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  HeaderView v = ViewOf(h, hs);
  SelectControlFont(h, dc);
  Rect c = ClientRect(h);
  dc->FillSolid(c, GetSysColor(COLOR_BTNFACE));
  dc->SetBkMode(TRANSPARENT);
  for (int k : *v.order) {
    const ColumnData& col = (*v.columns)[k];
    Rect r = HeaderItemRect(h, v, k);
    dc->DrawEdge(r, hs.pressed == k ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    Rect text = r.Inflate(-4, 0);
    int fmt = col.headerFmt;
    // The image needs the format bit, a real index and an image list; if one is missing, the text
    // keeps the full width.
    if ((fmt & HDF_IMAGE) && col.image >= 0 && v.images) {
      int cx = 16, cy = 16;
      ImageList_GetIconSize(v.images, &cx, &cy);
      // On the right the image is placed from the right edge and the text is cut there; on the
      // left the text moves over instead.
      int x = (fmt & HDF_BITMAP_ON_RIGHT) ? text.right - cx : text.left;
      ImageList_Draw(v.images, col.image, dc, x, r.top + (r.Height() - cy) / 2, ILD_NORMAL);
      if (fmt & HDF_BITMAP_ON_RIGHT) {
        text.right -= cx + 2;
      } else {
        text.left += cx + 2;
      }
    }
    if (fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
      // The sort arrow: a small triangle at the right.
      int mid = r.top + r.Height() / 2;
      int x = text.right - 8;
      bool up = (fmt & HDF_SORTUP) != 0;
      // Three points make the arrow, 8 wide and 4 high. For up with the middle at 12 the line runs
      // from y 14 to 10 and back to 14. The text then gives up 10 pixels, so the two do not touch.
      dc->MoveTo(x, up ? mid + 2 : mid - 2);
      dc->LineTo(x + 4, up ? mid - 2 : mid + 2);
      dc->LineTo(x + 8, up ? mid + 2 : mid - 2);
      text.right -= 10;
    }
    uint32_t align = (fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->DrawText(col.text, &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  EndPaint(h, &ps);
}

void FillHdItem(const ColumnData& col, int index, const std::vector<int>& order, HdItem* item) {
  if (item->mask & HDI_WIDTH) item->cxy = col.width;
  if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0)
    CopyOut(col.text, item->pszText, static_cast<size_t>(item->cchTextMax));
  if (item->mask & HDI_FORMAT) item->fmt = col.headerFmt;
  if (item->mask & HDI_LPARAM) item->lParam = col.headerParam;
  if (item->mask & HDI_IMAGE) item->iImage = col.image;
  if (item->mask & HDI_ORDER) item->iOrder = static_cast<int>(std::find(order.begin(), order.end(), index) - order.begin());
}

}  // namespace

LResult HeaderProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* hs = StateOf<HeaderState>(h);
  if (!hs) return DefWindowProc(h, m, wParam, lParam);
  HeaderView v = ViewOf(h, *hs);
  Hwnd parent = ParentOf(h);
  // Repaints and reports after a change of columns. Inside a list view the list is repainted and
  // reported as well, since its cells follow the same widths and order.
  auto changed = [&] {
    InvalidateRect(h, nullptr, true);
    if (ListOf(parent)) {
      InvalidateRect(parent, nullptr, true);
      ChangedControl(parent, ControlChange::kColumns);
    } else {
      ChangedControl(h, ControlChange::kColumns);
    }
  };
  switch (m) {
    case HDM_GETITEMCOUNT: return static_cast<LResult>(v.columns->size());
    case HDM_INSERTITEM: {
      auto* item = reinterpret_cast<HdItem*>(lParam);
      if (!item) return -1;
      // In a list the column goes through the list's own insertion, which renumbers the order and
      // lays out the header; changing the vector here would skip that.
      if (auto* list = ListOf(parent); list && list->header == h) {
        LvColumn c;
        c.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT;
        c.cx = item->cxy;
        c.pszText = item->pszText;
        c.fmt = item->fmt & HDF_JUSTIFYMASK;
        return InsertColumn(parent, *list, static_cast<int>(static_cast<intptr_t>(wParam)), c);
      }
      ColumnData col;
      col.width = item->cxy;
      if (item->pszText) col.text = item->pszText;
      col.headerFmt = item->fmt;
      col.image = (item->mask & HDI_IMAGE) ? item->iImage : I_IMAGENONE;
      col.headerParam = item->lParam;
      int at = std::clamp(static_cast<int>(static_cast<intptr_t>(wParam)), 0, static_cast<int>(hs->own.size()));
      hs->own.insert(hs->own.begin() + at, col);
      // The same renumbering as in a list: indexes from the new place on move up before the new
      // one is entered.
      for (int& o : hs->ownOrder)
        if (o >= at) ++o;
      hs->ownOrder.insert(hs->ownOrder.begin() + at, at);
      changed();
      return at;
    }
    case HDM_DELETEITEM: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (auto* list = ListOf(parent); list && list->header == h) return DeleteColumn(parent, *list, i) ? 1 : 0;
      if (i < 0 || i >= static_cast<int>(hs->own.size())) return 0;
      hs->own.erase(hs->own.begin() + i);
      hs->ownOrder.erase(std::remove(hs->ownOrder.begin(), hs->ownOrder.end(), i), hs->ownOrder.end());
      for (int& o : hs->ownOrder)
        if (o > i) --o;
      changed();
      return 1;
    }
    case HDM_GETITEM: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* item = reinterpret_cast<HdItem*>(lParam);
      if (!item || i < 0 || i >= static_cast<int>(v.columns->size())) return 0;
      FillHdItem((*v.columns)[i], i, *v.order, item);
      return 1;
    }
    case HDM_SETITEM: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* item = reinterpret_cast<HdItem*>(lParam);
      if (!item || i < 0 || i >= static_cast<int>(v.columns->size())) return 0;
      ColumnData& col = (*v.columns)[i];
      if (item->mask & HDI_WIDTH) col.width = std::max(item->cxy, 0);
      if ((item->mask & HDI_TEXT) && item->pszText) col.text = item->pszText;
      if (item->mask & HDI_FORMAT) col.headerFmt = item->fmt;
      if (item->mask & HDI_LPARAM) col.headerParam = item->lParam;
      if (item->mask & HDI_IMAGE) col.image = item->iImage;
      if (item->mask & HDI_ORDER) {
        auto& order = *v.order;
        // The column is taken out before the target place is limited, so the place counts among
        // the others: order {0, 1, 2} with column 0 sent to 2 gives {1, 2, 0}.
        order.erase(std::remove(order.begin(), order.end(), i), order.end());
        order.insert(order.begin() + std::clamp(item->iOrder, 0, static_cast<int>(order.size())), i);
      }
      // A new width changes the total the header window must cover, so the list lays it out again.
      if (auto* list = ListOf(parent); list && (item->mask & HDI_WIDTH)) LayoutHeader(parent, *list);
      changed();
      NmHeader nm;
      nm.iItem = i;
      nm.pitem = item;
      // Sent after the change is stored, so a parent that reads the columns in its handler sees
      // the new values.
      NotifyParent(h, HDN_ITEMCHANGED, nm);
      return 1;
    }
    case HDM_GETITEMRECT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* r = reinterpret_cast<Rect*>(lParam);
      if (!r || i < 0 || i >= static_cast<int>(v.columns->size())) return 0;
      *r = HeaderItemRect(h, v, i);
      return 1;
    }
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HdHitTestInfo*>(lParam);
      if (!info) return -1;
      info->iItem = HeaderHit(h, v, info->pt);
      info->flags = info->iItem >= 0 ? HHT_ONHEADER : HHT_NOWHERE;
      return info->iItem;
    }
    case HDM_SETIMAGELIST: {
      HImageList old = hs->images;
      hs->images = static_cast<HImageList>(lParam);
      changed();
      return static_cast<LResult>(old);
    }
    case HDM_GETIMAGELIST: return static_cast<LResult>(v.images);
    case HDM_ORDERTOINDEX: {
      size_t k = wParam;
      // A place beyond the order is handed back unchanged.
      return k < v.order->size() ? (*v.order)[k] : static_cast<LResult>(k);
    }
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      if (!out) return 0;
      size_t n = std::min(static_cast<size_t>(wParam), v.order->size());
      std::copy(v.order->begin(), v.order->begin() + static_cast<long>(n), out);
      return 1;
    }
    case HDM_SETORDERARRAY: {
      auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || wParam != v.columns->size()) return 0;
      // Accepted just as in the list: the values, sorted, must be 0 to n-1, because painting uses
      // them as indexes.
      std::vector<int> next(in, in + wParam), check = next;
      std::sort(check.begin(), check.end());
      for (size_t k = 0; k < check.size(); ++k)
        if (check[k] != static_cast<int>(k)) return 0;
      *v.order = std::move(next);
      changed();
      return 1;
    }
    case HDM_LAYOUT: return 1;
    case WM_LBUTTONDOWN: {
      int i = HeaderHit(h, v, PointOf(lParam));
      if (i < 0) return 0;
      hs->pressed = i;
      // The capture brings the release here even if the pointer has left the header, so the
      // pressed look does not stick.
      SetCapture(h);
      InvalidateRect(h, nullptr, false);
      return 0;
    }
    case WM_LBUTTONUP: {
      int pressed = std::exchange(hs->pressed, -1);
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, false);
      int i = HeaderHit(h, v, PointOf(lParam));
      // A click needs press and release on the same item and the button style. A release with
      // lParam 0 counts for the pressed item wherever that item lies.
      if (pressed >= 0 && (i == pressed || lParam == 0) && (StyleOf(h) & HDS_BUTTONS)) {
        NmHeader nm;
        nm.iItem = pressed;
        NotifyParent(h, HDN_ITEMCLICK, nm);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      int i = HeaderHit(h, v, PointOf(lParam));
      if (i >= 0) {
        NmHeader nm;
        nm.iItem = i;
        NotifyParent(h, HDN_ITEMDBLCLICK, nm);
      }
      return 0;
    }
    case WM_PAINT: PaintHeader(h, *hs); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace platform::detail

namespace platform {

// For a parent answering a text request: copies into the buffer the list lent it, cuts what does
// not fit and ends it with a zero. With room for 8, a text of 10 keeps its first 7 bytes.
void SetCallbackText(LvItem& item, std::string_view text) {
  if (!item.pszText || item.cchTextMax <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
  std::memcpy(item.pszText, text.data(), n);
  item.pszText[n] = '\0';
}

// Asks the parent for a row's tip. The result is empty if the window is no list view, the tip
// style is off, the row does not exist or the parent writes nothing.
std::string ListViewInfoTip(Hwnd list, int item, int subItem) {
  auto* s = detail::ListOf(list);
  if (!s || !(s->exStyle & LVS_EX_INFOTIP) || !detail::Valid(*s, item)) return {};
  char buffer[INFOTIPSIZE] = {};
  NmLvGetInfoTip tip;
  tip.pszText = buffer;
  tip.cchTextMax = INFOTIPSIZE;
  tip.iItem = item;
  tip.iSubItem = subItem;
  tip.lParam = detail::ParamOf(*s, item);
  detail::Tell(list, LVN_GETINFOTIP, tip);
  buffer[INFOTIPSIZE - 1] = '\0';
  // The text is taken from this buffer, whatever pszText points to afterwards, so the parent has
  // to write into it and not swap the pointer.
  return buffer;
}

// Returns the rows from first to last, last included and limited to those that exist, as painting
// would show them. The parent gets the custom draw and text requests of a real paint, so its
// handlers must be ready for them at any time.
std::vector<ListRow> QueryListViewCells(Hwnd list, int first, int last) {
  std::vector<ListRow> rows;
  auto* s = detail::ListOf(list);
  if (!s) return rows;
  // Nothing is painted on this canvas by the list; it gives the parent's handlers a place to
  // select fonts, which RenderRows reads back for each cell.
  Canvas canvas(list, ClientRect(list), false, nullptr);
  detail::RenderRows(list, *s, &canvas, {}, &rows, first, last, false);
  return rows;
}

}  // namespace platform
