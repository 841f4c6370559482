// Status bar, progress bar, tab control, scroll bar and up-down controls.
#include "platform/window/controls/bars.h"

#include <cstring>

#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"

namespace platform {
namespace detail {
namespace {

// ---- Status bar -----------------------------------------------------------------

struct StatusPart {
  // Holds up to three pieces separated by tab characters; PaintStatus splits them when it draws.
  std::string text;
  // The SBT_ bits from bits 8 to 15 of the SB_SETTEXT wParam. They pick the border style and
  // decide whether the parent draws the part.
  uint32_t flags = 0;
  std::string tip;
  HIcon icon = 0;
};

// State of one status bar. edges and parts must keep the same length, because PartRect indexes
// edges with a part number checked against parts. The initial single part with edge -1 covers the
// whole bar.
struct StatusState : ControlData {
  // Right edge of each part in client pixels; a negative value means the right end of the client
  // area.
  std::vector<int> edges{-1};
  std::vector<StatusPart> parts{StatusPart{}};
  // While true, PaintStatus draws simplePart across the whole bar; the normal parts keep their
  // contents and come back when it is cleared.
  bool simple = false;
  StatusPart simplePart;
  int minHeight = 0;
  // CLR_DEFAULT stands for COLOR_BTNFACE, looked up at each paint.
  ColorRef bk = CLR_DEFAULT;
};

// Font height plus 8 pixels, or the set minimum if that is larger: a 16 pixel font gives 24, and
// with a minimum of 40 the bar is 40 high.
int StatusHeight(Hwnd h, const StatusState& s) { return std::max(MetricsOf(h).tmHeight + 8, s.minHeight); }

// Fits the bar to the full width of its parent's client area, at the bottom or at the top. It is
// run on creation, on WM_SIZE and when the minimum height changes. In a parent 300 high, a bar 24
// high goes to y = 276.
void PlaceStatus(Hwnd h, StatusState& s) {
  uint32_t style = StyleOf(h);
  // With either of these styles the owner positions the bar itself, so forwarded WM_SIZE messages
  // leave it alone.
  if (style & (CCS_NORESIZE | CCS_NOPARENTALIGN)) return;
  Hwnd parent = ParentOf(h);
  if (!parent) return;
  Rect pc = ClientRect(parent);
  int height = StatusHeight(h, s);
  // The low two style bits are one alignment field, not separate flags, so they are compared as a
  // whole: CCS_BOTTOM also contains the CCS_TOP bit.
  bool top = (style & 0x3) == CCS_TOP;
  SetWindowPos(h, 0, 0, top ? 0 : pc.bottom - height, pc.Width(), height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A part starts where the one before it ends. With edges {100, 200, -1} in a bar 300 wide, part 1
// spans 100 to 200 and part 2 spans 200 to 300. The caller must have checked that part is in
// range.
Rect PartRect(Hwnd h, const StatusState& s, int part) {
  Rect c = ClientRect(h);
  int left = part == 0 ? 0 : s.edges[part - 1];
  int right = s.edges[part] < 0 ? c.right : s.edges[part];
  return {left, c.top, right, c.bottom};
}

// Draws the background and then either the simple part or each normal part, all through drawPart.
// The whole client area is filled here, which is why StatusBarProc answers WM_ERASEBKGND with 1.
void PaintStatus(Hwnd h, StatusState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  Rect c = ClientRect(h);
  SelectControlFont(h, dc);
  dc->FillSolid(c, s.bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : s.bk);
  dc->SetBkMode(TRANSPARENT);
  auto drawPart = [&](const StatusPart& p, Rect r, int index) {
    // The border comes before the owner-draw test, so an owner-drawn part still gets its edge
    // unless SBT_NOBORDERS is set.
    if (!(p.flags & SBT_NOBORDERS)) dc->DrawEdge(r, (p.flags & SBT_POPOUT) ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT);
    if (p.flags & SBT_OWNERDRAW) {
      DrawItemStruct dis;
      dis.CtlID = static_cast<uint32_t>(IdOf(h));
      dis.itemID = static_cast<uint32_t>(index);
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = 0;
      // Sent synchronously: dis lives on this stack frame and the device context is valid until
      // EndPaint, so the parent must finish drawing inside the call and keep neither pointer.
      SendMessage(ParentOf(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
      return;
    }
    // Tabs split a part's text into left, centred and right pieces.
    std::string left = p.text, centre, right;
    // "A\tB\tC" gives A at the left, B centred and C at the right; "\tB" gives centred text alone.
    // A third tab stays inside the right piece.
    size_t tab = left.find('\t');
    if (tab != std::string::npos) {
      centre = left.substr(tab + 1);
      left.resize(tab);
      size_t tab2 = centre.find('\t');
      if (tab2 != std::string::npos) {
        right = centre.substr(tab2 + 1);
        centre.resize(tab2);
      }
    }
    // Keeps the text 3 pixels away from the border on both sides.
    Rect tr = r.Inflate(-3, 0);
    dc->DrawText(left, &tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (!centre.empty()) dc->DrawText(centre, &tr, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (!right.empty()) dc->DrawText(right, &tr, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  };
  if (s.simple) {
    // An owner-drawing parent sees SB_SIMPLEID as the item number here, which tells the simple
    // text apart from part 0.
    drawPart(s.simplePart, c, SB_SIMPLEID);
  } else {
    for (size_t i = 0; i < s.parts.size(); ++i) drawPart(s.parts[i], PartRect(h, s, static_cast<int>(i)), static_cast<int>(i));
  }
  EndPaint(h, &ps);
}

// ---- Progress -------------------------------------------------------------------

struct ProgressState : ControlData {
  // SetProgress and the range messages keep pos between low and high; step is what PBM_STEPIT adds
  // and may be negative.
  int low = 0, high = 100, pos = 0, step = 10;
  ColorRef bar = CLR_DEFAULT, bk = CLR_DEFAULT;
};

// The single place where pos changes, for setting, stepping and range changes alike. It clamps,
// and does nothing more when the clamped value equals the current one, so repeated updates cause
// no repaint or change report.
void SetProgress(Hwnd h, ProgressState& s, int pos) {
  // std::clamp requires its lower bound not to exceed the upper. Taking the larger of low and high
  // meets that for a reversed range, where the position then sticks at low.
  pos = std::clamp(pos, s.low, std::max(s.low, s.high));
  if (pos == s.pos) return;
  s.pos = pos;
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kValue);
}

// ---- Tab -------------------------------------------------------------------------

struct TabItem {
  std::string text;
  int image = -1;
  LParam param = 0;
  uint32_t state = 0;
};

// State of one tab control. cur and focus are zero-based indexes into items, or -1 for none.
struct TabState : ControlData {
  std::vector<TabItem> items;
  int cur = -1;
  int focus = -1;
  HImageList images = 0;
  // Tab size set by TCM_SETITEMSIZE. Zero in a dimension means that dimension is computed from the
  // font and, for the width, the text.
  Size fixed{0, 0};
};

int TabHeight(Hwnd h, const TabState& s) { return s.fixed.cy > 0 ? s.fixed.cy : MetricsOf(h).tmHeight + 6; }

// Finds a tab by adding up the widths of those before it, starting at x = 2. Painting, hit testing
// and TCM_GETITEMRECT all use it, so a change to the layout here reaches them together. An index
// that is not found gives an empty rectangle.
Rect TabRect(Hwnd h, const TabState& s, int index) {
  TextMetric tm = MetricsOf(h);
  int x = 2;
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    // The width is estimated from the average character width without the mnemonic marker: a label
    // of 5 visible characters at 7 pixels each gives 5 * 7 + 12 = 47.
    int w = s.fixed.cx > 0 ? s.fixed.cx : static_cast<int>(WithoutMnemonic(s.items[i].text).size()) * tm.tmAveCharWidth + 12;
    if (i == index) return {x, 0, x + w, TabHeight(h, s)};
    x += w;
  }
  return {};
}

// A person's choice of a tab: TCN_SELCHANGING may refuse it.
void UserSelectTab(Hwnd h, TabState& s, int index) {
  // Out-of-range indexes are ignored here, so the arrow keys can pass cur - 1 or cur + 1
  // unchecked. Choosing the current tab again sends no notifications.
  if (index < 0 || index >= static_cast<int>(s.items.size()) || index == s.cur) return;
  NmHdr hdr;
  // A nonzero answer from the parent vetoes the change, so this must come before cur is touched.
  // The parent can still read the old selection with TCM_GETCURSEL at this point.
  if (NotifyParent(h, TCN_SELCHANGING, hdr)) return;
  s.cur = s.focus = index;
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kSelection);
  NmHdr done;
  // Sent after cur is updated, so a parent that asks for the selection in its handler gets the new
  // tab.
  NotifyParent(h, TCN_SELCHANGE, done);
}

void PaintTab(Hwnd h, TabState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  Rect c = ClientRect(h);
  SelectControlFont(h, dc);
  dc->FillSolid(c, GetSysColor(COLOR_BTNFACE));
  int th = TabHeight(h, s);
  // The page frame starts at the bottom of the tab row and fills the rest of the client area.
  dc->DrawEdge({c.left, th, c.right, c.bottom}, EDGE_RAISED, BF_RECT);
  dc->SetBkMode(TRANSPARENT);
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    Rect r = TabRect(h, s, i);
    // The selected tab is drawn 2 pixels wider on each side. This affects painting alone; hit
    // testing keeps the plain TabRect.
    if (i == s.cur) r = r.Inflate(2, 0);
    // The bottom edge is left out so that the tab joins the page frame below it.
    dc->DrawEdge(r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    Rect tr = r;
    dc->DrawText(s.items[i].text, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  EndPaint(h, &ps);
}

// ---- Scroll bar control --------------------------------------------------------

struct ScrollState : ControlData {
  int min = 0, max = 100, page = 0, pos = 0, track = 0;
  bool enabled = true;
};

// Reports a scroll action to the parent with the control's handle in lParam, which tells it from
// the parent's own scroll bars. The control does not move its own position; the parent does that
// in answer. pos is cut to 16 bits by the message format.
void SendScroll(Hwnd h, uint32_t code, int pos) {
  bool vertical = (StyleOf(h) & SBS_VERT) != 0;
  SendMessage(ParentOf(h), vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<uint16_t>(code), static_cast<uint16_t>(pos)),
              static_cast<LParam>(h));
}

// ---- Up-down ---------------------------------------------------------------------

struct UpDownState : ControlData {
  // Low is above high by default, as in the system control, so the up half lowers the value until
  // UDM_SETRANGE gives an ascending range.
  int low = 100, high = 0, pos = 0;
  Hwnd buddy = 0;
};

// Brings pos into the range, writes it to the buddy window if UDS_SETBUDDYINT is set, and reports
// the change. It sends nothing to the parent, so setting a position from code raises no
// UDN_DELTAPOS.
void SetUpDownPos(Hwnd h, UpDownState& s, int pos) {
  // The range may be given in either direction, so the bounds are sorted before comparing.
  int lo = std::min(s.low, s.high), hi = std::max(s.low, s.high);
  if (StyleOf(h) & UDS_WRAP) {
    // With a range of 0 to 100, 101 wraps to 0 and -1 wraps to 100. An overshoot lands on the
    // opposite end whatever its size; without UDS_WRAP the clamp below stops it at the near end.
    if (pos > hi) pos = lo;
    if (pos < lo) pos = hi;
  }
  s.pos = std::clamp(pos, lo, hi);
  if (s.buddy && (StyleOf(h) & UDS_SETBUDDYINT)) SetWindowText(s.buddy, std::to_string(s.pos));
  ChangedControl(h, ControlChange::kValue);
}

}  // namespace

// Handles the messages of a status bar. Part messages check the part number before touching parts;
// text and layout changes invalidate the window, and the drawing itself happens in WM_PAINT.
LResult StatusBarProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<StatusState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_CREATE: PlaceStatus(h, *s); return 0;
    case WM_SIZE: {
      // The owner forwards its WM_SIZE so the bar follows the bottom edge.
      PlaceStatus(h, *s);
      return 0;
    }
    case SB_SETPARTS: {
      auto* edges = reinterpret_cast<const int*>(lParam);
      // The limit of 256 matches the 8 bits that SB_SETTEXT and SB_GETTEXT have for a part number.
      if (!edges || wParam == 0 || wParam > 256) return 0;
      s->edges.assign(edges, edges + wParam);
      // Resized together with edges. Parts that remain keep their text, flags and icon, added ones
      // start empty and surplus ones are dropped.
      s->parts.resize(wParam);
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kItems);
      return 1;
    }
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<int*>(lParam);
      if (out)
        for (size_t i = 0; i < std::min(static_cast<size_t>(wParam), s->edges.size()); ++i) out[i] = s->edges[i];
      // Returns the full count even when the pointer is null or the buffer holds fewer, so a
      // caller can ask for the size first, as StatusBar::Parts does.
      return static_cast<LResult>(s->edges.size());
    }
    case SB_SETTEXT:
    case WM_SETTEXT: {
      // wParam packs the part into the low byte and the drawing flags into the next one: 0x0102
      // means part 2 with flag 0x0100. WM_SETTEXT has no such packing and goes to part 0 without
      // flags.
      int part = m == WM_SETTEXT ? 0 : static_cast<int>(wParam & 0xFF);
      uint32_t flags = m == WM_SETTEXT ? 0 : static_cast<uint32_t>(wParam & 0xFF00);
      StatusPart* p = part == SB_SIMPLEID ? &s->simplePart
                      : (part < static_cast<int>(s->parts.size()) ? &s->parts[part] : nullptr);
      if (!p) return 0;
      // For an owner-drawn part lParam is the caller's own value rather than a string, so it must
      // not be read as text.
      p->text = (flags & SBT_OWNERDRAW) || !lParam ? std::string() : std::string(reinterpret_cast<const char*>(lParam));
      p->flags = flags;
      if (part == 0 && m == SB_SETTEXT) {
        auto w = Find(h);
        // The window record is shared, so its text is changed under the global mutex; the
        // control's own state in s is not covered by it.
        std::lock_guard lock(D().mutex);
        w->text = p->text;
      }
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kItems);
      return 1;
    }
    case SB_GETTEXT:
    case WM_GETTEXT: {
      int part = m == WM_GETTEXT ? 0 : static_cast<int>(wParam & 0xFF);
      if (part >= static_cast<int>(s->parts.size())) return 0;
      const StatusPart& p = s->parts[part];
      char* out = reinterpret_cast<char*>(lParam);
      if (m == WM_GETTEXT) return CopyOut(p.text, out, wParam);
      // SB_GETTEXT carries no buffer size, so the caller's buffer must hold the text plus its NUL.
      // Ask SB_GETTEXTLENGTH first; WM_GETTEXT passes a size and takes the bounded path above.
      if (out) std::memcpy(out, p.text.c_str(), p.text.size() + 1);
      // The low word is the length and the high word the drawing flags, so callers must take
      // LOWORD before using the result as a length.
      return MAKELRESULT(static_cast<uint16_t>(p.text.size()), static_cast<uint16_t>(p.flags));
    }
    case SB_GETTEXTLENGTH:
    case WM_GETTEXTLENGTH: {
      int part = m == WM_GETTEXTLENGTH ? 0 : static_cast<int>(wParam & 0xFF);
      if (part >= static_cast<int>(s->parts.size())) return 0;
      const StatusPart& p = s->parts[part];
      return m == WM_GETTEXTLENGTH ? static_cast<LResult>(p.text.size())
                                   : MAKELRESULT(static_cast<uint16_t>(p.text.size()), static_cast<uint16_t>(p.flags));
    }
    case SB_SIMPLE: s->simple = wParam != 0; InvalidateRect(h, nullptr, true); ChangedControl(h, ControlChange::kItems); return 0;
    case SB_ISSIMPLE: return s->simple ? 1 : 0;
    case SB_GETRECT: {
      int part = static_cast<int>(wParam);
      if (part < 0 || part >= static_cast<int>(s->parts.size()) || !lParam) return 0;
      *reinterpret_cast<Rect*>(lParam) = PartRect(h, *s, part);
      return 1;
    }
    case SB_SETMINHEIGHT: s->minHeight = static_cast<int>(wParam); PlaceStatus(h, *s); return 0;
    case SB_GETBORDERS: {
      auto* b = reinterpret_cast<int*>(lParam);
      if (!b) return 0;
      // The caller's array must have room for three ints.
      b[0] = 0;
      b[1] = 2;
      b[2] = 2;
      return 1;
    }
    case SB_SETICON: {
      int part = static_cast<int>(wParam);
      if (part < 0 || part >= static_cast<int>(s->parts.size())) return 0;
      s->parts[part].icon = static_cast<HIcon>(lParam);
      InvalidateRect(h, nullptr, true);
      return 1;
    }
    case SB_GETICON: {
      int part = static_cast<int>(wParam);
      return part >= 0 && part < static_cast<int>(s->parts.size()) ? static_cast<LResult>(s->parts[part].icon) : 0;
    }
    case SB_SETTIPTEXT: {
      int part = static_cast<int>(wParam);
      if (part >= 0 && part < static_cast<int>(s->parts.size()) && lParam) s->parts[part].tip = reinterpret_cast<const char*>(lParam);
      return 0;
    }
    case SB_GETTIPTEXT: {
      // The part is in the low word and the buffer size in the high word, unlike SB_SETTIPTEXT,
      // where wParam is the part alone.
      int part = LOWORD(wParam);
      int size = HIWORD(wParam);
      if (part < static_cast<int>(s->parts.size())) CopyOut(s->parts[part].tip, reinterpret_cast<char*>(lParam), static_cast<size_t>(size));
      return 0;
    }
    case SB_SETBKCOLOR: return std::exchange(s->bk, static_cast<ColorRef>(lParam));
    case WM_PAINT: PaintStatus(h, *s); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

// Handles the messages of a progress bar. Position changes go through SetProgress, and the
// messages that change the position return the value from before.
LResult ProgressProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<ProgressState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case PBM_SETRANGE: {
      LResult old = MAKELRESULT(static_cast<uint16_t>(s->low), static_cast<uint16_t>(s->high));
      // Both limits come from unsigned 16-bit words, so this form covers 0 to 65535; negative or
      // larger limits need PBM_SETRANGE32.
      s->low = LOWORD(static_cast<uintptr_t>(lParam));
      s->high = HIWORD(static_cast<uintptr_t>(lParam));
      SetProgress(h, *s, s->pos);
      // Reported separately because SetProgress stays silent when the old position still fits the
      // new range.
      ChangedControl(h, ControlChange::kValue);
      return old;
    }
    case PBM_SETRANGE32: {
      LResult old = MAKELRESULT(static_cast<uint16_t>(s->low), static_cast<uint16_t>(s->high));
      s->low = static_cast<int>(static_cast<intptr_t>(wParam));
      s->high = static_cast<int>(lParam);
      SetProgress(h, *s, s->pos);
      ChangedControl(h, ControlChange::kValue);
      return old;
    }
    case PBM_GETRANGE: {
      if (lParam) *reinterpret_cast<PbRange*>(lParam) = {s->low, s->high};
      // The return value holds one limit, chosen by wParam; the structure receives both.
      return wParam ? s->low : s->high;
    }
    case PBM_SETPOS: {
      int old = s->pos;
      SetProgress(h, *s, static_cast<int>(static_cast<intptr_t>(wParam)));
      return old;
    }
    case PBM_DELTAPOS: {
      int old = s->pos;
      SetProgress(h, *s, s->pos + static_cast<int>(static_cast<intptr_t>(wParam)));
      return old;
    }
    case PBM_SETSTEP: return std::exchange(s->step, static_cast<int>(static_cast<intptr_t>(wParam)));
    case PBM_GETSTEP: return s->step;
    case PBM_STEPIT: {
      int old = s->pos;
      int next = s->pos + s->step;
      // Past the end the bar starts again from the beginning, as the system's does.
      if (next > s->high) next = s->low + (next - s->high);
      // The same wrap for a negative step: position 5 with step -10 gives -5 and continues at 95.
      if (next < s->low) next = s->high - (s->low - next);
      SetProgress(h, *s, next);
      return old;
    }
    case PBM_GETPOS: return s->pos;
    case PBM_SETBARCOLOR: return std::exchange(s->bar, static_cast<ColorRef>(lParam));
    case PBM_SETBKCOLOR: return std::exchange(s->bk, static_cast<ColorRef>(lParam));
    case PBM_GETBARCOLOR: return s->bar;
    case PBM_GETBKCOLOR: return s->bk;
    case WM_PAINT: {
      PaintStruct ps;
      Hdc dc = BeginPaint(h, &ps);
      Rect c = ClientRect(h);
      dc->FillSolid(c, s->bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : s->bk);
      // At least 1, so an empty or reversed range does not divide by zero.
      int span = std::max(1, s->high - s->low);
      bool vertical = (StyleOf(h) & PBS_VERTICAL) != 0;
      Rect bar = c;
      if (vertical) {
        // A vertical bar grows upwards, so its top edge moves while the bottom stays.
        bar.top = c.bottom - MulDiv(c.Height(), s->pos - s->low, span);
      } else {
        // In a client area 200 wide with range 0 to 100, position 25 fills 50 pixels. Subtracting
        // low makes ranges that do not start at 0 work.
        bar.right = c.left + MulDiv(c.Width(), s->pos - s->low, span);
      }
      dc->FillSolid(bar, s->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s->bar);
      dc->DrawEdge(c, EDGE_SUNKEN, BF_RECT);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

// Handles the messages of a tab control. Selection by code (TCM_SETCURSEL) changes cur without
// notifying the parent; mouse, keyboard and kPickItemMessage go through UserSelectTab, which does
// notify and can be refused.
LResult TabProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<TabState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  // Taken on entry, so it is the count from before an insert or delete handled below.
  int count = static_cast<int>(s->items.size());
  switch (m) {
    case TCM_INSERTITEM: {
      auto* item = reinterpret_cast<TcItem*>(lParam);
      if (!item) return -1;
      TabItem t;
      if ((item->mask & TCIF_TEXT) && item->pszText) t.text = item->pszText;
      if (item->mask & TCIF_IMAGE) t.image = item->iImage;
      if (item->mask & TCIF_PARAM) t.param = item->lParam;
      // An index past the end appends, and a negative one inserts at the front.
      int at = std::clamp(static_cast<int>(static_cast<intptr_t>(wParam)), 0, count);
      s->items.insert(s->items.begin() + at, t);
      // Keeps the same tab selected when one is inserted at or before it: with cur 1, an insert at
      // 0 makes cur 2. If nothing was selected, tab 0 becomes current, so the first tab added is
      // selected at once.
      if (s->cur >= at) ++s->cur;
      if (s->cur < 0) s->cur = 0;
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kItems);
      return at;
    }
    case TCM_DELETEITEM: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count) return 0;
      s->items.erase(s->items.begin() + i);
      // Deleting the selected tab leaves no selection, and the owner has to set a new one.
      // Deleting an earlier tab shifts the index: cur 3 becomes 2 after removing tab 1.
      if (s->cur == i) s->cur = -1;
      else if (s->cur > i) --s->cur;
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kItems);
      return 1;
    }
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->cur = s->focus = -1;
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kItems);
      return 1;
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETITEM: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* item = reinterpret_cast<TcItem*>(lParam);
      if (!item || i < 0 || i >= count) return 0;
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
        CopyOut(s->items[i].text, item->pszText, static_cast<size_t>(item->cchTextMax));
      if (item->mask & TCIF_IMAGE) item->iImage = s->items[i].image;
      if (item->mask & TCIF_PARAM) item->lParam = s->items[i].param;
      if (item->mask & TCIF_STATE) item->dwState = s->items[i].state & item->dwStateMask;
      return 1;
    }
    case TCM_SETITEM: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      auto* item = reinterpret_cast<TcItem*>(lParam);
      if (!item || i < 0 || i >= count) return 0;
      if ((item->mask & TCIF_TEXT) && item->pszText) s->items[i].text = item->pszText;
      if (item->mask & TCIF_IMAGE) s->items[i].image = item->iImage;
      if (item->mask & TCIF_PARAM) s->items[i].param = item->lParam;
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kItems);
      return 1;
    }
    case TCM_GETCURSEL: return s->cur;
    case TCM_SETCURSEL: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      // Here -1 means a bad index, but it is also the old value when no tab was selected.
      if (i < 0 || i >= count) return -1;
      int old = s->cur;
      s->cur = s->focus = i;
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kSelection);
      return old;
    }
    case TCM_GETCURFOCUS: return s->focus;
    case TCM_SETCURFOCUS: s->focus = static_cast<int>(static_cast<intptr_t>(wParam)); return 0;
    case TCM_GETITEMRECT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count || !lParam) return 0;
      *reinterpret_cast<Rect*>(lParam) = TabRect(h, *s, i);
      return 1;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TcHitTestInfo*>(lParam);
      if (!info) return -1;
      for (int i = 0; i < count; ++i) {
        if (TabRect(h, *s, i).Contains(info->pt)) {
          info->flags = TCHT_ONITEM;
          return i;
        }
      }
      info->flags = TCHT_NOWHERE;
      return -1;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<Rect*>(lParam);
      if (!r) return 0;
      int th = TabHeight(h, *s);
      // Nonzero wParam turns a page area into the full control rectangle, zero the reverse. With
      // tabs 22 high, {0, 0, 200, 100} becomes the page {2, 24, 198, 98}, and the other branch
      // turns that back exactly.
      if (wParam) {
        r->top -= th + 2;
        *r = r->Inflate(2, 0);
        r->bottom += 2;
      } else {
        r->top += th + 2;
        *r = r->Inflate(-2, 0);
        r->bottom -= 2;
      }
      return 0;
    }
    case TCM_SETITEMSIZE: {
      Size old = s->fixed;
      s->fixed = {LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam))};
      InvalidateRect(h, nullptr, true);
      return MAKELRESULT(static_cast<uint16_t>(old.cx), static_cast<uint16_t>(old.cy));
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_SETIMAGELIST: return static_cast<LResult>(std::exchange(s->images, static_cast<HImageList>(lParam)));
    case TCM_GETIMAGELIST: return static_cast<LResult>(s->images);
    case kPickItemMessage: UserSelectTab(h, *s, static_cast<int>(static_cast<intptr_t>(wParam))); return 0;
    case WM_LBUTTONDOWN: {
      Point p = PointOf(lParam);
      for (int i = 0; i < count; ++i) {
        if (TabRect(h, *s, i).Contains(p)) {
          // Focus moves before the selection changes, so the parent's selection handlers run with
          // the tab control already focused and may move the focus on.
          if (!(StyleOf(h) & TCS_FOCUSNEVER) && GetFocus() != h) SetFocus(h);
          UserSelectTab(h, *s, i);
          NmHdr hdr;
          NotifyParent(h, NM_CLICK, hdr);
          // Leaves the loop because the parent's handlers may have changed the tabs, and count
          // would then be out of date.
          break;
        }
      }
      return 0;
    }
    case WM_KEYDOWN: {
      NmHdr hdr;
      if (wParam == VK_LEFT) UserSelectTab(h, *s, s->cur - 1);
      if (wParam == VK_RIGHT) UserSelectTab(h, *s, s->cur + 1);
      (void)hdr;
      return 0;
    }
    // Asks the dialog manager to pass the arrow keys on instead of using them to move between
    // controls; WM_KEYDOWN depends on this inside a dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: PaintTab(h, *s); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

