// Replays the window model's drawing operations on a Qt painter: the paint,
// owner-draw and custom-draw handlers of program code draw on a Canvas, and
// what they drew appears in the Qt widget as they drew it.
#pragma once

#include <QPainter>

#include "platform/window/canvas.h"

namespace platform {

// Draws one operation. Coordinates are the window's client coordinates; the
// painter's origin must be the client area's top-left corner.
void ReplayCanvasOp(QPainter& painter, const CanvasOp& op);

// A sink for Canvas and PaintWindowNow that draws each operation as it comes.
class PainterSink final : public CanvasSink {
 public:
  explicit PainterSink(QPainter& painter) : painter_(painter) {}
  void Draw(const CanvasOp& op) override;
  int Count() const { return count_; }

 private:
  QPainter& painter_;
  int count_ = 0;
};

// The font of a drawing operation's LogFont record.
QFont FontOfRecord(const LogFont& font);

}  // namespace platform
