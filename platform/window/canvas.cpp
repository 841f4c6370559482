/*
 * Turns drawing calls into CanvasOp records instead of pixels. A canvas holds the current colours,
 * objects, alignment, clip and position; the drawing methods copy what they need into an op, and
 * Emit adds the clip and passes it to the sink, the recorded list or both. An empty clip stands
 * for no clipping. The free functions at the end take a canvas pointer as their device context,
 * turn a null one into a failure value and forward the rest. Memory canvases have neither sink nor
 * list and serve to hold state, above all the bitmap that a blit takes from its source.
 */
#include "platform/window/canvas.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

// Text as shown: "&&" is one '&', a single '&' marks the mnemonic and is not drawn.
std::string WithoutPrefix(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // "Save && E&xit" becomes "Save & Exit". Skipping the second '&' keeps it from being read as
      // a new mnemonic mark, and a lone '&' at the end is dropped.
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// Splits text into the lines that DrawText counts and measures. Single-line text is never split:
// each line break character becomes a space, so "\r\n" gives two.
std::vector<std::string> Lines(std::string_view text, uint32_t format, int width, const LogFont& font) {
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : text) one += (c == '\n' || c == '\r') ? ' ' : c;
    lines.push_back(one);
    return lines;
  }
  std::string current;
  auto flush = [&] {
    lines.push_back(current);
    current.clear();
  };
  int ave = std::max(1, FontMetrics(font).tmAveCharWidth);
  // Wrapping goes by the average character width, not by measured text: a width of 100 with an
  // average of 7 allows 14 characters. Without a positive width the limit is too large to matter.
  int perLine = width > 0 ? std::max(1, width / ave) : 1 << 30;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Dropping '\r' makes "\r\n" a single break.
    if (c == '\r') continue;
    if (c == '\n') {
      flush();
      continue;
    }
    current += c;
    if ((format & DT_WORDBREAK) && static_cast<int>(current.size()) > perLine) {
      size_t cut = current.rfind(' ');
      // With a limit of 5, "abc de" is cut at its space into "abc" and "de", and the space is
      // lost. A word with no space, or only a leading one, is cut before its last character, so
      // "abcdef" gives "abcde" and "f" and a line is never left empty.
      if (cut == std::string::npos || cut == 0) cut = current.size() - 1;
      std::string rest = current.substr(cut + (current[cut] == ' ' ? 1 : 0));
      current.resize(cut);
      flush();
      current = rest;
    }
  }
  // The last line is added even when empty, so empty text still counts as one line.
  flush();
  return lines;
}

// Guards the map of memory canvases, not the drawing state inside them.
std::mutex g_memoryMutex;
// The map owns the canvases, keyed by their own address. It is never destroyed, so it stays usable
// while other static objects are torn down at exit.
std::unordered_map<Canvas*, std::unique_ptr<Canvas>>& MemoryCanvases() {
  static auto* m = new std::unordered_map<Canvas*, std::unique_ptr<Canvas>>();
  return *m;
}

}  // namespace

// Starts with a white brush, a black pen and the default GUI font, so shapes and text can be drawn
// before anything is selected.
Canvas::Canvas(Hwnd window, Rect bounds, bool record, CanvasSink* sink)
    : window_(window),
      bounds_(bounds),
      record_(record),
      sink_(sink),
      brush_(GetStockObject(WHITE_BRUSH)),
      pen_(GetStockObject(BLACK_PEN)),
      font_(GetStockObject(DEFAULT_GUI_FONT)) {}

// Leaves an empty list behind, so the next call returns only what was drawn in between.
std::vector<CanvasOp> Canvas::TakeOps() { return std::exchange(ops_, {}); }

// The clip is stamped here, which is why callers that narrow it must do so before emitting and
// restore it afterwards. The sink goes first because recording moves the op away.
void Canvas::Emit(CanvasOp op) {
  op.clip = clip_;
  if (sink_) sink_->Draw(op);
  if (record_) ops_.push_back(std::move(op));
}

