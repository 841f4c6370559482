// Buttons: push, default push, owner-drawn, check boxes (two and three
// states), radio buttons and group boxes.
#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/dialog.h"

namespace platform::detail {
namespace {

// The per-window record behind ButtonProc. The button type is not stored here but read from the
// window style, because BM_SETSTYLE can change it at run time.
struct ButtonState : ControlData {
  uint32_t check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool spaceDown = false;
  HGdiObj image = 0;
  uint32_t imageType = IMAGE_BITMAP;
  // ODA_ bits gathered since the last paint. Starting with ODA_DRAWENTIRE makes an owner-drawn
  // button's first paint a full one.
  uint32_t pendingAction = ODA_DRAWENTIRE;
};

uint32_t TypeOf(Hwnd h) { return StyleOf(h) & BS_TYPEMASK; }
bool IsPush(uint32_t t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW || t == BS_PUSHBOX || t == BS_USERBUTTON; }
bool IsRadio(uint32_t t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsCheck(uint32_t t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }

// Several changes can happen before one WM_PAINT, such as focus followed by a press, so the
// reasons are collected with OR and handed over together by Paint.
void Redraw(Hwnd h, ButtonState& s, uint32_t action) {
  s.pendingAction = s.pendingAction == 0 ? action : (s.pendingAction | action);
  InvalidateRect(h, nullptr, false);
}

// Shared by BM_SETCHECK and Click. It never sends BN_CLICKED, so setting a check from code does
// not look like a user's click to the parent.
void SetCheck(Hwnd h, ButtonState& s, uint32_t check) {
  uint32_t t = TypeOf(h);
  if (!(IsCheck(t) || IsRadio(t))) return;
  // Values past the three known states count as checked: 7 becomes BST_CHECKED.
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  // Only the three-state types can hold the indeterminate value.
  if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) check = BST_CHECKED;
  // An unchanged check ends here, without a repaint or a change notice.
  if (s.check == check) return;
  s.check = check;
  // The checked radio button of a group is the one Tab goes to.
  if (IsRadio(t)) {
    uint32_t style = StyleOf(h);
    SetWindowLongPtr(h, GWL_STYLE, check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
  Redraw(h, s, ODA_SELECT);
  ChangedControl(h, ControlChange::kCheck);
}

// The other auto radio buttons of the group lose their check.
void UncheckGroup(Hwnd h) {
  Hwnd parent = ParentOf(h);
  if (!parent) return;
  std::vector<Hwnd> siblings = GetChildWindows(parent);
  auto at = std::find(siblings.begin(), siblings.end(), h);
  if (at == siblings.end()) return;
  size_t i = static_cast<size_t>(at - siblings.begin());
  // A group runs from a sibling with WS_GROUP up to the next one that has it. For A(group), B, C,
  // D(group) and h = C, i is 2, first walks back to 0 and last stops at 3, giving A, B and C.
  size_t first = i;
  while (first > 0 && !(GetWindowStyle(siblings[first]) & WS_GROUP)) --first;
  // Starting one past h keeps the button's own WS_GROUP from ending the range at once.
  size_t last = i + 1;
  while (last < siblings.size() && !(GetWindowStyle(siblings[last]) & WS_GROUP)) ++last;
  for (size_t k = first; k < last; ++k) {
    Hwnd o = siblings[k];
    if (o == h || KindOf(o) != Kind::kButton) continue;
    // Sent as a message because each button owns its state; the receiver also drops its own
    // WS_TABSTOP when its check changes.
    if ((GetWindowStyle(o) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) SendMessage(o, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// The check changes before the parent is told, so a BN_CLICKED handler that reads it gets the new
// value. Types without automatic behaviour only notify and leave the check to the parent.
void Click(Hwnd h, ButtonState& s) {
  uint32_t t = TypeOf(h);
  switch (t) {
    case BS_AUTOCHECKBOX: SetCheck(h, s, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    case BS_AUTO3STATE: SetCheck(h, s, (s.check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      SetCheck(h, s, BST_CHECKED);
      UncheckGroup(h);
      break;
    default: break;
  }
  Command(h, BN_CLICKED);
}

void SetPushed(Hwnd h, ButtonState& s, bool pushed) {
  // Repeated calls stop here, so auto-repeated key presses or a second release neither redraw nor
  // notify again.
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  Redraw(h, s, ODA_SELECT);
  ChangedControl(h, ControlChange::kCheck);
  if (StyleOf(h) & BS_NOTIFY) Command(h, pushed ? BN_HILITE : BN_UNHILITE);
}

void Paint(Hwnd h, ButtonState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  Rect client = ClientRect(h);
  uint32_t t = TypeOf(h);
  SelectControlFont(h, dc);
  bool enabled = IsWindowEnabled(h);
  if (t == BS_OWNERDRAW) {
    DrawItemStruct dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<uint32_t>(IdOf(h));
    dis.itemID = 0;
    dis.itemAction = s.pendingAction ? s.pendingAction : ODA_DRAWENTIRE;
    // A full redraw covers the partial reasons, so they are dropped when it is among them.
    if (dis.itemAction & ODA_DRAWENTIRE) dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = client;
    // Cleared before the parent draws, so an action raised from its WM_DRAWITEM handler is kept
    // for the next paint.
    s.pendingAction = 0;
    SendMessage(ParentOf(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
    EndPaint(h, &ps);
    return;
  }
  s.pendingAction = 0;
  std::string text = GetWindowText(h);
  HBrush brush = CtlColor(h, IsPush(t) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, dc);
  dc->SetBkMode(TRANSPARENT);
  // Must follow CtlColor, which lets the parent choose a text colour; grey then wins for a
  // disabled button.
  if (!enabled) dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  if (IsPush(t)) {
    dc->FillSolid(client, GetSysColor(COLOR_BTNFACE));
    dc->DrawEdge(client, s.pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    if (t == BS_DEFPUSHBUTTON) dc->FrameRect(client, GetStockObject(BLACK_BRUSH));
    if (s.image) {
      dc->DrawImage(client.Inflate(-3, -3), s.image);
    } else {
      Rect r = client;
      dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (s.focused) dc->DrawFocusRect(client.Inflate(-3, -3));
  } else if (t == BS_GROUPBOX) {
    TextMetric tm = dc->Metrics();
    // The frame starts half a text line down so that it runs through the middle of the label: a
    // 16-pixel font puts its top at 8.
    Rect frame{client.left, client.top + tm.tmHeight / 2, client.right, client.bottom};
    dc->DrawEdge(frame, EDGE_ETCHED, BF_RECT);
    Rect label{client.left + 8, client.top, client.right - 8, client.top + tm.tmHeight};
    // Opaque text paints over the frame line behind the label, leaving the gap in the border.
    dc->SetBkMode(OPAQUE);
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc->DrawText(text, &label, DT_SINGLELINE | DT_LEFT);
  } else {
    dc->FillRect(client, brush);
    int box = 13;
    bool left = !(StyleOf(h) & BS_LEFTTEXT);
    // Centres the 13-pixel mark: a client height of 21 leaves 8 pixels, so the mark starts 4 down.
    int top = client.top + (client.Height() - box) / 2;
    Rect mark = left ? Rect{client.left, top, client.left + box, top + box}
                     : Rect{client.right - box, top, client.right, top + box};
    if (IsRadio(t)) {
      dc->SelectObject(GetStockObject(WHITE_BRUSH));
      dc->Ellipse(mark.left, mark.top, mark.right, mark.bottom);
      // Shrinking 13 by 4 on each side leaves a 5-pixel dot.
      if (s.check) dc->FillSolid(mark.Inflate(-4, -4), RGB(0, 0, 0));
    } else {
      dc->FillSolid(mark, s.check == BST_INDETERMINATE ? RGB(192, 192, 192) : RGB(255, 255, 255));
      dc->DrawEdge(mark, EDGE_SUNKEN, BF_RECT);
      if (s.check) {
        dc->MoveTo(mark.left + 3, mark.top + 6);
        dc->LineTo(mark.left + 5, mark.top + 9);
        dc->LineTo(mark.left + 10, mark.top + 3);
      }
    }
    // The text takes what the mark leaves, with a 4-pixel gap, on the side chosen by BS_LEFTTEXT.
    Rect r = left ? Rect{mark.right + 4, client.top, client.right, client.bottom}
                  : Rect{client.left, client.top, mark.left - 4, client.bottom};
    dc->DrawText(text, &r, DT_VCENTER | DT_SINGLELINE | (left ? DT_LEFT : DT_RIGHT));
    if (s.focused) dc->DrawFocusRect(r);
  }
  EndPaint(h, &ps);
}

}  // namespace

LResult ButtonProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<ButtonState>(h);
  // Messages can arrive while no state record is attached, and those get default handling.
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  uint32_t t = TypeOf(h);
  switch (m) {
    case BM_GETCHECK: return s->check;
    case BM_SETCHECK: SetCheck(h, *s, static_cast<uint32_t>(wParam)); return 0;
    case BM_GETSTATE: return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(h, *s, wParam != 0); return 0;
    case BM_SETSTYLE: {
      uint32_t style = StyleOf(h);
      // Only the low 16 bits hold button styles; the window's WS_ bits above them must survive.
      // Style 0x50010000 with wParam 1 becomes 0x50010001.
      SetWindowLongPtr(h, GWL_STYLE, (style & ~0xFFFFu) | (static_cast<uint32_t>(wParam) & 0xFFFF));
      if (LOWORD(static_cast<uintptr_t>(lParam))) Redraw(h, *s, ODA_DRAWENTIRE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(h) || !IsWindowVisible(h)) return 0;
      // Goes through the ordinary press and release path, so focus, capture, highlighting and
      // notifications behave as for a real click.
      SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessage(h, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE: {
      HGdiObj old = s->image;
      s->image = static_cast<HGdiObj>(lParam);
      s->imageType = static_cast<uint32_t>(wParam);
      Redraw(h, *s, ODA_DRAWENTIRE);
      ChangedControl(h, ControlChange::kImage);
      // The previous handle goes back to the sender; it is not deleted here.
      return static_cast<LResult>(old);
    }
    // Answers only for the kind of image that was stored; asking for another type gives 0.
    case BM_GETIMAGE: return static_cast<LResult>(s->imageType == wParam ? s->image : 0);
    case WM_GETDLGCODE:
      // These codes tell dialog navigation how to treat the button; a group box reports itself as
      // static.
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (IsPush(t)) return DLGC_BUTTON | (t == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      // Lets the mouse reach the controls that a group box surrounds.
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(h, m, wParam, lParam);
    case WM_LBUTTONDBLCLK:
      // These types report the double click and skip the second press. Others fall through, so two
      // quick clicks on an automatic check box toggle it twice.
      if (IsRadio(t) || t == BS_OWNERDRAW || (StyleOf(h) & BS_NOTIFY)) {
        Command(h, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (t == BS_GROUPBOX || !IsWindowEnabled(h)) return 0;
      if (GetFocus() != h) SetFocus(h);
      // With capture held, the release arrives here even when the pointer has left the button.
      SetCapture(h);
      SetPushed(h, *s, true);
      return 0;
    case WM_LBUTTONUP: {
      // A release without a press that began on this button is not a click.
      if (!s->pushed) return 0;
      // Giving up capture can bring WM_CAPTURECHANGED, which already pops the button up; the
      // SetPushed below then finds nothing to do.
      if (GetCapture() == h) ReleaseCapture();
      SetPushed(h, *s, false);
      // lParam 0 comes from BM_CLICK; a real release counts only inside the button.
      Point p = PointOf(lParam);
      if (lParam == 0 || ClientRect(h).Contains(p)) Click(h, *s);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing capture to another window cancels the press: the button pops up and Click is not
      // called.
      if (static_cast<Hwnd>(lParam) != h && s->pushed) SetPushed(h, *s, false);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && t != BS_GROUPBOX) {
        s->spaceDown = true;
        SetPushed(h, *s, true);
      }
      return 0;
    case WM_KEYUP:
      // Space acts on release, and only if its press was seen here, so a key held down while focus
      // moved in does not click.
      if (wParam == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        SetPushed(h, *s, false);
        Click(h, *s);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(h, *s, ODA_FOCUS);
      if (StyleOf(h) & BS_NOTIFY) Command(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Focus leaving in mid-press releases the button without a click.
      if (s->pushed) SetPushed(h, *s, false);
      Redraw(h, *s, ODA_FOCUS);
      if (StyleOf(h) & BS_NOTIFY) Command(h, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE: Redraw(h, *s, ODA_DRAWENTIRE); return 0;
    case WM_SETTEXT: {
      // The default handler stores the text, so it has to run before the repaint is requested.
      LResult r = DefWindowProc(h, m, wParam, lParam);
      Redraw(h, *s, ODA_DRAWENTIRE);
      return r;
    }
    case WM_PAINT: Paint(h, *s); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace platform::detail