// Handles the messages of a scroll bar control. Clicks and keys are turned into notifications to
// the parent, and the position changes when the parent answers with SBM_SETPOS or
// SBM_SETSCROLLINFO.
LResult ScrollBarProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<ScrollState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  auto clampPos = [&] {
    // The last position is the one that shows the final page: range 0 to 100 with page 10 stops at
    // 100 - 9 = 91. A page of 0 or 1 allows the full range, and a page larger than the range pins
    // pos to min.
    int maxPos = s->max - std::max(s->page - 1, 0);
    s->pos = std::clamp(s->pos, s->min, std::max(s->min, maxPos));
  };
  switch (m) {
    case SBM_SETPOS: {
      int old = s->pos;
      s->pos = static_cast<int>(static_cast<intptr_t>(wParam));
      clampPos();
      if (old != s->pos) ChangedControl(h, ControlChange::kValue);
      if (lParam) InvalidateRect(h, nullptr, true);
      return old;
    }
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      s->min = static_cast<int>(static_cast<intptr_t>(wParam));
      s->max = static_cast<int>(lParam);
      clampPos();
      ChangedControl(h, ControlChange::kValue);
      InvalidateRect(h, nullptr, true);
      return s->pos;
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->max;
      return 0;
    case SBM_ENABLE_ARROWS: s->enabled = wParam != ESB_DISABLE_BOTH; return 1;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<ScrollInfo*>(lParam);
      if (!si) return s->pos;
      if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = si->nMax;
      }
      if (si->fMask & SIF_PAGE) s->page = static_cast<int>(si->nPage);
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      // Clamped once after the fields are all stored, so a new position is judged against the new
      // range and page from the same call.
      clampPos();
      ChangedControl(h, ControlChange::kValue);
      if (wParam) InvalidateRect(h, nullptr, true);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<ScrollInfo*>(lParam);
      if (!si) return 0;
      if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = static_cast<uint32_t>(s->page);
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->track;
      return 1;
    }
    case WM_LBUTTONDOWN: {
      // Clicks on the ends step a line, elsewhere a page, towards the click.
      Point p = PointOf(lParam);
      Rect c = ClientRect(h);
      bool vertical = (StyleOf(h) & SBS_VERT) != 0;
      int along = vertical ? p.y : p.x, length = vertical ? c.Height() : c.Width();
      // Each end zone is 17 pixels, or a third of the length on a short bar: 200 long gives 17, 30
      // long gives 10.
      int arrow = std::min(17, length / 3);
      uint32_t code;
      if (along < arrow) {
        code = SB_LINEUP;
      } else if (along >= length - arrow) {
        code = SB_LINEDOWN;
      } else {
        int span = std::max(1, s->max - s->min);
        // Maps the position to the stretch between the end zones. For length 200, range 0 to 100
        // and pos 50 this is 17 + 83 = 100, so a click at 60 pages up and one at 150 pages down.
        int thumb = arrow + MulDiv(length - 2 * arrow, s->pos - s->min, span);
        code = along < thumb ? SB_PAGEUP : SB_PAGEDOWN;
      }
      SendScroll(h, code, 0);
      // Follows the action so that a parent which waits for the end of scrolling sees it finished.
      SendScroll(h, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_KEYDOWN: {
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: SendScroll(h, SB_LINEUP, 0); break;
        case VK_DOWN:
        case VK_RIGHT: SendScroll(h, SB_LINEDOWN, 0); break;
        case VK_PRIOR: SendScroll(h, SB_PAGEUP, 0); break;
        case VK_NEXT: SendScroll(h, SB_PAGEDOWN, 0); break;
        case VK_HOME: SendScroll(h, SB_TOP, 0); break;
        case VK_END: SendScroll(h, SB_BOTTOM, 0); break;
        // Returns at once so that other keys do not send a stray SB_ENDSCROLL.
        default: return 0;
      }
      SendScroll(h, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: {
      PaintStruct ps;
      Hdc dc = BeginPaint(h, &ps);
      Rect c = ClientRect(h);
      dc->FillSolid(c, GetSysColor(COLOR_SCROLLBAR));
      bool vertical = (StyleOf(h) & SBS_VERT) != 0;
      int length = vertical ? c.Height() : c.Width();
      int arrow = std::min(17, length / 3);
      int span = std::max(1, s->max - s->min);
      // The thumb is 8 pixels long and that is taken off the travel, so it stops before the far
      // end zone. For length 200 and pos 50 of 0 to 100 it covers 96 to 104.
      int at = arrow + MulDiv(length - 2 * arrow - 8, s->pos - s->min, span);
      Rect thumb = vertical ? Rect{0, at, c.right, at + 8} : Rect{at, 0, at + 8, c.bottom};
      dc->FillSolid(thumb, GetSysColor(COLOR_BTNFACE));
      dc->DrawEdge(thumb, EDGE_RAISED, BF_RECT);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

// Handles the messages of an up-down control. A click asks the parent first through UDN_DELTAPOS,
// then applies the change and reports the result with WM_VSCROLL.
LResult UpDownProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<UpDownState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_CREATE:
      // The buddy is the window just before this one in the Z order, so it has to exist before the
      // up-down control is created.
      if (StyleOf(h) & UDS_AUTOBUDDY) s->buddy = GetWindow(h, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      // The upper limit is in the low word and the lower limit in the high word. The words are
      // signed, so 0xFFF6 means -10.
      s->high = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
      s->low = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
      SetUpDownPos(h, *s, s->pos);
      return 0;
    case UDM_GETRANGE: return MAKELRESULT(static_cast<uint16_t>(s->high), static_cast<uint16_t>(s->low));
    case UDM_SETPOS: {
      int old = s->pos;
      SetUpDownPos(h, *s, static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))));
      return old;
    }
    case UDM_GETPOS: return MAKELRESULT(static_cast<uint16_t>(s->pos), 0);
    case UDM_SETBUDDY: return static_cast<LResult>(std::exchange(s->buddy, static_cast<Hwnd>(wParam)));
    case UDM_GETBUDDY: return static_cast<LResult>(s->buddy);
    case WM_LBUTTONDOWN: {
      Point p = PointOf(lParam);
      // The upper half raises the value and the lower half reduces it; a range with low above high
      // turns this round.
      int delta = p.y < ClientRect(h).Height() / 2 ? 1 : -1;
      if (s->low > s->high) delta = -delta;
      NmUpDown nm;
      nm.iPos = s->pos;
      nm.iDelta = delta;
      if (NotifyParent(h, UDN_DELTAPOS, nm)) return 0;
      // Uses the delta from the structure rather than the local one, because the parent may change
      // iDelta in its handler to set another step.
      SetUpDownPos(h, *s, s->pos + nm.iDelta);
      SendMessage(ParentOf(h), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<uint16_t>(s->pos)), static_cast<LParam>(h));
      return 0;
    }
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace detail

// ---- Scroll bars of windows --------------------------------------------------------

namespace {
// Finds the record of a window's own horizontal or vertical bar. The result points into the
// Window, so the caller must hold keep for as long as it uses it. SB_CTL and SB_BOTH give null,
// since they do not name one entry of scroll.
detail::Window::Scroll* BarOf(Hwnd hwnd, int bar, std::shared_ptr<detail::Window>& keep) {
  keep = detail::Find(hwnd);
  if (!keep || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &keep->scroll[bar];
}
}  // namespace

// Changes the fields chosen by fMask and returns the resulting position, which may differ from the
// one asked for because of the clamp. For SB_CTL, hwnd is the scroll bar control itself and the
// request is passed to it as a message.
int SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo* info, bool redraw) {
  if (!info) return 0;
  if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw ? 1 : 0, reinterpret_cast<LParam>(info)));
  std::shared_ptr<detail::Window> keep;
  auto* sb = BarOf(hwnd, bar, keep);
  if (!sb) return 0;
  {
    // The enclosing braces end the lock before ChangedControl is called, so the mutex is not held
    // by this function during the change report.
    std::lock_guard lock(detail::D().mutex);
    if (info->fMask & SIF_RANGE) {
      sb->min = info->nMin;
      sb->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) sb->page = static_cast<int>(info->nPage);
    if (info->fMask & SIF_POS) sb->pos = info->nPos;
    // The same limit as in ScrollBarProc: the largest position leaves one full page in view, 91
    // for a range of 0 to 100 and page 10.
    int maxPos = sb->max - std::max(sb->page - 1, 0);
    sb->pos = std::clamp(sb->pos, sb->min, std::max(sb->min, maxPos));
  }
  detail::ChangedControl(hwnd, ControlChange::kValue);
  return sb->pos;
}

bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo* info) {
  if (!info) return false;
  if (bar == SB_CTL) return SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LParam>(info)) != 0;
  std::shared_ptr<detail::Window> keep;
  auto* sb = BarOf(hwnd, bar, keep);
  if (!sb) return false;
  std::lock_guard lock(detail::D().mutex);
  if (info->fMask & SIF_RANGE) {
    info->nMin = sb->min;
    info->nMax = sb->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = static_cast<uint32_t>(sb->page);
  if (info->fMask & SIF_POS) info->nPos = sb->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = sb->trackPos;
  return true;
}

int SetScrollPos(Hwnd hwnd, int bar, int pos, bool redraw) {
  // Read before the update, because SetScrollInfo returns the new position and callers of this
  // function expect the previous one.
  int old = GetScrollPos(hwnd, bar);
  ScrollInfo si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(Hwnd hwnd, int bar) {
  ScrollInfo si;
  si.fMask = SIF_POS;
  // 0 is also the answer when the window or bar is not found; use GetScrollInfo to tell the two
  // apart.
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

bool SetScrollRange(Hwnd hwnd, int bar, int min, int max, bool redraw) {
  ScrollInfo si;
  si.fMask = SIF_RANGE;
  si.nMin = min;
  si.nMax = max;
  // The page and position are not in the mask, but the position is still clamped to the new range.
  SetScrollInfo(hwnd, bar, &si, redraw);
  return true;
}

bool GetScrollRange(Hwnd hwnd, int bar, int* min, int* max) {
  ScrollInfo si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(hwnd, bar, &si)) return false;
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return true;
}

bool ShowScrollBar(Hwnd hwnd, int bar, bool show) {
  uint32_t style = GetWindowStyle(hwnd);
  uint32_t bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
  // ShowWindow returns whether the window was visible before, not success, so its result is
  // overridden with true.
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE) || true;
  SetWindowLongPtr(hwnd, GWL_STYLE, show ? (style | bits) : (style & ~bits));
  // Nothing is moved or resized; SWP_FRAMECHANGED makes the window recompute its frame for the
  // changed scroll bar styles.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  return true;
}

