// The model's values in Qt's terms: colours (0x00bbggrr), rectangles, fonts
// (face, height, weight -> a Qt font, DejaVu when the face is not installed)
// and texts (the model's strings are UTF-8).
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string>
#include <string_view>

#include "platform/window/types.h"

namespace platform {

inline QColor ToQColor(ColorRef c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline ColorRef FromQColor(const QColor& c) {
  return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

// The model's rectangles keep right/bottom outside; Qt's QRect(x, y, w, h) is
// built from the size so both agree on what is covered.
inline QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline Rect FromQRect(const QRect& r) { return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

inline QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQString(const QString& s) { return s.toStdString(); }

struct FontRequest {
  std::string_view face;
  // The system's convention: negative is the character height in pixels,
  // positive the cell height (characters plus internal leading), 0 a default.
  int height = 0;
  int weight = 400;  // 100..900, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool fixedPitch = false;
};

// The DejaVu family standing in for a face that is not installed: mono for
// the fixed-pitch faces the system's windows use, serif for serif faces,
// condensed sans for the rest.
QString SubstituteFamily(std::string_view face, bool fixedPitch);

QFont ToQFont(const FontRequest& request);

// The pixel height of the default dialog font (8 points at 96 dots per inch).
inline constexpr int kDefaultFontPixels = 11;

}  // namespace platform
