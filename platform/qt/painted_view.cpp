/*
 * Shows a window that paints itself inside a plain Qt widget. A Qt paint event runs the window's
 * own painting straight into the widget's painter, then replays on top the operations the window
 * drew outside painting, which are kept until an invalidation covers them. Mouse, wheel and scroll
 * bar input goes the other way, posted as messages through the renderer's input relay. The
 * window's coordinates start at its client area, the widget's at its outer edge;
 * PaintedView::Place works out the offset between them that painting, mouse input and the scroll
 * bars all use.
 */
#include "platform/qt/painted_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "platform/qt/canvas_painter.h"
#include "platform/qt/input_relay.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/window/controls/bars.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace platform {

// Qt's buttons() no longer contains a button that is just being released, so a WM_LBUTTONUP
// carries no MK_LBUTTON.
WParam MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WParam flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

PaintedWidget::PaintedWidget(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : QWidget(parent), renderer_(renderer), hwnd_(hwnd) {
  setProperty(kHwndProperty, QVariant::fromValue<uint>(hwnd));
  // Without tracking, Qt reports moves only while a button is held, and the window would miss
  // plain WM_MOUSEMOVE messages.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
}

void PaintedWidget::paintEvent(QPaintEvent* event) {
  if (!IsWindow(hwnd_)) return;
  QPainter painter(this);
  // The frame is drawn in widget coordinates, so it comes before the shift to the client area and
  // the clip to it.
  DrawFrame(painter);
  painter.translate(clientOffset_);
  // With a client offset of (2, 2), an event rectangle starting at (0, 0) starts at (-2, -2) here;
  // intersecting it with the client rectangle cuts off the frame part.
  QRect area = event->rect().translated(-clientOffset_);
  Rect client = ClientRect(hwnd_);
  painter.setClipRect(ToQRect(client));
  Rect asked = FromQRect(area).Intersect(client);
  PainterSink sink(painter);
  if (!asked.IsEmpty()) PaintWindowNow(hwnd_, &asked, &sink);
  // Counted after the painting, so that whatever is on the surface by now is not taken for later
  // drawing by TakeSurfaceChanges.
  surfaceSeen_ = WindowSurface(hwnd_).size();
  for (const CanvasOp& op : drawnOutsidePaint_) ReplayCanvasOp(painter, op);
}

void PaintedWidget::DrawFrame(QPainter& painter) {
  // No offset means the client area begins at the widget's corner, with no margin to draw a frame
  // in.
  if (clientOffset_.isNull()) return;
  uint32_t style = GetWindowStyle(hwnd_);
  uint32_t exStyle = GetWindowExStyle(hwnd_);
  // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
  // hence the -1: a widget 100 wide gets its right edge in column 99.
  QRect outer = rect().adjusted(0, 0, -1, -1);
  painter.save();
  if (exStyle & WS_EX_CLIENTEDGE) {
    painter.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
    painter.drawRect(outer);
    painter.setPen(ToQColor(GetSysColor(COLOR_3DDKSHADOW)));
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
  } else if (style & WS_BORDER) {
    painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWFRAME)));
    painter.drawRect(outer);
  }
  painter.restore();
}

// Takes over the operations added to the window's surface since the last look. With 5 seen and 8
// there, the last three are appended. Fewer than were seen means the surface began anew, so all of
// them count as new.
void PaintedWidget::TakeSurfaceChanges() {
  std::vector<CanvasOp> surface = WindowSurface(hwnd_);
  if (surface.size() < surfaceSeen_) surfaceSeen_ = 0;
  if (surface.size() == surfaceSeen_) return;
  drawnOutsidePaint_.insert(drawnOutsidePaint_.end(), surface.begin() + static_cast<long>(surfaceSeen_),
                            surface.end());
  surfaceSeen_ = surface.size();
  update();
}

