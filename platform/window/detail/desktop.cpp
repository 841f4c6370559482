/*
 * Holds the state of the window system behind one current desktop, which D() returns and
 * ScopedWindowSystem can swap for its own. Other code reaches windows by handle, through Find for
 * a shared pointer or FindLocked for a raw one under the desktop mutex. SchedulePaint lists a
 * window with its thread's state, and that thread's generator turns the list and the timers into
 * messages when its queue asks. Window procedures are called with the mutex released. A thread
 * must call ThreadStateOf for itself before its queue has a generator.
 */
#include "platform/window/detail/desktop.h"

#include <algorithm>
#include <cctype>

#include "platform/kernel/diagnostics.h"
#include "platform/window/message_loop.h"
#include "platform/window/message_sender.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform::detail {
namespace {

std::atomic<Desktop*> g_desktop{nullptr};

Desktop& DefaultDesktop() {
  // Never destroyed: threads may still look at it while the process ends.
  static Desktop* desktop = new Desktop();
  return *desktop;
}

// A window counts as visible only when it and its whole chain of parents carry WS_VISIBLE. A
// parent that is gone makes FindLocked return null, which ends the loop and reports hidden.
bool VisibleLocked(const Window* w) {
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
    w = FindLocked(w->parent);
  }
  return false;
}

}  // namespace

// The message generator of one thread: WM_PAINT for its windows that need
// painting, then WM_TIMER for its due timers. One per thread for the life of
// the process, so a queue never holds a stale pointer; it reads whichever
// desktop is current.
class ThreadGenerator final : public MessageGenerator {
 public:
  explicit ThreadGenerator(ThreadId thread) : thread_(thread) {}

  bool Generate(const MessageFilter& filter, bool remove, Message& out) override {
    Desktop& d = D();
    // The mutex is recursive, which this relies on: FindThreadState locks it again below.
    std::lock_guard lock(d.mutex);
    ThreadState* ts = FindThreadState(thread_);
    if (!ts) return false;
    if (d.paintMessages) {
      for (Hwnd h : ts->needPaint) {
        Window* w = FindLocked(h);
        // A listed window may have been destroyed, validated or hidden since it was scheduled, so
        // the list is only a hint and each entry is checked here.
        if (!w || w->update.Empty() || !VisibleLocked(w)) continue;
        Message m{h, WM_PAINT, 0, 0, 0};
        if (!filter.Matches(m)) continue;
        // The handle stays listed even when `remove` is set. WM_PAINT therefore comes back on each
        // request until the update region is emptied or the window is unscheduled.
        out = m;
        return true;
      }
    }
    TimePoint now = Now();
    for (Timer& t : ts->timers) {
      if (t.due > now) continue;
      Message m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LParam>(t.proc), 0};
      if (!filter.Matches(m)) continue;
      out = m;
      // The next due time counts from now, not from the old due time, so missed ticks merge. With
      // a 100 ms interval, a timer due at 1000 and fetched at 1350 yields one message and is next
      // due at 1450. A peek without `remove` leaves it due.
      if (remove) t.due = now + t.interval;
      return true;
    }
    return false;
  }

  std::optional<TimePoint> NextDue() override {
    Desktop& d = D();
    std::lock_guard lock(d.mutex);
    ThreadState* ts = FindThreadState(thread_);
    if (!ts) return std::nullopt;
    std::optional<TimePoint> due;
    if (d.paintMessages) {
      for (Hwnd h : ts->needPaint) {
        Window* w = FindLocked(h);
        // Pending paint is work for right now, so the queue should not sleep until the next timer.
        if (w && !w->update.Empty() && VisibleLocked(w)) return Now();
      }
    }
    for (const Timer& t : ts->timers)
      if (!due || t.due < *due) due = t.due;
    return due;
  }

 private:
  ThreadId thread_;
};

namespace {

ThreadGenerator* GeneratorFor(ThreadId thread) {
  static std::mutex m;
  static auto* generators = new std::unordered_map<ThreadId, ThreadGenerator*>();
  // This lock is separate from the desktop mutex because generators outlive any one desktop.
  // ThreadStateOf calls here with the desktop mutex held, so nothing under this lock may take that
  // mutex.
  std::lock_guard lock(m);
  auto& g = (*generators)[thread];
  if (!g) g = new ThreadGenerator(thread);
  return g;
}

}  // namespace

