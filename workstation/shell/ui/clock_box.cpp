/*
 * Shows a small clock window and keeps it ticking. Its times live in the shared WorkstationUi
 * state, where SetClockTime and SetLastExchangeTime store them without painting. ClockTimerProc
 * turns a timer tick into AM_CLOCK_ADVANCE, ClockBoxProc moves the time on, and PaintClock records
 * which time to show and forces a repaint that reads it back. An exchange time therefore stays on
 * the face until the next advance or show message.
 */
#include "workstation/shell/ui/clock_box.h"

#include <cstdio>

#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

const DialogTemplate TIMEBOX{"TIMEBOX", "", WS_POPUP, DlgRect{0, 0, 41, 11}, DialogFont{"Arial", 10}, {}};

namespace {

constexpr std::string_view kClockName = "TIMEBOX";

// The box paints in WM_PAINT what the last message asked for (its own time or
// the last exchange time), so a renderer that repaints it by itself shows the
// same face.
void DrawClockFace(Hdc dc, Hwnd box) {
  const WorkstationUiState& ui = WorkstationUi();
  Rect client = ClientRect(box);
  // The box's own brush exists only between WM_INITDIALOG and WM_DESTROY; the stock black one
  // stands in outside that span.
  HBrush brush = ui.clockBrush ? ui.clockBrush : GetStockObject(BLACK_BRUSH);
  FillRect(dc, &client, brush);
  if (HFont font = GetWindowFont(box)) SelectObject(dc, font);
  SetTextColor(dc, kClockTextColour);
  SetBkMode(dc, TRANSPARENT);
  std::string text = ui.clockShowsExchangeTime
                         ? FormatClockTime(ui.lastExchangeTime.hours, ui.lastExchangeTime.minutes, ui.lastExchangeTime.seconds)
                         : FormatClockTime(ui.clock.hours, ui.clock.minutes, ui.clock.seconds);
  TextOut(dc, 1, 2, text);
}

// The flag is stored first because WM_PAINT reads it. No background erase is asked for, since
// DrawClockFace fills the whole client area, and UpdateWindow paints at once.
void PaintClock(Hwnd box, bool exchangeTime) {
  WorkstationUi().clockShowsExchangeTime = exchangeTime;
  InvalidateRect(box, nullptr, false);
  UpdateWindow(box);
}

}  // namespace

// Each unit carries only when the one below it overflows: 10:59:59 becomes 11:00:00, and 23:59:59
// becomes 00:00:00.
ClockTime AdvanceClockTime(ClockTime time) {
  // The hours wrap at midnight: the clock runs through the night of a long
  // session instead of showing 24:00:00 and beyond.
  if (++time.seconds < 60) return time;
  time.seconds = 0;
  if (++time.minutes < 60) return time;
  time.minutes = 0;
  time.hours = static_cast<uint8_t>((time.hours + 1) % 24);
  return time;
}

std::string FormatClockTime(int hours, int minutes, int seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return text;
}

void SetClockTime(int hours, int minutes, int seconds) {
  // The second remainder brings negative values into range: -1 with limit 60 gives -1, then 59.
  auto wrap = [](int value, int limit) { return static_cast<uint8_t>(((value % limit) + limit) % limit); };
  WorkstationUi().clock = {wrap(hours, 24), wrap(minutes, 60), wrap(seconds, 60)};
}

void SetLastExchangeTime(int hours, int minutes, int seconds) {
  WorkstationUi().lastExchangeTime = {hours % 24, minutes, seconds};
}

Hwnd CreateClockBox(Hwnd mainWindow) {
  WorkstationUiState& ui = WorkstationUi();
  Hwnd box = CreateDialog(TIMEBOX, mainWindow, ClockBoxProc);
  // Stored before PlaceClockBox, which takes the window from the shared state.
  ui.clockBox = box;
  if (!box) return 0;
  PlaceClockBox();
  BringWindowToTop(box);
  return box;
}

void PlaceClockBox() {
  Hwnd box = WorkstationUi().clockBox;
  if (!IsWindow(box)) return;
  // A nonzero result ends the placement here; the toolbar's corner is used only when it is 0.
  if (RestoreWindowPosition(kClockName, box) != 0) return;
  Rect boxRect = WindowRect(box);
  int w = boxRect.Width();
  int h = boxRect.Height();
  Rect bar;
  if (!GetWindowRect(WorkstationUi().toolbar, &bar)) return;
  Point corner{bar.right - w, bar.bottom - (9 * h) / 8};
  Hwnd mainWindow = GetWindow(box, GW_OWNER);
  if (mainWindow) ScreenToClient(mainWindow, &corner);
  corner.y += 50;
  MoveWindow(box, corner.x, corner.y, w - 5, h, true);
}

intptr_t ClockBoxProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam) {
  WorkstationUiState& ui = WorkstationUi();
  switch (message) {
    case WM_INITDIALOG:
      ui.clockBrush = CreateSolidBrush(RGB(0, 0, 0));
      TrimSystemMenu(hwnd);
      RestoreWindowPosition(kClockName, hwnd);
      return 0;
    case WM_PAINT: {
      PaintStruct paint;
      if (Hdc dc = BeginPaint(hwnd, &paint)) DrawClockFace(dc, hwnd);
      EndPaint(hwnd, &paint);
      return 1;  // painted: the dialog's default handling must not paint over it
    }
    case WM_MOUSEACTIVATE:
      BringWindowToTop(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      // The box has no caption: it is dragged by its face.
      ReleaseCapture();
      // Reporting a press on a caption makes the system start its own window move, which needs the
      // mouse capture released first.
      SendMessage(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      return 0;
    case AM_CLOCK_ADVANCE:
      ui.clock = AdvanceClockTime(ui.clock);
      PaintClock(hwnd, false);
      return 0;
    case AM_CLOCK_SHOW: {
      // Showing the box can take the keyboard focus, so the window that had it gets it back.
      Hwnd focus = GetFocus();
      ShowWindow(hwnd, SW_SHOW);
      PaintClock(hwnd, false);
      if (focus && focus != hwnd) SetFocus(focus);
      return 0;
    }
    case AM_CLOCK_EXCHANGE:
      PaintClock(hwnd, true);
      return 0;
    case WM_DESTROY:
      // Saved while the window still exists. Clearing the brush and the handle afterwards keeps
      // later painting and timer ticks from using them.
      SaveWindowPosition(kClockName, hwnd);
      if (ui.clockBrush) DeleteObject(ui.clockBrush);
      ui.clockBrush = 0;
      if (ui.clockBox == hwnd) ui.clockBox = 0;
      return 0;
    default:
      (void)wParam;
      return 0;
  }
}

void ClockTimerProc(Hwnd, uint32_t message, uintptr_t timerId, uint32_t) {
  if (message != WM_TIMER) return;
  Hwnd box = WorkstationUi().clockBox;
  if (IsWindow(box)) SendMessage(box, AM_CLOCK_ADVANCE, timerId, 0);
}
