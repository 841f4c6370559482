/*
 * Gives views their default reactions to model changes: content changes only mark the window dirty
 * for a later Refresh, while geometry, visibility, enabling and font go straight to the Outer()
 * widget.
 */
#include "platform/qt/view.h"

#include "platform/qt/canvas_painter.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/window/gdi.h"
#include "platform/window/window.h"

namespace platform {

View::~View() = default;

void View::Adopt(QWidget* widget) {
  widget->setProperty(kHwndProperty, QVariant::fromValue<uint>(hwnd_));
}

void View::Invalidated(const Rect*) { Outer()->update(); }

void View::ControlChanged(ControlChange) { renderer_.MarkDirty(hwnd_); }

void View::RowsChanged(int, int, int) { renderer_.MarkDirty(hwnd_); }

void View::Place(const Rect& rect) {
  // Held while the widget changes, since event handlers such as the top-level frame's test
  // Syncing() to tell the model's changes from a person's.
  Renderer::SyncScope sync(renderer_);
  Outer()->setGeometry(ToQRect(rect));
}

void View::SetShown(bool visible) {
  Renderer::SyncScope sync(renderer_);
  Outer()->setVisible(visible);
}

void View::SetEnabledState(bool enabled) {
  Renderer::SyncScope sync(renderer_);
  Outer()->setEnabled(enabled);
}

}  // namespace platform

namespace platform {

void View::ApplyFont() {
  QWidget* widget = Outer();
  if (!widget) return;
  QFont font = FontOfRecord(FontRecordOf(GetWindowFont(hwnd_)));
  if (widget->font() != font) widget->setFont(font);
}

}  // namespace platform