// Only the low 24 bits are kept as colour; the old colour is returned so that a caller can put it
// back.
ColorRef Canvas::SetTextColor(ColorRef color) { return std::exchange(textColor_, color & 0xFFFFFF); }
ColorRef Canvas::SetBkColor(ColorRef color) { return std::exchange(bkColor_, color & 0xFFFFFF); }
int Canvas::SetBkMode(int mode) {
  // An unknown mode changes nothing, and 0 tells the caller so.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(bkMode_, mode);
}
uint32_t Canvas::SetTextAlign(uint32_t align) { return std::exchange(textAlign_, align); }

// The object's kind picks the slot, and the handle it replaces is returned for a later restore. An
// object of another kind leaves the selection alone and gives 0.
HGdiObj Canvas::SelectObject(HGdiObj object) {
  switch (DescribeGdiObject(object).kind) {
    case GdiKind::kBrush: return std::exchange(brush_, object);
    case GdiKind::kPen: return std::exchange(pen_, object);
    case GdiKind::kFont: return std::exchange(font_, object);
    case GdiKind::kBitmap: return std::exchange(bitmap_, object);
    default: return 0;
  }
}

HGdiObj Canvas::Current(GdiKind kind) const {
  switch (kind) {
    case GdiKind::kBrush: return brush_;
    case GdiKind::kPen: return pen_;
    case GdiKind::kFont: return font_;
    case GdiKind::kBitmap: return bitmap_;
    default: return 0;
  }
}

int Canvas::SaveState() {
  saved_.push_back(State{textColor_, bkColor_, bkMode_, textAlign_, brush_, pen_, font_, bitmap_, clip_, position_});
  // The depth after the push doubles as the state's number: the first save returns 1.
  return static_cast<int>(saved_.size());
}

bool Canvas::RestoreState(int saved) {
  // Negative numbers count back from the newest state: with 3 saved, -1 becomes 3 and -3 becomes
  // 1.
  if (saved < 0) saved = static_cast<int>(saved_.size()) + saved + 1;
  if (saved <= 0 || saved > static_cast<int>(saved_.size())) return false;
  const State& s = saved_[saved - 1];
  textColor_ = s.textColor;
  bkColor_ = s.bkColor;
  bkMode_ = s.bkMode;
  textAlign_ = s.textAlign;
  brush_ = s.brush;
  pen_ = s.pen;
  font_ = s.font;
  bitmap_ = s.bitmap;
  clip_ = s.clip;
  position_ = s.position;
  // Drops the restored state and those saved after it, so restoring 1 of 3 leaves none. It has to
  // come last, since s refers into this vector.
  saved_.resize(saved - 1);
  return true;
}

// A handle that is not a brush counts as hollow, so callers that honour the flag fill nothing with
// it.
ColorRef Canvas::BrushColor(HBrush brush, bool* hollow) const {
  GdiObjectInfo info = DescribeGdiObject(brush);
  if (hollow) *hollow = info.kind != GdiKind::kBrush || info.style == 1;
  return info.color;
}

void Canvas::FillRect(const Rect& rect, HBrush brush) {
  bool hollow;
  ColorRef c = BrushColor(brush, &hollow);
  // A hollow brush emits no op at all, unlike in Shape, where the outline still has to be drawn.
  if (hollow) return;
  CanvasOp op;
  op.kind = CanvasOp::Kind::kFillRect;
  op.rect = rect;
  op.color = c;
  GdiObjectInfo info = DescribeGdiObject(brush);
  if (info.style == 3) op.text = info.image;  // a pattern brush's picture
  Emit(std::move(op));
}

// Fills with a plain colour without touching the selected brush.
void Canvas::FillSolid(const Rect& rect, ColorRef color) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::kFillRect;
  op.rect = rect;
  op.color = color & 0xFFFFFF;
  Emit(std::move(op));
}

