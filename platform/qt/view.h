// One window of the model as Qt widgets. Each kind of window (dialog,
// button, edit, list view ...) has its view; the renderer makes them from the
// window's class and style, places them where the model's geometry says, and
// tells them when the model changed. Views read the model, never the reverse:
// what a person does becomes messages to the window (input.h).
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/window/observer.h"
#include "platform/window/types.h"

namespace platform {

class Renderer;

// The property that ties a widget to its window handle.
inline constexpr const char* kHwndProperty = "kdpHwnd";

class View {
 public:
  View(Renderer& renderer, Hwnd hwnd) : renderer_(renderer), hwnd_(hwnd) {}
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Hwnd hwnd() const { return hwnd_; }
  Renderer& renderer() const { return renderer_; }

  // The widget at the window rectangle (a top-level window's Qt window).
  virtual QWidget* Outer() const = 0;
  // Where the window's children go: its client area, origin at (0, 0).
  virtual QWidget* Client() const { return Outer(); }
  // The widget that takes the keyboard when the model gives this window focus.
  virtual QWidget* FocusWidget() const { return Outer(); }
  virtual bool IsTopLevel() const { return false; }

  // Reads the window's whole state from the model: after creation, and when
  // the model says its state changed (deferred and coalesced by the renderer).
  virtual void Refresh() {}
  virtual void TextChanged() { Refresh(); }
  virtual void StyleChanged() { Refresh(); }
  // Default: a deferred Refresh().
  virtual void ControlChanged(ControlChange change);
  virtual void RowsChanged(int first, int last, int count);
  virtual void Invalidated(const Rect* rect);
  virtual void SurfaceChanged() {}
  virtual void MenuChanged() {}
  // The model moved the window: `rect` as WindowMoved gives it.
  virtual void Place(const Rect& rect);
  virtual void SetShown(bool visible);
  virtual void SetEnabledState(bool enabled);
  // Takes the window's font (WM_SETFONT) into the widget.
  virtual void ApplyFont();

 protected:
  // Marks `widget` (and so its children) as this window's, for input.
  void Adopt(QWidget* widget);

  Renderer& renderer_;
  const Hwnd hwnd_;
};

}  // namespace platform
