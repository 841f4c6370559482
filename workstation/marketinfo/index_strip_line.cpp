/*
 * Formats, draws and places one line of an index strip. MakeIndexStripLine turns a value and its
 * reference into ready texts and an arrow direction, and DrawIndexStripLine paints them at fixed x
 * positions. DrawIndexStripItem sorts the list's draw requests, calling back for a full draw and
 * handling frame changes itself.
 */
#include "workstation/marketinfo/index_strip_line.h"

#include <cstdio>
#include <cstring>

#include "platform/window/gdi.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

constexpr int kArrowWidth = 15;

ColorRef Background() { return GetSysColor(COLOR_WINDOW); }

// The arrow bitmaps are 10 pixels wide: the copy's 5 further pixels take
// what lies beside it in the memory context, the black of a fresh bitmap.
void BlitArrow(Hdc dc, int arrow, int x, int y, int height) {
  const HBitmap bitmap = LoadBitmap(0, arrow < 0 ? "MORVALDOWN" : "MORVALUP");
  if (!bitmap) return;
  const Hdc memory = CreateCompatibleDC(dc);
  const HGdiObj old = SelectObject(memory, bitmap);
  BitBlt(dc, x, y, kArrowWidth, height, memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

}  // namespace

int32_t IndexChangePoints(int32_t value, int32_t reference) {
  // Widened to 64 bits because two 32-bit values of opposite sign can differ by more than 32 bits
  // hold. For 1234550 against 1230000 the difference is 4550, which gives 45 and a remainder of
  // 50, so 46 points.
  const int64_t d = value > reference ? int64_t(value) - reference : int64_t(reference) - value;
  return static_cast<int32_t>(d / 100 + (d % 100 >= 50 ? 1 : 0));
}

IndexStripLine MakeIndexStripLine(const char* name, size_t nameSize, int32_t value, int32_t reference, bool compared) {
  IndexStripLine line;
  // The length is bounded by nameSize because a name that fills its field may have no terminating
  // zero.
  line.name = " " + std::string(name, strnlen(name, nameSize)) + std::string(27, ' ');
  if (value == 0) return line;
  char text[48];
  // The remainder takes the sign of the value, so it is made positive: -12345 prints as -123.45.
  const int hundredths = value % 100 < 0 ? -(value % 100) : value % 100;
  std::snprintf(text, sizeof text, "%5ld.%02d ", long(value / 100), hundredths);
  line.value = text;
  if (!compared) return line;
  // A value equal to its reference counts as up and shows a change of 0.
  line.arrow = value < reference ? -1 : 1;
  std::snprintf(text, sizeof text, " %ld", long(IndexChangePoints(value, reference)));
  line.change = text + std::string(11, ' ');
  return line;
}

std::string IndexStripLineText(const IndexStripLine& line) {
  const char* arrow = line.arrow > 0 ? "MORVALUP" : line.arrow < 0 ? "MORVALDOWN" : "";
  return line.name + "|" + line.value + "|" + arrow + "|" + line.change;
}

void DrawIndexStripLine(const DrawItemStruct& item, int margin, const IndexStripLine& line, ColorRef textColour,
                        int changeRight) {
  Rect rc = item.rcItem;
  const int m = margin < 0 ? -margin : margin;
  rc.top += m, rc.bottom -= m;
  rc.left = 2, rc.right = 215;
  SetBkMode(item.hDC, OPAQUE);
  SetBkColor(item.hDC, RGB(0, 0, 0));
  SetTextColor(item.hDC, textColour);
  DrawText(item.hDC, line.name, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  if (!line.value.empty()) DrawText(item.hDC, line.value, &rc, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
  if (line.arrow != 0) {
    // The copy covers x = 213 to 227 and so reaches under the change text, which starts at 223.
    // The arrow must therefore be drawn before that text.
    BlitArrow(item.hDC, line.arrow, rc.left + 211, rc.top, rc.bottom - rc.top);
    rc.left = 223, rc.right = changeRight;
    DrawText(item.hDC, line.change, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The frames use the signed margin, not its magnitude. With -2 they get 0 and -1, the same
  // margins DrawIndexStripItem uses for a lone selection or focus change, so both paths hit the
  // same pixels.
  DrawSelectionOnBackground(item, margin + 2, Background());
  DrawFocusOnBackground(item, margin + 1, Background());
}

bool DrawIndexStripItem(const DrawItemStruct& item, int listId, void (*drawEntire)(const DrawItemStruct&, int)) {
  if (int(item.CtlID) != listId) return false;
  // The item number is -1 when the list is empty, so there is only a focus frame to draw.
  if (item.itemID == 0xFFFFFFFFu) {
    DrawFocusOnBackground(item, -1, Background());
  } else if (item.itemAction & ODA_DRAWENTIRE) {
    // Tested before selection and focus because DrawIndexStripLine ends by drawing both frames.
    drawEntire(item, -2);
  } else if (item.itemAction & ODA_SELECT) {
    DrawSelectionOnBackground(item, 0, Background());
  } else if (item.itemAction & ODA_FOCUS) {
    DrawFocusOnBackground(item, -1, Background());
  }
  return true;
}

void PlaceIndexStrip(Hwnd mainWindow, Hwnd strip, int above) {
  if (!strip) return;
  Rect own{}, outer{};
  GetWindowRect(strip, &own);
  GetWindowRect(mainWindow, &outer);
  const int width = own.right - own.left, height = own.bottom - own.top;
  Point corner{outer.right, outer.bottom - above};
  // MoveWindow takes client coordinates for a child window. If the client area starts at (4, 42)
  // on screen, a corner at (1000, 680) becomes (996, 638), and a 200 by 25 strip lands at (796,
  // 613).
  if (mainWindow) ScreenToClient(mainWindow, &corner);
  MoveWindow(strip, corner.x - width, corner.y - height, width, height, true);
}
