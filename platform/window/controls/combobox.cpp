// Combo boxes: drop-down lists, drop-downs with an edit field and simple
// combos; sorted, owner-drawn, item data. The dropped list is part of the
// control: its rows lie below the field, so a click there picks an item.
#include <cctype>
#include <cstring>

#include "platform/window/controls/owner_draw.h"
#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/detail/list_items.h"

namespace platform::detail {

// Stores the text without sending WM_SETTEXT. Going through that message would re-enter
// ComboBoxProc, which itself calls SetText and SelectIndex.
void StoreWindowText(Hwnd hwnd, std::string_view text);

namespace {

struct ComboState : ControlData {
  ListItems list;
  // Index of the selected item, or -1 for none. Insertions and deletions shift it so that it stays
  // with the same item.
  int cur = -1;
  int hot = -1;  // highlighted row of the dropped list
  bool dropped = false;
  // Measured from the top of the field, so it includes fieldHeight as well as the rows.
  int droppedHeight = 100;
  int droppedWidth = 0;
  int fieldHeight = 21;
  int itemHeight = 13;
  // First row shown in the list.
  int top = 0;
  bool extendedUi = false;
  bool focused = false;
  size_t limit = 0x7FFFFFFE;
  // Ends of the field's text selection. They may be in either order, and EditChar sorts them
  // before use.
  uint32_t editStart = 0, editEnd = 0;
  // True between the press that opened the list and its release, so that this release does not
  // also pick a row.
  bool clickOpened = false;
};

// The low two style bits form a number and not flags, so the kinds must be compared for equality.
uint32_t ComboKind(Hwnd h) { return StyleOf(h) & 0x03; }
bool IsList(Hwnd h) { return ComboKind(h) == CBS_DROPDOWNLIST; }
bool OwnerDrawn(Hwnd h) { return (StyleOf(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

int ListRows(const ComboState& s) {
  // Whole rows that fit under the field, never fewer than one. The defaults give (100 - 21) / 13 =
  // 6.
  return std::max(1, (s.droppedHeight - s.fieldHeight) / std::max(1, s.itemHeight));
}

void SetText(Hwnd h, std::string_view text) { StoreWindowText(h, text); }

// The single place where selection, field text and scroll position change together. It tells the
// parent nothing; paths for user input send CBN_SELCHANGE themselves. An invalid index clears the
// selection.
void SelectIndex(Hwnd h, ComboState& s, int index) {
  s.cur = s.list.Valid(index) ? index : -1;
  SetText(h, s.cur >= 0 && s.list.hasStrings ? s.list.items[s.cur].text : std::string());
  // Selects the whole new text, so the next typed character replaces it.
  s.editStart = 0;
  s.editEnd = static_cast<uint32_t>(GetWindowTextLength(h));
  if (s.cur >= 0) {
    int rows = ListRows(s);
    if (s.cur < s.top) s.top = s.cur;
    // Scrolls just far enough to show the row last: with 6 rows, top 0 and item 8, top becomes 3
    // and rows 3 to 8 are visible.
    if (s.cur >= s.top + rows) s.top = s.cur - rows + 1;
  }
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kSelection);
}

// Opens or closes the list with its notifications. endCode says how a closing ended and goes out
// before CBN_CLOSEUP; 0 leaves it out.
void Drop(Hwnd h, ComboState& s, bool drop, uint32_t endCode) {
  // A simple combo's list is permanently open, and a repeated request must not send the
  // notifications twice.
  if (ComboKind(h) == CBS_SIMPLE || s.dropped == drop) return;
  if (drop) {
    // Sent before the list opens so the parent can still fill it or change the selection; the
    // highlight is taken from s.cur only afterwards.
    Command(h, CBN_DROPDOWN);
    s.dropped = true;
    s.hot = s.cur;
    SetCapture(h);
  } else {
    // Cleared before capture and notifications. A handler that moves the focus causes
    // WM_KILLFOCUS, which must then find the list already closed.
    s.dropped = false;
    if (GetCapture() == h) ReleaseCapture();
    if (endCode) Command(h, endCode);
    Command(h, CBN_CLOSEUP);
  }
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kDropDown);
}

// A person's choice of an item.
void UserPick(Hwnd h, ComboState& s, int index) {
  if (!s.list.Valid(index)) return;
  // Compared before SelectIndex overwrites s.cur. Picking the current item again sends no
  // CBN_SELCHANGE but still ends with CBN_SELENDOK.
  bool changed = index != s.cur;
  SelectIndex(h, s, index);
  if (changed) Command(h, CBN_SELCHANGE);
  if (s.dropped) {
    Drop(h, s, false, CBN_SELENDOK);
  } else {
    Command(h, CBN_SELENDOK);
  }
}

void MeasureItems(Hwnd h, ComboState& s) {
  if (!OwnerDrawn(h)) return;
  // Asks the parent twice: item -1 is the field and item 0 stands for the list rows, which share
  // one height.
  for (int id : {-1, 0}) {
    MeasureItemStruct mis;
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = static_cast<uint32_t>(IdOf(h));
    mis.itemID = static_cast<uint32_t>(id);
    // The 6 pixels are the field's border, kept out of what the parent sees. A fieldHeight of 24
    // is offered as 18, and an answer of 20 is stored as 26.
    mis.itemHeight = static_cast<uint32_t>(id < 0 ? s.fieldHeight - 6 : s.itemHeight);
    SendMessage(ParentOf(h), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LParam>(&mis));
    if (id < 0) {
      s.fieldHeight = static_cast<int>(mis.itemHeight) + 6;
    } else {
      s.itemHeight = std::max(1, static_cast<int>(mis.itemHeight));
    }
  }
}

void DrawOwnerItem(Hwnd h, Hdc dc, int index, Rect r, uint32_t state, uint32_t action) {
  auto* s = StateOf<ComboState>(h);
  // The index is -1 when the field is drawn with nothing selected, and the data is then 0.
  const uintptr_t data = s && s->list.Valid(index) ? s->list.items[index].data : 0;
  DrawItemStruct dis = DrawItemRecord(h, ODT_COMBOBOX, index, data, dc, r, state, action);
  SendMessage(ParentOf(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
}

void Paint(Hwnd h, ComboState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  Rect client = ClientRect(h);
  SelectControlFont(h, dc);
  HBrush brush = CtlColor(h, IsList(h) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
  // Limited to fieldHeight because the client area of a simple combo can also hold the list below.
  Rect field{client.left, client.top, client.right, std::min(client.bottom, s.fieldHeight)};
  dc->FillRect(field, brush);
  Rect button{field.right - 17, field.top, field.right, field.bottom};
  dc->FillSolid(button, GetSysColor(COLOR_BTNFACE));
  dc->DrawEdge(button, EDGE_RAISED, BF_RECT);
  Rect item = field.Inflate(-3, -3);
  item.right = button.left - 1;
  // While the list is open, the highlight belongs to its hot row, so the field is not drawn as
  // selected.
  uint32_t state = ODS_COMBOBOXEDIT | (s.focused && !s.dropped ? ODS_SELECTED | ODS_FOCUS : 0) |
                   (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  if (OwnerDrawn(h)) {
    DrawOwnerItem(h, dc, s.cur, item, state, ODA_DRAWENTIRE);
  } else {
    dc->SetBkMode(TRANSPARENT);
    if (s.focused && IsList(h)) {
      dc->FillSolid(item, GetSysColor(COLOR_HIGHLIGHT));
      dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    Rect tr = item;
    // DT_NOPREFIX shows an ampersand as itself, where it would otherwise underline the next
    // letter.
    dc->DrawText(GetWindowText(h), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (s.dropped || ComboKind(h) == CBS_SIMPLE) {
    int width = std::max(s.droppedWidth, client.Width());
    int rows = ListRows(s);
    // The extra 2 pixels are the frame lines above and below the rows: field 21 and six rows of 13
    // end at 101.
    Rect frame{0, s.fieldHeight, width, s.fieldHeight + rows * s.itemHeight + 2};
    dc->FillSolid(frame, GetSysColor(COLOR_WINDOW));
    dc->FrameRect(frame, GetStockObject(BLACK_BRUSH));
    for (int i = s.top; i < s.list.Count() && i < s.top + rows; ++i) {
      Rect r{1, s.fieldHeight + 1 + (i - s.top) * s.itemHeight, width - 1,
             s.fieldHeight + 1 + (i - s.top + 1) * s.itemHeight};
      bool hot = i == s.hot;
      if (OwnerDrawn(h)) {
        DrawOwnerItem(h, dc, i, r, (hot ? ODS_SELECTED | ODS_FOCUS : 0), ODA_DRAWENTIRE);
      } else {
        dc->SetBkMode(TRANSPARENT);
        if (hot) dc->FillSolid(r, GetSysColor(COLOR_HIGHLIGHT));
        dc->SetTextColor(GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        Rect tr = r.Offset(2, 0);
        dc->DrawText(s.list.items[i].text, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
    }
  }
  EndPaint(h, &ps);
}

// The inverse of the row layout in Paint, returning -1 outside the rows. With field 21, rows of 13
// and top 0, y = 48 gives (48 - 22) / 13 = 2. Only y is examined, so x does not matter.
int RowAt(const ComboState& s, Point p) {
  if (p.y < s.fieldHeight + 1) return -1;
  int row = s.top + (p.y - s.fieldHeight - 1) / std::max(1, s.itemHeight);
  if (row >= s.top + ListRows(s)) return -1;
  return s.list.Valid(row) ? row : -1;
}

// Applies one typed character to the field. The selected item index is left as it was, even if the
// text no longer matches it.
void EditChar(Hwnd h, ComboState& s, unsigned char c) {
  std::string text = GetWindowText(h);
  // Clamped because the text may have become shorter since the selection was stored.
  uint32_t a = std::min<uint32_t>(std::min(s.editStart, s.editEnd), static_cast<uint32_t>(text.size()));
  uint32_t b = std::min<uint32_t>(std::max(s.editStart, s.editEnd), static_cast<uint32_t>(text.size()));
  if (c == '\b') {
    // Backspace removes the selection or, without one, the character before the caret; at position
    // 0 nothing is erased.
    if (a == b && a > 0) --a;
    text.erase(a, b - a);
  } else {
    if (c < 32) return;
    if (StyleOf(h) & CBS_UPPERCASE) c = static_cast<unsigned char>(std::toupper(c));
    if (StyleOf(h) & CBS_LOWERCASE) c = static_cast<unsigned char>(std::tolower(c));
    // Checks the length after replacement: "abc" with one character selected stays at 3, so it
    // still fits a limit of 3.
    if (text.size() - (b - a) + 1 > s.limit) return;
    text.replace(a, b - a, 1, static_cast<char>(c));
    ++a;
  }
  s.editStart = s.editEnd = a;
  // The parent hears CBN_EDITUPDATE while the old text is still stored, and CBN_EDITCHANGE once
  // the new text can be read.
  Command(h, CBN_EDITUPDATE);
  SetText(h, text);
  Command(h, CBN_EDITCHANGE);
  InvalidateRect(h, nullptr, false);
}

}  // namespace

LResult ComboBoxProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<ComboState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CreateStruct*>(lParam);
      uint32_t style = StyleOf(h);
      s->list.ctlType = ODT_COMBOBOX;
      s->list.ownerDraw = OwnerDrawn(h);
      // An owner-drawn combo without CBS_HASSTRINGS keeps only a value per item, which changes
      // what adding, searching and reading text mean.
      s->list.hasStrings = !s->list.ownerDraw || (style & CBS_HASSTRINGS);
      s->list.sorted = (style & CBS_SORT) != 0;
      TextMetric tm = MetricsOf(h);
      s->itemHeight = tm.tmHeight;
      s->fieldHeight = tm.tmHeight + 8;
      // Runs after the font-based heights are set, because those are the defaults offered to the
      // parent.
      MeasureItems(h, *s);
      // Taken from the creation height before the window is shrunk to its field, and raised if
      // needed to leave room for one row.
      s->droppedHeight = std::max(cs ? cs->cy : 0, s->fieldHeight + s->itemHeight);
      // The window is the field; the template's height is the dropped list's.
      if (ComboKind(h) != CBS_SIMPLE)
        SetWindowPos(h, 0, 0, 0, cs ? cs->cx : 100, s->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETFONT: {
      // The font must be stored first so that MetricsOf measures the new one.
      LResult r = DefWindowProc(h, m, wParam, lParam);
      // Owner-drawn heights came from the parent and are not replaced by font metrics.
      if (!OwnerDrawn(h)) {
        TextMetric tm = MetricsOf(h);
        s->itemHeight = tm.tmHeight;
        s->fieldHeight = tm.tmHeight + 8;
        if (ComboKind(h) != CBS_SIMPLE) {
          Rect r2 = WindowRect(h);
          SetWindowPos(h, 0, 0, 0, r2.Width(), s->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      return r;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const int at = s->list.InsertFromMessage(m == CB_ADDSTRING, wParam, lParam, ParentOf(h), h);
      if (at < 0) return CB_ERR;
      // Keeps the selection on the same item: with cur 2, an insertion at 1 moves it to 3. With no
      // selection, -1 is below any index and stays.
      if (s->cur >= at) ++s->cur;
      InvalidateRect(h, nullptr, true);
      RowsChanged(h, at, s->list.Count() - 1, s->list.Count());
      return at;
    }
    case CB_DELETESTRING: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return CB_ERR;
      // Sent before the erase, while the index and its data still describe the item.
      if (OwnerDrawn(h)) SendDeleteItem(ParentOf(h), h, ODT_COMBOBOX, i, s->list.items[i].data);
      s->list.items.erase(s->list.items.begin() + i);
      if (s->cur == i) {
        s->cur = -1;
        // Only a drop-down list clears its text here; an editable field keeps what it shows.
        if (IsList(h)) SetText(h, "");
      } else if (s->cur > i) {
        --s->cur;
      }
      InvalidateRect(h, nullptr, true);
      RowsChanged(h, i, s->list.Count(), s->list.Count());
      return s->list.Count();
    }
    case CB_RESETCONTENT:
      // Owners are told about the items before these are cleared, so they can free what the data
      // refers to.
      if (OwnerDrawn(h))
        for (int i = s->list.Count() - 1; i >= 0; --i) SendDeleteItem(ParentOf(h), h, ODT_COMBOBOX, i, s->list.items[i].data);
      s->list.items.clear();
      s->cur = -1;
      s->top = 0;
      SetText(h, "");
      InvalidateRect(h, nullptr, true);
      // The range 0 to -1 is empty: no rows remain.
      RowsChanged(h, 0, -1, 0);
      return CB_OKAY;
    case CB_GETCOUNT: return s->list.Count();
    case CB_GETCURSEL: return s->cur;
    case CB_SETCURSEL: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      SelectIndex(h, *s, i);
      // CB_ERR here does not mean nothing happened: an index out of range, such as -1, has just
      // cleared the selection.
      return s->list.Valid(i) ? i : CB_ERR;
    }
    case CB_GETLBTEXT:
      if (!s->list.Valid(static_cast<intptr_t>(wParam))) return CB_ERR;
      return s->list.CopyText(static_cast<int>(static_cast<intptr_t>(wParam)), reinterpret_cast<char*>(lParam));
    case CB_GETLBTEXTLEN:
      if (!s->list.Valid(static_cast<intptr_t>(wParam))) return CB_ERR;
      return s->list.TextLength(static_cast<int>(static_cast<intptr_t>(wParam)));
    case CB_GETITEMDATA: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      return s->list.Valid(i) ? static_cast<LResult>(s->list.items[i].data) : CB_ERR;
    }
    case CB_SETITEMDATA: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return CB_ERR;
      s->list.items[i].data = static_cast<uintptr_t>(lParam);
      InvalidateRect(h, nullptr, true);
      return CB_OKAY;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      std::string_view text;
      uintptr_t data = static_cast<uintptr_t>(lParam);
      if (s->list.hasStrings) {
        text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      } else {
        // Without strings, the search key is the raw bytes of the value itself. The view points at
        // the local variable, so it is good only within this case.
        text = std::string_view(reinterpret_cast<const char*>(&data), sizeof data);
      }
      return s->list.Find(static_cast<int>(static_cast<intptr_t>(wParam)), text, m == CB_FINDSTRINGEXACT);
    }
    case CB_SELECTSTRING: {
      std::string_view text = lParam && s->list.hasStrings ? reinterpret_cast<const char*>(lParam) : "";
      int i = s->list.Find(static_cast<int>(static_cast<intptr_t>(wParam)), text, false);
      if (i < 0) return CB_ERR;
      SelectIndex(h, *s, i);
      return i;
    }
    // Closing by message counts as a cancel; opening needs no end code.
    case CB_SHOWDROPDOWN: Drop(h, *s, wParam != 0, wParam ? 0 : CBN_SELENDCANCEL); return 1;
    case CB_GETDROPPEDSTATE: return s->dropped ? 1 : 0;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      // droppedHeight already includes the field, so the rectangle runs from the window's top and
      // covers both field and list.
      Rect w = WindowRect(h);
      *reinterpret_cast<Rect*>(lParam) = {w.left, w.top, w.left + std::max(s->droppedWidth, w.Width()), w.top + s->droppedHeight};
      return CB_OKAY;
    }
    case CB_SETITEMHEIGHT: {
      int height = static_cast<int>(lParam);
      if (height <= 0 || height > 255) return CB_ERR;
      // -1 means the field. Any other index sets the one height that all rows share, so which row
      // was named makes no difference.
      if (static_cast<intptr_t>(wParam) == -1) {
        s->fieldHeight = height + 6;
        Rect w = WindowRect(h);
        SetWindowPos(h, 0, 0, 0, w.Width(), s->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        s->itemHeight = height;
      }
      InvalidateRect(h, nullptr, true);
      return CB_OKAY;
    }
    // Takes off the 6 border pixels that setting adds: a field height set as 20 is stored as 26
    // and read back as 20.
    case CB_GETITEMHEIGHT: return static_cast<intptr_t>(wParam) == -1 ? s->fieldHeight - 6 : s->itemHeight;
    case CB_SETEXTENDEDUI: s->extendedUi = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s->extendedUi ? 1 : 0;
    // A limit of 0 removes the restriction by restoring the default maximum.
    case CB_LIMITTEXT: s->limit = wParam ? wParam : 0x7FFFFFFE; return 1;
    case CB_GETEDITSEL:
      if (wParam) *reinterpret_cast<uint32_t*>(wParam) = s->editStart;
      if (lParam) *reinterpret_cast<uint32_t*>(lParam) = s->editEnd;
      // The return value holds only the low 16 bits of each end; positions above 65535 need the
      // pointers.
      return static_cast<LResult>(MAKELONG(static_cast<uint16_t>(s->editStart), static_cast<uint16_t>(s->editEnd)));
    case CB_SETEDITSEL: {
      if (IsList(h)) return CB_ERR;
      // Read as signed 16-bit values so that -1 can mean the end of the text: 0 and -1 select
      // everything.
      int a = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
      int b = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
      uint32_t len = static_cast<uint32_t>(GetWindowTextLength(h));
      s->editStart = a < 0 ? len : std::min<uint32_t>(static_cast<uint32_t>(a), len);
      s->editEnd = b < 0 ? len : std::min<uint32_t>(static_cast<uint32_t>(b), len);
      return 1;
    }
    case CB_GETTOPINDEX: return s->top;
    case CB_SETTOPINDEX: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (!s->list.Valid(i)) return CB_ERR;
      s->top = i;
      InvalidateRect(h, nullptr, true);
      return 0;
    }
    case CB_SETDROPPEDWIDTH: s->droppedWidth = static_cast<int>(wParam); return s->droppedWidth;
    case CB_GETDROPPEDWIDTH: return std::max(s->droppedWidth, WindowRect(h).Width());
    case CB_SETHORIZONTALEXTENT:
    case CB_GETHORIZONTALEXTENT: return 0;
    case CB_INITSTORAGE:
      // wParam counts additional items, so it is added to those already present.
      s->list.items.reserve(s->list.items.size() + wParam);
      return static_cast<LResult>(s->list.items.capacity());
    case WM_SETTEXT: {
      std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (IsList(h)) {
        // A drop-down list can only show one of its items, so text without an exact match is
        // refused and the selection stays.
        int i = s->list.hasStrings ? s->list.Find(-1, text, true) : -1;
        if (i < 0) return CB_ERR;
        SelectIndex(h, *s, i);
        return 1;
      }
      SetText(h, text);
      // An editable combo takes any text; the selection follows it to an exact match or becomes
      // -1.
      s->cur = s->list.hasStrings ? s->list.Find(-1, text, true) : -1;
      InvalidateRect(h, nullptr, true);
      return 1;
    }
    case kPickItemMessage:
      if (GetFocus() != h) SetFocus(h);
      // Handled as a user's choice, so unlike CB_SETCURSEL it sends the selection notifications
      // and closes an open list.
      UserPick(h, *s, static_cast<int>(static_cast<intptr_t>(wParam)));
      return 0;
    case WM_LBUTTONDOWN: {
      Point p = PointOf(lParam);
      if (GetFocus() != h) SetFocus(h);
      if (s->dropped) {
        // Capture is held while the list is open, so presses outside the control arrive here too;
        // one that hits no row closes the list.
        int row = RowAt(*s, p);
        if (row >= 0) {
          UserPick(h, *s, row);
        } else if (p.y >= s->fieldHeight || p.x < 0 || p.x >= ClientRect(h).Width() || p.y < 0) {
          Drop(h, *s, false, CBN_SELENDCANCEL);
        } else {
          Drop(h, *s, false, CBN_SELENDCANCEL);
        }
        s->clickOpened = false;
      } else if (ComboKind(h) != CBS_SIMPLE) {
        Drop(h, *s, true, 0);
        // Marks the coming release as part of the opening click, which leaves the list open.
        s->clickOpened = true;
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      Point p = PointOf(lParam);
      // Picks on release only when the list was already open before this press, for instance after
      // opening it from the keyboard.
      if (s->dropped && !s->clickOpened) {
        int row = RowAt(*s, p);
        if (row >= 0) UserPick(h, *s, row);
      }
      s->clickOpened = false;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dropped) {
        int row = RowAt(*s, PointOf(lParam));
        // Leaving the rows keeps the last highlight, so Enter still has a row to take.
        if (row >= 0 && row != s->hot) {
          s->hot = row;
          InvalidateRect(h, nullptr, false);
        }
      }
      return 0;
    case WM_KEYDOWN: {
      uint32_t vk = static_cast<uint32_t>(wParam);
      if (vk == VK_F4) {
        // F4 toggles the list, and closing this way accepts the selection.
        Drop(h, *s, !s->dropped, s->dropped ? CBN_SELENDOK : 0);
        return 0;
      }
      if (s->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        // Arrow keys select as they move, so the highlight differs from the selection mainly after
        // mouse movement; Enter then takes the hovered row.
        if (vk == VK_RETURN && s->hot >= 0 && s->hot != s->cur) {
          SelectIndex(h, *s, s->hot);
          Command(h, CBN_SELCHANGE);
        }
        Drop(h, *s, false, vk == VK_RETURN ? CBN_SELENDOK : CBN_SELENDCANCEL);
        return 0;
      }
      // GetKeyState is negative while the key is held, so this is Alt+Down, or plain Down in the
      // extended interface.
      if (vk == VK_DOWN && !s->dropped && (s->extendedUi || GetKeyState(VK_MENU) < 0)) {
        Drop(h, *s, true, 0);
        return 0;
      }
      int n = s->list.Count();
      if (n == 0) return 0;
      // An open list moves from its highlighted row, which the mouse may have changed.
      int at = s->dropped ? s->hot : s->cur;
      int target = at;
      switch (vk) {
        case VK_UP: target = at - 1; break;
        case VK_DOWN: target = at + 1; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = n - 1; break;
        case VK_PRIOR: target = at - ListRows(*s); break;
        case VK_NEXT: target = at + ListRows(*s); break;
        default: return 0;
      }
      // Keeps steps past either end inside the list: 5 items, row 3 and a page of 6 give 9, cut to
      // 4. From no selection, Down gives 0 and Up gives -2, cut to 0.
      target = std::clamp(target, 0, n - 1);
      if (target != s->cur) {
        SelectIndex(h, *s, target);
        s->hot = target;
        Command(h, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_CHAR: {
      unsigned char c = static_cast<unsigned char>(wParam);
      if (!IsList(h)) {
        EditChar(h, *s, c);
        return 0;
      }
      if (c < 32 || !s->list.hasStrings) return 0;
      // A drop-down list has no editing, so a typed character becomes a prefix search that is
      // given the current item as its starting point.
      int i = s->list.Find(s->cur, std::string(1, static_cast<char>(c)), false);
      if (i >= 0 && i != s->cur) {
        SelectIndex(h, *s, i);
        Command(h, CBN_SELCHANGE);
      }
      return 0;
    }
    // While open, the list claims all keys, so that Enter and Escape close it and do not reach the
    // dialog's default or cancel button.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(h, nullptr, false);
      Command(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Closing comes first, so the parent sees the cancel and CBN_CLOSEUP before CBN_KILLFOCUS.
      if (s->dropped) Drop(h, *s, false, CBN_SELENDCANCEL);
      InvalidateRect(h, nullptr, false);
      Command(h, CBN_KILLFOCUS);
      return 0;
    case WM_CAPTURECHANGED:
      return 0;
    case WM_DESTROY:
      // Items still present at destruction are announced like deleted ones, giving the owner its
      // last chance to release their data.
      if (OwnerDrawn(h))
        for (int i = s->list.Count() - 1; i >= 0; --i) SendDeleteItem(ParentOf(h), h, ODT_COMBOBOX, i, s->list.items[i].data);
      s->list.items.clear();
      return 0;
    case WM_PAINT: Paint(h, *s); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace platform::detail
