// The generic renderer: every window of the window model, on the thread that
// makes the renderer (the GUI thread), appears as Qt widgets built from its
// class and style and placed where the model's geometry says. It observes the
// model (observer.h) and never polls; changes made on other threads reach it
// through Qt's queued calls.
//
// One renderer per window system: a program gets it from StartDisplay; a
// test makes one after its ScopedWindowSystem, with the Qt application
// running.
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/window/observer.h"
#include "platform/window/types.h"

class QWidget;

namespace platform {

class View;
class InputRelay;
class QtPresenter;

class Renderer {
 public:
  // `interactive`: a person sees the windows (a real display), so message
  // boxes, pop-up menus and common dialogs that no script answers wait for
  // that person; off screen nobody is there and the model answers them.
  explicit Renderer(bool interactive = false);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The view and widgets of a window; null when it has none (destroyed, or a
  // window of another thread).
  View* ViewOf(Hwnd hwnd) const;
  QWidget* WidgetOf(Hwnd hwnd) const;
  // The window a widget shows (the nearest ancestor that has one), 0 for none.
  static Hwnd WindowOfWidget(const QWidget* widget);

  // Brings every pending change of the model into the widgets now (it happens
  // by itself when Qt's events run; tests and screenshots call it first).
  void Flush();

  // Called with a top-level window's Qt window just before the model hides
  // it (also on its way to destruction), while it still shows its last state.
  void SetBeforeHide(std::function<void(QWidget*)> hook) { beforeHide_ = std::move(hook); }

  // Top-level views shown right now, for screenshots.
  std::vector<Hwnd> VisibleTopLevels() const;

  // ---- For views ----------------------------------------------------------------
  // The Qt widget children of `hwnd` are placed in (its client area).
  QWidget* ClientOf(Hwnd hwnd) const;
  // Where a person's doing goes: posts and ordered calls on the GUI thread.
  InputRelay& Input() { return *input_; }
  // Asks for Refresh() of the view once pending Qt events run.
  void MarkDirty(Hwnd hwnd);
  // True while the renderer itself is changing widgets from the model, so
  // widget signals of that moment are not taken for a person's doing.
  bool Syncing() const { return syncDepth_ > 0; }
  // Activation of top-level windows. Qt (and a window manager) delivers an
  // activation the renderer asked for later, the same way it delivers a
  // person's click on another window; so every activation the renderer causes
  // (asking for one, or showing a window, which the platform activates) is
  // kept until its delivery arrives, and that delivery is not the person's.
  // `frame` asks Qt to make a top-level frame the active window.
  void RequestActivation(QWidget* frame);
  // `frame` was just shown and the platform will activate it by itself.
  void ExpectActivation(QWidget* frame);
  // Qt delivered `frame`'s activation: true when the renderer caused it (and
  // nothing is to be told to the model), false when it is a person's doing.
  bool TakeOwnActivation(QWidget* frame);
  class SyncScope {
   public:
    explicit SyncScope(Renderer& r) : r_(r) { ++r_.syncDepth_; }
    ~SyncScope() { --r_.syncDepth_; }
    SyncScope(const SyncScope&) = delete;
    SyncScope& operator=(const SyncScope&) = delete;

   private:
    Renderer& r_;
  };

 private:
  class Observer;
  class EventFilter;
  friend class Observer;

  // Observer calls, on the GUI thread.
  void Created(Hwnd hwnd);
  void Destroyed(Hwnd hwnd);
  void Shown(Hwnd hwnd, bool visible);
  void Enabled(Hwnd hwnd, bool enabled);
  void Moved(Hwnd hwnd, const Rect& rect);
  void TextChanged(Hwnd hwnd);
  void StyleChanged(Hwnd hwnd);
  void Reparented(Hwnd hwnd);
  void ZOrder(Hwnd hwnd);
  void Focus(Hwnd lost, Hwnd gained);
  void Active(Hwnd active);
  void Control(Hwnd hwnd, ControlChange change);
  void Invalidated(Hwnd hwnd, const Rect* rect);
  void Surface(Hwnd hwnd);
  void Rows(Hwnd hwnd, int first, int last, int count);
  void Menu(Hwnd hwnd);
  void Beep(uint32_t type);

  View* Make(Hwnd hwnd);
  void RestackChildren(Hwnd parent);
  Rect InParentWidget(Hwnd child, const Rect& rect) const;
  void ScheduleFlush();
  void DropLostActivations();

  std::shared_ptr<Observer> observer_;
  std::unique_ptr<InputRelay> input_;
  std::unique_ptr<QtPresenter> presenter_;
  std::unique_ptr<EventFilter> filter_;
  std::unique_ptr<QObject> context_;  // receiver of queued calls; lives on the GUI thread
  std::unordered_map<Hwnd, std::unique_ptr<View>> views_;
  std::unordered_set<Hwnd> dirty_;
  std::function<void(QWidget*)> beforeHide_;
  struct OwnActivation {
    QPointer<QWidget> frame;
    bool byShow = false;
    std::chrono::steady_clock::time_point at;
  };
  std::deque<OwnActivation> ownActivations_;  // oldest first
  bool flushScheduled_ = false;
  int syncDepth_ = 0;
  uint32_t guiThread_ = 0;
};

}  // namespace platform
