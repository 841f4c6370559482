#include "platform/print/printer_fonts.h"

#include <cstring>

namespace platform {

namespace {

struct OfferedFace {
  const char* name;
  uint16_t type;
  int32_t height;  // device units (tenths of a millimetre)
};

// What a text printer offers: its own faces and the fixed-pitch outline faces.
constexpr OfferedFace kFaces[] = {
    {"Courier", kDeviceFontType, 40},
    {"Courier New", kTrueTypeFontType, 40},
    {"Lucida Console", kTrueTypeFontType, 36},
    {"Draft 10cpi", kDeviceFontType, 42},
};
constexpr uint8_t kCharSets[] = {kAnsiCharSet, kOemCharSet};

}  // namespace

std::vector<EnumeratedFont> EnumPrinterFonts(const PrinterDc&) {
  std::vector<EnumeratedFont> fonts;
  for (const OfferedFace& face : kFaces) {
    for (uint8_t charSet : kCharSets) {
      // The outline faces come in both character sets, the printer's own in ANSI only.
      if (face.type == kDeviceFontType && charSet != kAnsiCharSet) continue;
      EnumeratedFont f;
      f.fontType = face.type;
      LogFontA& lf = f.logFont;
      lf.lfHeight = face.height;
      lf.lfWidth = face.height / 2;
      lf.lfWeight = 400;
      lf.lfCharSet = charSet;
      lf.lfPitchAndFamily = kFixedPitch | kModernFamily;
      std::strncpy(lf.lfFaceName, face.name, sizeof lf.lfFaceName - 1);
      TextMetricHead& tm = f.textMetric;
      tm.tmHeight = face.height;
      tm.tmAscent = face.height * 4 / 5;
      tm.tmDescent = face.height - tm.tmAscent;
      tm.tmAveCharWidth = face.height / 2;
      tm.tmMaxCharWidth = face.height / 2;
      tm.tmWeight = 400;
      tm.tmDigitizedAspectX = 254;
      tm.tmDigitizedAspectY = 254;
      tm.tmFirstChar = ' ';
      tm.tmLastChar = '~';
      tm.tmDefaultChar = '?';
      tm.tmBreakChar = ' ';
      tm.tmPitchAndFamily = kModernFamily;  // the metric's low bit set means a variable pitch
      tm.tmCharSet = charSet;
      fonts.push_back(f);
    }
  }
  return fonts;
}

std::vector<std::string_view> EnumPrinterFaceNames(const PrinterDc&) {
  std::vector<std::string_view> names;
  for (const OfferedFace& face : kFaces) names.emplace_back(face.name);
  return names;
}

std::string_view FaceName(const LogFontA& font) {
  return {font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)};
}

PrinterFont PrinterFontOf(const LogFontA& font) {
  const int32_t height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  // A stored height the page could not hold falls back to the printer's own.
  return PrinterFont{height > 0 && height <= 400 ? height : 0};
}

}  // namespace platform
