// The one drawing surface of paint, owner-draw and custom-draw handlers.
//
// A Canvas records what is drawn as self-contained operations (colours,
// fonts and image names resolved), so a test asserts what was painted and a
// renderer replays the operations on its own painter (a CanvasSink receives
// each as it is drawn). Coordinates are the window's client coordinates.
//
// The system's drawing calls take the canvas as their device context:
// FillRect(hdc, &rect, brush), SetTextColor(hdc, colour), DrawText(hdc, ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/gdi.h"
#include "platform/window/types.h"

namespace platform {

struct CanvasOp {
  enum class Kind : uint8_t {
    kFillRect,    // rect filled with `color`
    kFrameRect,   // one-pixel frame of `color`
    kInvertRect,  // colours of rect inverted
    kRectangle,   // outline with the pen (`color`, penStyle, penWidth), inside `fill` unless hollow
    kEllipse,     // as kRectangle, an ellipse in rect
    kLine,        // from (rect.left, rect.top) to (rect.right, rect.bottom) with the pen
    kText,        // `text` in rect with `format` (DrawText flags), `color` on `fill` when opaque
    kBitmap,      // image `text` (resource name or file) stretched into rect
    kIcon,        // icon `text` in rect
    kFocusRect,   // dotted focus frame
    kPixel,       // rect.left, rect.top in `color`
  };
  Kind kind = Kind::kFillRect;
  Rect rect;
  Rect clip;            // empty: no clipping beyond the window
  ColorRef color = 0;
  ColorRef fill = 0;
  int penStyle = 0;
  int penWidth = 1;
  bool hollow = false;  // rectangle/ellipse without a fill
  bool opaque = false;  // text drawn on its background colour
  uint32_t format = 0;
  std::string text;
  LogFont font;
  // Images: the cell `imageIndex` of a strip of `cell`-sized images (-1: the
  // whole picture), and kImageDisabled / kImagePressed.
  int imageIndex = -1;
  Size cell;
  uint32_t imageState = 0;
};
inline constexpr uint32_t kImageDisabled = 1;
inline constexpr uint32_t kImagePressed = 2;

class CanvasSink {
 public:
  virtual ~CanvasSink() = default;
  virtual void Draw(const CanvasOp& op) = 0;
};

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr uint32_t DT_TOP = 0x00000000;
inline constexpr uint32_t DT_LEFT = 0x00000000;
inline constexpr uint32_t DT_CENTER = 0x00000001;
inline constexpr uint32_t DT_RIGHT = 0x00000002;
inline constexpr uint32_t DT_VCENTER = 0x00000004;
inline constexpr uint32_t DT_BOTTOM = 0x00000008;
inline constexpr uint32_t DT_WORDBREAK = 0x00000010;
inline constexpr uint32_t DT_SINGLELINE = 0x00000020;
inline constexpr uint32_t DT_EXPANDTABS = 0x00000040;
inline constexpr uint32_t DT_TABSTOP = 0x00000080;
inline constexpr uint32_t DT_NOCLIP = 0x00000100;
inline constexpr uint32_t DT_EXTERNALLEADING = 0x00000200;
inline constexpr uint32_t DT_CALCRECT = 0x00000400;
inline constexpr uint32_t DT_NOPREFIX = 0x00000800;
inline constexpr uint32_t DT_INTERNAL = 0x00001000;
inline constexpr uint32_t DT_EDITCONTROL = 0x00002000;
inline constexpr uint32_t DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr uint32_t DT_END_ELLIPSIS = 0x00008000;
inline constexpr uint32_t DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr uint32_t TA_LEFT = 0;
inline constexpr uint32_t TA_RIGHT = 2;
inline constexpr uint32_t TA_CENTER = 6;
inline constexpr uint32_t TA_TOP = 0;
inline constexpr uint32_t TA_BOTTOM = 8;
inline constexpr uint32_t TA_BASELINE = 24;
inline constexpr uint32_t TA_UPDATECP = 1;
inline constexpr uint32_t ETO_OPAQUE = 0x0002;
inline constexpr uint32_t ETO_CLIPPED = 0x0004;
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;
inline constexpr uint32_t SRCAND = 0x008800C6;
inline constexpr uint32_t SRCINVERT = 0x00660046;
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t PATINVERT = 0x005A0049;
inline constexpr uint32_t DSTINVERT = 0x00550009;
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t WHITENESS = 0x00FF0062;
inline constexpr uint32_t BDR_RAISEDOUTER = 0x0001;
inline constexpr uint32_t BDR_SUNKENOUTER = 0x0002;
inline constexpr uint32_t BDR_RAISEDINNER = 0x0004;
inline constexpr uint32_t BDR_SUNKENINNER = 0x0008;
inline constexpr uint32_t EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr uint32_t EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr uint32_t EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr uint32_t EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr uint32_t BF_LEFT = 0x0001;
inline constexpr uint32_t BF_TOP = 0x0002;
inline constexpr uint32_t BF_RIGHT = 0x0004;
inline constexpr uint32_t BF_BOTTOM = 0x0008;
inline constexpr uint32_t BF_RECT = 0x000F;

class Canvas {
 public:
  // `window` is the window drawn on (0 for a memory canvas); `bounds` its client
  // area. `record` keeps the operations; `sink` also receives each one.
  Canvas(Hwnd window, Rect bounds, bool record = true, CanvasSink* sink = nullptr);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Hwnd Window() const { return window_; }
  Rect Bounds() const { return bounds_; }
  const std::vector<CanvasOp>& Ops() const { return ops_; }
  std::vector<CanvasOp> TakeOps();
  void SetSink(CanvasSink* sink) { sink_ = sink; }

