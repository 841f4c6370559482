// The default handling every window procedure passes unhandled messages to.
#include <algorithm>
#include <cstring>

#include "platform/window/detail/desktop.h"
#include "platform/window/detail/remote.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"

namespace platform {
namespace {

using detail::D;
using detail::Find;

// Carries out the standard behaviour of a window for messages its own procedure does not handle.
// Text, font, icons and the redraw flag live in the window record, while composite messages are
// broken into simpler ones: Alt+F4 becomes SC_CLOSE, then WM_CLOSE, then DestroyWindow. Cursor,
// mouse activation, help and context menu messages travel up the parent chain. Record fields are
// touched under D().mutex, which is released before a message is sent, because the receiver may
// come back here and lock it again.
LResult CopyText(const std::string& text, WParam size, LParam buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  // One byte is kept for the NUL: "hello" with size 4 copies "hel", ends it and returns 3, the
  // count without the NUL.
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LResult>(n);
}

}  // namespace

namespace detail {

// Stores a window's text and tells the renderer (and the public registry).
void StoreWindowText(Hwnd hwnd, std::string_view text) {
  auto w = Find(hwnd);
  if (!w) return;
  bool changed;
  bool topLevel;
  {
    std::lock_guard lock(D().mutex);
    changed = w->text != text;
    w->text = std::string(text);
    topLevel = w->parent == 0;
  }
  // Setting the same text again stops here, so observers are not notified and nothing is
  // repainted.
  if (!changed) return;
  Notify([&](WindowObserver& o) { o.WindowTextChanged(hwnd); });
  if (topLevel) RemoteWindowTextChanged(hwnd);
  InvalidateRect(hwnd, nullptr, true);
}

// Edits and list boxes get the window colour, the other controls the button face. A null hdc skips
// the text colours but still yields the brush. CtlColor in control_util.h falls back on this when
// the parent returns no brush.
LResult DefaultCtlColor(uint32_t message, WParam hdc) {
  Hdc dc = reinterpret_cast<Hdc>(hdc);
  bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  if (dc) {
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  return static_cast<LResult>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace detail

LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  auto w = Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CreateStruct*>(lParam);
      // The name is stored directly, without the notifications and repaint of StoreWindowText. A
      // null name leaves the text as it was; the 1 returned lets creation continue.
      if (cs && cs->lpszName) {
        std::lock_guard lock(D().mutex);
        w->text = cs->lpszName;
      }
      return 1;
    }
    case WM_SETTEXT:
      detail::StoreWindowText(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "");
      return 1;
    case WM_GETTEXT: {
      std::string text;
      {
        std::lock_guard lock(D().mutex);
        text = w->text;
      }
      return CopyText(text, wParam, lParam);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(D().mutex);
      return static_cast<LResult>(w->text.size());
    }
    // A program that wants to ask before closing must handle WM_CLOSE itself and not pass it on.
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return 1;
    case WM_PAINT: {
      PaintStruct ps;
      // An empty begin/end pair still matters: it validates the update region, without which
      // WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBrush brush;
      {
        std::lock_guard lock(D().mutex);
        brush = w->cls->background;
      }
      // Zero tells the sender that the background was not erased.
      if (!brush) return 0;
      // Class brushes may be given as a system colour index plus one.
      if (brush <= 31) brush = GetSysColorBrush(static_cast<int>(brush) - 1);
      Hdc dc = reinterpret_cast<Hdc>(wParam);
      if (dc) dc->FillRect(ClientRect(hwnd), brush);
      return 1;
    }
    case WM_SETFONT: {
      {
        std::lock_guard lock(D().mutex);
        w->font = static_cast<HFont>(wParam);
      }
      if (LOWORD(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, true);
      return 0;
    }
    case WM_GETFONT: {
      std::lock_guard lock(D().mutex);
      return static_cast<LResult>(w->font);
    }
    case WM_SETREDRAW: {
      bool on = wParam != 0;
      {
        std::lock_guard lock(D().mutex);
        w->redraw = on;
      }
      // Switching redraw back on repaints the whole window, to show what changed while it was off.
      if (on) InvalidateRect(hwnd, nullptr, true);
      return 0;
    }
    case WM_SETICON: {
      std::lock_guard lock(D().mutex);
      HIcon old;
      // Zero selects the small icon, any other value the big one. The previous handle is returned,
      // so the caller can restore or free it.
      if (wParam == 0) {
        old = w->iconSmall;
        w->iconSmall = static_cast<HIcon>(lParam);
      } else {
        old = w->iconBig;
        w->iconBig = static_cast<HIcon>(lParam);
      }
      return static_cast<LResult>(old);
    }
    case WM_GETICON: {
      std::lock_guard lock(D().mutex);
      return static_cast<LResult>(wParam == 0 ? w->iconSmall : w->iconBig);
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WindowPos*>(lParam);
      Rect client;
      Point origin;
      uint32_t kind;
      {
        std::lock_guard lock(D().mutex);
        client = detail::ClientRectLocked(*w);
        Rect c = detail::ClientAreaInWindow(*w);
        // A window at (100, 50) whose client area starts at (4, 23) reports (104, 73) in WM_MOVE.
        origin = {w->rect.left + c.left, w->rect.top + c.top};
        kind = w->showState == 3 ? SIZE_MAXIMIZED : w->showState == 2 ? SIZE_MINIMIZED : SIZE_RESTORED;
      }
      // Without a WindowPos both messages are sent; otherwise each is skipped when its SWP_NO flag
      // is set.
      if (!pos || !(pos->flags & SWP_NOMOVE)) SendMessage(hwnd, WM_MOVE, 0, PointToLParam(origin));
      if (!pos || !(pos->flags & SWP_NOSIZE))
        SendMessage(hwnd, WM_SIZE, kind,
                    MAKELPARAM(static_cast<uint16_t>(client.Width()), static_cast<uint16_t>(client.Height())));
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
      if (info) {
        info->ptMaxSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        info->ptMaxTrackSize = info->ptMaxSize;
        info->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
      }
      return 0;
    }
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized, so it takes no focus. Focus already on
      // the window or one of its children stays there.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        Hwnd focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE: {
      Hwnd parent = 0;
      {
        std::lock_guard lock(D().mutex);
        parent = w->parent;
      }
      if (parent) {
        // The parent's default asks its own parent in turn, so the outermost window answers first;
        // a nonzero answer is final.
        LResult r = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
      Hwnd parent = 0;
      HCursor cursor = 0;
      {
        std::lock_guard lock(D().mutex);
        parent = w->parent;
        cursor = w->cls->cursor;
      }
      // An ancestor that returns nonzero has dealt with the cursor, and this window's class cursor
      // is not used.
      if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return 1;
      if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && cursor) {
        SetCursor(cursor);
        return 1;
      }
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP: {
      Hwnd parent = 0;
      {
        std::lock_guard lock(D().mutex);
        parent = w->parent;
      }
      if (parent) SendMessage(parent, message, wParam, lParam);
      return 0;
    }
    case WM_NCHITTEST: {
      Point p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Rect wr = WindowRect(hwnd);
      if (!wr.Contains(p)) return HTNOWHERE;
      Point client = p;
      ScreenToClient(hwnd, &client);
      if (ClientRect(hwnd).Contains(client)) return HTCLIENT;
      uint32_t style = GetWindowStyle(hwnd);
      // WS_CAPTION is two bits, so both must be set; a border alone does not count. A point 10
      // pixels above the client area has client.y -10 and hits the caption.
      if ((style & WS_CAPTION) == WS_CAPTION && client.y < 0) return HTCAPTION;
      return HTBORDER;
    }
    case WM_SYSCOMMAND:
      // The low four bits are reserved for the system, so 0xF063 is still SC_CLOSE (0xF060).
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        default: return 0;  // moving and sizing are the renderer's, by MoveWindow
      }
    case WM_SYSKEYDOWN:
      // Bit 29 says Alt is down. The command goes to the root, so Alt+F4 pressed in a control
      // closes the whole top-level window.
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        Hwnd root = GetAncestor(hwnd, GA_ROOT);
        SendMessage(root, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return detail::DefaultCtlColor(message, wParam);
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // -1 asks the list box to do its own default action for the key.
      return -1;
    case WM_NOTIFYFORMAT:
      return 1;  // NFR_ANSI
    case WM_NCACTIVATE:
      return 1;
    case WM_COPYDATA:
      return 0;
    default:
      return 0;
  }
}

}  // namespace platform