void Canvas::FrameRect(const Rect& rect, HBrush brush) {
  bool hollow;
  ColorRef c = BrushColor(brush, &hollow);
  if (hollow) return;
  CanvasOp op;
  op.kind = CanvasOp::Kind::kFrameRect;
  op.rect = rect;
  op.color = c;
  Emit(std::move(op));
}

void Canvas::InvertRect(const Rect& rect) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::kInvertRect;
  op.rect = rect;
  Emit(std::move(op));
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  Shape(CanvasOp::Kind::kRectangle, {left, top, right, bottom});
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
  Shape(CanvasOp::Kind::kEllipse, {left, top, right, bottom});
}

// The outline comes from the selected pen and the inside from the selected brush. A hollow brush
// only sets a flag on the op.
void Canvas::Shape(CanvasOp::Kind kind, const Rect& rect) {
  GdiObjectInfo pen = DescribeGdiObject(pen_);
  CanvasOp op;
  op.kind = kind;
  op.rect = rect;
  op.color = pen.color;
  op.penStyle = pen.style;
  op.penWidth = pen.width;
  bool hollow;
  op.fill = BrushColor(brush_, &hollow);
  op.hollow = hollow;
  Emit(std::move(op));
}

Point Canvas::MoveTo(int x, int y) { return std::exchange(position_, Point{x, y}); }

void Canvas::LineTo(int x, int y) {
  GdiObjectInfo pen = DescribeGdiObject(pen_);
  // A null pen draws nothing, but the position below still moves, so a following line starts in
  // the right place.
  if (pen.style != PS_NULL) {
    CanvasOp op;
    op.kind = CanvasOp::Kind::kLine;
    // Here the rectangle holds start and end point, not ordered corners: a line from (10, 20) to
    // (5, 3) gives {10, 20, 5, 3}.
    op.rect = {position_.x, position_.y, x, y};
    op.color = pen.color;
    op.penStyle = pen.style;
    op.penWidth = pen.width;
    Emit(std::move(op));
  }
  position_ = {x, y};
}

void Canvas::DrawFocusRect(const Rect& rect) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::kFocusRect;
  op.rect = rect;
  Emit(std::move(op));
}

void Canvas::DrawEdge(const Rect& rect, uint32_t edge, uint32_t) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::kFrameRect;
  op.rect = rect;
  // Either sunken bit gives grey, other edges white; the full edge value travels along in
  // penStyle.
  op.color = (edge & (BDR_SUNKENOUTER | BDR_SUNKENINNER)) ? RGB(128, 128, 128) : RGB(255, 255, 255);
  op.penStyle = static_cast<int>(edge);
  Emit(std::move(op));
}

void Canvas::SetPixel(int x, int y, ColorRef color) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::kPixel;
  // Right and bottom are exclusive, so the pixel (5, 7) is {5, 7, 6, 8}.
  op.rect = {x, y, x + 1, y + 1};
  op.color = color & 0xFFFFFF;
  Emit(std::move(op));
}

