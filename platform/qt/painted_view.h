// Windows the model draws itself: windows of the programs' own classes,
// dialog backgrounds, owner-drawn buttons, statics and list boxes. Their paint
// handlers run from Qt's paint events (PaintWindowNow) and draw through the
// Canvas onto the widget; the mouse reaches them as the system's mouse
// messages in client coordinates.
#pragma once

#include <QScrollBar>
#include <QWidget>

#include <vector>

#include "platform/qt/view.h"
#include "platform/window/canvas.h"

namespace platform {

class PaintedWidget : public QWidget {
 public:
  PaintedWidget(Renderer& renderer, Hwnd hwnd, QWidget* parent);

  Hwnd hwnd() const { return hwnd_; }
  // Where the client area starts inside the widget (borders of a child window).
  void SetClientOffset(QPoint offset) { clientOffset_ = offset; }
  QPoint ClientOffset() const { return clientOffset_; }
  // The model's surface grew by drawing outside a paint (GetDC): shows it.
  void TakeSurfaceChanges();
  // The model invalidated (part of) the window: what GetDC drew there is gone.
  void Invalidate(const Rect* rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void PostMouse(QMouseEvent* event, bool down, bool doubleClick);
  void DrawFrame(QPainter& painter);

  Renderer& renderer_;
  Hwnd hwnd_;
  QPoint clientOffset_;
  size_t surfaceSeen_ = 0;  // operations of the model's surface already shown
  std::vector<CanvasOp> drawnOutsidePaint_;
};

// A child window painted by the model, with the scroll bars its style asks
// for (WS_VSCROLL, WS_HSCROLL) in its frame: they show the model's scroll
// state and send WM_VSCROLL / WM_HSCROLL to the window.
class PaintedView : public View {
 public:
  PaintedView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  ~PaintedView() override;

  QWidget* Outer() const override { return widget_; }
  void Refresh() override;
  void ControlChanged(ControlChange change) override;
  void Invalidated(const Rect* rect) override;
  void SurfaceChanged() override;
  void Place(const Rect& rect) override;

 protected:
  void SyncScrollBars();

  QPointer<PaintedWidget> widget_;
  QPointer<QScrollBar> vertical_;
  QPointer<QScrollBar> horizontal_;
};

// The mouse-message key flags (MK_) of a Qt event's buttons and modifiers.
WParam MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

}  // namespace platform