// Forgets the outside drawing that the coming repaint replaces, then schedules that repaint. No
// rectangle means everything; otherwise each operation touching the rectangle is dropped whole.
// The rectangle is in client coordinates.
void PaintedWidget::Invalidate(const Rect* rect) {
  if (!rect) {
    drawnOutsidePaint_.clear();
    update();
    return;
  }
  drawnOutsidePaint_.erase(std::remove_if(drawnOutsidePaint_.begin(), drawnOutsidePaint_.end(),
                                          [&](const CanvasOp& op) { return op.rect.Intersects(*rect); }),
                           drawnOutsidePaint_.end());
  update(ToQRect(*rect).translated(clientOffset_));
}

void PaintedWidget::PostMouse(QMouseEvent* event, bool down, bool doubleClick) {
  QPoint p = event->position().toPoint() - clientOffset_;
  uint32_t message = 0;
  Qt::MouseButton button = event->button();
  bool dblClicks = (GetClassLongPtr(hwnd_, GCL_STYLE) & CS_DBLCLKS) != 0;
  // A window class without CS_DBLCLKS gets the second press as an ordinary button-down message.
  if (doubleClick && !dblClicks) doubleClick = false;
  switch (button) {
    case Qt::LeftButton:
      message = doubleClick ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      break;
    case Qt::RightButton:
      message = doubleClick ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      break;
    case Qt::MiddleButton:
      message = doubleClick ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      break;
    default:
      return;
  }
  renderer_.Input().Post(hwnd_, message, MouseKeyFlags(event->buttons(), event->modifiers()),
                         PointToLParam({p.x(), p.y()}));
  // The system follows a right button's release with the context-menu request.
  if (message == WM_RBUTTONUP) {
    QPoint g = event->globalPosition().toPoint();
    // WM_CONTEXTMENU takes screen coordinates and the window in wParam, unlike the button messages
    // with their client coordinates and key flags.
    renderer_.Input().Post(hwnd_, WM_CONTEXTMENU, hwnd_, PointToLParam({g.x(), g.y()}));
  }
}

void PaintedWidget::mousePressEvent(QMouseEvent* event) { PostMouse(event, true, false); }
void PaintedWidget::mouseReleaseEvent(QMouseEvent* event) { PostMouse(event, false, false); }
// `down` is true here so that the fallback for classes without CS_DBLCLKS yields a press, not a
// release.
void PaintedWidget::mouseDoubleClickEvent(QMouseEvent* event) { PostMouse(event, true, true); }

void PaintedWidget::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint() - clientOffset_;
  renderer_.Input().Post(hwnd_, WM_MOUSEMOVE, MouseKeyFlags(event->buttons(), event->modifiers()),
                         PointToLParam({p.x(), p.y()}));
}

void PaintedWidget::wheelEvent(QWheelEvent* event) {
  int delta = event->angleDelta().y();
  // A purely horizontal wheel movement has no vertical delta and posts nothing.
  if (delta == 0) return;
  QPoint g = event->globalPosition().toPoint();
  WParam keys = MouseKeyFlags(event->buttons(), event->modifiers());
  // The delta travels as a signed 16-bit number in the high word: -120 becomes 0xFF88. The
  // position is in screen coordinates, as WM_MOUSEWHEEL has it.
  renderer_.Input().Post(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<uint16_t>(keys),
                                                          static_cast<uint16_t>(static_cast<int16_t>(delta))),
                         PointToLParam({g.x(), g.y()}));
}

PaintedView::PaintedView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : View(renderer, hwnd), widget_(new PaintedWidget(renderer, hwnd, parent)) {}

// The QPointer is null if the parent widget has already deleted this one, and deleting null does
// nothing.
PaintedView::~PaintedView() { delete widget_.data(); }

void PaintedView::Refresh() {
  if (!widget_) return;
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_BTNFACE)));
  widget_->setPalette(palette);
  SyncScrollBars();
  widget_->update();
}

void PaintedView::ControlChanged(ControlChange change) {
  if (change == ControlChange::kValue || change == ControlChange::kScroll) SyncScrollBars();
  View::ControlChanged(change);
}

