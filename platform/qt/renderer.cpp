#include "platform/qt/renderer.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/thread_queue.h"
#include "platform/qt/input_relay.h"
#include "platform/qt/key_map.h"
#include "platform/qt/qt_presenter.h"
#include "platform/qt/top_level_view.h"
#include "platform/qt/view.h"
#include "platform/qt/view_factory.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/presenter.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace platform {

// Takes the model's notifications on whatever thread makes the change and
// hands them to the renderer on the GUI thread. The model may still call an
// observer it has just been told to forget (it calls a copy of its list), so
// this object outlives the renderer and only forwards while it lives.
class Renderer::Observer final : public WindowObserver {
 public:
  Observer(Renderer* renderer, QObject* context, ThreadId gui)
      : renderer_(renderer), context_(context), gui_(gui) {}

  void Detach() {
    std::lock_guard lock(mutex_);
    renderer_ = nullptr;
  }

  void WindowCreated(Hwnd h) override { Forward(h, [h](Renderer& r) { r.Created(h); }); }
  void WindowDestroyed(Hwnd h) override { Forward(h, [h](Renderer& r) { r.Destroyed(h); }); }
  void WindowShown(Hwnd h, bool v) override { Forward(h, [h, v](Renderer& r) { r.Shown(h, v); }); }
  void WindowEnabled(Hwnd h, bool e) override { Forward(h, [h, e](Renderer& r) { r.Enabled(h, e); }); }
  void WindowMoved(Hwnd h, const Rect& rect) override {
    Forward(h, [h, rect](Renderer& r) { r.Moved(h, rect); });
  }
  void WindowTextChanged(Hwnd h) override { Forward(h, [h](Renderer& r) { r.TextChanged(h); }); }
  void WindowStyleChanged(Hwnd h) override { Forward(h, [h](Renderer& r) { r.StyleChanged(h); }); }
  void WindowReparented(Hwnd h) override { Forward(h, [h](Renderer& r) { r.Reparented(h); }); }
  void ZOrderChanged(Hwnd h) override { Forward(h, [h](Renderer& r) { r.ZOrder(h); }); }
  void FocusChanged(Hwnd lost, Hwnd gained) override {
    Forward(0, [lost, gained](Renderer& r) { r.Focus(lost, gained); });
  }
  void ActiveChanged(Hwnd h) override { Forward(0, [h](Renderer& r) { r.Active(h); }); }
  void ControlChanged(Hwnd h, ControlChange c) override {
    Forward(h, [h, c](Renderer& r) { r.Control(h, c); });
  }
  void Invalidated(Hwnd h, const Rect* rect) override {
    bool all = rect == nullptr;
    Rect copy = rect ? *rect : Rect{};
    Forward(h, [h, all, copy](Renderer& r) { r.Invalidated(h, all ? nullptr : &copy); });
  }
  void SurfaceChanged(Hwnd h) override { Forward(h, [h](Renderer& r) { r.Surface(h); }); }
  void ListRowsChanged(Hwnd h, int first, int last, int count) override {
    Forward(h, [h, first, last, count](Renderer& r) { r.Rows(h, first, last, count); });
  }
  void MenuChanged(Hwnd h) override { Forward(h, [h](Renderer& r) { r.Menu(h); }); }
  void Beeped(uint32_t type) override { Forward(0, [type](Renderer& r) { r.Beep(type); }); }

 private:
  template <class F>
  void Forward(Hwnd h, F&& f) {
    // Windows of other threads are not shown: their procedures could not
    // paint from the GUI thread's events without waiting on that thread.
    if (h != 0 && GetWindowThreadProcessId(h, nullptr) != gui_) return;
    if (CurrentThreadId() == gui_) {
      // Detach happens on this thread too, so no lock is needed here, and
      // none is held while the renderer works (it may wait on other threads).
      if (Renderer* renderer = renderer_.load()) f(*renderer);
      return;
    }
    std::lock_guard lock(mutex_);
    Renderer* renderer = renderer_.load();
    if (!renderer) return;
    QMetaObject::invokeMethod(context_, [renderer, f = std::forward<F>(f)] { f(*renderer); },
                              Qt::QueuedConnection);
  }

  std::mutex mutex_;
  std::atomic<Renderer*> renderer_;
  QObject* context_;
  ThreadId gui_;
};

namespace {

// Detached observers the model may still call from a copy of its list. They
// are freed with the program's other statics.
template <class T>
void RetireObserver(std::shared_ptr<T> observer) {
  static std::mutex mutex;
  static std::vector<std::shared_ptr<T>> retired;
  std::lock_guard lock(mutex);
  retired.push_back(std::move(observer));
}

}  // namespace

