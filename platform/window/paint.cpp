/*
 * Tracks which part of a window needs drawing, hands out canvases to draw on, and folds the
 * finished operations into the window's surface. InvalidateRect collects rectangles in the update
 * region and schedules a WM_PAINT; BeginPaint takes that region over and empties it, and EndPaint,
 * through ReleaseDC, joins the drawing to the surface. GetDC drawing ends in the same ReleaseDC.
 * The desktop mutex guards window state and g_openMutex the table of open canvases; the two are
 * not held together, and neither is held while a message is dispatched or an observer called.
 */
#include "platform/window/paint.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/window/detail/desktop.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {
namespace {

using detail::D;
using detail::Find;

// Cap on one window's recorded operations. JoinSurface drops the oldest beyond it: of 50010, the
// first 10 go.
constexpr size_t kMaxSurfaceOps = 50000;

// A canvas between BeginPaint or GetDC and its ReleaseDC, owned by the table for that time; its
// address serves as the Hdc. paintRect is the area a paint replaces on the surface and stays empty
// for GetDC.
struct OpenCanvas {
  std::unique_ptr<Canvas> canvas;
  bool fromBeginPaint = false;
  Rect paintRect;
};

std::mutex g_openMutex;
std::unordered_map<Hdc, OpenCanvas>& Open() {
  static auto* open = new std::unordered_map<Hdc, OpenCanvas>();
  return *open;
}

Rect OpBounds(const CanvasOp& op) {
  // A line's ends may come in either order and its last pixel counts: from (10,5) to (2,5) the
  // bounds are {2,5,11,6}.
  if (op.kind == CanvasOp::Kind::kLine) {
    return {std::min(op.rect.left, op.rect.right), std::min(op.rect.top, op.rect.bottom),
            std::max(op.rect.left, op.rect.right) + 1, std::max(op.rect.top, op.rect.bottom) + 1};
  }
  // An empty clip means unclipped; an operation without a rectangle of its own is taken to reach
  // its whole clip.
  if (!op.clip.IsEmpty()) return op.rect.IsEmpty() ? op.clip : op.rect.Intersect(op.clip);
  return op.rect;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Joins a finished drawing to the window's surface: what the new drawing
// covers is painted over, so older operations inside it are dropped.
void JoinSurface(detail::Window& w, std::vector<CanvasOp> ops, const Rect& covered, const Rect& client) {
  auto& s = w.surface;
  if (Inside(client, covered) || s.empty()) {
    if (Inside(client, covered)) s.clear();
  } else if (!covered.IsEmpty()) {
    // Only operations wholly inside go: with {0,0,50,50} covered, one at {10,10,20,20} is dropped,
    // while one at {40,40,60,60} stays because part of it still shows.
    s.erase(std::remove_if(s.begin(), s.end(), [&](const CanvasOp& op) { return Inside(OpBounds(op), covered); }),
            s.end());
  }
  for (auto& op : ops) s.push_back(std::move(op));
  if (s.size() > kMaxSurfaceOps) s.erase(s.begin(), s.begin() + static_cast<long>(s.size() - kMaxSurfaceOps));
}

}  // namespace

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  auto w = Find(hwnd);
  if (!w) return false;
  Rect r;
  {
    std::lock_guard lock(D().mutex);
    // With redraw off the request is dropped, not remembered, yet counts as success.
    if (!w->redraw) return true;
    Rect client = detail::ClientRectLocked(*w);
    r = rect ? rect->Intersect(client) : client;
    if (r.IsEmpty()) return true;
    w->update.Add(r);
    if (erase) w->update.erase = true;
  }
  detail::SchedulePaint(*w);
  detail::Notify([&](WindowObserver& o) { o.Invalidated(hwnd, rect ? &r : nullptr); });
  return true;
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
  auto w = Find(hwnd);
  if (!w) return false;
  std::lock_guard lock(D().mutex);
  if (!rect) {
    w->update.Clear();
  } else {
    w->update.Subtract(*rect);
  }
  // The pending paint is cancelled only once nothing is left; the rest of a partly validated
  // region still gets its WM_PAINT.
  if (w->update.Empty()) detail::UnschedulePaint(*w);
  return true;
}

bool GetUpdateRect(Hwnd hwnd, Rect* rect, bool) {
  auto w = Find(hwnd);
  if (!w) return false;
  std::lock_guard lock(D().mutex);
  if (rect) *rect = w->update.Bounds();
  return !w->update.Empty();
}

bool UpdateWindow(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return false;
  bool dirty;
  {
    std::lock_guard lock(D().mutex);
    dirty = !w->update.Empty() && (w->style & WS_VISIBLE);
  }
  // Dispatched after the lock is released, since BeginPaint in the window procedure takes it.
  if (dirty && D().paintMessages) {
    Message m{hwnd, WM_PAINT, 0, 0, 0};
    DispatchMessage(&m);
  }
  return true;
}