bool EnableScrollBar(Hwnd hwnd, int bar, uint32_t arrows) {
  if (bar == SB_CTL) return SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0) != 0;
  std::shared_ptr<detail::Window> keep;
  auto* sb = BarOf(hwnd, bar, keep);
  if (!sb) return false;
  sb->enabled = arrows != ESB_DISABLE_BOTH;
  return true;
}

// ---- Views -------------------------------------------------------------------------

bool StatusBar::SetParts(const std::vector<int>& rightEdges) const {
  // An empty list or one with more than 256 edges is refused and returns false.
  return SendMessage(hwnd_, SB_SETPARTS, rightEdges.size(), reinterpret_cast<LParam>(rightEdges.data())) != 0;
}
std::vector<int> StatusBar::Parts() const {
  // The first call passes no buffer and just fetches the count; the second fills a vector of that
  // size.
  int n = static_cast<int>(SendMessage(hwnd_, SB_GETPARTS, 0, 0));
  std::vector<int> edges(static_cast<size_t>(std::max(n, 0)));
  if (n > 0) SendMessage(hwnd_, SB_GETPARTS, edges.size(), reinterpret_cast<LParam>(edges.data()));
  return edges;
}
bool StatusBar::SetText(int part, std::string_view text, uint32_t flags) const {
  // A string_view need not end in a NUL, which the message requires, so the text is copied. The
  // copy may die on return because the handler makes its own string.
  std::string copy(text);
  return SendMessage(hwnd_, SB_SETTEXT, static_cast<WParam>(part) | flags, reinterpret_cast<LParam>(copy.c_str())) != 0;
}
std::string StatusBar::Text(int part) const {
  LResult len = SendMessage(hwnd_, SB_GETTEXTLENGTH, static_cast<WParam>(part), 0);
  // One extra byte for the NUL that SB_GETTEXT writes; the resize at the end removes it again.
  std::string out(LOWORD(static_cast<uintptr_t>(len)) + 1, '\0');
  SendMessage(hwnd_, SB_GETTEXT, static_cast<WParam>(part), reinterpret_cast<LParam>(out.data()));
  out.resize(LOWORD(static_cast<uintptr_t>(len)));
  return out;
}