// Keys typed into any of the renderer's windows go to the model's focus
// window as key messages, so the dialog manager, accelerators and the
// programs' own key handling see them as the system delivers them; Qt does
// not act on them itself. Focus given by a click is told to the model.
class Renderer::EventFilter final : public QObject {
 public:
  explicit EventFilter(Renderer& renderer) : renderer_(renderer) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::FocusIn) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    // Qt's own pop-ups (menus, a combo box's list) and Qt dialogs keep their keys.
    QWidget* top = widget->window();
    if (!top || !top->property(kHwndProperty).isValid()) return false;
    Hwnd hwnd = WindowOfWidget(widget);
    if (!hwnd || !renderer_.ViewOf(hwnd)) return false;
    if (type == QEvent::FocusIn) {
      auto* focus = static_cast<QFocusEvent*>(event);
      if (!renderer_.Syncing() && focus->reason() == Qt::MouseFocusReason && GetFocus() != hwnd) {
        renderer_.Input().Later([hwnd] {
          if (IsWindow(hwnd) && IsWindowEnabled(hwnd)) SetFocus(hwnd);
        });
      }
      return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    Hwnd target = GetFocus();
    if (!target || !renderer_.ViewOf(target)) target = hwnd;
    KeyMessage m = KeyMessageOf(*key);
    if (m.message != 0) {
      renderer_.Input().Post(target, m.message, m.vk, m.lParam);
      return true;
    }
    // A character no key of the system's keyboard types arrives as WM_CHAR
    // alone; one the model cannot hold (not ASCII) is dropped rather than
    // typed into the widget behind the model's back.
    if (type == QEvent::KeyPress) {
      QString text = key->text();
      if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F)
        renderer_.Input().Post(target, WM_CHAR, text[0].unicode(), 1);
    }
    return true;
  }

 private:
  Renderer& renderer_;
};

namespace {

void Walk(Hwnd hwnd, std::vector<Hwnd>& out) {
  out.push_back(hwnd);
  std::vector<Hwnd> children = GetChildWindows(hwnd);
  // Bottom of the z-order first, so each raise puts the next one on top.
  for (auto it = children.rbegin(); it != children.rend(); ++it) Walk(*it, out);
}

}  // namespace

Renderer::Renderer(bool interactive) : context_(std::make_unique<QObject>()), guiThread_(CurrentThreadId()) {
  input_ = std::make_unique<InputRelay>();
  if (interactive) {
    presenter_ = std::make_unique<QtPresenter>(*this);
    SetPresenter(presenter_.get());
  }
  observer_ = std::make_shared<Observer>(this, context_.get(), guiThread_);
  filter_ = std::make_unique<EventFilter>(*this);
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter_.get());
  // Paint handlers run from Qt's paint events from now on.
  SetPaintMessagesEnabled(false);
  AddWindowObserver(observer_.get());
  std::vector<Hwnd> existing;
  std::vector<Hwnd> tops = GetTopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) Walk(*it, existing);
  for (Hwnd h : existing) {
    if (GetWindowThreadProcessId(h, nullptr) != guiThread_) continue;
    Created(h);
    Moved(h, WindowRect(h));
    Shown(h, (GetWindowStyle(h) & WS_VISIBLE) != 0);
  }
}

Renderer::~Renderer() {
  if (presenter_ && CurrentPresenter() == presenter_.get()) SetPresenter(nullptr);
  RemoveWindowObserver(observer_.get());
  observer_->Detach();
  // The model may hold the observer a moment longer; it stays, doing nothing,
  // until the program ends.
  RetireObserver(std::move(observer_));
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_.get());
  SetPaintMessagesEnabled(true);
  // Children before parents, as the model destroys them.
  std::vector<Hwnd> order;
  for (auto& [h, view] : views_) order.push_back(h);
  std::sort(order.begin(), order.end(), [this](Hwnd a, Hwnd b) {
    return !views_[a]->IsTopLevel() && views_[b]->IsTopLevel();
  });
  for (Hwnd h : order) views_.erase(h);
  input_.reset();
  context_.reset();
}

View* Renderer::ViewOf(Hwnd hwnd) const {
  auto it = views_.find(hwnd);
  return it == views_.end() ? nullptr : it->second.get();
}

QWidget* Renderer::WidgetOf(Hwnd hwnd) const {
  View* view = ViewOf(hwnd);
  return view ? view->Outer() : nullptr;
}

QWidget* Renderer::ClientOf(Hwnd hwnd) const {
  View* view = ViewOf(hwnd);
  return view ? view->Client() : nullptr;
}

Hwnd Renderer::WindowOfWidget(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    QVariant v = w->property(kHwndProperty);
    if (v.isValid()) return static_cast<Hwnd>(v.toUInt());
  }
  return 0;
}