// Orders class names so that "Button" and "BUTTON" are the same map key. When one name is a prefix
// of the other, the shorter comes first. The casts to unsigned char matter because tolower is
// undefined for negative char values.
bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Registration gets the desktop by reference because D() cannot return it yet. For the default
// desktop, calling D() here would re-enter the static initialisation that is still running.
Desktop::Desktop() { RegisterBuiltinClasses(*this); }
Desktop::~Desktop() = default;

Desktop& D() {
  // Acquire pairs with the release in SetDesktop, so a thread that sees the new pointer also sees
  // the desktop fully built.
  Desktop* d = g_desktop.load(std::memory_order_acquire);
  return d ? *d : DefaultDesktop();
}

void SetDesktop(Desktop* desktop) { g_desktop.store(desktop, std::memory_order_release); }

// The shared pointer keeps the Window's memory alive after the lock is released, but the window
// may be marked destroyed meanwhile, so later steps that care must check again, as CallProcedure
// does.
std::shared_ptr<Window> Find(Hwnd hwnd) {
  if (!hwnd) return nullptr;
  Desktop& d = D();
  std::lock_guard lock(d.mutex);
  auto it = d.windows.find(hwnd);
  if (it == d.windows.end() || it->second->destroyed) return nullptr;
  return it->second;
}

