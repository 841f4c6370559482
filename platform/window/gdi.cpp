/*
 * Turns drawing objects into plain integer handles and answers questions about them. Created
 * objects are GdiObjectInfo records in the desktop's shared table, guarded by its mutex, while
 * stock objects and system colour brushes have fixed handle ranges and are described on demand
 * without a table entry. DescribeGdiObject resolves both sorts and hands back a copy, and
 * GetObject, FontRecordOf and pattern brushes build on it. The text metrics at the end are pure
 * arithmetic on a LogFont, touching neither the table nor a real font.
 */
#include "platform/window/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/window/detail/desktop.h"
#include "platform/window/window.h"

namespace platform {
namespace {

using detail::D;

// DescribeGdiObject and DeleteObject test these ranges before they look in the table, so a handle
// taken from nextGdi must never fall inside them. The stock range ends at 0x1013, below the system
// brushes at 0x1100.
constexpr HGdiObj kStockBase = 0x1000;
constexpr HGdiObj kStockLast = kStockBase + DC_PEN;
constexpr HGdiObj kSysBrushBase = 0x1100;
constexpr HGdiObj kSysBrushLast = kSysBrushBase + COLOR_INFOBK;

// Clearing the whole field first leaves no bytes of an earlier name behind. At most 31 bytes are
// copied, so the last one stays zero as terminator.
void SetFace(LogFont& f, std::string_view face) {
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  std::memcpy(f.lfFaceName, face.data(), std::min(face.size(), sizeof f.lfFaceName - 1));
}

GdiObjectInfo Brush(ColorRef c, int style = 0) {
  GdiObjectInfo i;
  i.kind = GdiKind::kBrush;
  i.color = c;
  i.style = style;
  return i;
}

GdiObjectInfo Pen(ColorRef c, int style = PS_SOLID, int width = 1) {
  GdiObjectInfo i;
  i.kind = GdiKind::kPen;
  i.color = c;
  i.style = style;
  i.width = width;
  return i;
}

GdiObjectInfo Font(const LogFont& f) {
  GdiObjectInfo i;
  i.kind = GdiKind::kFont;
  i.font = f;
  return i;
}

// Rebuilds the record at each call. Values without a case, such as 9 and 15, give a kNone record,
// which callers treat as an unknown handle.
GdiObjectInfo StockInfo(HGdiObj h) {
  int which = static_cast<int>(h - kStockBase);
  switch (which) {
    case WHITE_BRUSH: return Brush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return Brush(RGB(192, 192, 192));
    case GRAY_BRUSH: return Brush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return Brush(RGB(64, 64, 64));
    case BLACK_BRUSH: return Brush(RGB(0, 0, 0));
    case NULL_BRUSH: return Brush(0, 1);
    case WHITE_PEN: return Pen(RGB(255, 255, 255));
    case BLACK_PEN: return Pen(RGB(0, 0, 0));
    case NULL_PEN: return Pen(0, PS_NULL);
    case OEM_FIXED_FONT: return Font(PointFontRecord("Terminal", 9));
    case ANSI_FIXED_FONT: return Font(PointFontRecord("Courier", 10));
    case ANSI_VAR_FONT: return Font(PointFontRecord("MS Sans Serif", 10));
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return Font(PointFontRecord("System", 10));
    case SYSTEM_FIXED_FONT: return Font(PointFontRecord("Fixedsys", 9));
    case DEFAULT_GUI_FONT: return Font(DefaultGuiFontRecord());
    case DC_BRUSH: return Brush(RGB(255, 255, 255));
    case DC_PEN: return Pen(RGB(0, 0, 0));
    default: return {};
  }
}

// Takes the desktop mutex itself, so call it without holding that lock.
HGdiObj Make(GdiObjectInfo info) {
  std::lock_guard lock(D().mutex);
  HGdiObj h = D().nextGdi++;
  D().gdi[h] = detail::GdiObject{std::move(info), false};
  return h;
}

// Matches the whole name without regard to case. Other fixed-pitch faces are recognised in
// FontMetrics by their pitch bits instead.
bool IsFixedFace(std::string_view face) {
  for (std::string_view f : {"Courier", "Courier New", "Fixedsys", "Terminal", "Lucida Console", "Consolas",
                             "DejaVu Sans Mono"})
    if (detail::EqualNoCase(f, face)) return true;
  return false;
}

}  // namespace

HBrush CreateSolidBrush(ColorRef color) { return Make(Brush(color & 0xFFFFFF)); }
HBrush CreateHatchBrush(int hatch, ColorRef color) {
  auto b = Brush(color & 0xFFFFFF, 2);
  // For a hatched brush the width field carries the HS_ pattern number.
  b.width = hatch;
  return Make(b);
}
HBrush CreatePatternBrush(HBitmap bitmap) {
  GdiObjectInfo bm = DescribeGdiObject(bitmap);
  if (bm.kind != GdiKind::kBitmap) return 0;
  GdiObjectInfo b = Brush(RGB(255, 255, 255), 3);
  // The image name and size are copied, so the brush does not need the bitmap's handle afterwards.
  b.image = bm.image;
  b.size = bm.size;
  return Make(b);
}
// A width of 0 or less becomes 1 pixel.
HPen CreatePen(int style, int width, ColorRef color) { return Make(Pen(color & 0xFFFFFF, style, std::max(width, 1))); }

HFont CreateFont(int height, int width, int escapement, int orientation, int weight, uint32_t italic,
                 uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                 uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, std::string_view face) {
  LogFont f;
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfEscapement = escapement;
  f.lfOrientation = orientation;
  f.lfWeight = weight;
  f.lfItalic = static_cast<uint8_t>(italic);
  f.lfUnderline = static_cast<uint8_t>(underline);
  f.lfStrikeOut = static_cast<uint8_t>(strikeOut);
  f.lfCharSet = static_cast<uint8_t>(charSet);
  f.lfOutPrecision = static_cast<uint8_t>(outPrecision);
  f.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
  f.lfQuality = static_cast<uint8_t>(quality);
  f.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
  SetFace(f, face);
  return Make(Font(f));
}

HFont CreateFontIndirect(const LogFont* font) {
  if (!font) return 0;
  LogFont f = *font;
  // The caller's record may fill all 32 bytes of the name; the terminator is forced in the copy,
  // leaving the original untouched.
  f.lfFaceName[sizeof f.lfFaceName - 1] = '\0';
  return Make(Font(f));
}

HFont CreatePointFont(std::string_view face, int points, int weight) {
  return Make(Font(PointFontRecord(face, points, weight)));
}

bool DeleteObject(HGdiObj object) {
  // Shared objects have no table entry to erase, so deleting one reports success and changes
  // nothing.
  if (object >= kStockBase && object <= kSysBrushLast) return true;
  std::lock_guard lock(D().mutex);
  return D().gdi.erase(object) > 0;
}

HGdiObj GetStockObject(int which) {
  // 9 and 15 lie inside the range but name no stock object.
  if (which < 0 || which > DC_PEN || which == 9 || which == 15) return 0;
  return kStockBase + static_cast<HGdiObj>(which);
}

HBrush GetSysColorBrush(int index) {
  if (index < 0 || index > COLOR_INFOBK) return 0;
  return kSysBrushBase + static_cast<HGdiObj>(index);
}

GdiObjectInfo DescribeGdiObject(HGdiObj object) {
  if (object >= kStockBase && object <= kStockLast) return StockInfo(object);
  // The colour is looked up when the brush is described, not when its handle is given out, and
  // before the mutex is taken.
  if (object >= kSysBrushBase && object <= kSysBrushLast)
    return Brush(GetSysColor(static_cast<int>(object - kSysBrushBase)));
  std::lock_guard lock(D().mutex);
  auto it = D().gdi.find(object);
  return it == D().gdi.end() ? GdiObjectInfo{} : it->second.info;
}

int GetObject(HGdiObj object, int size, void* out) {
  // The kind decides which structure is written. A buffer too small for it gets nothing and the
  // result is 0, never a partial copy.
  GdiObjectInfo info = DescribeGdiObject(object);
  if (info.kind == GdiKind::kNone || !out) return 0;
  if (info.kind == GdiKind::kFont) {
    if (size < static_cast<int>(sizeof(LogFont))) return 0;
    std::memcpy(out, &info.font, sizeof(LogFont));
    return sizeof(LogFont);
  }
  if (info.kind == GdiKind::kBitmap || info.kind == GdiKind::kIcon) {
    if (size < static_cast<int>(sizeof(BitmapInfo))) return 0;
    BitmapInfo b;
    b.bmWidth = info.size.cx;
    b.bmHeight = info.size.cy;
    // Three bytes per pixel, rounded up to a multiple of four: a width of 5 needs 15 bytes and
    // gives 16.
    b.bmWidthBytes = ((info.size.cx * 3 + 3) / 4) * 4;
    std::memcpy(out, &b, sizeof b);
    return sizeof b;
  }
  if (size < static_cast<int>(sizeof(ColorRef))) return 0;
  std::memcpy(out, &info.color, sizeof(ColorRef));
  return sizeof(ColorRef);
}

namespace {
// Keeps just the name and the size given by the caller; no image is opened here.
HGdiObj MakeImage(GdiKind kind, std::string_view image, Size size) {
  GdiObjectInfo i;
  i.kind = kind;
  i.image = std::string(image);
  i.size = size;
  return Make(i);
}
}  // namespace

HBitmap MakeBitmapHandle(std::string_view image, Size size) { return MakeImage(GdiKind::kBitmap, image, size); }
HIcon MakeIconHandle(std::string_view image, Size size) { return MakeImage(GdiKind::kIcon, image, size); }
HCursor MakeCursorHandle(std::string_view image) { return MakeImage(GdiKind::kCursor, image, {32, 32}); }

TextMetric FontMetrics(const LogFont& font) {
  // The length is bounded because a record filled from stored bytes may lack a terminator.
  std::string_view face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
  int em, cell;
  if (font.lfHeight < 0) {
    // A negative height is the character height and a positive one the cell height, with a factor
    // of 1.2 between them. -11 gives em 11 and cell 13; 16 gives cell 16 and em 13.
    em = -font.lfHeight;
    cell = static_cast<int>(std::lround(em * 1.2));
  } else if (font.lfHeight > 0) {
    cell = font.lfHeight;
    em = static_cast<int>(std::lround(cell / 1.2));
  } else {
    em = 13;
    cell = 16;
  }
  em = std::max(em, 1);
  cell = std::max(cell, 1);
  int ave;
  if (font.lfWidth > 0) {
    // An explicit width wins over every rule below, including the extra pixel for bold.
    ave = font.lfWidth;
  } else if (detail::EqualNoCase(face, "System")) {
    // Tested before the pitch bits, so they cannot change this face. At 10 points the cell is 16
    // and the width 8.
    ave = std::max(1, cell / 2);
  } else if (IsFixedFace(face) || (font.lfPitchAndFamily & 0x03) == FIXED_PITCH) {
    ave = std::max(1, static_cast<int>(std::lround(em * 0.6)));
  } else {
    ave = std::max(1, static_cast<int>(std::lround(em * 0.52)));
  }
  // Semibold and heavier widen each character by a pixel: an 11 pixel "MS Sans Serif" goes from 6
  // to 7.
  if (font.lfWeight >= FW_SEMIBOLD && font.lfWidth <= 0) ave += 1;
  TextMetric tm;
  tm.tmHeight = cell;
  tm.tmAscent = static_cast<int>(std::lround(cell * 0.8));
  // Derived by subtraction so that ascent and descent add up to the height despite rounding: 13
  // splits into 10 and 3.
  tm.tmDescent = cell - tm.tmAscent;
  tm.tmInternalLeading = cell - em;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = ave;
  tm.tmMaxCharWidth = ave * 2;
  tm.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  tm.tmItalic = font.lfItalic;
  tm.tmUnderlined = font.lfUnderline;
  tm.tmStruckOut = font.lfStrikeOut;
  tm.tmPitchAndFamily = font.lfPitchAndFamily;
  tm.tmCharSet = font.lfCharSet;
  return tm;
}

// Counts bytes, whatever they are: "Broker" in the default font is 6 times 6, 36 pixels. Line
// breaks and ampersands count like other characters.
int TextWidth(const LogFont& font, std::string_view text) {
  return static_cast<int>(text.size()) * FontMetrics(font).tmAveCharWidth;
}

LogFont PointFontRecord(std::string_view face, int points, int weight) {
  LogFont f;
  // Points become pixels at 96 per inch, negative to mean character height: 8 points give -11, 10
  // points -13.
  f.lfHeight = -MulDiv(points, 96, 72);
  f.lfWeight = weight;
  SetFace(f, face);
  return f;
}

LogFont DefaultGuiFontRecord() { return PointFontRecord("MS Sans Serif", 8); }

LogFont FontRecordOf(HFont font) {
  GdiObjectInfo i = DescribeGdiObject(font);
  // A handle of another kind, such as a brush, also gets the default font.
  return i.kind == GdiKind::kFont ? i.font : DefaultGuiFontRecord();
}

}  // namespace platform