std::vector<Hwnd> Renderer::VisibleTopLevels() const {
  std::vector<Hwnd> out;
  for (Hwnd h : GetTopLevelWindows()) {
    View* view = ViewOf(h);
    if (view && view->Outer() && view->Outer()->isVisible()) out.push_back(h);
  }
  return out;
}

void Renderer::MarkDirty(Hwnd hwnd) {
  dirty_.insert(hwnd);
  ScheduleFlush();
}

void Renderer::ScheduleFlush() {
  if (flushScheduled_ || !context_) return;
  flushScheduled_ = true;
  QMetaObject::invokeMethod(context_.get(), [this] { Flush(); }, Qt::QueuedConnection);
}

void Renderer::Flush() {
  flushScheduled_ = false;
  // A refresh may make more windows dirty (a procedure answering a query
  // changes state); those wait for the next round.
  std::unordered_set<Hwnd> now;
  now.swap(dirty_);
  for (Hwnd h : now) {
    if (View* view = ViewOf(h)) {
      SyncScope sync(*this);
      view->ApplyFont();
      view->Refresh();
    }
  }
}

View* Renderer::Make(Hwnd hwnd) {
  if (View* existing = ViewOf(hwnd)) return existing;
  if (!IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) != guiThread_) return nullptr;
  if (input_ && hwnd == input_->Window()) return nullptr;
  uint32_t style = GetWindowStyle(hwnd);
  std::unique_ptr<View> view;
  SyncScope sync(*this);
  if (style & WS_CHILD) {
    Hwnd parent = GetParent(hwnd);
    View* parentView = Make(parent);
    if (!parentView || DrawsItsChildren(parent)) return nullptr;
    view = MakeChildView(*this, hwnd, parentView->Client());
  } else {
    Hwnd owner = GetWindow(hwnd, GW_OWNER);
    View* ownerView = owner ? Make(owner) : nullptr;
    view = std::make_unique<TopLevelView>(*this, hwnd, ownerView ? ownerView->Outer() : nullptr);
  }
  if (!view) return nullptr;
  View* raw = view.get();
  views_[hwnd] = std::move(view);
  if (!(style & WS_CHILD)) {
    raw->Place(WindowRect(hwnd));
  } else {
    // WindowMoved gives a child's rectangle in its parent's client area.
    Rect r = WindowRect(hwnd);
    Point origin{0, 0};
    ClientToScreen(GetParent(hwnd), &origin);
    raw->Place(InParentWidget(hwnd, r.Offset(-origin.x, -origin.y)));
  }
  raw->SetEnabledState(IsWindowEnabled(hwnd));
  raw->SetShown((style & WS_VISIBLE) != 0);
  MarkDirty(hwnd);
  return raw;
}

void Renderer::Created(Hwnd hwnd) { Make(hwnd); }

void Renderer::Destroyed(Hwnd hwnd) {
  dirty_.erase(hwnd);
  auto it = views_.find(hwnd);
  if (it == views_.end()) return;
  std::unique_ptr<View> view = std::move(it->second);
  views_.erase(it);
  SyncScope sync(*this);
  view.reset();
}

void Renderer::Shown(Hwnd hwnd, bool visible) {
  View* view = ViewOf(hwnd);
  if (!view) view = visible ? Make(hwnd) : nullptr;
  if (!view) return;
  if (visible) {
    // What changed while it was hidden shows at once.
    SyncScope sync(*this);
    view->ApplyFont();
    view->Refresh();
    dirty_.erase(hwnd);
  } else if (view->IsTopLevel() && beforeHide_ && view->Outer() && view->Outer()->isVisible()) {
    Flush();
    beforeHide_(view->Outer());
  }
  view->SetShown(visible);
}

void Renderer::Enabled(Hwnd hwnd, bool enabled) {
  if (View* view = ViewOf(hwnd)) view->SetEnabledState(enabled);
}

void Renderer::Moved(Hwnd hwnd, const Rect& rect) {
  View* view = ViewOf(hwnd);
  if (!view) return;
  view->Place(view->IsTopLevel() ? rect : InParentWidget(hwnd, rect));
}

Rect Renderer::InParentWidget(Hwnd child, const Rect& rect) const {
  // A child window's widget covers its whole rectangle, borders included;
  // its children sit in its client area, inside the borders.
  Hwnd parent = GetParent(child);
  View* parentView = ViewOf(parent);
  if (!parentView || parentView->IsTopLevel()) return rect;
  Point origin{0, 0};
  ClientToScreen(parent, &origin);
  Rect frame = WindowRect(parent);
  return rect.Offset(origin.x - frame.left, origin.y - frame.top);
}

void Renderer::TextChanged(Hwnd hwnd) {
  if (View* view = ViewOf(hwnd)) {
    SyncScope sync(*this);
    view->TextChanged();
  }
}

