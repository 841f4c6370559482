// The colours a program gives its controls: the system asks the parent with
// WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT / WM_CTLCOLORLISTBOX / WM_CTLCOLORBTN,
// handing it a canvas to set the text and background colours on, and the
// brush it answers paints the control's background. The renderer asks the
// same way and puts the answer in the widget's palette.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include "platform/window/types.h"

namespace platform {

struct ControlColors {
  QColor text;
  std::optional<QColor> background;  // the answered brush; none: the widget's own
};

ControlColors AskControlColors(Hwnd control, uint32_t ctlColorMessage);

// Sets text (WindowText and Text roles) and background (Window and Base) of
// the widget's palette.
void ApplyControlColors(QWidget* widget, const ControlColors& colors, bool fillBackground);

// A caption with the system's '&' prefixes for a widget that shows text as
// it is: "&&" is one '&', a single '&' marks the next letter and goes.
QString WithoutPrefixes(const QString& text);

}  // namespace platform