int Canvas::DrawText(std::string_view text, Rect* rect, uint32_t format) {
  if (!rect) return 0;
  LogFont font = Font();
  TextMetric tm = FontMetrics(font);
  // Mnemonic marks are removed for measuring only; the op below carries the original text together
  // with the format flags.
  std::string shown = (format & DT_NOPREFIX) ? std::string(text) : WithoutPrefix(text);
  std::vector<std::string> lines = Lines(shown, format, rect->Width(), font);
  int height = tm.tmHeight * static_cast<int>(lines.size());
  // Measures without drawing: left and top stay, right and bottom are set from the widest line and
  // the line count. Three lines of height 16 give 48.
  if (format & DT_CALCRECT) {
    int width = 0;
    for (auto& l : lines) width = std::max(width, TextWidth(font, l));
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  CanvasOp op;
  op.kind = CanvasOp::Kind::kText;
  op.rect = *rect;
  op.color = textColor_;
  op.fill = bkColor_;
  op.opaque = bkMode_ == OPAQUE;
  op.format = format;
  op.text = std::string(text);
  op.font = font;
  if (!(format & DT_NOCLIP)) {
    Rect saved = clip_;
    // Text is held inside its rectangle for this one op. A clip of {0, 0, 50, 50} and a rectangle
    // of {40, 40, 90, 60} leave {40, 40, 50, 50}; the old clip returns right after.
    clip_ = clip_.IsEmpty() ? *rect : clip_.Intersect(*rect);
    if (clip_.IsEmpty()) clip_ = Rect{rect->left, rect->top, rect->left, rect->top};
    Emit(std::move(op));
    clip_ = saved;
  } else {
    Emit(std::move(op));
  }
  return height;
}

bool Canvas::TextOut(int x, int y, std::string_view text) {
  return ExtTextOut(x, y, 0, nullptr, text);
}

bool Canvas::ExtTextOut(int x, int y, uint32_t options, const Rect* rect, std::string_view text) {
  LogFont font = Font();
  TextMetric tm = FontMetrics(font);
  int width = TextWidth(font, text);
  // In this mode the current position replaces the x and y passed in.
  if (textAlign_ & TA_UPDATECP) {
    x = position_.x;
    y = position_.y;
  }
  int left = x;
  // TA_CENTER includes the bit of TA_RIGHT, so it must be tested first and as a whole. For x 100
  // and width 40, centred text starts at 80 and right-aligned text at 60.
  if ((textAlign_ & TA_CENTER) == TA_CENTER) {
    left = x - width / 2;
  } else if (textAlign_ & TA_RIGHT) {
    left = x - width;
  }
  int top = y;
  // TA_BASELINE likewise includes the bit of TA_BOTTOM. For y 50, ascent 12 and height 16, the top
  // is 38 on the baseline and 34 at the bottom.
  if ((textAlign_ & TA_BASELINE) == TA_BASELINE) {
    top = y - tm.tmAscent;
  } else if (textAlign_ & TA_BOTTOM) {
    top = y - tm.tmHeight;
  }
  // The background goes out before the text so that it lies underneath, and before the clip is
  // narrowed.
  if ((options & ETO_OPAQUE) && rect) FillSolid(*rect, bkColor_);
  CanvasOp op;
  op.kind = CanvasOp::Kind::kText;
  op.rect = {left, top, left + width, top + tm.tmHeight};
  op.color = textColor_;
  op.fill = bkColor_;
  op.opaque = bkMode_ == OPAQUE;
  // The text is already placed and sized here, so '&' is literal and no further layout applies.
  op.format = DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP;
  op.text = std::string(text);
  op.font = font;
  Rect saved = clip_;
  if ((options & ETO_CLIPPED) && rect) clip_ = clip_.IsEmpty() ? *rect : clip_.Intersect(*rect);
  Emit(std::move(op));
  clip_ = saved;
  // Moves on to the end of the text, so the next call continues there: left 10 and width 30 give
  // 40.
  if (textAlign_ & TA_UPDATECP) position_.x = left + width;
  return true;
}

void Canvas::DrawImage(const Rect& rect, HGdiObj image) {
  GdiObjectInfo info = DescribeGdiObject(image);
  // Handles of other kinds draw nothing.
  if (info.kind != GdiKind::kBitmap && info.kind != GdiKind::kIcon && info.kind != GdiKind::kCursor) return;
  CanvasOp op;
  op.kind = info.kind == GdiKind::kBitmap ? CanvasOp::Kind::kBitmap : CanvasOp::Kind::kIcon;
  op.rect = rect;
  op.text = info.image;
  Emit(std::move(op));
}

void Canvas::DrawImageCell(const Rect& rect, std::string_view image, int index, Size cell, uint32_t state) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::kBitmap;
  op.rect = rect;
  op.text = std::string(image);
  op.imageIndex = index;
  op.cell = cell;
  op.imageState = state;
  Emit(std::move(op));
}

