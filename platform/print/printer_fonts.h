// The fonts a printer offers, in the platform's font records (ANSI forms):
// the logical font (60 bytes), the text metric (the first 54 bytes, up to its
// character set), and the printer font record the workstation stores
// (Font.sel: font type, logical font, text metric; 116 bytes).
//
// The printers here print text at character cells, so every face they offer
// is a fixed-pitch one; a face changes the cell only through its height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/print/printer_dc.h"

namespace platform {

inline constexpr uint16_t kRasterFontType = 0x0001, kDeviceFontType = 0x0002, kTrueTypeFontType = 0x0004;
inline constexpr uint8_t kAnsiCharSet = 0, kDefaultCharSet = 1, kOemCharSet = 255;
inline constexpr uint8_t kFixedPitch = 0x01, kModernFamily = 0x30;

#pragma pack(push, 1)
struct LogFontA {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[32];
};

// The text metric up to its character set, with the byte that pads it to 54.
struct TextMetricHead {
  int32_t tmHeight;
  int32_t tmAscent;
  int32_t tmDescent;
  int32_t tmInternalLeading;
  int32_t tmExternalLeading;
  int32_t tmAveCharWidth;
  int32_t tmMaxCharWidth;
  int32_t tmWeight;
  int32_t tmOverhang;
  int32_t tmDigitizedAspectX;
  int32_t tmDigitizedAspectY;
  char tmFirstChar;
  char tmLastChar;
  char tmDefaultChar;
  char tmBreakChar;
  uint8_t tmItalic;
  uint8_t tmUnderlined;
  uint8_t tmStruckOut;
  uint8_t tmPitchAndFamily;
  uint8_t tmCharSet;
  uint8_t padding;
};

struct PrinterFontRecord {
  uint16_t fontType;
  LogFontA logFont;
  TextMetricHead textMetric;
};
#pragma pack(pop)

static_assert(sizeof(LogFontA) == 60);
static_assert(offsetof(LogFontA, lfFaceName) == 28);
static_assert(sizeof(TextMetricHead) == 54);
static_assert(offsetof(TextMetricHead, tmPitchAndFamily) == 51);
static_assert(sizeof(PrinterFontRecord) == 116);
static_assert(offsetof(PrinterFontRecord, logFont) == 2);
static_assert(offsetof(PrinterFontRecord, textMetric) == 62);

// A font as the extended font family enumeration reports it.
struct EnumeratedFont {
  uint16_t fontType = 0;
  LogFontA logFont{};
  TextMetricHead textMetric{};
};

// Every face and character set the printer offers, in the order a
// kDefaultCharSet enumeration with an empty face name reports them.
std::vector<EnumeratedFont> EnumPrinterFonts(const PrinterDc& dc);
// The face names alone (the first pass of an enumeration with no logical font).
std::vector<std::string_view> EnumPrinterFaceNames(const PrinterDc& dc);

// The face name of a record, up to its NUL and never past its 32 bytes.
std::string_view FaceName(const LogFontA& font);
// The printer font a logical font selects (its height; 0 the printer's own).
PrinterFont PrinterFontOf(const LogFontA& font);

}  // namespace platform
