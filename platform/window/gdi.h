// Drawing objects: brushes, pens, fonts, bitmaps, icons and cursors as
// handles, the stock objects and system colours, and the text metrics of the
// model.
//
// Text metrics are the model's own, deterministic on every machine: a font's
// cell height is its character height times 1.2 and every character is the
// font's average width wide (0.52 of the character height; fixed-pitch faces
// 0.6, "System" 8 pixels). Dialog units, control sizes and the layout come
// from these numbers; a renderer draws the text in a real font inside the
// rectangles the model gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/types.h"

namespace platform {

// The system's 60-byte font record; stored font profiles keep these bytes.
#pragma pack(push, 1)
struct LogFont {
  int32_t lfHeight = 0;  // < 0: character height in pixels; > 0: cell height
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(LogFont) == 60);

struct TextMetric {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;
  int32_t tmOverhang = 0;
  int32_t tmDigitizedAspectX = 96;
  int32_t tmDigitizedAspectY = 96;
  char tmFirstChar = ' ';
  char tmLastChar = '\x7e';
  char tmDefaultChar = '?';
  char tmBreakChar = ' ';
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = 0;
};

struct BitmapInfo {
  int32_t bmType = 0;
  int32_t bmWidth = 0;
  int32_t bmHeight = 0;
  int32_t bmWidthBytes = 0;
  uint16_t bmPlanes = 1;
  uint16_t bmBitsPixel = 24;
  void* bmBits = nullptr;
};

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;
inline constexpr uint8_t ANSI_CHARSET = 0;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t FIXED_PITCH = 1;
inline constexpr uint8_t VARIABLE_PITCH = 2;
inline constexpr uint8_t FF_DONTCARE = 0x00;
inline constexpr uint8_t FF_ROMAN = 0x10;
inline constexpr uint8_t FF_SWISS = 0x20;
inline constexpr uint8_t FF_MODERN = 0x30;

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;
inline constexpr int DC_BRUSH = 18;
inline constexpr int DC_PEN = 19;

HBrush CreateSolidBrush(ColorRef color);
HBrush CreateHatchBrush(int hatch, ColorRef color);
HBrush CreatePatternBrush(HBitmap bitmap);
HPen CreatePen(int style, int width, ColorRef color);
HFont CreateFont(int height, int width, int escapement, int orientation, int weight, uint32_t italic,
                 uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                 uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, std::string_view face);
HFont CreateFontIndirect(const LogFont* font);
// A font of `points` points of the face (the height a dialog template gives).
HFont CreatePointFont(std::string_view face, int points, int weight = FW_NORMAL);
// Stock objects and objects still selected stay; false for an unknown handle.
bool DeleteObject(HGdiObj object);
HGdiObj GetStockObject(int which);
HBrush GetSysColorBrush(int index);
// LogFont for a font, BitmapInfo for a bitmap, the colour for a brush or pen
// (a ColorRef); returns the bytes written, 0 for an unknown handle.
int GetObject(HGdiObj object, int size, void* out);

// What a drawing object is, for the canvas and for renderers.
enum class GdiKind : uint8_t { kNone, kBrush, kPen, kFont, kBitmap, kIcon, kCursor };
struct GdiObjectInfo {
  GdiKind kind = GdiKind::kNone;
  ColorRef color = 0;   // brush, pen
  int style = 0;        // pen style; brush: 0 solid, 1 hollow, 2 hatched, 3 pattern
  int width = 1;        // pen width
  LogFont font;         // font
  std::string image;    // bitmap/icon/cursor: resource name or file path
  Size size;            // bitmap/icon/cursor size
};
GdiObjectInfo DescribeGdiObject(HGdiObj object);

// Bitmaps, icons and cursors made from a name (resources.h loads them by
// resource name; these make the handle).
HBitmap MakeBitmapHandle(std::string_view image, Size size);
HIcon MakeIconHandle(std::string_view image, Size size);
HCursor MakeCursorHandle(std::string_view image);

// The model's text metrics.
TextMetric FontMetrics(const LogFont& font);
int TextWidth(const LogFont& font, std::string_view text);
LogFont DefaultGuiFontRecord();  // "MS Sans Serif", 8 points
LogFont FontRecordOf(HFont font);  // the default font for 0 or an unknown handle
LogFont PointFontRecord(std::string_view face, int points, int weight = FW_NORMAL);

}  // namespace platform
