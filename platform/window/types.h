// The small value types every part of the window layer passes around:
// rectangles and points in pixels, colours, the handles of drawing objects,
// menus and resources, and the word-packing helpers of message parameters.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/kernel/message.h"

namespace platform {

// Handles of objects that are not windows. Pointer-wide so that a procedure can
// answer one as its result (a brush from WM_CTLCOLORDLG) and a message can
// carry one in a parameter.
using HInstance = uintptr_t;
using HGdiObj = uintptr_t;
using HBrush = uintptr_t;
using HPen = uintptr_t;
using HFont = uintptr_t;
using HBitmap = uintptr_t;
using HIcon = uintptr_t;
using HCursor = uintptr_t;
using HMenu = uintptr_t;
using HAccel = uintptr_t;
using HImageList = uintptr_t;
class Canvas;
using Hdc = Canvas*;

using ColorRef = uint32_t;  // 0x00bbggrr

inline constexpr ColorRef RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
inline constexpr uint8_t GetRValue(ColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
inline constexpr uint8_t GetGValue(ColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline constexpr uint8_t GetBValue(ColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
// "No colour": what a custom-draw record holds when the control chooses.
inline constexpr ColorRef CLR_NONE = 0xFFFFFFFFu;
inline constexpr ColorRef CLR_DEFAULT = 0xFF000000u;

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// left/top inside, right/bottom outside, as the system's rectangles are.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool Intersects(const Rect& o) const {
    return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom &&
           o.top < bottom;
  }
  Rect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Rect Inflate(int32_t dx, int32_t dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
  Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return r.IsEmpty() ? Rect{} : r;
  }
  Rect Union(const Rect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  Point Center() const { return {left + Width() / 2, top + Height() / 2}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline constexpr uint8_t LOBYTE(uintptr_t v) { return static_cast<uint8_t>(v & 0xFF); }
inline constexpr uint8_t HIBYTE(uintptr_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }
inline constexpr uint32_t MAKELONG(uint16_t lo, uint16_t hi) {
  return static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
}
inline constexpr WParam MAKEWPARAM(uint16_t lo, uint16_t hi) { return MAKELONG(lo, hi); }
inline constexpr LParam MAKELPARAM(uint16_t lo, uint16_t hi) { return static_cast<LParam>(MAKELONG(lo, hi)); }
inline constexpr LResult MAKELRESULT(uint16_t lo, uint16_t hi) { return static_cast<LResult>(MAKELONG(lo, hi)); }
// Signed coordinates packed in a mouse message's lParam.
inline constexpr int32_t GET_X_LPARAM(LParam l) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l))); }
inline constexpr int32_t GET_Y_LPARAM(LParam l) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l))); }
inline constexpr LParam PointToLParam(Point p) {
  return MAKELPARAM(static_cast<uint16_t>(static_cast<int16_t>(p.x)), static_cast<uint16_t>(static_cast<int16_t>(p.y)));
}

// a * b / c rounded half away from zero, as the system's MulDiv; -1 when c is 0.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  bool negative = (p < 0) != (c < 0);
  int64_t ap = p < 0 ? -p : p;
  int64_t ac = c < 0 ? -static_cast<int64_t>(c) : c;
  int64_t q = (ap + ac / 2) / ac;
  return static_cast<int32_t>(negative ? -q : q);
}

}  // namespace platform