void ProgressBar::SetRange(int low, int high) const {
  // Cast through intptr_t so that a negative low keeps its sign on the way through the unsigned
  // wParam.
  SendMessage(hwnd_, PBM_SETRANGE32, static_cast<WParam>(static_cast<intptr_t>(low)), high);
}
PbRange ProgressBar::Range() const {
  PbRange r;
  SendMessage(hwnd_, PBM_GETRANGE, 1, reinterpret_cast<LParam>(&r));
  return r;
}
int ProgressBar::SetPos(int pos) const { return static_cast<int>(SendMessage(hwnd_, PBM_SETPOS, static_cast<WParam>(pos), 0)); }
int ProgressBar::Pos() const { return static_cast<int>(SendMessage(hwnd_, PBM_GETPOS, 0, 0)); }
int ProgressBar::SetStep(int step) const { return static_cast<int>(SendMessage(hwnd_, PBM_SETSTEP, static_cast<WParam>(step), 0)); }
int ProgressBar::StepIt() const { return static_cast<int>(SendMessage(hwnd_, PBM_STEPIT, 0, 0)); }

int TabControl::InsertItem(int index, std::string_view text, LParam data) const {
  std::string copy(text);
  TcItem item;
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = copy.data();
  item.lParam = data;
  return static_cast<int>(SendMessage(hwnd_, TCM_INSERTITEM, static_cast<WParam>(index), reinterpret_cast<LParam>(&item)));
}
int TabControl::Count() const { return static_cast<int>(SendMessage(hwnd_, TCM_GETITEMCOUNT, 0, 0)); }
int TabControl::CurSel() const { return static_cast<int>(SendMessage(hwnd_, TCM_GETCURSEL, 0, 0)); }
int TabControl::SetCurSel(int index) const { return static_cast<int>(SendMessage(hwnd_, TCM_SETCURSEL, static_cast<WParam>(index), 0)); }
std::string TabControl::ItemText(int index) const {
  // Starts zeroed, so an index out of range, for which TCM_GETITEM writes nothing, gives an empty
  // string.
  char buffer[256] = {};
  TcItem item;
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  SendMessage(hwnd_, TCM_GETITEM, static_cast<WParam>(index), reinterpret_cast<LParam>(&item));
  return buffer;
}

}  // namespace platform
