// Static controls: labels, icons, bitmaps, frames and owner-drawn statics.
#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/resources.h"

namespace platform::detail {
namespace {

// The picture a static shows and who must free it. `ownsImage` is true only for a picture the
// control loaded itself at creation; one handed in by message stays the sender's to delete.
struct StaticState : ControlData {
  HGdiObj image = 0;
  uint32_t imageType = IMAGE_ICON;
  bool ownsImage = false;
};

// Draws by the type bits of the style, asking the parent to do it for an owner-drawn static. Each
// way out must pass EndPaint, or the window would stay invalid and be sent WM_PAINT again.
void Paint(Hwnd h, StaticState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  Rect client = ClientRect(h);
  uint32_t style = StyleOf(h);
  // The type is a number within the mask, not a set of flags, so it is compared by equality:
  // SS_ICON (3) would also pass a bit test for SS_RIGHT (2).
  uint32_t type = style & SS_TYPEMASK;
  SelectControlFont(h, dc);
  if (type == SS_OWNERDRAW) {
    DrawItemStruct dis;
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<uint32_t>(IdOf(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = client;
    // The record lives on this stack frame, so it has to be sent, not posted: the parent must be
    // done drawing before EndPaint.
    SendMessage(ParentOf(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
    EndPaint(h, &ps);
    return;
  }
  HBrush brush = CtlColor(h, WM_CTLCOLORSTATIC, dc);
  switch (type) {
    case SS_BLACKRECT: dc->FillSolid(client, RGB(0, 0, 0)); break;
    case SS_GRAYRECT: dc->FillSolid(client, RGB(128, 128, 128)); break;
    case SS_WHITERECT: dc->FillSolid(client, RGB(255, 255, 255)); break;
    case SS_BLACKFRAME: dc->FrameRect(client, GetStockObject(BLACK_BRUSH)); break;
    case SS_GRAYFRAME: dc->FrameRect(client, GetStockObject(GRAY_BRUSH)); break;
    case SS_WHITEFRAME: dc->FrameRect(client, GetStockObject(WHITE_BRUSH)); break;
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: dc->DrawEdge(client, EDGE_ETCHED, BF_RECT); break;
    case SS_ICON:
    case SS_BITMAP:
      dc->FillRect(client, brush);
      if (s.image) dc->DrawImage(client, s.image);
      break;
    default: {
      dc->FillRect(client, brush);
      uint32_t fmt = 0;
      if (type == SS_CENTER) fmt |= DT_CENTER;
      if (type == SS_RIGHT) fmt |= DT_RIGHT;
      if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) {
        fmt |= DT_SINGLELINE;
      } else {
        fmt |= DT_WORDBREAK | DT_EXPANDTABS;
      }
      if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
      // DT_VCENTER works only together with DT_SINGLELINE, so a centred label loses its line
      // breaks here even if DT_WORDBREAK was set above.
      if (style & SS_CENTERIMAGE) fmt |= DT_VCENTER | DT_SINGLELINE;
      dc->SetBkMode(TRANSPARENT);
      // Set after CtlColor, so that the grey of a disabled control wins over a text colour the
      // parent chose while answering WM_CTLCOLORSTATIC.
      if (!IsWindowEnabled(h)) dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
      Rect r = client;
      dc->DrawText(GetWindowText(h), &r, fmt);
    }
  }
  EndPaint(h, &ps);
}

// Replaces the picture and returns the old one for the caller to free. An old picture the control
// owned is deleted here and 0 returned instead, so nobody gets a dead handle. The new picture
// counts as the caller's.
HGdiObj SetImage(Hwnd h, StaticState& s, uint32_t type, HGdiObj image) {
  HGdiObj old = s.image;
  if (s.ownsImage && old) {
    DeleteObject(old);
    old = 0;
  }
  s.image = image;
  s.imageType = type;
  s.ownsImage = false;
  uint32_t style = StyleOf(h);
  uint32_t kind = style & SS_TYPEMASK;
  // An icon or bitmap static takes the size of its picture.
  if ((kind == SS_ICON || kind == SS_BITMAP) && image && !(style & SS_CENTERIMAGE)) {
    GdiObjectInfo info = DescribeGdiObject(image);
    // A picture with no known width leaves the control at the size it had.
    if (info.size.cx > 0) SetWindowPos(h, 0, 0, 0, info.size.cx, info.size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kImage);
  return old;
}

}  // namespace

LResult StaticProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<StaticState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_CREATE: {
      uint32_t kind = StyleOf(h) & SS_TYPEMASK;
      auto* cs = reinterpret_cast<CreateStruct*>(lParam);
      std::string name = cs && cs->lpszName ? cs->lpszName : "";
      if ((kind == SS_ICON || kind == SS_BITMAP) && !name.empty()) {
        ResourceId id = name;
        // A name such as "#101" means resource number 101; a lone "#" is too short for that and
        // stays a name.
        if (name.size() > 1 && name[0] == '#') id = ResourceId(std::atoi(name.c_str() + 1));
        HGdiObj image = kind == SS_ICON ? LoadIcon(cs->hInstance, id) : LoadBitmap(cs->hInstance, id);
        if (!image && kind == SS_ICON) image = LoadIcon(0, IDI_APPLICATION);
        if (image) {
          SetImage(h, *s, kind == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP, image);
          // Must follow SetImage, which clears the flag; set before, the loaded picture would not
          // be freed on WM_DESTROY.
          s->ownsImage = true;
        }
      }
      return 0;
    }
    case WM_DESTROY:
      if (s->ownsImage && s->image) DeleteObject(s->image);
      s->image = 0;
      return 0;
    case STM_SETICON: return static_cast<LResult>(SetImage(h, *s, IMAGE_ICON, wParam));
    // Gives 0 when the current picture was set as another type, so a bitmap is not handed out as
    // an icon.
    case STM_GETICON: return static_cast<LResult>(s->imageType == IMAGE_ICON ? s->image : 0);
    case STM_SETIMAGE: return static_cast<LResult>(SetImage(h, *s, static_cast<uint32_t>(wParam), static_cast<HGdiObj>(lParam)));
    case STM_GETIMAGE: return static_cast<LResult>(s->imageType == wParam ? s->image : 0);
    case WM_PAINT: Paint(h, *s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Without SS_NOTIFY the control is transparent to the mouse, so clicks on a label reach the
    // window beneath it.
    case WM_NCHITTEST: return (StyleOf(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONUP:
      if (StyleOf(h) & SS_NOTIFY) Command(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(h) & SS_NOTIFY) Command(h, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (StyleOf(h) & SS_NOTIFY) Command(h, wParam ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(h, nullptr, true);
      return 0;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace platform::detail