bool Canvas::BitBlt(int x, int y, int w, int h, Canvas* source, int sx, int sy, uint32_t rop) {
  return StretchBlt(x, y, w, h, source, sx, sy, w, h, rop);
}

bool Canvas::StretchBlt(int x, int y, int w, int h, Canvas* source, int, int, int, int, uint32_t rop) {
  // These operations use no source pixels, so they work with a null source.
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY) return PatBlt(x, y, w, h, rop);
  // The source's selected bitmap is what gets drawn, so one must have been selected into it
  // before.
  if (!source || !source->bitmap_) return false;
  DrawImage({x, y, x + w, y + h}, source->bitmap_);
  return true;
}

bool Canvas::PatBlt(int x, int y, int w, int h, uint32_t rop) {
  Rect r{x, y, x + w, y + h};
  switch (rop) {
    case BLACKNESS: FillSolid(r, 0); return true;
    case WHITENESS: FillSolid(r, RGB(255, 255, 255)); return true;
    case DSTINVERT:
    // Both inversions emit the same op; the brush plays no part in it.
    case PATINVERT: InvertRect(r); return true;
    case PATCOPY: FillRect(r, brush_); return true;
    default: return false;
  }
}

// The text is measured as given: '&' is not stripped and line breaks do not split it.
Size Canvas::TextExtent(std::string_view text) const {
  LogFont font = Font();
  return {TextWidth(font, text), FontMetrics(font).tmHeight};
}

TextMetric Canvas::Metrics() const { return FontMetrics(Font()); }

LogFont Canvas::Font() const { return FontRecordOf(font_); }

// ---- The system's calls ------------------------------------------------------------