void Renderer::StyleChanged(Hwnd hwnd) {
  if (View* view = ViewOf(hwnd)) {
    SyncScope sync(*this);
    view->StyleChanged();
  }
}

void Renderer::Reparented(Hwnd hwnd) {
  // A new parent means other widgets: made again.
  bool hadView = ViewOf(hwnd) != nullptr;
  std::vector<Hwnd> subtree;
  Walk(hwnd, subtree);
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) Destroyed(*it);
  if (!hadView) return;
  for (Hwnd h : subtree) Make(h);
}

void Renderer::RestackChildren(Hwnd parent) {
  std::vector<Hwnd> children = GetChildWindows(parent);
  SyncScope sync(*this);
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (View* view = ViewOf(*it)) view->Outer()->raise();
}

void Renderer::ZOrder(Hwnd hwnd) {
  View* view = ViewOf(hwnd);
  if (!view) return;
  if (view->IsTopLevel()) {
    SyncScope sync(*this);
    if (view->Outer()->isVisible() && QGuiApplication::platformName() != QStringLiteral("offscreen"))
      view->Outer()->raise();
    return;
  }
  RestackChildren(GetParent(hwnd));
}

void Renderer::Focus(Hwnd, Hwnd gained) {
  View* view = ViewOf(gained);
  if (!view || !view->FocusWidget()) return;
  SyncScope sync(*this);
  view->FocusWidget()->setFocus(Qt::OtherFocusReason);
}

void Renderer::Active(Hwnd active) {
  if (auto* view = dynamic_cast<TopLevelView*>(ViewOf(active))) view->Activate();
}

namespace {

// A window manager may refuse an activation (focus stealing prevention), and
// then no delivery ever comes; after this long one is taken as lost, so a
// person's later click on that window is not swallowed.
constexpr std::chrono::seconds kActivationDeliveryBound{2};

}  // namespace

void Renderer::DropLostActivations() {
  auto now = std::chrono::steady_clock::now();
  std::erase_if(ownActivations_, [now](const OwnActivation& a) {
    return a.frame.isNull() || now - a.at > kActivationDeliveryBound;
  });
}

void Renderer::RequestActivation(QWidget* frame) {
  DropLostActivations();
  // Asking again for the window Qt is already making active would bring no
  // delivery (Qt tells only changes), so it is not asked.
  if (ownActivations_.empty() ? QApplication::activeWindow() == frame
                              : ownActivations_.back().frame == frame && !ownActivations_.back().byShow)
    return;
  ownActivations_.push_back({frame, false, std::chrono::steady_clock::now()});
  SyncScope sync(*this);
  frame->activateWindow();
}

void Renderer::ExpectActivation(QWidget* frame) {
  DropLostActivations();
  ownActivations_.push_back({frame, true, std::chrono::steady_clock::now()});
}

bool Renderer::TakeOwnActivation(QWidget* frame) {
  DropLostActivations();
  auto it = std::find_if(ownActivations_.begin(), ownActivations_.end(),
                         [frame](const OwnActivation& a) { return a.frame == frame; });
  if (it == ownActivations_.end()) {
    // A person's choice (or the window manager's): what the renderer asked
    // for before it is over, delivered or not.
    ownActivations_.clear();
    return false;
  }
  // Deliveries come in the order asked; earlier ones Qt skipped (it tells only
  // changes), and so it skips a repeat for this same window right after.
  ++it;
  while (it != ownActivations_.end() && it->frame == frame) ++it;
  ownActivations_.erase(ownActivations_.begin(), it);
  if (!ownActivations_.empty()) return true;
  // Everything asked has arrived. Qt may have activated a window the model
  // did not (one shown without activation): Qt follows the model once more.
  if (auto* view = dynamic_cast<TopLevelView*>(ViewOf(GetActiveWindow()))) {
    QWidget* wanted = view->Outer();
    if (wanted && wanted != frame && wanted->isVisible()) RequestActivation(wanted);
  }
  return true;
}

void Renderer::Control(Hwnd hwnd, ControlChange change) {
  if (View* view = ViewOf(hwnd)) view->ControlChanged(change);
}

void Renderer::Invalidated(Hwnd hwnd, const Rect* rect) {
  if (View* view = ViewOf(hwnd)) view->Invalidated(rect);
}

void Renderer::Surface(Hwnd hwnd) {
  if (View* view = ViewOf(hwnd)) view->SurfaceChanged();
}

void Renderer::Rows(Hwnd hwnd, int first, int last, int count) {
  if (View* view = ViewOf(hwnd)) {
    SyncScope sync(*this);
    view->RowsChanged(first, last, count);
  }
}

void Renderer::Menu(Hwnd hwnd) {
  if (View* view = ViewOf(hwnd)) view->MenuChanged();
}

void Renderer::Beep(uint32_t) { QApplication::beep(); }

}  // namespace platform
