#include "platform/qt/qt_convert.h"

#include <QFontDatabase>

#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Contains(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos;
}

// Qt font weights run 1..1000 as the system's 100..900 do; 0 means "normal".
QFont::Weight ToQtWeight(int weight) {
  if (weight <= 0) return QFont::Normal;
  if (weight < 150) return QFont::Thin;
  if (weight < 250) return QFont::ExtraLight;
  if (weight < 350) return QFont::Light;
  if (weight < 450) return QFont::Normal;
  if (weight < 550) return QFont::Medium;
  if (weight < 650) return QFont::DemiBold;
  if (weight < 750) return QFont::Bold;
  if (weight < 850) return QFont::ExtraBold;
  return QFont::Black;
}

}  // namespace

QString SubstituteFamily(std::string_view face, bool fixedPitch) {
  std::string lower = Lower(face);
  if (fixedPitch || Contains(lower, "courier") || Contains(lower, "fixedsys") ||
      Contains(lower, "terminal") || Contains(lower, "console") || Contains(lower, "mono") ||
      Contains(lower, "lucida console"))
    return QStringLiteral("DejaVu Sans Mono");
  if (Contains(lower, "times") || Contains(lower, "serif") || Contains(lower, "roman") ||
      Contains(lower, "georgia") || Contains(lower, "garamond"))
    if (!Contains(lower, "sans")) return QStringLiteral("DejaVu Serif");
  // The model measures text at about half the character height per letter,
  // as the system's dialog fonts are; the condensed face keeps labels inside
  // the rectangles laid out that way, where the regular one runs over.
  return QStringLiteral("DejaVu Sans Condensed");
}

QFont ToQFont(const FontRequest& request) {
  QString family = ToQString(request.face);
  if (family.isEmpty() || !QFontDatabase::hasFamily(family))
    family = SubstituteFamily(request.face, request.fixedPitch);
  QFont font(family);
  int pixels = request.height == 0 ? kDefaultFontPixels : std::abs(request.height);
  // A positive height counts the internal leading too; take the character
  // height as about 80 % of the cell, as text metrics of such fonts give.
  if (request.height > 0) pixels = std::max(1, (pixels * 4 + 2) / 5);
  font.setPixelSize(std::max(1, pixels));
  font.setWeight(ToQtWeight(request.weight));
  font.setItalic(request.italic);
  font.setUnderline(request.underline);
  font.setStrikeOut(request.strikeOut);
  if (request.fixedPitch) font.setStyleHint(QFont::Monospace);
  return font;
}

}  // namespace platform
