// The toolbar control.
#include "platform/window/controls/toolbar.h"

#include <cstring>

#include "platform/window/controls/tooltip.h"
#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/imagelist.h"
#include "platform/window/resources.h"

namespace platform {
namespace detail {
namespace {

// One added bitmap and the number of images in it. Image numbers run on from strip to strip, so
// strips of 5 and 3 images hold numbers 0 to 4 and 5 to 7.
struct Strip {
  std::string image;
  int count = 1;
};

// What one toolbar window remembers. `pressed` and `hot` are indices into `buttons`, with -1 for
// none. Button rectangles are not kept: Layout works them out afresh at each use, so a change of
// size, state or indent needs only a repaint. Buttons refer to `strings` by index, which is why
// entries are only ever appended.
struct ToolbarState : ControlData {
  std::vector<TbButton> buttons;
  std::vector<std::string> strings;
  std::vector<Strip> strips;  // images in the order added
  Size bitmapSize{16, 15};
  Size buttonSize{23, 22};
  // When set, button images come from this list and `strips` is not looked at.
  HImageList imageList = 0;
  Hwnd tooltips = 0;
  Hwnd owner = 0;
  int pressed = -1;  // index
  int hot = -1;
  int indent = 0;
  uint32_t exStyle = 0;
};

// Finds a button by command, first among real buttons and only then among separators. A separator
// may carry the same command number as a button, often 0, and would otherwise hide a button placed
// after it. Returns -1 if there is none.
int IndexOf(const ToolbarState& s, int command) {
  for (size_t i = 0; i < s.buttons.size(); ++i)
    if (s.buttons[i].idCommand == command && !(s.buttons[i].fsStyle & TBSTYLE_SEP)) return static_cast<int>(i);
  for (size_t i = 0; i < s.buttons.size(); ++i)
    if (s.buttons[i].idCommand == command) return static_cast<int>(i);
  return -1;
}

// The window that gets the clicks and tip requests: the one set with TB_SETPARENT, else the
// parent.
Hwnd OwnerOf(Hwnd h, const ToolbarState& s) { return s.owner ? s.owner : ParentOf(h); }

// Button rectangles, left to right, wrapping when the style allows.
std::vector<Rect> Layout(Hwnd h, const ToolbarState& s) {
  // One rectangle per button, hidden ones included, so that an index into the result is also an
  // index into `buttons`. Callers rely on this.
  std::vector<Rect> rects(s.buttons.size());
  Rect c = ClientRect(h);
  bool wrap = (StyleOf(h) & TBSTYLE_WRAPABLE) != 0;
  int x = s.indent, y = 2;
  for (size_t i = 0; i < s.buttons.size(); ++i) {
    const TbButton& b = s.buttons[i];
    if (b.fsState & TBSTATE_HIDDEN) {
      // A hidden button gets an empty rectangle and takes no room, so the next one moves up into
      // its place.
      rects[i] = {};
      continue;
    }
    // A separator's `iBitmap` is its width in pixels; 0 or less gives 8.
    int w = (b.fsStyle & TBSTYLE_SEP) ? (b.iBitmap > 0 ? b.iBitmap : 8) : s.buttonSize.cx;
    // A button that starts a row is never moved down, however wide, or a narrow toolbar would get
    // empty rows. With 23 by 22 buttons, no indent and a client width of 100, four buttons reach
    // 92; the fifth would reach 115, so it goes to x 0, y 24.
    if (wrap && x > s.indent && x + w > c.right) {
      x = s.indent;
      y += s.buttonSize.cy;
    }
    rects[i] = {x, y, x + w, y + s.buttonSize.cy};
    x += w;
    // This state ends the row after the button itself, whether or not the style allows wrapping.
    if (b.fsState & TBSTATE_WRAP) {
      x = s.indent;
      y += s.buttonSize.cy;
    }
  }
  return rects;
}

// For changes to the buttons or their looks: repaints and reports the items as changed. Mere state
// bits go through SetState, which reports checks separately.
void Changed(Hwnd h) {
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kItems);
}

// Sets or clears state bits of the button with this command. The result tells whether the button
// exists, not whether anything changed; setting a bit that is already set returns true but causes
// no repaint and no report.
bool SetState(Hwnd h, ToolbarState& s, int command, uint8_t bits, bool on) {
  int i = IndexOf(s, command);
  if (i < 0) return false;
  uint8_t& state = s.buttons[i].fsState;
  uint8_t next = on ? (state | bits) : (state & ~bits);
  if (next != state) {
    state = next;
    InvalidateRect(h, nullptr, true);
    ChangedControl(h, (bits & (TBSTATE_CHECKED | TBSTATE_PRESSED)) ? ControlChange::kCheck : ControlChange::kItems);
  }
  return true;
}

// Carries out a completed click on button `i`, which must be a valid index. The order matters:
// NM_CLICK goes out first, then the check state changes, and WM_COMMAND comes last, so an owner
// that asks for the check state while handling the command sees the new one.
void Click(Hwnd h, ToolbarState& s, int i, Point p) {
  TbButton& b = s.buttons[i];
  NmMouse nm;
  nm.dwItemSpec = static_cast<uintptr_t>(b.idCommand);
  nm.dwItemData = b.dwData;
  nm.pt = p;
  Hwnd owner = OwnerOf(h, s);
  // `hdr` is the first member of NmMouse, so the owner can cast the header it receives back to the
  // whole record. This is sent even for a disabled button; the command below is not.
  SendNotify(owner, h, NM_CLICK, &nm.hdr);
  if (!(b.fsState & TBSTATE_ENABLED)) return;
  if (b.fsStyle & TBSTYLE_CHECK) {
    if ((b.fsStyle & TBSTYLE_GROUP) == TBSTYLE_GROUP) {
      // A check group: the clicked button stays down, the others of its group come up.
      size_t first = static_cast<size_t>(i), last = static_cast<size_t>(i);
      while (first > 0 && (s.buttons[first - 1].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) --first;
      while (last + 1 < s.buttons.size() && (s.buttons[last + 1].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) ++last;
      // The group is the unbroken run of check-group buttons around the clicked one. If buttons 2
      // to 4 are such a run and 3 is clicked, all three are cleared and 3 is set again, so
      // clicking a button that is already down leaves it down.
      for (size_t k = first; k <= last; ++k) s.buttons[k].fsState &= ~TBSTATE_CHECKED;
      b.fsState |= TBSTATE_CHECKED;
    } else {
      b.fsState ^= TBSTATE_CHECKED;
    }
    ChangedControl(h, ControlChange::kCheck);
  }
  InvalidateRect(h, nullptr, true);
  // The command shares `wParam` with the notification code, so only its low 16 bits reach the
  // owner.
  SendMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(b.idCommand), BN_CLICKED), static_cast<LParam>(h));
}

// Draws the whole toolbar from the state: background first, then each visible button's edge, image
// and text in the rectangle Layout gives it, so that what is drawn and what is hit by the mouse
// agree.
void Paint(Hwnd h, ToolbarState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  Rect c = ClientRect(h);
  dc->FillSolid(c, GetSysColor(COLOR_BTNFACE));
  auto rects = Layout(h, s);
  for (size_t i = 0; i < s.buttons.size(); ++i) {
    const TbButton& b = s.buttons[i];
    if (rects[i].IsEmpty()) continue;
    if (b.fsStyle & TBSTYLE_SEP) {
      // An etched line in the middle of the gap: for a separator from x 100 to 108 the edge is
      // drawn in 103 to 105.
      dc->DrawEdge({rects[i].left + rects[i].Width() / 2 - 1, rects[i].top, rects[i].left + rects[i].Width() / 2 + 1, rects[i].bottom},
                   EDGE_ETCHED, BF_LEFT);
      continue;
    }
    // A button looks pushed in when checked, when set pressed by the program, or while the mouse
    // holds it down.
    bool down = (b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) || static_cast<int>(i) == s.pressed;
    if (down) dc->DrawEdge(rects[i], EDGE_SUNKEN, BF_RECT);
    uint32_t imageState = ((b.fsState & TBSTATE_ENABLED) ? 0 : kImageDisabled) | (down ? kImagePressed : 0);
    // Centres the image in the button; with the default sizes, 16 by 15 in 23 by 22, it starts 3
    // pixels in from the left and the top.
    Rect img{rects[i].left + (rects[i].Width() - s.bitmapSize.cx) / 2, rects[i].top + (rects[i].Height() - s.bitmapSize.cy) / 2, 0, 0};
    img.right = img.left + s.bitmapSize.cx;
    img.bottom = img.top + s.bitmapSize.cy;
    if (s.imageList) {
      std::string picture;
      int cell;
      Size size;
      if (ImageList_Describe(s.imageList, b.iBitmap, &picture, &cell, &size)) dc->DrawImageCell(img, picture, cell, size, imageState);
    } else {
      int index = b.iBitmap;
      // Turns the running image number into a strip and a cell. With strips of 5 and 3 images,
      // number 6 is not below 5, becomes 1, and is cell 1 of the second strip. A number past the
      // last strip draws no image.
      for (const Strip& strip : s.strips) {
        if (index < strip.count) {
          dc->DrawImageCell(img, strip.image, strip.count > 1 ? index : -1, s.bitmapSize, imageState);
          break;
        }
        index -= strip.count;
      }
    }
    // The default `iString` of -1, like any number outside the list, means a button without text.
    if (b.iString >= 0 && static_cast<size_t>(b.iString) < s.strings.size()) {
      Rect tr = rects[i];
      dc->SetBkMode(TRANSPARENT);
      dc->DrawText(s.strings[b.iString], &tr, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    }
  }
  EndPaint(h, &ps);
}

// Fits the toolbar to its parent: full width at the top or bottom edge, and as high as its rows
// need. Does nothing for a toolbar without a parent or with CCS_NORESIZE.
void AutoSize(Hwnd h, ToolbarState& s) {
  uint32_t style = StyleOf(h);
  if (style & CCS_NORESIZE) return;
  Hwnd parent = ParentOf(h);
  if (!parent) return;
  Rect pc = ClientRect(parent);
  auto rects = Layout(h, s);
  // Despite its name this is the height wanted: one row plus a margin of 2 above and below. With
  // 22-pixel buttons one row needs 26; a second row ends at 46 and makes it 48.
  int bottom = s.buttonSize.cy + 4;
  for (const Rect& r : rects) bottom = std::max(bottom, r.bottom + 2);
  // The low two bits are compared as one value, since CCS_BOTTOM (3) contains the bits of CCS_TOP
  // (1).
  int y = (style & 0x3) == CCS_BOTTOM ? pc.bottom - bottom : 0;
  if (style & CCS_NOPARENTALIGN) {
    Rect w = WindowRect(h);
    Point o{w.left, w.top};
    // WindowRect gives screen coordinates, while a child window is placed in its parent's client
    // coordinates; the conversion keeps the toolbar at its present height in the parent.
    ScreenToClient(parent, &o);
    y = o.y;
  }
  SetWindowPos(h, 0, 0, y, pc.Width(), bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Handles the toolbar messages. Most name a button by its command and look it up with IndexOf;
// TB_GETBUTTON, TB_DELETEBUTTON, TB_SETCMDID, TB_GETITEMRECT and TB_INSERTBUTTON take an index
// instead.
LResult ToolbarProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<ToolbarState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_CREATE:
      if (StyleOf(h) & TBSTYLE_TOOLTIPS) {
        s->tooltips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, h, 0, 0, nullptr);
      }
      return 0;
    case WM_DESTROY:
      // Destroys the tip window held at this moment, which may be one handed over with
      // TB_SETTOOLTIPS.
      if (s->tooltips) DestroyWindow(s->tooltips);
      s->tooltips = 0;
      return 0;
    // The size is ignored: button records are read as TbButton.
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_ADDBITMAP: {
      auto* add = reinterpret_cast<TbAddBitmap*>(lParam);
      if (!add) return -1;
      int first = 0;
      // The result is the number of the new strip's first image, the sum of all counts before it:
      // after strips of 5 and 3 it is 8. The caller adds it to `iBitmap`.
      for (const Strip& st : s->strips) first += st.count;
      Strip strip;
      // At least one image, since a strip with a count of 0 could not be reached by any image
      // number.
      strip.count = std::max(1, static_cast<int>(wParam));
      if (add->hInst) {
        HBitmap bm = LoadBitmap(add->hInst, ResourceId(static_cast<int>(add->nID)));
        GdiObjectInfo info = DescribeGdiObject(bm);
        // The bitmap is loaded only to learn its picture name and is then deleted. If it can't be
        // loaded, the resource number as text stands in for the name.
        strip.image = bm ? info.image : std::to_string(add->nID);
        if (bm) DeleteObject(bm);
      } else {
        GdiObjectInfo info = DescribeGdiObject(static_cast<HGdiObj>(add->nID));
        // Anything but a bitmap handle is refused before the list is touched. An accepted handle
        // stays the caller's, as only its picture name is kept.
        if (info.kind != GdiKind::kBitmap) return -1;
        strip.image = info.image;
      }
      s->strips.push_back(strip);
      Changed(h);
      return first;
    }
    case TB_ADDBUTTONS:
    case TB_INSERTBUTTON: {
      auto* buttons = reinterpret_cast<const TbButton*>(lParam);
      if (!buttons) return 0;
      if (m == TB_ADDBUTTONS) {
        for (size_t i = 0; i < wParam; ++i) s->buttons.push_back(buttons[i]);
      } else {
        size_t at = std::min<size_t>(static_cast<size_t>(std::max<intptr_t>(static_cast<intptr_t>(wParam), 0)), s->buttons.size());
        // A negative index means append, and one past the end is cut to the end: with 5 buttons,
        // -1 and 9 both insert at 5, while 2 inserts before the present button 2.
        if (static_cast<intptr_t>(wParam) < 0) at = s->buttons.size();
        s->buttons.insert(s->buttons.begin() + static_cast<long>(at), buttons[0]);
      }
      Changed(h);
      return 1;
    }
    case TB_DELETEBUTTON: {
      if (wParam >= s->buttons.size()) return 0;
      s->buttons.erase(s->buttons.begin() + static_cast<long>(wParam));
      Changed(h);
      return 1;
    }
    case TB_BUTTONCOUNT: return static_cast<LResult>(s->buttons.size());
    case TB_GETBUTTON: {
      if (wParam >= s->buttons.size() || !lParam) return 0;
      *reinterpret_cast<TbButton*>(lParam) = s->buttons[wParam];
      return 1;
    }
    case TB_COMMANDTOINDEX: return IndexOf(*s, static_cast<int>(wParam));
    case TB_SETCMDID: {
      if (wParam >= s->buttons.size()) return 0;
      s->buttons[wParam].idCommand = static_cast<int>(lParam);
      return 1;
    }
    case TB_ENABLEBUTTON: return SetState(h, *s, static_cast<int>(wParam), TBSTATE_ENABLED, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_CHECKBUTTON: return SetState(h, *s, static_cast<int>(wParam), TBSTATE_CHECKED, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_PRESSBUTTON: return SetState(h, *s, static_cast<int>(wParam), TBSTATE_PRESSED, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_HIDEBUTTON: return SetState(h, *s, static_cast<int>(wParam), TBSTATE_HIDDEN, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_INDETERMINATE: return SetState(h, *s, static_cast<int>(wParam), TBSTATE_INDETERMINATE, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_MARKBUTTON: return SetState(h, *s, static_cast<int>(wParam), TBSTATE_MARKED, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE:
    case TB_ISBUTTONHIGHLIGHTED: {
      int i = IndexOf(*s, static_cast<int>(wParam));
      if (i < 0) return 0;
      // All these queries differ only in the bit they test. An unknown command has already
      // answered 0, the same as a bit not set.
      uint8_t state = s->buttons[i].fsState;
      uint8_t bit = m == TB_ISBUTTONENABLED ? TBSTATE_ENABLED
                    : m == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                    : m == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                    : m == TB_ISBUTTONHIDDEN ? TBSTATE_HIDDEN
                    : m == TB_ISBUTTONINDETERMINATE ? TBSTATE_INDETERMINATE : TBSTATE_MARKED;
      return (state & bit) ? 1 : 0;
    }
    case TB_SETSTATE: {
      int i = IndexOf(*s, static_cast<int>(wParam));
      if (i < 0) return 0;
      // Replaces all state bits at once, unlike the messages above that change a single one;
      // leaving out TBSTATE_ENABLED therefore disables the button.
      s->buttons[i].fsState = static_cast<uint8_t>(LOWORD(static_cast<uintptr_t>(lParam)));
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kCheck);
      return 1;
    }
    case TB_GETSTATE: {
      int i = IndexOf(*s, static_cast<int>(wParam));
      // Gives -1 for an unknown command, as 0 is a valid state.
      return i < 0 ? -1 : s->buttons[i].fsState;
    }
    case TB_CHANGEBITMAP: {
      int i = IndexOf(*s, static_cast<int>(wParam));
      if (i < 0) return 0;
      s->buttons[i].iBitmap = static_cast<int>(lParam);
      Changed(h);
      return 1;
    }
    case TB_GETBITMAP: {
      int i = IndexOf(*s, static_cast<int>(wParam));
      return i < 0 ? -1 : s->buttons[i].iBitmap;
    }
    case TB_GETITEMRECT:
    case TB_GETRECT: {
      int i = m == TB_GETITEMRECT ? static_cast<int>(wParam) : IndexOf(*s, static_cast<int>(wParam));
      // TB_GETITEMRECT passes the caller's index on unchecked, so the upper bound has to be tested
      // here.
      if (i < 0 || static_cast<size_t>(i) >= s->buttons.size() || !lParam) return 0;
      *reinterpret_cast<Rect*>(lParam) = Layout(h, *s)[i];
      return 1;
    }
    case TB_SETBUTTONSIZE:
      // Width in the low word, height in the high word: 0x00160017 means 23 by 22.
      s->buttonSize = {LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam))};
      Changed(h);
      return 1;
    case TB_GETBUTTONSIZE: return MAKELRESULT(static_cast<uint16_t>(s->buttonSize.cx), static_cast<uint16_t>(s->buttonSize.cy));
    case TB_SETBITMAPSIZE:
      s->bitmapSize = {LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam))};
      Changed(h);
      return 1;
    case TB_AUTOSIZE: AutoSize(h, *s); return 0;
    case TB_SETTOOLTIPS: s->tooltips = static_cast<Hwnd>(wParam); return 0;
    case TB_GETTOOLTIPS: return static_cast<LResult>(s->tooltips);
    // Returns the previous owner. Setting 0 sends notifications to the parent again.
    case TB_SETPARENT: return static_cast<LResult>(std::exchange(s->owner, static_cast<Hwnd>(wParam)));
    case TB_ADDSTRING: {
      // The result is the index of the first string added, for use as `iString`: with 3 strings
      // present, adding "Open" and "Save" returns 3 and they become 3 and 4.
      int first = static_cast<int>(s->strings.size());
      if (wParam) {
        s->strings.push_back(LoadString(static_cast<uint32_t>(lParam)));
      } else if (lParam) {
        // Strings end at NULs, the list at a second NUL.
        const char* p = reinterpret_cast<const char*>(lParam);
        for (int guard = 0; *p && guard < 1000; ++guard) {
          size_t n = strnlen(p, 1024);
          s->strings.emplace_back(p, n);
          p += n + 1;
        }
      }
      return first;
    }
    case TB_GETBUTTONTEXT: {
      int i = IndexOf(*s, static_cast<int>(wParam));
      if (i < 0) return -1;
      intptr_t str = s->buttons[i].iString;
      std::string text = str >= 0 && static_cast<size_t>(str) < s->strings.size() ? s->strings[str] : std::string();
      // No buffer size is passed, so the caller's buffer must hold the text and its NUL. Sending a
      // null pointer first returns the length needed.
      if (lParam) {
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      }
      return static_cast<LResult>(text.size());
    }
    case TB_SETIMAGELIST: return static_cast<LResult>(std::exchange(s->imageList, static_cast<HImageList>(lParam)));
    case TB_GETIMAGELIST: return static_cast<LResult>(s->imageList);
    case TB_HITTEST: {
      auto* p = reinterpret_cast<Point*>(lParam);
      if (!p) return -1;
      auto rects = Layout(h, *s);
      for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(*p)) return static_cast<LResult>(i);
      return -1;
    }
    case TB_SETSTYLE: SetWindowLongPtr(h, GWL_STYLE, static_cast<LongPtr>(lParam)); return 0;
    case TB_GETSTYLE: return StyleOf(h);
    case TB_SETEXTENDEDSTYLE: return std::exchange(s->exStyle, static_cast<uint32_t>(lParam));
    case TB_GETEXTENDEDSTYLE: return s->exStyle;
    case TB_SETINDENT: s->indent = static_cast<int>(wParam); Changed(h); return 1;
    case TB_SETROWS:
    case TB_GETROWS: return 1;
    case TB_GETMAXSIZE: {
      auto* size = reinterpret_cast<Size*>(lParam);
      if (!size) return 0;
      auto rects = Layout(h, *s);
      Rect all;
      for (const Rect& r : rects) all = all.Union(r);
      *size = {all.right, all.bottom};
      return 1;
    }
    case TB_SETHOTITEM: return std::exchange(s->hot, static_cast<int>(static_cast<intptr_t>(wParam)));
    case TB_GETHOTITEM: return s->hot;
    case TB_REPLACEBITMAP: return 1;
    case WM_LBUTTONDOWN: {
      Point p = PointOf(lParam);
      auto rects = Layout(h, *s);
      for (size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].Contains(p) || (s->buttons[i].fsStyle & TBSTYLE_SEP)) continue;
        s->pressed = static_cast<int>(i);
        // With the capture the toolbar also gets the button release when the mouse has left it;
        // otherwise `pressed` would stay set and the button drawn down.
        SetCapture(h);
        InvalidateRect(h, &rects[i], true);
        return 0;
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // Cleared before Click runs, so that a repaint or message loop started by the owner's
      // handler finds no button still held.
      int pressed = std::exchange(s->pressed, -1);
      if (GetCapture() == h) ReleaseCapture();
      // The buttons may have changed since the mouse went down, so the remembered index is checked
      // again.
      if (pressed < 0 || static_cast<size_t>(pressed) >= s->buttons.size()) return 0;
      Point p = PointOf(lParam);
      auto rects = Layout(h, *s);
      // Only a release over the same button is a click; dragging off it first cancels. The repaint
      // below brings the button up in either case.
      if (rects[pressed].Contains(p)) Click(h, *s, pressed, p);
      InvalidateRect(h, nullptr, true);
      return 0;
    }
    case WM_MOUSEMOVE: {
      auto rects = Layout(h, *s);
      Point p = PointOf(lParam);
      int hot = -1;
      for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(p)) hot = static_cast<int>(i);
      s->hot = hot;
      return 0;
    }
    case WM_SIZE: return 0;
    case WM_PAINT: Paint(h, *s); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace detail

// Asks the owner for a button's tip at the moment of the call, with the command as the id. The
// request names the tip window as sender if there is one, else the toolbar. An unknown command
// gives an empty text without asking.
std::string ToolbarButtonTip(Hwnd toolbar, int command) {
  auto* s = detail::ControlOf<detail::ToolbarState>(toolbar);
  if (!s || detail::IndexOf(*s, command) < 0) return {};
  Hwnd from = s->tooltips ? s->tooltips : toolbar;
  return detail::AskTipText(detail::OwnerOf(toolbar, *s), from, static_cast<uintptr_t>(command), 0, 0);
}

// The record may live on the stack, since the handler copies it into its list before SendMessage
// returns.
bool Toolbar::AddButton(int image, int command, uint8_t style, uint8_t state) const {
  TbButton b;
  b.iBitmap = image;
  b.idCommand = command;
  b.fsStyle = style;
  b.fsState = state;
  return SendMessage(hwnd_, TB_ADDBUTTONS, 1, reinterpret_cast<LParam>(&b)) != 0;
}

// Adds a bitmap by handle and returns the number of its first image, to be added to the offsets
// used for AddButton.
int Toolbar::AddBitmap(const ResourceId& bitmap, int images) const {
  HBitmap bm = LoadBitmap(1, bitmap);
  // A bitmap that is no registered resource is still named, for the renderer.
  if (!bm) bm = MakeBitmapHandle(bitmap.Text(), {16 * images, 15});
  TbAddBitmap add{0, bm};
  int first = static_cast<int>(SendMessage(hwnd_, TB_ADDBITMAP, static_cast<WParam>(images), reinterpret_cast<LParam>(&add)));
  // The toolbar has taken only the picture's name, so the handle is still this method's to delete.
  DeleteObject(bm);
  return first;
}

// Here and in Check and Hide the result tells whether the command was found, not the state before.
bool Toolbar::Enable(int command, bool enable) const {
  return SendMessage(hwnd_, TB_ENABLEBUTTON, static_cast<WParam>(command), MAKELPARAM(enable ? 1 : 0, 0)) != 0;
}
bool Toolbar::Check(int command, bool check) const {
  return SendMessage(hwnd_, TB_CHECKBUTTON, static_cast<WParam>(command), MAKELPARAM(check ? 1 : 0, 0)) != 0;
}
bool Toolbar::Hide(int command, bool hide) const {
  return SendMessage(hwnd_, TB_HIDEBUTTON, static_cast<WParam>(command), MAKELPARAM(hide ? 1 : 0, 0)) != 0;
}
// This and the two queries below answer false for an unknown command as well, so false from
// IsHidden does not prove that the button exists.
bool Toolbar::IsEnabled(int command) const { return SendMessage(hwnd_, TB_ISBUTTONENABLED, static_cast<WParam>(command), 0) != 0; }
bool Toolbar::IsChecked(int command) const { return SendMessage(hwnd_, TB_ISBUTTONCHECKED, static_cast<WParam>(command), 0) != 0; }
bool Toolbar::IsHidden(int command) const { return SendMessage(hwnd_, TB_ISBUTTONHIDDEN, static_cast<WParam>(command), 0) != 0; }
int Toolbar::ButtonCount() const { return static_cast<int>(SendMessage(hwnd_, TB_BUTTONCOUNT, 0, 0)); }
int Toolbar::Image(int command) const { return static_cast<int>(SendMessage(hwnd_, TB_GETBITMAP, static_cast<WParam>(command), 0)); }
bool Toolbar::SetImage(int command, int image) const {
  return SendMessage(hwnd_, TB_CHANGEBITMAP, static_cast<WParam>(command), image) != 0;
}
// Stays a default Rect if the command is unknown, because the handler then writes nothing.
Rect Toolbar::ButtonRect(int command) const {
  Rect r;
  SendMessage(hwnd_, TB_GETRECT, static_cast<WParam>(command), reinterpret_cast<LParam>(&r));
  return r;
}
std::string Toolbar::Tip(int command) const { return ToolbarButtonTip(hwnd_, command); }

}  // namespace platform
