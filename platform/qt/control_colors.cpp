/*
 * Carries a parent's colour choices to a Qt widget: AskControlColors sends the message with a
 * temporary canvas and reads back the text colour and brush, and ApplyControlColors writes the
 * result to the palette. WithoutPrefixes stands apart and cleans captions.
 */
#include "platform/qt/control_colors.h"

#include "platform/qt/qt_convert.h"
#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace platform {

ControlColors AskControlColors(Hwnd control, uint32_t ctlColorMessage) {
  ControlColors colors;
  Hwnd parent = GetParent(control);
  Canvas canvas(control, ClientRect(control), false);
  // Set before asking, this is the text colour that remains when there is no parent or the parent
  // sets none.
  canvas.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  LResult brush = parent ? SendMessage(parent, ctlColorMessage, reinterpret_cast<WParam>(&canvas),
                                       static_cast<LParam>(control))
                         : 0;
  colors.text = ToQColor(canvas.GetTextColor());
  if (brush != 0) {
    GdiObjectInfo info = DescribeGdiObject(static_cast<HGdiObj>(brush));
    if (info.kind == GdiKind::kBrush && info.style != 1) colors.background = ToQColor(info.color);
  }
  return colors;
}

void ApplyControlColors(QWidget* widget, const ControlColors& colors, bool fillBackground) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colors.text);
  palette.setColor(QPalette::Text, colors.text);
  palette.setColor(QPalette::ButtonText, colors.text);
  if (colors.background) {
    palette.setColor(QPalette::Window, *colors.background);
    palette.setColor(QPalette::Base, *colors.background);
    palette.setColor(QPalette::Button, *colors.background);
  }
  widget->setPalette(palette);
  // Without an answered brush, this also turns off a fill set earlier.
  if (fillBackground) widget->setAutoFillBackground(colors.background.has_value());
}

QString WithoutPrefixes(const QString& text) {
  QString out;
  out.reserve(text.size());
  // "A && &B" becomes "A & B"; a lone '&' at the end is dropped.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace platform