ColorRef SetTextColor(Hdc hdc, ColorRef color) { return hdc ? hdc->SetTextColor(color) : CLR_NONE; }
ColorRef SetBkColor(Hdc hdc, ColorRef color) { return hdc ? hdc->SetBkColor(color) : CLR_NONE; }
int SetBkMode(Hdc hdc, int mode) { return hdc ? hdc->SetBkMode(mode) : 0; }
uint32_t SetTextAlign(Hdc hdc, uint32_t align) { return hdc ? hdc->SetTextAlign(align) : 0; }
HGdiObj SelectObject(Hdc hdc, HGdiObj object) { return hdc ? hdc->SelectObject(object) : 0; }
int FillRect(Hdc hdc, const Rect* rect, HBrush brush) {
  if (!hdc || !rect) return 0;
  hdc->FillRect(*rect, brush);
  // Reports valid arguments, not paint: a hollow brush also ends here.
  return 1;
}
int FrameRect(Hdc hdc, const Rect* rect, HBrush brush) {
  if (!hdc || !rect) return 0;
  hdc->FrameRect(*rect, brush);
  return 1;
}
bool InvertRect(Hdc hdc, const Rect* rect) {
  if (!hdc || !rect) return false;
  hdc->InvertRect(*rect);
  return true;
}
bool Rectangle(Hdc hdc, int left, int top, int right, int bottom) {
  if (!hdc) return false;
  hdc->Rectangle(left, top, right, bottom);
  return true;
}
bool Ellipse(Hdc hdc, int left, int top, int right, int bottom) {
  if (!hdc) return false;
  hdc->Ellipse(left, top, right, bottom);
  return true;
}
bool MoveToEx(Hdc hdc, int x, int y, Point* previous) {
  if (!hdc) return false;
  Point p = hdc->MoveTo(x, y);
  // The old position is optional; the move happens either way.
  if (previous) *previous = p;
  return true;
}
bool LineTo(Hdc hdc, int x, int y) {
  if (!hdc) return false;
  hdc->LineTo(x, y);
  return true;
}
bool DrawFocusRect(Hdc hdc, const Rect* rect) {
  if (!hdc || !rect) return false;
  hdc->DrawFocusRect(*rect);
  return true;
}
bool DrawEdge(Hdc hdc, Rect* rect, uint32_t edge, uint32_t flags) {
  if (!hdc || !rect) return false;
  hdc->DrawEdge(*rect, edge, flags);
  return true;
}
ColorRef SetPixel(Hdc hdc, int x, int y, ColorRef color) {
  if (!hdc) return CLR_NONE;
  hdc->SetPixel(x, y, color);
  return color;
}
int DrawText(Hdc hdc, std::string_view text, Rect* rect, uint32_t format) {
  return hdc ? hdc->DrawText(text, rect, format) : 0;
}
bool TextOut(Hdc hdc, int x, int y, std::string_view text) { return hdc && hdc->TextOut(x, y, text); }
bool ExtTextOut(Hdc hdc, int x, int y, uint32_t options, const Rect* rect, std::string_view text) {
  return hdc && hdc->ExtTextOut(x, y, options, rect, text);
}
bool GetTextExtentPoint32(Hdc hdc, std::string_view text, Size* size) {
  if (!hdc || !size) return false;
  *size = hdc->TextExtent(text);
  return true;
}
bool GetTextMetrics(Hdc hdc, TextMetric* metrics) {
  if (!hdc || !metrics) return false;
  *metrics = hdc->Metrics();
  return true;
}
bool DrawIcon(Hdc hdc, int x, int y, HIcon icon) {
  if (!hdc) return false;
  GdiObjectInfo info = DescribeGdiObject(icon);
  // An object without a known width is drawn at 32 by 32.
  Size s = info.size.cx > 0 ? info.size : Size{32, 32};
  hdc->DrawImage({x, y, x + s.cx, y + s.cy}, icon);
  return info.kind != GdiKind::kNone;
}
bool BitBlt(Hdc dest, int x, int y, int w, int h, Hdc source, int sx, int sy, uint32_t rop) {
  return dest && dest->BitBlt(x, y, w, h, source, sx, sy, rop);
}
bool StretchBlt(Hdc dest, int x, int y, int w, int h, Hdc source, int sx, int sy, int sw, int sh, uint32_t rop) {
  return dest && dest->StretchBlt(x, y, w, h, source, sx, sy, sw, sh, rop);
}
bool PatBlt(Hdc hdc, int x, int y, int w, int h, uint32_t rop) { return hdc && hdc->PatBlt(x, y, w, h, rop); }
int SaveDC(Hdc hdc) { return hdc ? hdc->SaveState() : 0; }
bool RestoreDC(Hdc hdc, int saved) { return hdc && hdc->RestoreState(saved); }
int IntersectClipRect(Hdc hdc, int left, int top, int right, int bottom) {
  if (!hdc) return 0;
  Rect r{left, top, right, bottom};
  Rect c = hdc->Clip();
  // With no clip yet the rectangle becomes the clip; otherwise the clip can only shrink.
  hdc->SetClip(c.IsEmpty() ? r : c.Intersect(r));
  return hdc->Clip().IsEmpty() ? 1 : 2;  // NULLREGION, SIMPLEREGION
}

Hdc CreateCompatibleDC(Hdc) {
  auto canvas = std::make_unique<Canvas>(0, Rect{}, false, nullptr);
  // The plain pointer is taken before the move empties the owner; it is both map key and handle,
  // and stays valid until DeleteDC.
  Canvas* raw = canvas.get();
  std::lock_guard lock(g_memoryMutex);
  MemoryCanvases()[raw] = std::move(canvas);
  return raw;
}

bool DeleteDC(Hdc hdc) {
  std::lock_guard lock(g_memoryMutex);
  // Only canvases made by CreateCompatibleDC are in the map, so another pointer gives false and is
  // left alone.
  return MemoryCanvases().erase(hdc) > 0;
}

}  // namespace platform