void PaintedView::Invalidated(const Rect* rect) {
  if (!widget_) return;
  widget_->Invalidate(rect);
  // Scrolling repaints the window; its bars move with it.
  SyncScrollBars();
}

void PaintedView::SurfaceChanged() {
  if (widget_) widget_->TakeSurfaceChanges();
}

// Creates, updates or removes each bar to match the window's style and scroll info. The sync scope
// keeps the bars' handlers from posting these changes back as scroll messages.
void PaintedView::SyncScrollBars() {
  if (!widget_) return;
  Renderer::SyncScope sync(renderer_);
  uint32_t style = GetWindowStyle(hwnd_);
  QPoint offset = widget_->ClientOffset();
  Rect client = ClientRect(hwnd_);
  auto sync1 = [&](QPointer<QScrollBar>& bar, bool wanted, int which) {
    if (!wanted) {
      // Deleting the bar resets the QPointer to null, so a later call can create it again.
      delete bar.data();
      return;
    }
    if (!bar) {
      bar = new QScrollBar(which == SB_VERT ? Qt::Vertical : Qt::Horizontal, widget_);
      bar->setFocusPolicy(Qt::NoFocus);
      uint32_t message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
      QScrollBar* raw = bar.data();
      // The handlers capture the plain pointer because `bar` is a reference parameter that ends
      // with this call. The bar is also the context object, so the connection goes when it does.
      QObject::connect(raw, &QAbstractSlider::actionTriggered, raw, [this, raw, message](int action) {
        if (renderer_.Syncing()) return;
        uint32_t code;
        switch (action) {
          case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
          case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
          case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
          case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
          case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
          case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
          case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
          default: return;
        }
        auto pos = static_cast<uint16_t>(raw->sliderPosition());
        renderer_.Input().Post(hwnd_, message, MAKEWPARAM(static_cast<uint16_t>(code), pos), 0);
        if (code != SB_THUMBTRACK) renderer_.Input().Post(hwnd_, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      });
      QObject::connect(raw, &QAbstractSlider::sliderReleased, raw, [this, raw, message] {
        if (renderer_.Syncing()) return;
        auto pos = static_cast<uint16_t>(raw->sliderPosition());
        renderer_.Input().Post(hwnd_, message, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
        renderer_.Input().Post(hwnd_, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      });
    }
    ScrollInfo info;
    info.fMask = SIF_ALL;
    if (GetScrollInfo(hwnd_, which, &info)) {
      int page = static_cast<int>(info.nPage);
      // The last reachable position leaves a full page in view: 0 to 99 with page 10 gives 0 to
      // 90. When the page exceeds the whole range the maximum falls back to nMin.
      bar->setRange(info.nMin, std::max(info.nMin, info.nMax - std::max(page - 1, 0)));
      bar->setPageStep(std::max(1, page));
      bar->setValue(info.nPos);
    }
    if (which == SB_VERT)
      bar->setGeometry(offset.x() + client.Width(), offset.y(), GetSystemMetrics(SM_CXVSCROLL), client.Height());
    else
      bar->setGeometry(offset.x(), offset.y() + client.Height(), client.Width(), GetSystemMetrics(SM_CYHSCROLL));
    bar->show();
  };
  sync1(vertical_, (style & WS_VSCROLL) != 0, SB_VERT);
  sync1(horizontal_, (style & WS_HSCROLL) != 0, SB_HORZ);
}

void PaintedView::Place(const Rect& rect) {
  View::Place(rect);
  if (!widget_) return;
  Point origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  Rect window = WindowRect(hwnd_);
  // The offset is the client origin on the screen less the window's corner: (102, 52) less (100,
  // 50) gives (2, 2). The bars are placed after this because their geometry uses it.
  widget_->SetClientOffset(QPoint(origin.x - window.left, origin.y - window.top));
  SyncScrollBars();
}

}  // namespace platform
