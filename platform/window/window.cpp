/*
 * Creates, destroys, shows, moves, activates and queries windows whose records live in the shared
 * state D(), found by handle and guarded by D().mutex. The usual path reads or changes a record
 * under the lock, releases it, then sends messages and notifies observers, because a window
 * procedure may call back in here or destroy the window. That is why handles are looked up again
 * after messages. Destroying, showing, enabling, positioning and restyling a window first move to
 * its owning thread. Sibling lists are in z-order with the front of the list on top.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/diagnostics.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/detail/remote.h"
#include "platform/window/inspect.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/timer.h"

namespace platform {
namespace {

using detail::D;
using detail::Find;
using detail::FindLocked;
using detail::Window;

// Stands for the screen and is handled by comparison before any lookup. A parent given as this
// handle is turned into 0, the stored form of "no parent".
constexpr Hwnd kDesktopHwnd = 0x00010010;
// A handle holds its index in the low 20 bits and the process slot above them.
constexpr uint32_t kIndexMask = 0x000FFFFF;

// Callers that get false run themselves again through RunOnOwner, so the steps that follow happen
// on the window's own thread.
bool OnOwner(const std::shared_ptr<Window>& w) { return w->thread == CurrentThreadId(); }

// Caller holds D().mutex. Slot 3 with index 5 gives 0x00300005. Handles still in the table are
// skipped, and 0 comes back once the whole index range has been tried.
Hwnd NewHandleLocked() {
  auto& d = D();
  uint32_t slot = detail::ProcessHandleSlot();
  for (uint32_t tries = 0; tries <= kIndexMask; ++tries) {
    uint32_t index = d.nextIndex++;
    // The index wraps to 1 instead of 0, so slot 0 cannot produce the null handle after a wrap. A
    // freed index is not used again until the counter comes round.
    if (d.nextIndex >= kIndexMask) d.nextIndex = 1;
    Hwnd h = (slot << 20) | index;
    if (!d.windows.count(h)) return h;
  }
  return 0;
}

int g_cascade = 0;

void RemoveFromLists(Window& w) {
  auto& d = D();
  if (w.parent) {
    if (Window* p = FindLocked(w.parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), w.hwnd), c.end());
    }
  } else {
    d.topLevel.erase(std::remove(d.topLevel.begin(), d.topLevel.end(), w.hwnd), d.topLevel.end());
  }
}

// Puts a top-level window at the front, with the windows it owns in front of it.
void RaiseTopLevelLocked(Hwnd h) {
  auto& d = D();
  auto& list = d.topLevel;
  auto it = std::find(list.begin(), list.end(), h);
  if (it == list.end()) return;
  list.erase(it);
  list.insert(list.begin(), h);
  // Owned windows stay above their owner.
  std::vector<Hwnd> owned;
  // The handles are gathered first because the moves below reorder the list being walked.
  for (Hwnd o : list) {
    Window* ow = FindLocked(o);
    if (ow && ow->owner == h) owned.push_back(o);
  }
  // Going backwards while inserting at the front keeps the owned windows in their order: for A, B
  // owned by h, B goes in front and then A, giving A, B, h.
  for (auto rit = owned.rbegin(); rit != owned.rend(); ++rit) {
    list.erase(std::remove(list.begin(), list.end(), *rit), list.end());
    list.insert(list.begin(), *rit);
  }
  // Topmost windows stay in front of the others.
  std::stable_partition(list.begin(), list.end(), [](Hwnd x) {
    // The partition is stable, so the order just built survives within both groups, and a raised
    // ordinary window ends up right behind the topmost ones.
    Window* xw = FindLocked(x);
    return xw && (xw->exStyle & WS_EX_TOPMOST);
  });
}

// Climbs the parent links from h. A window is not its own descendant, and owner links do not
// count.
bool IsDescendantLocked(Hwnd ancestor, Hwnd h) {
  Window* w = FindLocked(h);
  while (w && w->parent) {
    if (w->parent == ancestor) return true;
    w = FindLocked(w->parent);
  }
  return false;
}

// Tells the procedure its current geometry. The values are copied under the lock and sent after it
// is released, since a handler may move or destroy the window.
void SendSizeAndMove(Hwnd h) {
  auto w = Find(h);
  if (!w) return;
  Rect client;
  Point origin;
  uint32_t kind;
  {
    std::lock_guard lock(D().mutex);
    client = detail::ClientRectLocked(*w);
    Rect c = detail::ClientAreaInWindow(*w);
    // The client area's corner in the same coordinates as rect: a window at left 100 whose client
    // area starts 4 pixels in reports 104.
    origin = {w->rect.left + c.left, w->rect.top + c.top};
    kind = w->showState == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED
           : w->showState == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                              : SIZE_RESTORED;
  }
  SendMessage(h, WM_SIZE, kind, MAKELPARAM(static_cast<uint16_t>(client.Width()), static_cast<uint16_t>(client.Height())));
  SendMessage(h, WM_MOVE, 0, PointToLParam(origin));
}

// Moves the focus off a window that is being hidden, disabled or destroyed.
void FocusAwayFrom(Hwnd h) {
  Hwnd focus = GetFocus();
  // Nothing happens unless the focus is on h itself or on something beneath it.
  if (!focus || !(focus == h || IsChild(h, focus))) return;
  auto w = Find(h);
  Hwnd next = 0;
  if (w) {
    std::lock_guard lock(D().mutex);
    // A child hands the focus to its parent; a top-level window leaves nobody focused.
    next = w->parent ? w->parent : 0;
  }
  SetFocus(next);
}

// Chooses the next active window when h was the active one: its owner if visible, else the
// frontmost other top-level window that is visible and enabled.
void ActivateAfterHide(Hwnd h) {
  if (GetActiveWindow() != h) return;
  auto w = Find(h);
  Hwnd next = 0;
  {
    std::lock_guard lock(D().mutex);
    // IsWindowVisible locks D().mutex again while it is held here, so this depends on the mutex
    // allowing the same thread to lock it twice.
    if (w && w->owner && IsWindowVisible(w->owner)) {
      next = w->owner;
    } else {
      for (Hwnd t : D().topLevel) {
        if (t == h) continue;
        Window* tw = FindLocked(t);
        if (tw && (tw->style & WS_VISIBLE) && !(tw->style & WS_DISABLED)) {
          next = t;
          break;
        }
      }
    }
  }
  // Activation sends messages, so it waits until the lock is released. With no candidate the
  // active handle is simply cleared.
  if (next) {
    SetActiveWindow(next);
  } else {
    std::lock_guard lock(D().mutex);
    D().active = 0;
  }
}

// Destroys nothing itself: it lists h and its descendants, parents before children. DestroyWindow
// walks the list forwards for WM_DESTROY and backwards for WM_NCDESTROY.
void DestroyTree(Hwnd h, std::vector<Hwnd>& order) {
  order.push_back(h);
  for (Hwnd c : GetChildWindows(h)) DestroyTree(c, order);
}

}  // namespace

namespace detail {
Hwnd DesktopHandle() { return kDesktopHwnd; }
}  // namespace detail

// Builds the record, registers it, and then lets the procedure accept or refuse it. Answers 0 for
// an unknown class, an invalid parent, a refused creation message, or a window that a handler
// destroyed along the way.
Hwnd CreateWindowEx(uint32_t exStyle, std::string_view className, std::string_view windowName, uint32_t style,
                    int x, int y, int width, int height, Hwnd parent, HMenu menuOrId, HInstance instance,
                    void* param) {
  auto& d = D();
  // The shared pointer keeps the class record alive after the lock is released.
  std::shared_ptr<detail::ClassInfo> cls;
  {
    std::lock_guard lock(d.mutex);
    auto it = d.classes.find(std::string(className));
    if (it != d.classes.end()) cls = it->second;
  }
  if (!cls) {
    Diagnostic("CreateWindowEx: no window class \"%.*s\"", static_cast<int>(className.size()), className.data());
    return 0;
  }
  if (parent == kDesktopHwnd || parent == HWND_MESSAGE) parent = 0;
  bool child = (style & WS_CHILD) != 0;
  if (child && !IsWindow(parent)) return 0;
  if (parent && !IsWindow(parent)) return 0;
  Hwnd owner = 0;
  // Owners are top-level windows: passing a button as parent makes the window that contains the
  // button the owner.
  if (!child && parent) owner = GetAncestor(parent, GA_ROOT);

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->thread = CurrentThreadId();
  w->proc = cls->proc;
  // WS_VISIBLE is held back until the final ShowWindow, which then sees a hidden window and goes
  // through the full showing sequence. The creation messages still carry the requested style.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance;
  w->parent = child ? parent : 0;
  w->owner = owner;
  // Extra bytes are rounded up to whole slots: with an 8-byte LongPtr, 12 bytes become (12 + 7) /
  // 8 = 2 slots, all zero.
  w->extra.assign((cls->wndExtra + sizeof(LongPtr) - 1) / sizeof(LongPtr), 0);
  // The same argument is the control id of a child and the menu of any other window. The class
  // menu is loaded only when no menu was given.
  if (child) {
    w->id = static_cast<intptr_t>(menuOrId);
  } else {
    w->menu = menuOrId;
    if (!w->menu && !cls->menuName.empty()) w->menu = LoadMenu(instance, cls->menuName);
  }
  if (cls->kind == detail::Kind::kDialog || (!child && (style & WS_SYSMENU))) w->systemMenu = 0;

  // Default placement of overlapped windows, as the system staggers them.
  if (!child && !(style & WS_POPUP)) {
    if (x == CW_USEDEFAULT) {
      // The third window placed this way gets 2 * 26 = 52; after ten steps the stagger starts
      // again at 0.
      int step = (g_cascade++ % 10) * 26;
      x = step;
      // With a default x, a y of 0 is also treated as default.
      if (y == CW_USEDEFAULT || y == 0) y = step;
    }
    // A default width decides the height too, whatever height was passed: a 1024 by 768 screen
    // gives 768 by 576.
    if (width == CW_USEDEFAULT) {
      width = d.screen.cx * 3 / 4;
      height = d.screen.cy * 3 / 4;
    }
  }
  // Defaults still left, as for children and popups or a default y beside a real x, become 0.
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (width == CW_USEDEFAULT) width = 0;
  if (height == CW_USEDEFAULT) height = 0;
  w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w->normalRect = w->rect;
  w->text = std::string(windowName);

  Hwnd h;
  {
    std::lock_guard lock(d.mutex);
    // Choosing the handle and entering it in the table share one lock, so two threads cannot get
    // the same handle. This precedes the first message because the procedure may already use h.
    h = NewHandleLocked();
    if (!h) return 0;
    w->hwnd = h;
    d.windows[h] = w;
    // A new child goes to the back, beneath its existing siblings, while a new top-level window
    // goes to the front.
    if (child) {
      if (Window* p = FindLocked(parent)) p->children.push_back(h);
    } else {
      d.topLevel.insert(d.topLevel.begin(), h);
    }
  }
  d.liveWindows++;
  detail::ThreadStateOf(w->thread);
  StartInspectionService();
  detail::Notify([&](WindowObserver& o) { o.WindowCreated(h); });

  // A string_view need not end in a null character, but the structure passes C strings. These
  // copies live until the function returns, past both creation messages.
  std::string nameCopy(windowName);
  std::string classCopy(className);
  CreateStruct cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parent;
  // Position and size are the resolved ones, after defaults and clamping; style and hwndParent do
  // not come from the record.
  cs.cx = w->rect.Width();
  cs.cy = w->rect.Height();
  cs.x = x;
  cs.y = y;
  cs.style = style;
  cs.lpszName = nameCopy.c_str();
  cs.lpszClass = classCopy.c_str();
  cs.dwExStyle = exStyle;

  // The two creation messages refuse differently: WM_NCCREATE with 0, WM_CREATE with -1.
  if (!detail::CallProcedure(w, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs))) {
    DestroyWindow(h);
    return 0;
  }
  // A handler may have destroyed the window. w still points to the record then, but the handle is
  // no longer in the table.
  if (!IsWindow(h)) return 0;
  if (detail::CallProcedure(w, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (!IsWindow(h)) return 0;
  SendSizeAndMove(h);
  // The parent hears of the child once creation was accepted. Its handler may destroy the child,
  // hence the check after it.
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<uint16_t>(w->id)), static_cast<LParam>(h));
  if (!IsWindow(h)) return 0;
  // If both styles are given, maximising wins because it is tested first.
  if (style & WS_MAXIMIZE) {
    ShowWindow(h, SW_SHOWMAXIMIZED);
  } else if (style & WS_MINIMIZE) {
    ShowWindow(h, SW_SHOWMINIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowWindow(h, SW_SHOW);
  }
  detail::RemoteWindowCreated(h);
  // Showing sends messages as well, so the handle is checked a last time before it is answered.
  return IsWindow(h) ? h : 0;
}

// Order matters: owned windows go first, then h is hidden and loses focus, capture and activation
// while it can still receive messages, and finally the tree is told and its records removed.
bool DestroyWindow(Hwnd h) {
  auto w = Find(h);
  if (!w) return false;
  if (!OnOwner(w)) {
    bool r = false;
    // r is read right after the call, so this relies on RunOnOwner returning only when the lambda
    // has run. The other functions that change threads do the same.
    detail::RunOnOwner(h, [&] { r = DestroyWindow(h); });
    return r;
  }
  {
    std::lock_guard lock(D().mutex);
    // A handler that destroys the window again while this is under way, for example from
    // WM_DESTROY, gets true and does not start a second pass.
    if (w->destroying) return true;
    w->destroying = true;
  }
  // Owned windows go first, as the system destroys them with their owner.
  std::vector<Hwnd> owned;
  {
    // Handles are copied out because every DestroyWindow below edits topLevel and sends messages.
    std::lock_guard lock(D().mutex);
    for (Hwnd t : D().topLevel) {
      Window* tw = FindLocked(t);
      if (tw && tw->owner == h) owned.push_back(t);
    }
  }
  for (Hwnd o : owned) DestroyWindow(o);

  bool isChild;
  {
    std::lock_guard lock(D().mutex);
    isChild = w->parent != 0;
  }
  // A window already invisible, on its own or through a hidden ancestor, gets no WM_SHOWWINDOW.
  if (IsWindowVisible(h)) {
    SendMessage(h, WM_SHOWWINDOW, 0, 0);
    {
      std::lock_guard lock(D().mutex);
      w->style &= ~WS_VISIBLE;
    }
    detail::Notify([&](WindowObserver& o) { o.WindowShown(h, false); });
  }
  // Done while the tree is intact, so a focused window beneath h can still receive WM_KILLFOCUS.
  FocusAwayFrom(h);
  // The capturing window is told by WM_CAPTURECHANGED, so this too has to come before the records
  // disappear.
  if (GetCapture() == h || IsChild(h, GetCapture())) ReleaseCapture();
  if (!isChild) ActivateAfterHide(h);
  if (isChild && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
    Hwnd parent;
    {
      std::lock_guard lock(D().mutex);
      parent = w->parent;
    }
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<uint16_t>(w->id)), static_cast<LParam>(h));
  }

  std::vector<Hwnd> order;
  DestroyTree(h, order);
  // First pass, parents before children: during WM_DESTROY a procedure can normally still reach
  // its child windows.
  for (Hwnd x : order) {
    // An earlier handler may already have destroyed this one, so each handle is looked up afresh.
    auto xw = Find(x);
    if (!xw) continue;
    {
      std::lock_guard lock(D().mutex);
      // Descendants are marked as well, which stops a handler from starting a separate destruction
      // of a child in this list.
      xw->destroying = true;
    }
    detail::CallProcedure(xw, WM_DESTROY, 0, 0);
  }
  // Second pass, children before parents: for a parent P with child C the order is C, then P. P is
  // therefore still in the table when C is taken out of its child list.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto xw = Find(*it);
    if (!xw) continue;
    // The last message the window gets here; its record is still in the table while the procedure
    // runs.
    detail::CallProcedure(xw, WM_NCDESTROY, 0, 0);
    detail::Notify([&](WindowObserver& o) { o.WindowDestroyed(*it); });
    detail::RemoteWindowDestroyed(*it);
    // Timers go before the record does, so none set up to this point remains for the handle.
    detail::KillTimersOf(*it);
    HMenu menu = 0, sysMenu = 0;
    {
      std::lock_guard lock(D().mutex);
      detail::UnschedulePaint(*xw);
      RemoveFromLists(*xw);
      // Code still holding a shared pointer to the record can tell from this flag that the window
      // is gone.
      xw->destroyed = true;
      xw->control.reset();
      // Only a window without a parent takes its menu along. The handles are copied here and
      // destroyed once the lock is released.
      if (!xw->parent) menu = xw->menu;
      sysMenu = xw->systemMenu;
      auto& d = D();
      // Handlers may have set these again during the pass, so any that still name the window are
      // cleared before its handle becomes free for reuse.
      if (d.focus == *it) d.focus = 0;
      if (d.active == *it) d.active = 0;
      if (d.capture == *it) d.capture = 0;
      d.windows.erase(*it);
    }
    D().liveWindows--;
    if (menu) DestroyMenu(menu);
    if (sysMenu) DestroyMenu(sysMenu);
  }
  return true;
}

// True for the desktop, for a window in this process's table, and for a handle the remote side
// recognises.
bool IsWindow(Hwnd hwnd) {
  if (hwnd == kDesktopHwnd) return true;
  if (Find(hwnd)) return true;
  return detail::IsRemoteWindow(hwnd);
}

LResult CallWindowProc(WndProc proc, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (!proc) return 0;
  return proc(hwnd, message, wParam, lParam);
}

// ---- Tree ---------------------------------------------------------------------

Hwnd GetParent(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  if (w->parent) return w->parent;
  // An owner counts as parent only for WS_POPUP windows. Other owned windows answer 0 here, though
  // GetWindow with GW_OWNER still finds the owner.
  return (w->style & WS_POPUP) ? w->owner : 0;
}

// Moves a window to the front of another sibling list. Style bits are left alone, so WS_CHILD is
// the caller's business.
Hwnd SetParent(Hwnd child, Hwnd newParent) {
  auto w = Find(child);
  if (!w) return 0;
  if (newParent == kDesktopHwnd) newParent = 0;
  // Refusing the window itself and its descendants keeps the tree free of cycles; the loops that
  // climb parent links would otherwise not end.
  if (newParent && (!Find(newParent) || newParent == child || IsChild(child, newParent))) return 0;
  Hwnd old;
  {
    std::lock_guard lock(D().mutex);
    old = w->parent;
    // Must come before the parent changes, because the old parent tells which list the handle is
    // in.
    RemoveFromLists(*w);
    w->parent = newParent;
    if (newParent) {
      if (Window* p = FindLocked(newParent)) p->children.insert(p->children.begin(), child);
      // A window is given a parent or an owner, not both.
      w->owner = 0;
    } else {
      D().topLevel.insert(D().topLevel.begin(), child);
    }
  }
  detail::Notify([&](WindowObserver& o) { o.WindowReparented(child); });
  InvalidateRect(child, nullptr, true);
  // A former top-level window answers the desktop handle, which keeps 0 for failure.
  return old ? old : kDesktopHwnd;
}

// Tries the siblings behind hwnd in z-order and focuses the first visible one; whether it is
// enabled is not considered. False means the focus was not touched.
bool FocusVisibleWindowBelow(Hwnd hwnd) {
  for (Hwnd next = GetWindow(hwnd, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
    if (IsWindowVisible(next)) {
      SetFocus(next);
      return true;
    }
  }
  return false;
}

Hwnd GetWindow(Hwnd hwnd, uint32_t relation) {
  auto w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  // The frontmost visible, enabled window owned by hwnd, or 0 if there is none.
  if (relation == GW_ENABLEDPOPUP) {
    for (Hwnd t : D().topLevel) {
      Window* tw = FindLocked(t);
      if (tw && tw->owner == hwnd && (tw->style & WS_VISIBLE) && !(tw->style & WS_DISABLED)) return t;
    }
    return 0;
  }
  // Points into the live list, so it is valid only while the lock is held.
  const std::vector<Hwnd>* siblings = &D().topLevel;
  if (w->parent) {
    Window* p = FindLocked(w->parent);
    if (!p) return 0;
    siblings = &p->children;
  }
  if (siblings->empty()) return 0;
  // A handle missing from its own list gives 0 for next and previous; first and last do not depend
  // on it.
  auto it = std::find(siblings->begin(), siblings->end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT:
      if (it == siblings->end() || std::next(it) == siblings->end()) return 0;
      return *std::next(it);
    case GW_HWNDPREV:
      if (it == siblings->end() || it == siblings->begin()) return 0;
      return *std::prev(it);
    default: return 0;
  }
}

// GA_PARENT and GA_ROOT follow parent links only; GA_ROOTOWNER then goes on through owners. If a
// link leads to no window, the climb stops at the last one found.
Hwnd GetAncestor(Hwnd hwnd, uint32_t kind) {
  auto w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  Window* cur = w.get();
  switch (kind) {
    // Unlike GetParent, this ignores owners and answers the desktop for a top-level window.
    case GA_PARENT: return cur->parent ? cur->parent : kDesktopHwnd;
    case GA_ROOT:
      while (cur->parent) {
        Window* p = FindLocked(cur->parent);
        if (!p) break;
        cur = p;
      }
      return cur->hwnd;
    case GA_ROOTOWNER: {
      while (cur->parent) {
        Window* p = FindLocked(cur->parent);
        if (!p) break;
        cur = p;
      }
      while (cur->owner) {
        Window* o = FindLocked(cur->owner);
        if (!o) break;
        cur = o;
      }
      return cur->hwnd;
    }
    default: return 0;
  }
}

Hwnd GetTopWindow(Hwnd parent) {
  if (!parent || parent == kDesktopHwnd) {
    std::lock_guard lock(D().mutex);
    return D().topLevel.empty() ? 0 : D().topLevel.front();
  }
  return GetWindow(parent, GW_CHILD);
}

Hwnd GetDesktopWindow() { return kDesktopHwnd; }

bool IsChild(Hwnd parent, Hwnd hwnd) {
  if (!parent || !hwnd) return false;
  std::lock_guard lock(D().mutex);
  return IsDescendantLocked(parent, hwnd);
}

// Returns a copy, so callers can walk it without the lock while handlers change the tree. Handles
// in it may be dead by the time they are used.
std::vector<Hwnd> GetChildWindows(Hwnd parent) {
  if (!parent || parent == kDesktopHwnd) return GetTopLevelWindows();
  auto w = Find(parent);
  if (!w) return {};
  std::lock_guard lock(D().mutex);
  return w->children;
}

std::vector<Hwnd> GetTopLevelWindows() {
  std::lock_guard lock(D().mutex);
  return D().topLevel;
}

bool EnumWindows(WndEnumProc proc, LParam lParam) {
  // The list is a snapshot: windows that a callback destroys are skipped, and windows created
  // meanwhile are not visited.
  for (Hwnd h : GetTopLevelWindows())
    if (IsWindow(h) && !proc(h, lParam)) return false;
  return true;
}

namespace {
// Visits a window before its children, depth first. A false from the callback passes up through
// all levels and ends the whole walk.
bool EnumDescendants(Hwnd parent, WndEnumProc proc, LParam lParam) {
  for (Hwnd c : GetChildWindows(parent)) {
    if (!IsWindow(c)) continue;
    if (!proc(c, lParam)) return false;
    if (!EnumDescendants(c, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

bool EnumChildWindows(Hwnd parent, WndEnumProc proc, LParam lParam) {
  return EnumDescendants(parent, proc, lParam);
}

bool EnumThreadWindows(ThreadId thread, WndEnumProc proc, LParam lParam) {
  for (Hwnd h : GetTopLevelWindows()) {
    auto w = Find(h);
    if (w && w->thread == thread && !proc(h, lParam)) return false;
  }
  return true;
}

Hwnd FindWindowEx(Hwnd parent, Hwnd childAfter, std::string_view className, std::string_view windowName) {
  std::vector<Hwnd> list = parent && parent != kDesktopHwnd ? GetChildWindows(parent) : GetTopLevelWindows();
  // With childAfter given, everything up to and including it is skipped. If it is not in the list,
  // no local window matches.
  bool started = childAfter == 0;
  for (Hwnd h : list) {
    if (!started) {
      started = h == childAfter;
      continue;
    }
    auto w = Find(h);
    if (!w) continue;
    std::lock_guard lock(D().mutex);
    // An empty name matches any window, and comparisons ignore case.
    if (!className.empty() && !detail::EqualNoCase(w->cls->name, className)) continue;
    if (!windowName.empty() && !detail::EqualNoCase(w->text, windowName)) continue;
    return h;
  }
  // Only a search among top-level windows goes on to remote ones, and only after no local window
  // matched.
  if (!parent || parent == kDesktopHwnd) return detail::FindRemoteWindow(className, windowName, childAfter);
  return 0;
}

Hwnd FindWindow(std::string_view className, std::string_view windowName) {
  return FindWindowEx(0, 0, className, windowName);
}

// A window found here belongs to this process; any other handle is left to the remote lookup.
ThreadId GetWindowThreadProcessId(Hwnd hwnd, uint32_t* processId) {
  auto w = Find(hwnd);
  if (!w) return detail::RemoteWindowThread(hwnd, processId);
  if (processId) *processId = static_cast<uint32_t>(detail::CurrentProcessId());
  return w->thread;
}

int GetDlgCtrlID(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  // A window without a parent answers 0, since its creation argument was a menu and not an id.
  return w->parent ? static_cast<int>(w->id) : 0;
}

Hwnd GetDlgItem(Hwnd dialog, int id) {
  auto w = Find(dialog);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  // Searches direct children only; with duplicate ids the one highest in z-order wins.
  for (Hwnd c : w->children) {
    Window* cw = FindLocked(c);
    if (cw && static_cast<int>(cw->id) == id) return c;
  }
  return 0;
}

// ---- Text ---------------------------------------------------------------------

bool SetWindowText(Hwnd hwnd, std::string_view text) {
  // The copy supplies the null terminator and stays alive until SendMessage returns.
  std::string copy(text);
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

int GetWindowText(Hwnd hwnd, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!Find(hwnd)) {
    std::string remote = detail::RemoteWindowText(hwnd);
    // Leaves room for the terminator: a buffer of 4 receives "Hel" from "Hello" and the answer is
    // 3.
    int n = static_cast<int>(std::min<size_t>(remote.size(), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, remote.data(), n);
    buffer[n] = '\0';
    return n;
  }
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WParam>(size), reinterpret_cast<LParam>(buffer)));
}

std::string GetWindowText(Hwnd hwnd) {
  if (!Find(hwnd)) return detail::RemoteWindowText(hwnd);
  LResult n = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (n <= 0) return {};
  // One character more than the reported length, for the terminator: length 5 asks with a buffer
  // of 6.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  LResult got = SendMessage(hwnd, WM_GETTEXT, out.size(), reinterpret_cast<LParam>(out.data()));
  // The procedure's answer is held between 0 and n, so the terminator is cut off and a negative or
  // too large count does no harm.
  out.resize(static_cast<size_t>(std::max<LResult>(0, std::min<LResult>(got, n))));
  return out;
}

int GetWindowTextLength(Hwnd hwnd) {
  if (!Find(hwnd)) return static_cast<int>(detail::RemoteWindowText(hwnd).size());
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- State ----------------------------------------------------------------------

bool ShowWindow(Hwnd h, int command) {
  auto w = Find(h);
  if (!w) return false;
  // The result is the former visibility, not success, on either thread.
  if (!OnOwner(w)) {
    bool r = false;
    detail::RunOnOwner(h, [&] { r = ShowWindow(h, command); });
    return r;
  }
  bool wasVisible, isChild;
  int oldState;
  {
    std::lock_guard lock(D().mutex);
    wasVisible = (w->style & WS_VISIBLE) != 0;
    isChild = w->parent != 0;
    oldState = w->showState;
  }
  // Hiding sends WM_SHOWWINDOW while the style bit is still set, then clears it, and only then
  // moves focus and activation elsewhere. Hiding a hidden window sends nothing.
  if (command == SW_HIDE) {
    if (!wasVisible) return false;
    SendMessage(h, WM_SHOWWINDOW, 0, 0);
    {
      std::lock_guard lock(D().mutex);
      w->style &= ~WS_VISIBLE;
    }
    detail::Notify([&](WindowObserver& o) { o.WindowShown(h, false); });
    if (!isChild) detail::RemoteWindowShown(h);
    FocusAwayFrom(h);
    if (!isChild) ActivateAfterHide(h);
    if (isChild) {
      // The area the child covered has to be painted by its parent; the child's rect is already in
      // the parent's client coordinates.
      Hwnd parent = GetParent(h);
      Rect r;
      {
        std::lock_guard lock(D().mutex);
        r = w->rect;
      }
      InvalidateRect(parent, &r, true);
    }
    return true;
  }

  int newState = oldState;
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: newState = SW_SHOWMINIMIZED; break;
    case SW_SHOWMAXIMIZED: newState = SW_SHOWMAXIMIZED; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: newState = SW_SHOWNORMAL; break;
    // Commands such as SW_SHOW keep the state, so a minimised window stays minimised.
    default: break;
  }
  bool resized = false;
  Rect newRect;
  {
    std::lock_guard lock(D().mutex);
    if (newState != oldState) {
      // Saved only when leaving the normal state. From {10,10,210,110}, maximise, minimise and
      // restore ends at {10,10,210,110}, because minimising out of the maximised state does not
      // overwrite it.
      if (oldState == SW_SHOWNORMAL) w->normalRect = w->rect;
      if (newState == SW_SHOWMAXIMIZED && !isChild) {
        w->rect = {0, 0, D().screen.cx, D().screen.cy};
      } else if (newState == SW_SHOWMAXIMIZED) {
        // A maximised child fills its parent's client area instead of the screen.
        if (Window* p = FindLocked(w->parent)) w->rect = detail::ClientRectLocked(*p);
      } else if (newState == SW_SHOWNORMAL) {
        // Minimising has no branch here: the rectangle stays as it was and only showState changes.
        w->rect = w->normalRect;
      }
      w->showState = newState;
      resized = true;
      newRect = w->rect;
    }
  }
  // Size and position are announced before the window becomes visible, so the procedure can lay
  // out its contents first.
  if (resized) {
    detail::Notify([&](WindowObserver& o) { o.WindowMoved(h, newRect); });
    SendSizeAndMove(h);
  }
  if (!wasVisible) {
    SendMessage(h, WM_SHOWWINDOW, 1, 0);
    {
      std::lock_guard lock(D().mutex);
      w->style |= WS_VISIBLE;
    }
    detail::Notify([&](WindowObserver& o) { o.WindowShown(h, true); });
    if (!isChild) detail::RemoteWindowShown(h);
    InvalidateRect(h, nullptr, true);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  } else if (resized) {
    InvalidateRect(h, nullptr, true);
  }
  // Children and the commands listed here leave activation alone. SW_SHOWMINIMIZED is not among
  // them, so it does activate.
  bool activate = !isChild && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                  command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  if (activate) SetActiveWindow(h);
  return wasVisible;
}

bool IsWindowVisible(Hwnd hwnd) {
  std::lock_guard lock(D().mutex);
  Window* w = FindLocked(hwnd);
  if (!w) return detail::RemoteWindowVisible(hwnd);
  // The window and all its ancestors need WS_VISIBLE; a visible child of a hidden parent counts as
  // hidden. Owners play no part.
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
    w = FindLocked(w->parent);
  }
  return false;
}

// Answers whether the window was disabled before the call, so false also comes back for an unknown
// handle.
bool EnableWindow(Hwnd h, bool enable) {
  auto w = Find(h);
  if (!w) return false;
  if (!OnOwner(w)) {
    bool r = false;
    detail::RunOnOwner(h, [&] { r = EnableWindow(h, enable); });
    return r;
  }
  bool wasDisabled;
  {
    std::lock_guard lock(D().mutex);
    wasDisabled = (w->style & WS_DISABLED) != 0;
  }
  // Already in the wanted state: no message, no observer call, no repaint.
  if (wasDisabled == !enable) return wasDisabled;
  // The focus leaves before WS_DISABLED is set, so a disabled window does not go on receiving
  // keys.
  if (!enable) FocusAwayFrom(h);
  {
    std::lock_guard lock(D().mutex);
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
  }
  SendMessage(h, WM_ENABLE, enable ? 1 : 0, 0);
  detail::Notify([&](WindowObserver& o) { o.WindowEnabled(h, enable); });
  InvalidateRect(h, nullptr, true);
  return wasDisabled;
}

bool IsWindowEnabled(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return false;
  std::lock_guard lock(D().mutex);
  return !(w->style & WS_DISABLED);
}

bool IsIconic(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return false;
  std::lock_guard lock(D().mutex);
  return w->showState == SW_SHOWMINIMIZED;
}

bool IsZoomed(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return false;
  std::lock_guard lock(D().mutex);
  return w->showState == SW_SHOWMAXIMIZED;
}

// Minimises the window; nothing is destroyed.
bool CloseWindow(Hwnd hwnd) {
  if (!Find(hwnd)) return false;
  ShowWindow(hwnd, SW_MINIMIZE);
  return true;
}

bool OpenIcon(Hwnd hwnd) {
  if (!Find(hwnd)) return false;
  ShowWindow(hwnd, SW_RESTORE);
  return true;
}

// ---- Geometry --------------------------------------------------------------------

bool GetWindowRect(Hwnd hwnd, Rect* rect) {
  if (!rect) return false;
  if (hwnd == kDesktopHwnd) {
    std::lock_guard lock(D().mutex);
    *rect = {0, 0, D().screen.cx, D().screen.cy};
    return true;
  }
  auto w = Find(hwnd);
  if (!w) return false;
  Rect r;
  Hwnd parent;
  {
    std::lock_guard lock(D().mutex);
    r = w->rect;
    parent = w->parent;
  }
  // A child's rect is relative to its parent's client area: with that area at (104, 124) on the
  // screen, a child at (10, 10) is reported at (114, 134).
  if (parent) {
    Point o = detail::ClientOriginOnScreen(parent);
    r = r.Offset(o.x, o.y);
  }
  *rect = r;
  return true;
}

bool GetClientRect(Hwnd hwnd, Rect* rect) {
  if (!rect) return false;
  if (hwnd == kDesktopHwnd) return GetWindowRect(hwnd, rect);
  auto w = Find(hwnd);
  if (!w) return false;
  std::lock_guard lock(D().mutex);
  *rect = detail::ClientRectLocked(*w);
  return true;
}

Rect WindowRect(Hwnd hwnd) {
  // Stays the empty rectangle when the lookup fails, so failure looks like a window of no size.
  Rect r;
  GetWindowRect(hwnd, &r);
  return r;
}

Rect ClientRect(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  return r;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Asks the procedure first, then applies position, size and z-order under one lock, and reports
// afterwards what changed. x and y are in the parent's client coordinates for a child.
bool SetWindowPos(Hwnd h, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
  auto w = Find(h);
  if (!w) return false;
  if (!OnOwner(w)) {
    bool r = false;
    detail::RunOnOwner(h, [&] { r = SetWindowPos(h, insertAfter, x, y, cx, cy, flags); });
    return r;
  }
  WindowPos pos;
  Rect old;
  {
    std::lock_guard lock(D().mutex);
    old = w->rect;
  }
  pos.hwnd = h;
  pos.hwndInsertAfter = insertAfter;
  // Values frozen by the flags are filled in from the current rectangle, so the handler sees a
  // complete position.
  pos.x = (flags & SWP_NOMOVE) ? old.left : x;
  pos.y = (flags & SWP_NOMOVE) ? old.top : y;
  pos.cx = (flags & SWP_NOSIZE) ? old.Width() : std::max(cx, 0);
  pos.cy = (flags & SWP_NOSIZE) ? old.Height() : std::max(cy, 0);
  pos.flags = flags;
  // The handler may edit pos, so the new rectangle and z-order below come from pos and not from
  // the arguments. A position it writes counts even if SWP_NOMOVE was passed.
  if (!(flags & SWP_NOSENDCHANGING)) SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&pos));
  if (!Find(h)) return false;
  // Sizes are clamped again because the handler may have stored negative ones.
  Rect now{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = now.Width() != old.Width() || now.Height() != old.Height();
  bool zChanged = false;
  {
    std::lock_guard lock(D().mutex);
    w->rect = now;
    // A maximised or minimised window keeps the rectangle it will be restored to.
    if (w->showState == SW_SHOWNORMAL) w->normalRect = now;
    if (!(pos.flags & SWP_NOZORDER)) {
      Hwnd after = pos.hwndInsertAfter;
      // The style bit changes before the raise, since RaiseTopLevelLocked sorts topmost windows by
      // it.
      if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      std::vector<Hwnd>* list = &D().topLevel;
      if (w->parent) {
        Window* p = FindLocked(w->parent);
        list = p ? &p->children : nullptr;
      }
      if (list) {
        // Raising a top-level window brings its owned windows along; the other cases move h alone.
        if (!w->parent && (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
          RaiseTopLevelLocked(h);
        } else {
          list->erase(std::remove(list->begin(), list->end(), h), list->end());
          if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            list->insert(list->begin(), h);
          } else if (after == HWND_BOTTOM) {
            list->push_back(h);
          } else {
            auto it = std::find(list->begin(), list->end(), after);
            // Goes right behind the named window: in A, B, C, placing C after A gives A, C, B. An
            // unknown handle puts it at the bottom.
            list->insert(it == list->end() ? list->end() : std::next(it), h);
          }
        }
        zChanged = true;
      }
    }
  }
  if (moved || sized) detail::Notify([&](WindowObserver& o) { o.WindowMoved(h, now); });
  if (zChanged) detail::Notify([&](WindowObserver& o) { o.ZOrderChanged(h); });
  if (moved || sized || (flags & SWP_FRAMECHANGED)) {
    // The flags in this copy are extended to what really happened: a move that keeps the size also
    // carries SWP_NOSIZE.
    WindowPos done = pos;
    if (!moved) done.flags |= SWP_NOMOVE;
    if (!sized) done.flags |= SWP_NOSIZE;
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&done));
    if (sized && !(flags & SWP_NOREDRAW)) InvalidateRect(h, nullptr, true);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
  // GetParent answers the owner of a popup, so owned popups are not activated here. The handle is
  // looked up once more because the messages above may have destroyed it.
  if (zChanged && !(flags & SWP_NOACTIVATE) && !GetParent(h) && IsWindowVisible(h) && !(flags & SWP_HIDEWINDOW)) {
    auto ww = Find(h);
    if (ww && !ww->parent) SetActiveWindow(h);
  }
  return true;
}

bool BringWindowToTop(Hwnd hwnd) {
  // SWP_NOACTIVATE is not passed, so raising a visible top-level window can also activate it.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool ClientToScreen(Hwnd hwnd, Point* point) {
  if (!point) return false;
  if (hwnd == kDesktopHwnd) return true;
  if (!Find(hwnd)) return false;
  Point o = detail::ClientOriginOnScreen(hwnd);
  point->x += o.x;
  point->y += o.y;
  return true;
}

bool ScreenToClient(Hwnd hwnd, Point* point) {
  if (!point) return false;
  if (hwnd == kDesktopHwnd) return true;
  if (!Find(hwnd)) return false;
  Point o = detail::ClientOriginOnScreen(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return true;
}

int MapWindowPoints(Hwnd from, Hwnd to, Point* points, int count) {
  // 0 and the desktop both mean screen coordinates, with origin (0, 0).
  Point a = (from && from != kDesktopHwnd) ? detail::ClientOriginOnScreen(from) : Point{};
  Point b = (to && to != kDesktopHwnd) ? detail::ClientOriginOnScreen(to) : Point{};
  // From origin (100, 50) to (30, 20) the shift is (70, 30), so point (5, 5) becomes (75, 35). The
  // result packs the low 16 bits of both shifts.
  int dx = a.x - b.x, dy = a.y - b.y;
  for (int i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return static_cast<int>(MAKELONG(static_cast<uint16_t>(dx), static_cast<uint16_t>(dy)));
}

bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool hasMenu, uint32_t exStyle) {
  if (!rect) return false;
  // Scroll bar styles are masked out, so a caller that wants scroll bars has to add their size
  // itself.
  Rect in = detail::NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, hasMenu, (style & WS_CHILD) != 0);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return true;
}

namespace {
// Children are tried from the top of the z-order, and the first visible one containing the point
// is entered for good. Lower siblings are not tried even if nothing deeper matches.
Hwnd DeepestAt(Hwnd h, Point screen) {
  for (Hwnd c : GetChildWindows(h)) {
    if (!IsWindowVisible(c)) continue;
    if (WindowRect(c).Contains(screen)) return DeepestAt(c, screen);
  }
  return h;
}
}  // namespace

Hwnd WindowFromPoint(Point screenPoint) {
  for (Hwnd t : GetTopLevelWindows()) {
    if (!IsWindowVisible(t)) continue;
    if (WindowRect(t).Contains(screenPoint)) return DeepestAt(t, screenPoint);
  }
  return 0;
}

// Looks one level down only and, unlike WindowFromPoint, counts hidden children. A point outside
// both the children and the client area gives 0.
Hwnd ChildWindowFromPoint(Hwnd parent, Point clientPoint) {
  if (!Find(parent)) return 0;
  Point screen = clientPoint;
  ClientToScreen(parent, &screen);
  for (Hwnd c : GetChildWindows(parent))
    if (WindowRect(c).Contains(screen)) return c;
  return ClientRect(parent).Contains(clientPoint) ? parent : 0;
}

bool GetWindowPlacement(Hwnd hwnd, WindowPlacement* placement) {
  auto w = Find(hwnd);
  if (!w || !placement) return false;
  std::lock_guard lock(D().mutex);
  placement->flags = 0;
  placement->showCmd = static_cast<uint32_t>(w->showState);
  // In the normal state the current rectangle is the normal one; otherwise the saved one is
  // answered.
  placement->rcNormalPosition = w->showState == SW_SHOWNORMAL ? w->rect : w->normalRect;
  return true;
}

bool SetWindowPlacement(Hwnd hwnd, const WindowPlacement* placement) {
  if (!placement || !Find(hwnd)) return false;
  const Rect& r = placement->rcNormalPosition;
  {
    auto w = Find(hwnd);
    std::lock_guard lock(D().mutex);
    // Stored before ShowWindow, which takes its rectangle from here when it restores a minimised
    // or maximised window.
    w->normalRect = r;
  }
  if (!IsIconic(hwnd) && !IsZoomed(hwnd)) MoveWindow(hwnd, r.left, r.top, r.Width(), r.Height(), true);
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return true;
}

// ---- Activation and focus ------------------------------------------------------------

Hwnd SetFocus(Hwnd hwnd) {
  auto& d = D();
  Hwnd old;
  {
    std::lock_guard lock(d.mutex);
    old = d.focus;
  }
  if (hwnd == old) return old;
  if (hwnd) {
    auto w = Find(hwnd);
    if (!w) return 0;
    Hwnd root = GetAncestor(hwnd, GA_ROOT);
    // Activating the root runs handlers that may move the focus themselves, so old is read again
    // and the work ends if hwnd already has it.
    if (root && GetActiveWindow() != root) {
      SetActiveWindow(root);
      std::lock_guard lock(d.mutex);
      old = d.focus;
      if (old == hwnd) return old;
    }
  }
  {
    std::lock_guard lock(d.mutex);
    // The new focus is stored before any message, so GetFocus called from WM_KILLFOCUS already
    // gives the new window.
    d.focus = hwnd;
    if (Window* w = FindLocked(hwnd)) {
      // The dialog remembers its last focused control to give the focus back.
      Window* p = w->parent ? FindLocked(w->parent) : nullptr;
      // Only the nearest dialog above the window is updated; outer dialogs keep what they had.
      while (p) {
        if (p->dialog) {
          p->dialog->lastFocus = hwnd;
          break;
        }
        p = p->parent ? FindLocked(p->parent) : nullptr;
      }
    }
  }
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  // If the WM_KILLFOCUS handler sent the focus elsewhere, this window no longer has it and gets no
  // WM_SETFOCUS.
  if (hwnd && GetFocus() == hwnd) SendMessage(hwnd, WM_SETFOCUS, old, 0);
  detail::Notify([&](WindowObserver& o) { o.FocusChanged(old, hwnd); });
  return old;
}

Hwnd GetFocus() {
  std::lock_guard lock(D().mutex);
  return D().focus;
}

Hwnd SetActiveWindow(Hwnd hwnd) {
  auto& d = D();
  if (hwnd) {
    // A child stands for its top-level window, so the active handle set here is a root.
    hwnd = GetAncestor(hwnd, GA_ROOT);
    if (!hwnd) return 0;
  }
  Hwnd old;
  {
    std::lock_guard lock(d.mutex);
    old = d.active;
    // Comes before the test for an unchanged window, so activating the active window still brings
    // it to the front.
    if (hwnd) RaiseTopLevelLocked(hwnd);
  }
  if (old == hwnd) return old;
  if (old && IsWindow(old)) {
    // The old window is told while it is still recorded as active; the new one is told after the
    // change.
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), static_cast<LParam>(hwnd));
  }
  {
    std::lock_guard lock(d.mutex);
    d.active = hwnd;
  }
  // Sent only when no window was active before, not when activation moves between two windows.
  if (!old && hwnd) SendMessage(hwnd, WM_ACTIVATEAPP, 1, 0);
  if (hwnd) {
    SendMessage(hwnd, WM_NCACTIVATE, 1, 0);
    SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), static_cast<LParam>(old));
  }
  detail::Notify([&](WindowObserver& o) { o.ActiveChanged(hwnd); });
  return old;
}

Hwnd GetActiveWindow() {
  std::lock_guard lock(D().mutex);
  return D().active;
}

bool SetForegroundWindow(Hwnd hwnd) {
  if (!Find(hwnd)) return false;
  SetActiveWindow(hwnd);
  return true;
}

Hwnd GetForegroundWindow() { return GetActiveWindow(); }

Hwnd SetCapture(Hwnd hwnd) {
  Hwnd old;
  {
    std::lock_guard lock(D().mutex);
    old = D().capture;
    // Stored before the message, so a WM_CAPTURECHANGED handler already sees the new holder.
    // Setting the same window again sends nothing.
    D().capture = hwnd;
  }
  if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LParam>(hwnd));
  return old;
}

bool ReleaseCapture() {
  Hwnd old;
  {
    std::lock_guard lock(D().mutex);
    old = D().capture;
    D().capture = 0;
  }
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

Hwnd GetCapture() {
  std::lock_guard lock(D().mutex);
  return D().capture;
}

// The frontmost visible window owned by owner, or owner itself if it has none.
Hwnd GetLastActivePopup(Hwnd owner) {
  std::lock_guard lock(D().mutex);
  for (Hwnd t : D().topLevel) {
    Window* tw = FindLocked(t);
    if (tw && tw->owner == owner && (tw->style & WS_VISIBLE)) return t;
  }
  return owner;
}

// ---- Values ---------------------------------------------------------------------------

LongPtr GetWindowLongPtr(Hwnd hwnd, int index) {
  auto w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LongPtr>(w->proc);
    case GWLP_HINSTANCE: return static_cast<LongPtr>(w->instance);
    case GWLP_HWNDPARENT: return static_cast<LongPtr>(w->parent ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    // Goes through int32_t so the top bit becomes the sign: a WS_POPUP style reads as a negative
    // number where LongPtr is 64 bits wide.
    case GWL_STYLE: return static_cast<LongPtr>(static_cast<int32_t>(w->style));
    case GWL_EXSTYLE: return static_cast<LongPtr>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: break;
  }
  // Dialog indices are tried before the extra bytes. In a window that is not a dialog the same
  // index falls through to the slots below.
  if (w->dialog) {
    if (index == DWLP_MSGRESULT) return w->dialog->msgResult;
    if (index == DWLP_DLGPROC) return reinterpret_cast<LongPtr>(w->dialog->proc);
    if (index == DWLP_USER) return w->dialog->user;
  }
  // index is a byte offset: with 8-byte slots, 8 and 12 both read slot 1. An offset beyond the
  // slots answers 0.
  if (index >= 0 && static_cast<size_t>(index) / sizeof(LongPtr) < w->extra.size())
    return w->extra[index / sizeof(LongPtr)];
  return 0;
}

// Answers the previous value. Styles go through messages on the owning thread; everything else is
// swapped under the lock without telling the procedure.
LongPtr SetWindowLongPtr(Hwnd hwnd, int index, LongPtr value) {
  auto w = Find(hwnd);
  if (!w) return 0;
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    if (!OnOwner(w)) {
      LongPtr r = 0;
      detail::RunOnOwner(hwnd, [&] { r = SetWindowLongPtr(hwnd, index, value); });
      return r;
    }
    struct StyleStruct {
      uint32_t styleOld, styleNew;
    } ss{};
    uint32_t old;
    {
      std::lock_guard lock(D().mutex);
      old = index == GWL_STYLE ? w->style : w->exStyle;
    }
    ss.styleOld = old;
    ss.styleNew = static_cast<uint32_t>(value);
    // The handler may change ss.styleNew, and the edited value is what gets stored.
    SendMessage(hwnd, WM_STYLECHANGING, static_cast<WParam>(index), reinterpret_cast<LParam>(&ss));
    bool enabledChanged = false, visibleChanged = false;
    {
      std::lock_guard lock(D().mutex);
      if (index == GWL_STYLE) {
        // Compared with the style as it is now and not with styleOld, because the handler may have
        // changed the window meanwhile.
        enabledChanged = ((w->style ^ ss.styleNew) & WS_DISABLED) != 0;
        visibleChanged = ((w->style ^ ss.styleNew) & WS_VISIBLE) != 0;
        w->style = ss.styleNew;
      } else {
        w->exStyle = ss.styleNew;
      }
    }
    SendMessage(hwnd, WM_STYLECHANGED, static_cast<WParam>(index), reinterpret_cast<LParam>(&ss));
    detail::Notify([&](WindowObserver& o) { o.WindowStyleChanged(hwnd); });
    if (enabledChanged) detail::Notify([&](WindowObserver& o) { o.WindowEnabled(hwnd, !(ss.styleNew & WS_DISABLED)); });
    // A visibility change made this way reaches observers only; WM_SHOWWINDOW and the move of
    // focus belong to ShowWindow.
    if (visibleChanged) detail::Notify([&](WindowObserver& o) { o.WindowShown(hwnd, (ss.styleNew & WS_VISIBLE) != 0); });
    return static_cast<LongPtr>(static_cast<int32_t>(old));
  }
  std::lock_guard lock(D().mutex);
  LongPtr old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LongPtr>(w->proc);
      w->proc = reinterpret_cast<WndProc>(value);
      return old;
    case GWLP_HINSTANCE: old = static_cast<LongPtr>(w->instance); w->instance = static_cast<HInstance>(value); return old;
    case GWLP_HWNDPARENT:
      // Only an owner can be replaced here; a child answers 0 and keeps its parent, which
      // SetParent changes.
      if (w->parent) return 0;
      old = static_cast<LongPtr>(w->owner);
      w->owner = static_cast<Hwnd>(value);
      return old;
    case GWLP_ID: old = w->id; w->id = value; return old;
    case GWLP_USERDATA: old = w->userData; w->userData = value; return old;
    default: break;
  }
  if (w->dialog) {
    if (index == DWLP_MSGRESULT) { old = w->dialog->msgResult; w->dialog->msgResult = value; return old; }
    if (index == DWLP_DLGPROC) {
      old = reinterpret_cast<LongPtr>(w->dialog->proc);
      w->dialog->proc = reinterpret_cast<DlgProc>(value);
      return old;
    }
    if (index == DWLP_USER) { old = w->dialog->user; w->dialog->user = value; return old; }
  }
  if (index >= 0 && static_cast<size_t>(index) / sizeof(LongPtr) < w->extra.size()) {
    old = w->extra[index / sizeof(LongPtr)];
    w->extra[index / sizeof(LongPtr)] = value;
  }
  return old;
}

uint32_t GetWindowStyle(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
uint32_t GetWindowExStyle(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLongPtr(hwnd, GWL_EXSTYLE)); }

// Returns the procedure that was in place, which the new one needs for passing messages on through
// CallWindowProc.
WndProc SubclassWindow(Hwnd hwnd, WndProc proc) {
  return reinterpret_cast<WndProc>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LongPtr>(proc)));
}

WndProc GetWindowProc(Hwnd hwnd) { return reinterpret_cast<WndProc>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)); }

bool SetProp(Hwnd hwnd, std::string_view name, uintptr_t value) {
  auto w = Find(hwnd);
  if (!w) return false;
  std::lock_guard lock(D().mutex);
  // Names ignore case, so "Data" and "data" share one entry and the later value replaces the
  // earlier.
  for (auto& [k, v] : w->props) {
    if (detail::EqualNoCase(k, name)) {
      v = value;
      return true;
    }
  }
  w->props.emplace_back(std::string(name), value);
  return true;
}

uintptr_t GetProp(Hwnd hwnd, std::string_view name) {
  auto w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  for (auto& [k, v] : w->props)
    if (detail::EqualNoCase(k, name)) return v;
  // An absent property and one stored as 0 look the same to the caller.
  return 0;
}

uintptr_t RemoveProp(Hwnd hwnd, std::string_view name) {
  auto w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  for (auto it = w->props.begin(); it != w->props.end(); ++it) {
    if (detail::EqualNoCase(it->first, name)) {
      uintptr_t v = it->second;
      w->props.erase(it);
      return v;
    }
  }
  return 0;
}

HFont GetWindowFont(Hwnd hwnd) { return static_cast<HFont>(SendMessage(hwnd, WM_GETFONT, 0, 0)); }

// ---- Metrics ---------------------------------------------------------------------------

int GetSystemMetrics(int index) {
  Size screen;
  {
    // Only the screen size is shared state; the other answers are constants and need no lock.
    std::lock_guard lock(D().mutex);
    screen = D().screen;
  }
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXFULLSCREEN: return screen.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED: return screen.cy;
    // The screen less a 20-pixel caption: 768 gives 748.
    case SM_CYFULLSCREEN: return screen.cy - 20;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}

void SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  std::lock_guard lock(D().mutex);
  // Windows already maximised keep their rectangle; the new size is used from the next maximise or
  // default placement on.
  D().screen = {width, height};
}

ColorRef GetSysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(212, 208, 200);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_INACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    // Packs as 0x006A240A: blue 106 is 0x6A, green 36 is 0x24 and red 10 is 0x0A.
    case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(212, 208, 200);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    case COLOR_3DLIGHT: return RGB(212, 208, 200);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    // An unknown index cannot be told from black, which is also 0.
    default: return 0;
  }
}

}  // namespace platform
