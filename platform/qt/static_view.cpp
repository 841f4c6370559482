// Static text.
#include "platform/qt/control_colors.h"
#include "platform/qt/native_views.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {

StaticTextView::StaticTextView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new QLabel(parent)) {
  widget_->setTextFormat(Qt::PlainText);
  widget_->setFocusPolicy(Qt::NoFocus);
  // Clicks of SS_NOTIFY statics are the model's to report.
  widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StaticTextView::Refresh() {
  uint32_t style = GetWindowStyle(hwnd_);
  uint32_t type = style & SS_TYPEMASK;
  QString text = ToQString(GetWindowText(hwnd_));
  widget_->setText((style & SS_NOPREFIX) ? text : WithoutPrefixes(text));
  Qt::Alignment align = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  align |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
  widget_->setAlignment(align);
  // The system wraps the plain kinds and not the "no word wrap" ones.
  widget_->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
  if (style & SS_SUNKEN) widget_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  else widget_->setFrameStyle(QFrame::NoFrame);
  ApplyControlColors(widget_, AskControlColors(hwnd_, WM_CTLCOLORSTATIC), true);
}

}  // namespace platform