bool RedrawWindow(Hwnd hwnd, const Rect* rect, void*, uint32_t flags) {
  if (!Find(hwnd)) return false;
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if (flags & RDW_ALLCHILDREN) {
    // RDW_UPDATENOW is held back here so that the children are marked before the parent paints;
    // the second loop below then paints them. Their rectangle is null, so their whole client area
    // is marked.
    uint32_t childFlags = flags & ~RDW_UPDATENOW;
    for (Hwnd c : GetChildWindows(hwnd)) RedrawWindow(c, nullptr, nullptr, childFlags);
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    UpdateWindow(hwnd);
    if (flags & RDW_ALLCHILDREN)
      for (Hwnd c : GetChildWindows(hwnd)) RedrawWindow(c, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  return true;
}

Hdc BeginPaint(Hwnd hwnd, PaintStruct* paint) {
  auto w = Find(hwnd);
  if (!w) return nullptr;
  Rect client, area;
  bool erase;
  CanvasSink* sink;
  {
    std::lock_guard lock(D().mutex);
    client = detail::ClientRectLocked(*w);
    // Without an update region the whole client area is painted.
    area = w->update.Empty() ? client : w->update.Bounds().Intersect(client);
    w->paintRegion = w->update.Empty() ? std::vector<Rect>{client} : w->update.rects;
    erase = w->update.erase || !w->paintedOnce;
    // Emptied before the procedure draws, so an InvalidateRect made during the paint is kept and
    // schedules another one.
    w->update.Clear();
    detail::UnschedulePaint(*w);
    w->paintCount++;
    w->paintedOnce = true;
    sink = w->paintSink;
  }
  auto canvas = std::make_unique<Canvas>(hwnd, client, true, sink);
  canvas->SetClip(area);
  Hdc hdc = canvas.get();
  {
    std::lock_guard lock(g_openMutex);
    Open()[hdc] = OpenCanvas{std::move(canvas), true, area};
  }
  // A nonzero answer means the handler has erased the background on this canvas, and fErase then
  // tells the procedure that nothing is left to erase.
  if (erase && SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WParam>(hdc), 0)) erase = false;
  if (paint) {
    paint->hdc = hdc;
    paint->fErase = erase;
    paint->rcPaint = area;
  }
  return hdc;
}

bool EndPaint(Hwnd hwnd, const PaintStruct* paint) {
  if (!paint || !paint->hdc) return false;
  return ReleaseDC(hwnd, paint->hdc) != 0;
}

Hdc GetDC(Hwnd hwnd) {
  auto w = Find(hwnd);
  Rect client;
  CanvasSink* sink = nullptr;
  if (w) {
    std::lock_guard lock(D().mutex);
    client = detail::ClientRectLocked(*w);
    sink = w->paintSink;
  } else if (hwnd == 0 || hwnd == GetDesktopWindow()) {
    client = ClientRect(GetDesktopWindow());
  } else {
    return nullptr;
  }
  auto canvas = std::make_unique<Canvas>(w ? hwnd : 0, client, true, sink);
  Hdc hdc = canvas.get();
  std::lock_guard lock(g_openMutex);
  Open()[hdc] = OpenCanvas{std::move(canvas), false, {}};
  return hdc;
}

Hdc GetWindowDC(Hwnd hwnd) { return GetDC(hwnd); }

int ReleaseDC(Hwnd hwnd, Hdc hdc) {
  OpenCanvas open;
  {
    std::lock_guard lock(g_openMutex);
    auto it = Open().find(hdc);
    if (it == Open().end()) return 0;
    // Taken out of the table first, so a second release of the same handle finds nothing and
    // returns 0.
    open = std::move(it->second);
    Open().erase(it);
  }
  auto w = Find(hwnd ? hwnd : open.canvas->Window());
  if (!w) return 1;
  std::vector<CanvasOp> ops = open.canvas->TakeOps();
  {
    std::lock_guard lock(D().mutex);
    Rect client = detail::ClientRectLocked(*w);
    Rect covered = open.paintRect;
    // In a client area of {0,0,200,100}, a GetDC fill of that size replaces the old surface; a
    // fill of {0,0,50,50} leaves covered empty and is merely appended.
    if (!open.fromBeginPaint) {
      // Drawing outside WM_PAINT covers what its opaque fills cover.
      for (const CanvasOp& op : ops)
        if (op.kind == CanvasOp::Kind::kFillRect && Inside(client, op.rect)) covered = client;
    }
    JoinSurface(*w, std::move(ops), covered, client);
  }
  detail::Notify([&](WindowObserver& o) { o.SurfaceChanged(w->hwnd); });
  return 1;
}

std::vector<CanvasOp> WindowSurface(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return {};
  std::lock_guard lock(D().mutex);
  return w->surface;
}

void ClearWindowSurface(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return;
  std::lock_guard lock(D().mutex);
  w->surface.clear();
}

void SetPaintMessagesEnabled(bool enabled) {
  std::lock_guard lock(D().mutex);
  D().paintMessages = enabled;
}

bool PaintWindowNow(Hwnd hwnd, const Rect* rect, CanvasSink* sink) {
  auto w = Find(hwnd);
  if (!w) return false;
  {
    std::lock_guard lock(D().mutex);
    Rect client = detail::ClientRectLocked(*w);
    // Added without scheduling, because the WM_PAINT is dispatched below instead of queued.
    // BeginPaint picks the sink up from the window, so it must be set before the dispatch and
    // cleared after it.
    w->update.Add(rect ? rect->Intersect(client) : client);
    w->paintSink = sink;
  }
  Message m{hwnd, WM_PAINT, 0, 0, 0};
  if (w->thread == CurrentThreadId()) {
    DispatchMessage(&m);
  } else {
    detail::RunOnOwner(hwnd, [&] { DispatchMessage(&m); });
  }
  std::lock_guard lock(D().mutex);
  w->paintSink = nullptr;
  return true;
}

}  // namespace platform