// The raw pointer is good only while the caller goes on holding the desktop mutex.
Window* FindLocked(Hwnd hwnd) {
  if (!hwnd) return nullptr;
  Desktop& d = D();
  auto it = d.windows.find(hwnd);
  if (it == d.windows.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

ThreadState* FindThreadState(ThreadId thread) {
  Desktop& d = D();
  std::lock_guard lock(d.mutex);
  auto it = d.threads.find(thread);
  return it == d.threads.end() ? nullptr : it->second.get();
}

ThreadState& ThreadStateOf(ThreadId thread) {
  Desktop& d = D();
  std::lock_guard lock(d.mutex);
  auto& slot = d.threads[thread];
  if (!slot) {
    slot = std::make_unique<ThreadState>();
    slot->thread = thread;
  }
  // Only the thread itself may attach its queue, since ThreadQueue::Current() acts on the calling
  // thread. A state made from another thread has no queue until its own thread calls here, and the
  // attempt is repeated on each call until one is found.
  if (!slot->queue && thread == CurrentThreadId()) {
    slot->queue = ThreadQueue::Find(thread);
    if (!slot->queue) {
      ThreadQueue::Current();
      slot->queue = ThreadQueue::Find(thread);
    }
    if (slot->queue) slot->queue->SetGenerator(GeneratorFor(thread));
  }
  return *slot;
}

LResult CallProcedure(const std::shared_ptr<Window>& w, uint32_t message, WParam wParam, LParam lParam) {
  // Every call has its sender: another process's only when the channel set it for this call.
  SenderScope sender(TakeNextSender());
  WndProc proc;
  {
    // The procedure is copied under the lock and called after it is released. Calling it with the
    // mutex held could deadlock when it sends to another thread that needs the desktop.
    std::lock_guard lock(D().mutex);
    if (w->destroyed) return 0;
    proc = w->proc;
  }
  if (!proc) return DefWindowProc(w->hwnd, message, wParam, lParam);
  return proc(w->hwnd, message, wParam, lParam);
}

// Do not call this with the desktop mutex held: when the owner is another thread, its work may
// need that mutex while this thread waits.
bool RunOnOwner(Hwnd hwnd, const std::function<void()>& work) {
  auto w = Find(hwnd);
  if (!w) return false;
  if (w->thread == CurrentThreadId()) {
    work();
    return true;
  }
  auto target = ThreadQueue::Find(w->thread);
  if (!target) return false;
  struct Shared {
    std::atomic<bool> done{false};
  };
  // The flag is shared because the job still runs its wake-up after setting `done`, when the
  // caller may already have returned and its stack frame be gone.
  auto shared = std::make_shared<Shared>();
  ThreadId me = CurrentThreadId();
  // Asking for the current queue first gives this thread one, so that the job can find it by id
  // and wake it.
  ThreadQueue& mine = ThreadQueue::Current();
  const std::function<void()>* job = &work;
  target->PushSent([shared, job, me] {
    (*job)();
    shared->done = true;
    if (auto q = ThreadQueue::Find(me)) q->Wake();
  });
  // The caller's frame (and `work`) outlives the job: the wait has no deadline.
  mine.WaitUntilDone([&] { return shared->done.load(); }, std::nullopt);
  return true;
}

// One frame width is chosen, the thick frame winning over the dialog frame and that over the plain
// border; edges are then added to it. With a dialog frame of 3 and a caption of 19, a captioned
// dialog gets 3 on each side but 22 at the top.
Rect NonClientInsets(uint32_t style, uint32_t exStyle, bool hasMenu, bool child) {
  Rect in;
  int frame = 0;
  if (style & WS_THICKFRAME) {
    frame = GetSystemMetrics(SM_CXFRAME);
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (style & WS_BORDER) {
    frame = GetSystemMetrics(SM_CXBORDER);
  }
  if (exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) frame += 1;
  in.left = in.top = in.right = in.bottom = frame;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain nonzero test
  // would give bordered windows a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += GetSystemMetrics(SM_CYCAPTION);
  if (hasMenu && !child) in.top += GetSystemMetrics(SM_CYMENU);
  if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return in;
}

bool HasMenuBar(const Window& w) { return w.menu != 0 && !(w.style & WS_CHILD) && !w.parent; }

Rect ClientAreaInWindow(const Window& w) {
  Rect in = NonClientInsets(w.style, w.exStyle, HasMenuBar(w), w.parent != 0);
  Rect r{in.left, in.top, w.rect.Width() - in.right, w.rect.Height() - in.bottom};
  // A window smaller than its insets gets an empty client area, not an inverted one. At width 10
  // with insets of 8, left is 8 and right would be 2, so right becomes 8.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

Rect ClientRectLocked(const Window& w) {
  Rect c = ClientAreaInWindow(w);
  return {0, 0, c.Width(), c.Height()};
}

// Adds up offsets from the window to its top-level ancestor, since each rectangle is relative to
// its parent's client area. An unknown handle gives (0,0).
Point ClientOriginOnScreen(Hwnd hwnd) {
  Desktop& d = D();
  std::lock_guard lock(d.mutex);
  Point p;
  Window* w = FindLocked(hwnd);
  while (w) {
    Rect c = ClientAreaInWindow(*w);
    p.x += w->rect.left + c.left;
    p.y += w->rect.top + c.top;
    if (!w->parent) break;
    w = FindLocked(w->parent);
  }
  return p;
}

void SchedulePaint(Window& w) {
  Desktop& d = D();
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard lock(d.mutex);
    auto it = d.threads.find(w.thread);
    if (it == d.threads.end()) return;
    auto& list = it->second->needPaint;
    // A window is listed once however often it is invalidated; a thread without state has no list
    // and is skipped above.
    if (std::find(list.begin(), list.end(), w.hwnd) == list.end()) list.push_back(w.hwnd);
    queue = it->second->queue;
  }
  // The wake-up comes after the lock is released, and only for another thread, which may be asleep
  // in its queue.
  if (queue && w.thread != CurrentThreadId()) queue->Wake();
}

void UnschedulePaint(Window& w) {
  Desktop& d = D();
  std::lock_guard lock(d.mutex);
  auto it = d.threads.find(w.thread);
  if (it == d.threads.end()) return;
  auto& list = it->second->needPaint;
  list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
}

Kind KindOf(Hwnd hwnd) {
  auto w = Find(hwnd);
  return w && w->cls ? w->cls->kind : Kind::kCustom;
}

HFont EffectiveFont(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return 0;
  if (w->font) return w->font;
  return static_cast<HFont>(GetStockObject(DEFAULT_GUI_FONT));
}

void NotifyParentCommand(Hwnd control, uint32_t code) {
  auto w = Find(control);
  if (!w || !w->parent) return;
  // The id goes in the low 16 bits and the code in the high 16, both truncated: id 5 with code 1
  // gives 0x00010005.
  SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(w->id), static_cast<uint16_t>(code)),
              static_cast<LParam>(control));
}

void EnterModal(Hwnd hwnd) {
  // The depth is counted per thread, so each EnterModal needs a LeaveModal on the same thread.
  // Observers are told after the count has changed.
  ThreadStateOf(CurrentThreadId()).modalDepth++;
  Notify([&](WindowObserver& o) { o.ModalStateChanged(hwnd, true); });
}

void LeaveModal(Hwnd hwnd) {
  ThreadStateOf(CurrentThreadId()).modalDepth--;
  Notify([&](WindowObserver& o) { o.ModalStateChanged(hwnd, false); });
}

Rect UpdateRegion::Bounds() const {
  Rect b;
  for (const Rect& r : rects) b = b.Union(r);
  return b;
}

bool UpdateRegion::Intersects(const Rect& r) const {
  for (const Rect& u : rects)
    if (u.Intersects(r)) return true;
  return false;
}

// Keeps the list short by dropping a new rectangle that an old one covers, and old ones that the
// new one covers. Partial overlaps stay as separate pieces. The 65th piece folds them all into one
// bounding rectangle.
void UpdateRegion::Add(const Rect& r) {
  if (r.IsEmpty()) return;
  for (const Rect& u : rects)
    if (u.left <= r.left && u.top <= r.top && u.right >= r.right && u.bottom >= r.bottom) return;
  rects.erase(std::remove_if(rects.begin(), rects.end(),
                             [&](const Rect& u) {
                               return r.left <= u.left && r.top <= u.top && r.right >= u.right &&
                                      r.bottom >= u.bottom;
                             }),
              rects.end());
  rects.push_back(r);
  // Many small pieces cost more to track than to repaint together.
  constexpr size_t kMaxPieces = 64;
  if (rects.size() > kMaxPieces) {
    Rect b = Bounds();
    rects.assign(1, b);
  }
}

// Only pieces wholly inside `r` go. Taking (0,0,100,10) from a piece (0,0,100,20) leaves that
// piece whole, so more may be repainted than needed, but never less.
void UpdateRegion::Subtract(const Rect& r) {
  rects.erase(std::remove_if(rects.begin(), rects.end(),
                             [&](const Rect& u) {
                               return r.left <= u.left && r.top <= u.top && r.right >= u.right &&
                                      r.bottom >= u.bottom;
                             }),
              rects.end());
  if (rects.empty()) erase = false;
}

}  // namespace platform::detail

