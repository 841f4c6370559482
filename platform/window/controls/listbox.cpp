// List boxes: single, multiple and extended selection; sorted by text or by
// the owner's comparison; owner-drawn items; item data.
#include <cstring>

#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/detail/list_items.h"

namespace platform::detail {
namespace {

// Implements the list box as a window procedure over a ListItems store plus selection, caret,
// anchor and scroll state. Messages from the program change that state directly, while mouse,
// keyboard and kPickItemMessage selections go through UserSelect, which applies the selection mode
// and may send LBN_SELCHANGE. Single selection lives in cur; multiple and extended selection live
// in a flag on each item, with caret and anchor marking the focus row and the fixed end of a
// range. Indices are -1 when unset and have to be adjusted whenever rows are inserted or removed.
// For owner-drawn lists the parent is asked to measure and draw rows and is told when they are
// deleted.
struct ListBoxState : ControlData {
  ListItems list;
  int cur = -1;  // single selection
  int caret = -1;
  int anchor = -1;
  int top = 0;
  int itemHeight = 13;
  int hExtent = 0;
  bool focused = false;
  bool measured = false;
};

enum class Mode { kSingle, kMultiple, kExtended, kNone };

// The order settles windows that carry several of these bits: LBS_NOSEL wins over extended, and
// extended over multiple.
Mode ModeOf(Hwnd h) {
  uint32_t s = StyleOf(h);
  if (s & LBS_NOSEL) return Mode::kNone;
  if (s & LBS_EXTENDEDSEL) return Mode::kExtended;
  if (s & LBS_MULTIPLESEL) return Mode::kMultiple;
  return Mode::kSingle;
}

bool OwnerDrawn(Hwnd h) { return (StyleOf(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }

// Counts whole rows: 100 pixels at 13 per row give 7. The result is at least 1, so paging and
// scrolling still work in a window lower than one row.
int RowsPerPage(Hwnd h, const ListBoxState& s) { return std::max(1, ClientRect(h).Height() / std::max(1, s.itemHeight)); }

// Client coordinates relative to the top row: with top 3 and height 13, index 7 spans 52 to 65.
// Rows scrolled off above get negative coordinates.
Rect ItemRect(Hwnd h, const ListBoxState& s, int index) {
  Rect c = ClientRect(h);
  int y = (index - s.top) * s.itemHeight;
  return {0, y, c.right, y + s.itemHeight};
}

void InvalidateItem(Hwnd h, const ListBoxState& s, int index) {
  // Lets callers pass cur or caret without first checking for -1.
  if (index < 0) return;
  Rect r = ItemRect(h, s, index);
  InvalidateRect(h, &r, true);
}

// Scrolls by the least amount that shows the row. With 5 rows and top 0, index 7 gives top 3,
// which makes it the last full row; an index above top becomes the top itself. Nothing is
// repainted or reported if the row is already in view.
void EnsureVisible(Hwnd h, ListBoxState& s, int index) {
  if (index < 0) return;
  int rows = RowsPerPage(h, s);
  int top = s.top;
  if (index < top) top = index;
  if (index >= top + rows) top = index - rows + 1;
  if (top != s.top) {
    s.top = std::max(0, top);
    InvalidateRect(h, nullptr, true);
    ChangedControl(h, ControlChange::kScroll);
  }
}

// Asks the parent for a height, offering the current itemHeight as the default. A fixed-height
// list asks until it has had one non-zero answer; a variable-height list asks again for each
// inserted row.
void MeasureItem(Hwnd h, ListBoxState& s, int index) {
  if (!OwnerDrawn(h)) return;
  bool variable = (StyleOf(h) & LBS_OWNERDRAWVARIABLE) != 0;
  if (!variable && s.measured) return;
  MeasureItemStruct mis;
  mis.CtlType = ODT_LISTBOX;
  mis.CtlID = static_cast<uint32_t>(IdOf(h));
  // At creation no row exists and index is -1, so the parent is asked about item 0 with no data.
  mis.itemID = static_cast<uint32_t>(std::max(index, 0));
  mis.itemWidth = static_cast<uint32_t>(ClientRect(h).Width());
  mis.itemHeight = static_cast<uint32_t>(s.itemHeight);
  mis.itemData = s.list.Valid(index) ? s.list.items[index].data : 0;
  SendMessage(ParentOf(h), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LParam>(&mis));
  // With a valid index, a variable-height answer belongs to that item. Otherwise, as at creation,
  // it sets the shared itemHeight, and a zero answer is ignored.
  if (variable && s.list.Valid(index)) {
    s.list.items[index].height = static_cast<int>(mis.itemHeight);
  } else if (mis.itemHeight > 0) {
    s.itemHeight = static_cast<int>(mis.itemHeight);
    s.measured = true;
  }
}

// Hides where the selection is stored. In single mode the items' selected flags are not consulted.
bool IsSelected(const ListBoxState& s, Mode mode, int i) {
  if (mode == Mode::kSingle) return i == s.cur;
  return s.list.Valid(i) && s.list.items[i].selected;
}

// The user's selection of `index` with the keys in `keys` (MK_ flags).
void UserSelect(Hwnd h, ListBoxState& s, int index, uint32_t keys) {
  // An index supplied by the parent in reply to a key message arrives here unchecked, so this test
  // is what rejects one past the end.
  if (!s.list.Valid(index)) return;
  Mode mode = ModeOf(h);
  bool changed = false;
  int oldCaret = s.caret;
  switch (mode) {
    case Mode::kNone: break;
    case Mode::kSingle:
      changed = s.cur != index;
      // The old row is invalidated while cur still names it; the new row is handled in the common
      // code below.
      InvalidateItem(h, s, s.cur);
      s.cur = index;
      break;
    case Mode::kMultiple:
      s.list.items[index].selected = !s.list.items[index].selected;
      changed = true;
      break;
    case Mode::kExtended:
      // Shift selects from the anchor to the clicked row and leaves the anchor in place, so a
      // later Shift click measures from the same start: with anchor 2, clicking 5 selects 2..5 and
      // then clicking 1 selects 1..2. Holding Ctrl as well keeps what was selected outside the
      // range.
      if ((keys & MK_SHIFT) && s.anchor >= 0) {
        int a = std::min(s.anchor, index), b = std::max(s.anchor, index);
        for (int i = 0; i < s.list.Count(); ++i) {
          bool want = (i >= a && i <= b) || ((keys & MK_CONTROL) && s.list.items[i].selected);
          if (s.list.items[i].selected != want) {
            s.list.items[i].selected = want;
            changed = true;
          }
        }
      } else if (keys & MK_CONTROL) {
        s.list.items[index].selected = !s.list.items[index].selected;
        s.anchor = index;
        changed = true;
      } else {
        // A plain click leaves just this row selected. The flags are compared before writing, so
        // clicking a row that was already the sole selection does not count as a change.
        for (int i = 0; i < s.list.Count(); ++i) {
          bool want = i == index;
          if (s.list.items[i].selected != want) {
            s.list.items[i].selected = want;
            changed = true;
          }
        }
        s.anchor = index;
      }
      InvalidateRect(h, nullptr, true);
      break;
  }
  // The caret moves in each mode, including kNone, where no row becomes selected.
  s.caret = index;
  if (s.anchor < 0) s.anchor = index;
  InvalidateItem(h, s, oldCaret);
  InvalidateItem(h, s, index);
  EnsureVisible(h, s, index);
  ChangedControl(h, ControlChange::kSelection);
  // Sent last, so a parent that queries the list from its handler sees the finished selection,
  // caret and scroll position. Choosing the row that is already current in single mode sends
  // nothing.
  if (changed && (StyleOf(h) & LBS_NOTIFY)) Command(h, LBN_SELCHANGE);
}

void Paint(Hwnd h, ListBoxState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  Rect client = ClientRect(h);
  SelectControlFont(h, dc);
  HBrush brush = CtlColor(h, WM_CTLCOLORLISTBOX, dc);
  // Read after CtlColor has run, so a text colour set on dc while that message is handled is kept
  // for the unselected rows.
  ColorRef text = dc->GetTextColor();
  dc->FillRect(ps.rcPaint, brush);
  Mode mode = ModeOf(h);
  // One extra row covers the partly visible one at the bottom edge.
  int rows = RowsPerPage(h, s) + 1;
  bool owner = OwnerDrawn(h);
  Hwnd parent = ParentOf(h);
  // An empty list has no row to carry the focus mark, so the parent is asked to draw it in the
  // place of row 0, with item index -1.
  if (owner && s.list.Count() == 0 && s.focused) {
    DrawItemStruct dis;
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<uint32_t>(IdOf(h));
    dis.itemID = 0xFFFFFFFFu;
    dis.itemAction = ODA_FOCUS;
    dis.itemState = ODS_FOCUS;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = ItemRect(h, s, 0);
    SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
  }
  for (int i = s.top; i < s.list.Count() && i < s.top + rows; ++i) {
    Rect r = ItemRect(h, s, i);
    if (!r.Intersects(ps.rcPaint)) continue;
    bool selected = IsSelected(s, mode, i);
    bool focus = s.focused && i == s.caret;
    if (owner) {
      DrawItemStruct dis;
      dis.CtlType = ODT_LISTBOX;
      dis.CtlID = static_cast<uint32_t>(IdOf(h));
      dis.itemID = static_cast<uint32_t>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = s.list.items[i].data;
      // Confines the parent's drawing to its own row; the clip is set back to the paint area
      // afterwards so the next rows can be drawn.
      dc->SetClip(r);
      SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
      dc->SetClip(ps.rcPaint);
      continue;
    }
    if (selected) {
      dc->FillSolid(r, GetSysColor(COLOR_HIGHLIGHT));
      dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      // Resets the colour that a selected row above may have left in dc.
      dc->SetTextColor(text);
    }
    dc->SetBkMode(TRANSPARENT);
    Rect tr = r.Offset(2, 0);
    dc->DrawText(s.list.items[i].text, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                                               ((StyleOf(h) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
    if (focus) dc->DrawFocusRect(r);
  }
  (void)client;
  EndPaint(h, &ps);
}

// Translates navigation keys into a target row. In multiple mode the keys move just the caret and
// Space toggles; in the other modes the target goes to UserSelect, with Shift extending a range in
// extended mode.
void KeyDown(Hwnd h, ListBoxState& s, uint32_t vk) {
  if (StyleOf(h) & LBS_WANTKEYBOARDINPUT) {
    LResult r = SendMessage(ParentOf(h), WM_VKEYTOITEM, MAKEWPARAM(static_cast<uint16_t>(vk), static_cast<uint16_t>(std::max(s.caret, 0))), static_cast<LParam>(h));
    // The parent's answer decides: -2 means it has dealt with the key, 0 or more names the row to
    // select, and -1 falls through to the normal handling below.
    if (r == -2) return;
    if (r >= 0) {
      UserSelect(h, s, static_cast<int>(r), 0);
      return;
    }
  }
  int n = s.list.Count();
  // Also protects the clamp below, whose upper bound would be -1 for an empty list.
  if (n == 0) return;
  int at = s.caret < 0 ? 0 : s.caret;
  int rows = RowsPerPage(h, s);
  int target = at;
  switch (vk) {
    case VK_UP: target = at - 1; break;
    case VK_DOWN: target = s.caret < 0 ? 0 : at + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    // Paging keeps one row of overlap: from row 10 with 5 rows per page, Page Up goes to 6 and
    // Page Down to 14.
    case VK_PRIOR: target = at - rows + 1; break;
    case VK_NEXT: target = at + rows - 1; break;
    case VK_SPACE:
      if (ModeOf(h) == Mode::kMultiple) UserSelect(h, s, at, 0);
      return;
    default: return;
  }
  target = std::clamp(target, 0, n - 1);
  Mode mode = ModeOf(h);
  if (mode == Mode::kMultiple) {
    int old = s.caret;
    s.caret = target;
    InvalidateItem(h, s, old);
    InvalidateItem(h, s, target);
    EnsureVisible(h, s, target);
    ChangedControl(h, ControlChange::kSelection);
    return;
  }
  // GetKeyState returns a negative value while the key is down.
  uint32_t keys = (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
  UserSelect(h, s, target, keys);
}

// Tells the owner about each item from last to first while its data is still there, and then drops
// the rows. Indices go back to -1 because nothing is left for them to name.
void Reset(Hwnd h, ListBoxState& s) {
  if (OwnerDrawn(h))
    for (int i = s.list.Count() - 1; i >= 0; --i) SendDeleteItem(ParentOf(h), h, ODT_LISTBOX, i, s.list.items[i].data);
  s.list.items.clear();
  s.cur = s.caret = s.anchor = -1;
  s.top = 0;
  InvalidateRect(h, nullptr, true);
  RowsChanged(h, 0, -1, 0);
}

}  // namespace

LResult ListBoxProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<ListBoxState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  Mode mode = ModeOf(h);
  switch (m) {
    case WM_CREATE: {
      uint32_t style = StyleOf(h);
      s->list.ctlType = ODT_LISTBOX;
      s->list.ownerDraw = OwnerDrawn(h);
      // An owner-drawn list without LBS_HASSTRINGS keeps the caller's value instead of text, and
      // this flag decides how the find and character messages treat an item.
      s->list.hasStrings = !s->list.ownerDraw || (style & LBS_HASSTRINGS);
      s->list.sorted = (style & LBS_SORT) != 0;
      // Set before MeasureItem, which offers this font height to the parent as the default.
      s->itemHeight = MetricsOf(h).tmHeight;
      MeasureItem(h, *s, -1);
      return 0;
    }
    case WM_SETFONT: {
      // Runs first so that the metrics below are taken after the font message has been processed.
      // Owner-drawn lists keep the height the parent gave.
      LResult r = DefWindowProc(h, m, wParam, lParam);
      if (!OwnerDrawn(h)) s->itemHeight = MetricsOf(h).tmHeight;
      return r;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const int at = s->list.InsertFromMessage(m == LB_ADDSTRING, wParam, lParam, ParentOf(h), h);
      if (at < 0) return LB_ERR;
      // Rows from the insertion point on have moved down by one, so the indices follow: with cur
      // 3, inserting at 1 makes it 4. An unset -1 stays below the insertion point and is left
      // alone.
      if (s->cur >= at) ++s->cur;
      if (s->caret >= at) ++s->caret;
      if (s->anchor >= at) ++s->anchor;
      if ((StyleOf(h) & LBS_OWNERDRAWVARIABLE)) MeasureItem(h, *s, at);
      InvalidateRect(h, nullptr, true);
      RowsChanged(h, at, s->list.Count() - 1, s->list.Count());
      return at;
    }
    case LB_DELETESTRING: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return LB_ERR;
      // Sent before the erase, while the index and its data still belong to the item being
      // removed.
      if (OwnerDrawn(h)) SendDeleteItem(ParentOf(h), h, ODT_LISTBOX, i, s->list.items[i].data);
      s->list.items.erase(s->list.items.begin() + i);
      // An index naming the deleted row becomes unset, and a higher one drops by one: after
      // deleting row 2, a caret at 5 is at 4.
      auto fix = [&](int& v) {
        if (v == i) {
          v = -1;
        } else if (v > i) {
          --v;
        }
      };
      fix(s->cur);
      fix(s->caret);
      fix(s->anchor);
      // Keeps the top row inside the shortened list, or at 0 when the list is now empty.
      s->top = std::min(s->top, std::max(0, s->list.Count() - 1));
      InvalidateRect(h, nullptr, true);
      RowsChanged(h, i, s->list.Count(), s->list.Count());
      return s->list.Count();
    }
    case LB_RESETCONTENT: Reset(h, *s); return 0;
    case LB_GETCOUNT: return s->list.Count();
    case LB_SETCURSEL: {
      if (mode == Mode::kMultiple || mode == Mode::kExtended) return LB_ERR;
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      InvalidateItem(h, *s, s->cur);
      // An invalid index, -1 included, clears the selection but leaves caret and anchor. No
      // LBN_SELCHANGE is sent from this handler, since the program made the change itself.
      if (!s->list.Valid(i)) {
        s->cur = -1;
        ChangedControl(h, ControlChange::kSelection);
        return i == -1 ? LB_ERR : LB_ERR;
      }
      s->cur = s->caret = s->anchor = i;
      InvalidateItem(h, *s, i);
      EnsureVisible(h, *s, i);
      ChangedControl(h, ControlChange::kSelection);
      return i;
    }
    case LB_GETCURSEL:
      if (mode == Mode::kSingle || mode == Mode::kNone) return s->cur;
      // With multiple selection there is no single current row, so the caret row is reported, or 0
      // if the caret is unset.
      return s->list.Count() == 0 ? LB_ERR : std::max(s->caret, 0);
    case LB_GETSEL: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return LB_ERR;
      return IsSelected(*s, mode, i) ? 1 : 0;
    }
    case LB_SETSEL: {
      if (mode == Mode::kSingle || mode == Mode::kNone) return LB_ERR;
      int i = static_cast<int>(lParam);
      bool on = wParam != 0;
      // Index -1 applies the state to the whole list and leaves the caret; a single index moves
      // the caret with it.
      if (i == -1) {
        for (auto& it : s->list.items) it.selected = on;
      } else {
        if (!s->list.Valid(i)) return LB_ERR;
        s->list.items[i].selected = on;
        s->caret = i;
      }
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kSelection);
      return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (mode == Mode::kSingle || mode == Mode::kNone) return LB_ERR;
      int a, b;
      bool on;
      if (m == LB_SELITEMRANGE) {
        on = wParam != 0;
        // This form packs both ends into 16-bit halves of lParam and takes the state from wParam.
        a = LOWORD(static_cast<uintptr_t>(lParam));
        b = HIWORD(static_cast<uintptr_t>(lParam));
      } else {
        a = static_cast<int>(static_cast<intptr_t>(wParam));
        b = static_cast<int>(lParam);
        // The extended form encodes the state in the order of its ends: 3 to 7 selects rows 3..7,
        // while 7 to 3 deselects them. It has to be read before the swap below.
        on = a <= b;
      }
      if (a > b) std::swap(a, b);
      for (int i = std::max(a, 0); i <= b && i < s->list.Count(); ++i) s->list.items[i].selected = on;
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kSelection);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (mode == Mode::kSingle || mode == Mode::kNone) return LB_ERR;
      int n = 0;
      for (auto& it : s->list.items) n += it.selected ? 1 : 0;
      return n;
    }
    case LB_GETSELITEMS: {
      if (mode == Mode::kSingle || mode == Mode::kNone) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int max = static_cast<int>(wParam), n = 0;
      // Writes ascending indices and stops at the caller's capacity. With a null buffer it still
      // counts, up to that same limit.
      for (int i = 0; i < s->list.Count() && n < max; ++i)
        if (s->list.items[i].selected) {
          if (out) out[n] = i;
          ++n;
        }
      return n;
    }
    case LB_GETTEXT:
      if (!s->list.Valid(static_cast<intptr_t>(wParam))) return LB_ERR;
      return s->list.CopyText(static_cast<int>(static_cast<intptr_t>(wParam)), reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN:
      if (!s->list.Valid(static_cast<intptr_t>(wParam))) return LB_ERR;
      return s->list.TextLength(static_cast<int>(static_cast<intptr_t>(wParam)));
    case LB_GETITEMDATA: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return LB_ERR;
      return static_cast<LResult>(s->list.items[i].data);
    }
    case LB_SETITEMDATA: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return LB_ERR;
      s->list.items[i].data = static_cast<uintptr_t>(lParam);
      InvalidateItem(h, *s, i);
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      std::string_view text;
      uintptr_t data = static_cast<uintptr_t>(lParam);
      if (s->list.hasStrings) {
        text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      } else {
        // Without strings the search key is the value itself, passed as its raw bytes. The view
        // points at the local data, which therefore has to stay alive until Find returns.
        text = std::string_view(reinterpret_cast<const char*>(&data), sizeof data);
      }
      return s->list.Find(static_cast<int>(static_cast<intptr_t>(wParam)), text, m == LB_FINDSTRINGEXACT);
    }
    case LB_SELECTSTRING: {
      if (mode != Mode::kSingle) return LB_ERR;
      std::string_view text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      int i = s->list.Find(static_cast<int>(static_cast<intptr_t>(wParam)), text, false);
      if (i < 0) return LB_ERR;
      // Reuses LB_SETCURSEL so that caret, anchor, scrolling and repainting are handled in one
      // place.
      return SendMessage(h, LB_SETCURSEL, static_cast<WParam>(i), 0);
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return LB_ERR;
      s->top = i;
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kScroll);
      return 0;
    }
    case LB_GETITEMRECT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      // Row 0 of an empty list is allowed; it is the place where Paint has the owner draw the
      // focus.
      if (!s->list.Valid(i) && !(i == 0 && s->list.Count() == 0)) return LB_ERR;
      if (lParam) *reinterpret_cast<Rect*>(lParam) = ItemRect(h, *s, i);
      return 1;
    }
    case LB_GETITEMHEIGHT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if ((StyleOf(h) & LBS_OWNERDRAWVARIABLE) && s->list.Valid(i) && s->list.items[i].height > 0)
        return s->list.items[i].height;
      return s->itemHeight;
    }
    case LB_SETITEMHEIGHT: {
      int height = LOWORD(static_cast<uintptr_t>(lParam));
      // Heights from 1 to 255 are accepted. Refusing 0 keeps the pixel-to-row divisions
      // meaningful.
      if (height <= 0 || height > 255) return LB_ERR;
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if ((StyleOf(h) & LBS_OWNERDRAWVARIABLE) && s->list.Valid(i)) {
        s->list.items[i].height = height;
      } else {
        s->itemHeight = height;
      }
      InvalidateRect(h, nullptr, true);
      return 0;
    }
    case LB_SETCARETINDEX: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return LB_ERR;
      s->caret = i;
      if (mode == Mode::kSingle) s->cur = i;
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kSelection);
      return 0;
    }
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETANCHORINDEX: s->anchor = static_cast<int>(static_cast<intptr_t>(wParam)); return 0;
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETHORIZONTALEXTENT: s->hExtent = static_cast<int>(wParam); return 0;
    case LB_GETHORIZONTALEXTENT: return s->hExtent;
    case LB_SETCOLUMNWIDTH:
    case LB_SETTABSTOPS: return 1;
    case LB_INITSTORAGE:
      // Reserves room on top of the present items without changing the count, and the resulting
      // capacity is returned.
      s->list.items.reserve(s->list.items.size() + wParam);
      return static_cast<LResult>(s->list.items.capacity());
    case LB_SETCOUNT: {
      // Setting a bare count makes sense just for lists that hold no data of their own, so other
      // styles are refused.
      if (!(StyleOf(h) & LBS_NODATA)) return LB_ERR;
      s->list.items.resize(wParam);
      InvalidateRect(h, nullptr, true);
      RowsChanged(h, 0, static_cast<int>(wParam) - 1, static_cast<int>(wParam));
      return 0;
    }
    case LB_ITEMFROMPOINT: {
      Point p = PointOf(lParam);
      // With top 4 and height 13, y = 30 gives 4 + 2 = row 6.
      int i = s->top + (s->itemHeight > 0 ? p.y / s->itemHeight : 0);
      bool outside = !ClientRect(h).Contains(p) || !s->list.Valid(i);
      // The nearest valid row is returned in the low word even for a point outside, and the high
      // word tells the caller that it was outside. An empty list gives 0 with the flag set.
      i = std::clamp(i, 0, std::max(0, s->list.Count() - 1));
      return MAKELRESULT(static_cast<uint16_t>(i), outside ? 1 : 0);
    }
    // Selects by index instead of by mouse position, with MK_ flags in lParam. It takes the same
    // route as a click, so focus, selection rules and LBN_SELCHANGE behave alike.
    case kPickItemMessage: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return LB_ERR;
      if (GetFocus() != h) SetFocus(h);
      UserSelect(h, *s, i, static_cast<uint32_t>(lParam));
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // Focus is taken before the selection changes, so the parent receives LBN_SETFOCUS ahead of
      // LBN_SELCHANGE.
      if (GetFocus() != h) SetFocus(h);
      Point p = PointOf(lParam);
      int i = s->top + (s->itemHeight > 0 ? p.y / s->itemHeight : 0);
      if (s->list.Valid(i)) UserSelect(h, *s, i, static_cast<uint32_t>(wParam));
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      Point p = PointOf(lParam);
      int i = s->top + (s->itemHeight > 0 ? p.y / s->itemHeight : 0);
      if (s->list.Valid(i) && (StyleOf(h) & LBS_NOTIFY)) Command(h, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      int delta = static_cast<int16_t>(HIWORD(wParam));
      // Each full notch of 120 moves three rows: a delta of 240 lowers top by 6, and -120 raises
      // it by 3. The upper bound leaves the last page filled, or is 0 when everything fits.
      int top = std::clamp(s->top - delta / 120 * 3, 0, std::max(0, s->list.Count() - RowsPerPage(h, *s)));
      if (top != s->top) {
        s->top = top;
        InvalidateRect(h, nullptr, true);
        ChangedControl(h, ControlChange::kScroll);
      }
      return 0;
    }
    case WM_VSCROLL: {
      int rows = RowsPerPage(h, *s), top = s->top;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= rows; break;
        case SB_PAGEDOWN: top += rows; break;
        case SB_TOP: top = 0; break;
        // Deliberately past the end; the clamp below turns it into the start of the last full
        // page.
        case SB_BOTTOM: top = s->list.Count(); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = HIWORD(wParam); break;
        default: break;
      }
      top = std::clamp(top, 0, std::max(0, s->list.Count() - rows));
      if (top != s->top) {
        s->top = top;
        InvalidateRect(h, nullptr, true);
        ChangedControl(h, ControlChange::kScroll);
      }
      return 0;
    }
    case WM_KEYDOWN: KeyDown(h, *s, static_cast<uint32_t>(wParam)); return 0;
    case WM_CHAR: {
      char c = static_cast<char>(wParam);
      if (!s->list.hasStrings) {
        if (StyleOf(h) & LBS_WANTKEYBOARDINPUT) {
          LResult r = SendMessage(ParentOf(h), WM_CHARTOITEM, MAKEWPARAM(static_cast<uint8_t>(c), static_cast<uint16_t>(std::max(s->caret, 0))), static_cast<LParam>(h));
          // A negative answer selects nothing, so the parent can consume the character.
          if (r >= 0) UserSelect(h, *s, static_cast<int>(r), 0);
        }
        return 0;
      }
      // Control characters such as Enter, Tab and Escape also arrive here and must not start a
      // search.
      if (static_cast<unsigned char>(c) < 32) return 0;
      int i = s->list.Find(s->caret, std::string(1, c), false);
      if (i >= 0) UserSelect(h, *s, i, 0);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s->focused = true;
      // Gives the focus mark a row to sit on. In single mode the caret stays unset, so the first
      // Down key lands on row 0.
      if (s->caret < 0 && s->list.Count() > 0 && mode != Mode::kSingle) s->caret = 0;
      // Uses row 0 when there is no caret, so the focus mark of an empty owner-drawn list is
      // repainted too.
      InvalidateItem(h, *s, std::max(s->caret, 0));
      Command(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateItem(h, *s, std::max(s->caret, 0));
      Command(h, LBN_KILLFOCUS);
      return 0;
    case WM_DESTROY:
      // The owner is told about the remaining items, as in Reset, so it can release what their
      // data refers to. The repaint and row reports are left out because the window is going away.
      if (OwnerDrawn(h))
        for (int i = s->list.Count() - 1; i >= 0; --i) SendDeleteItem(ParentOf(h), h, ODT_LISTBOX, i, s->list.items[i].data);
      s->list.items.clear();
      return 0;
    case WM_PAINT: Paint(h, *s); return 0;
    // Paint fills the update area itself, so erasing beforehand would just add flicker.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace platform::detail