  // State.
  ColorRef SetTextColor(ColorRef color);
  ColorRef GetTextColor() const { return textColor_; }
  ColorRef SetBkColor(ColorRef color);
  ColorRef GetBkColor() const { return bkColor_; }
  int SetBkMode(int mode);
  int GetBkMode() const { return bkMode_; }
  uint32_t SetTextAlign(uint32_t align);
  // Brushes, pens, fonts and bitmaps; returns the object selected before.
  HGdiObj SelectObject(HGdiObj object);
  HGdiObj Current(GdiKind kind) const;
  // Clipping, as a rectangle in client coordinates (empty: the whole window).
  void SetClip(const Rect& clip) { clip_ = clip; }
  Rect Clip() const { return clip_; }
  int SaveState();
  bool RestoreState(int saved);

  // Drawing.
  void FillRect(const Rect& rect, HBrush brush);
  void FillSolid(const Rect& rect, ColorRef color);
  void FrameRect(const Rect& rect, HBrush brush);
  void InvertRect(const Rect& rect);
  void Rectangle(int left, int top, int right, int bottom);
  void Ellipse(int left, int top, int right, int bottom);
  Point MoveTo(int x, int y);
  void LineTo(int x, int y);
  void DrawFocusRect(const Rect& rect);
  void DrawEdge(const Rect& rect, uint32_t edge, uint32_t flags);
  void SetPixel(int x, int y, ColorRef color);
  // Returns the text height; DT_CALCRECT measures into *rect without drawing.
  int DrawText(std::string_view text, Rect* rect, uint32_t format);
  bool TextOut(int x, int y, std::string_view text);
  bool ExtTextOut(int x, int y, uint32_t options, const Rect* rect, std::string_view text);
  void DrawImage(const Rect& rect, HGdiObj image);
  // One cell of an image strip (toolbars, image lists).
  void DrawImageCell(const Rect& rect, std::string_view image, int index, Size cell, uint32_t state);
  // Copies the bitmap selected into `source` (a memory canvas).
  bool BitBlt(int x, int y, int w, int h, Canvas* source, int sx, int sy, uint32_t rop);
  bool StretchBlt(int x, int y, int w, int h, Canvas* source, int sx, int sy, int sw, int sh, uint32_t rop);
  bool PatBlt(int x, int y, int w, int h, uint32_t rop);

  // Measuring with the selected font.
  Size TextExtent(std::string_view text) const;
  TextMetric Metrics() const;
  LogFont Font() const;

 private:
  struct State {
    ColorRef textColor, bkColor;
    int bkMode;
    uint32_t textAlign;
    HBrush brush;
    HPen pen;
    HFont font;
    HBitmap bitmap;
    Rect clip;
    Point position;
  };
  void Emit(CanvasOp op);
  void Shape(CanvasOp::Kind kind, const Rect& rect);
  ColorRef BrushColor(HBrush brush, bool* hollow) const;

  Hwnd window_;
  Rect bounds_;
  bool record_;
  CanvasSink* sink_;
  std::vector<CanvasOp> ops_;
  ColorRef textColor_ = 0;
  ColorRef bkColor_ = 0xFFFFFF;
  int bkMode_ = OPAQUE;
  uint32_t textAlign_ = 0;
  HBrush brush_;
  HPen pen_;
  HFont font_;
  HBitmap bitmap_ = 0;
  Rect clip_;
  Point position_;
  std::vector<State> saved_;
};

// The system's drawing calls, on a canvas.
ColorRef SetTextColor(Hdc hdc, ColorRef color);
ColorRef SetBkColor(Hdc hdc, ColorRef color);
int SetBkMode(Hdc hdc, int mode);
uint32_t SetTextAlign(Hdc hdc, uint32_t align);
HGdiObj SelectObject(Hdc hdc, HGdiObj object);
int FillRect(Hdc hdc, const Rect* rect, HBrush brush);
int FrameRect(Hdc hdc, const Rect* rect, HBrush brush);
bool InvertRect(Hdc hdc, const Rect* rect);
bool Rectangle(Hdc hdc, int left, int top, int right, int bottom);
bool Ellipse(Hdc hdc, int left, int top, int right, int bottom);
bool MoveToEx(Hdc hdc, int x, int y, Point* previous);
bool LineTo(Hdc hdc, int x, int y);
bool DrawFocusRect(Hdc hdc, const Rect* rect);
bool DrawEdge(Hdc hdc, Rect* rect, uint32_t edge, uint32_t flags);
ColorRef SetPixel(Hdc hdc, int x, int y, ColorRef color);
int DrawText(Hdc hdc, std::string_view text, Rect* rect, uint32_t format);
bool TextOut(Hdc hdc, int x, int y, std::string_view text);
bool ExtTextOut(Hdc hdc, int x, int y, uint32_t options, const Rect* rect, std::string_view text);
bool GetTextExtentPoint32(Hdc hdc, std::string_view text, Size* size);
bool GetTextMetrics(Hdc hdc, TextMetric* metrics);
bool DrawIcon(Hdc hdc, int x, int y, HIcon icon);
bool BitBlt(Hdc dest, int x, int y, int w, int h, Hdc source, int sx, int sy, uint32_t rop);
bool StretchBlt(Hdc dest, int x, int y, int w, int h, Hdc source, int sx, int sy, int sw, int sh, uint32_t rop);
bool PatBlt(Hdc hdc, int x, int y, int w, int h, uint32_t rop);
int SaveDC(Hdc hdc);
bool RestoreDC(Hdc hdc, int saved);
int IntersectClipRect(Hdc hdc, int left, int top, int right, int bottom);
// A memory canvas to select a bitmap into for BitBlt; DeleteDC frees it.
Hdc CreateCompatibleDC(Hdc hdc);
bool DeleteDC(Hdc hdc);

}  // namespace platform