namespace platform {

void AddWindowObserver(WindowObserver* observer) {
  auto& d = detail::D();
  std::lock_guard lock(d.mutex);
  if (std::find(d.observers.begin(), d.observers.end(), observer) == d.observers.end())
    d.observers.push_back(observer);
}

// Notify walks a copy of the list, so a notification already under way can still reach this
// observer after removal. Removal looks only in the current desktop.
void RemoveWindowObserver(WindowObserver* observer) {
  auto& d = detail::D();
  std::lock_guard lock(d.mutex);
  d.observers.erase(std::remove(d.observers.begin(), d.observers.end(), observer), d.observers.end());
}

// Remembers the desktop in use and puts a new one in its place. Nested scopes must end in reverse
// order, or the wrong desktop is restored.
ScopedWindowSystem::ScopedWindowSystem() {
  previous_ = &detail::D();
  auto* fresh = new detail::Desktop();
  mine_ = fresh;
  detail::SetDesktop(fresh);
}

ScopedWindowSystem::~ScopedWindowSystem() {
  auto* mine = static_cast<detail::Desktop*>(mine_);
  // Windows of this thread get their destruction messages; others are dropped.
  for (;;) {
    Hwnd victim = 0;
    {
      std::lock_guard lock(mine->mutex);
      // The search restarts after each destruction because DestroyWindow runs procedures that can
      // change the list, and they must run without the lock. A failed DestroyWindow ends the loop,
      // which would otherwise pick the same window forever.
      for (Hwnd h : mine->topLevel) {
        auto it = mine->windows.find(h);
        if (it != mine->windows.end() && !it->second->destroyed && it->second->thread == CurrentThreadId()) {
          victim = h;
          break;
        }
      }
    }
    if (!victim || !DestroyWindow(victim)) break;
  }
  detail::SetDesktop(static_cast<detail::Desktop*>(previous_));
  // Another thread may still be inside a call on the old desktop; it is kept.
  static std::mutex retiredMutex;
  static auto* retired = new std::vector<std::unique_ptr<detail::Desktop>>();
  std::lock_guard lock(retiredMutex);
  retired->emplace_back(mine);
  // At most eight old desktops are kept; retiring a ninth frees the oldest.
  if (retired->size() > 8) retired->erase(retired->begin());
}

}  // namespace platform
