// Drawing as the windows draw: through GetDC outside WM_PAINT (the clock
// box), in WM_PAINT, with pens, brushes, text and bitmaps; what was drawn is
// read back from the window's surface.
#include "platform/window/canvas.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// The clock box paints "%02d:%02d:%02d" in yellow on black through GetDC.
void PaintClock(Hwnd h, int hh, int mm, int ss) {
  Hdc dc = GetDC(h);
  // Client coordinates start at 0,0, so this rectangle covers the whole window. That is what lets
  // the fill replace everything drawn before.
  Rect r = ClientRect(h);
  HBrush black = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &r, black);
  SetTextColor(dc, RGB(255, 255, 0));
  // Without this the text would be drawn with its background box, and the recorded operation would
  // be opaque.
  SetBkMode(dc, TRANSPARENT);
  char text[16];
  // Two-digit values make eight characters and the ending null, well within 16 bytes.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hh, mm, ss);
  TextOut(dc, 1, 2, text);
  ReleaseDC(h, dc);
  // The brush was passed to FillRect and not selected, so it can go as soon as the drawing is
  // done.
  DeleteObject(black);
}

// Two paintings of two operations each would leave four if the surface only grew. The full fill of
// the second drops the first pair, leaving its own fill and "01:00:00".
TEST(Canvas, DrawingOutsidePaintJoinsTheSurfaceAndAFullFillReplacesIt) {
  ScopedWindowSystem system;
  Hwnd clock = CreateWindowEx(0, WC_STATIC, "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 20, 0, 0, 0, nullptr);
  PumpMessages();
  PaintClock(clock, 0, 59, 59);
  PaintClock(clock, 1, 0, 0);
  std::vector<CanvasOp> ops = WindowSurface(clock);
  ASSERT_EQ(ops.size(), 2u);  // the second fill covered the first drawing
  EXPECT_EQ(ops[0].kind, CanvasOp::Kind::kFillRect);
  EXPECT_EQ(ops[0].color, RGB(0, 0, 0));
  EXPECT_EQ(ops[1].kind, CanvasOp::Kind::kText);
  EXPECT_EQ(ops[1].text, "01:00:00");
  EXPECT_EQ(ops[1].color, RGB(255, 255, 0));
  EXPECT_FALSE(ops[1].opaque);
  EXPECT_EQ(ops[1].rect.left, 1);
  EXPECT_EQ(ops[1].rect.top, 2);
}

// Checks that operations hold final values, such as a colour and a font record, instead of
// handles. Line, frame, inversion, rectangle, text and bitmap make six; selecting, moving and
// measuring add none.
TEST(Canvas, PensBrushesTextAndImagesAreRecordedResolved) {
  ScopedWindowSystem system;
  AddImageResource(ImageKind::kBitmap, "FOE_HELP", {40, 20});
  Canvas c(0, {0, 0, 200, 100});
  HPen dotted = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
  HGdiObj old = SelectObject(&c, dotted);
  MoveToEx(&c, 0, 0, nullptr);
  LineTo(&c, 50, 0);
  // Puts the first pen back, so the dotted one is no longer in use when it is deleted at the end.
  SelectObject(&c, old);
  Rect r{10, 10, 90, 30};
  FrameRect(&c, &r, GetStockObject(GRAY_BRUSH));
  InvertRect(&c, &r);
  SelectObject(&c, GetStockObject(NULL_BRUSH));
  Rectangle(&c, 0, 0, 10, 10);
  HFont arial = CreatePointFont("Arial", 10, FW_BOLD);
  SelectObject(&c, arial);
  Rect measure{0, 0, 0, 0};
  // DT_CALCRECT measures instead of drawing: it widens the empty rectangle and returns the height,
  // 16.
  EXPECT_EQ(DrawText(&c, "Risk", &measure, DT_CALCRECT | DT_SINGLELINE), 16);
  EXPECT_EQ(measure.right, 4 * 8);  // four characters of Arial 10 bold, 8 pixels each
  Rect cell{0, 40, 30, 56};
  DrawText(&c, "Scrip &Help", &cell, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  HBitmap bm = LoadBitmap(1, "FOE_HELP");
  Hdc mem = CreateCompatibleDC(&c);
  SelectObject(mem, bm);
  BitBlt(&c, 100, 50, 40, 20, mem, 0, 0, SRCCOPY);
  // The picture is still named in the recorded operation after its memory context is gone.
  DeleteDC(mem);
  const auto& ops = c.Ops();
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(ops[0].kind, CanvasOp::Kind::kLine);
  EXPECT_EQ(ops[0].penStyle, PS_DOT);
  EXPECT_EQ(ops[0].color, RGB(1, 2, 3));
  EXPECT_EQ(ops[1].kind, CanvasOp::Kind::kFrameRect);
  EXPECT_EQ(ops[1].color, RGB(128, 128, 128));
  EXPECT_EQ(ops[2].kind, CanvasOp::Kind::kInvertRect);
  EXPECT_TRUE(ops[3].hollow);
  EXPECT_EQ(ops[4].text, "Scrip &Help");  // drawn without the '&'; the flags say so
  EXPECT_EQ(ops[4].format & DT_RIGHT, DT_RIGHT);
  EXPECT_STREQ(ops[4].font.lfFaceName, "Arial");
  EXPECT_EQ(int32_t(ops[4].font.lfWeight), FW_BOLD);
  EXPECT_EQ(ops[4].clip, cell);  // clipped to its rectangle
  EXPECT_EQ(ops[5].kind, CanvasOp::Kind::kBitmap);
  EXPECT_EQ(ops[5].text, "FOE_HELP");
  // Position and size become edges: 100 + 40 = 140 and 50 + 20 = 70.
  EXPECT_EQ(ops[5].rect, (Rect{100, 50, 140, 70}));
  DeleteObject(dotted);
  DeleteObject(arial);
}

TEST(Canvas, TextMetricsFollowTheFontAsTheModelMeasures) {
  struct Case {
    const char* face;
    int points;
    int height;
    int average;
  } cases[] = {{"MS Sans Serif", 8, 13, 6}, {"Arial", 10, 16, 7}, {"System", 10, 16, 8}, {"Courier New", 10, 16, 8}};
  for (const Case& c : cases) {
    // The averages belong to regular weight: Arial 10 gives 7 here, while the bold text measured
    // above takes 8 a character.
    TextMetric tm = FontMetrics(PointFontRecord(c.face, c.points));
    EXPECT_EQ(tm.tmHeight, c.height) << c.face;
    EXPECT_EQ(tm.tmAveCharWidth, c.average) << c.face;
  }
}

// With paint messages off, pumping leaves the surface empty; PaintWindowNow then draws at once and
// hands its operations to the sink.
TEST(Canvas, RendererSinkSeesEachOperationAsItIsDrawn) {
  ScopedWindowSystem system;
  struct Sink : CanvasSink {
    int ops = 0;
    void Draw(const CanvasOp&) override { ++ops; }
  } sink;
  Hwnd w = CreateWindowEx(0, WC_STATIC, "Label", WS_POPUP | WS_VISIBLE, 0, 0, 60, 20, 0, 0, 0, nullptr);
  SetPaintMessagesEnabled(false);
  PumpMessages();
  EXPECT_TRUE(WindowSurface(w).empty());  // the renderer paints, not the queue
  PaintWindowNow(w, nullptr, &sink);
  EXPECT_GE(sink.ops, 2);  // background and text
  // The switch takes no window, so it is turned back on for whatever test runs next.
  SetPaintMessagesEnabled(true);
}

}  // namespace
}  // namespace platform
