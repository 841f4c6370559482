/*
 * Draws the intraday index points in one popup window and lets the user scroll them, switch
 * between bars and a line, and save them to a text file. Added points reach it through
 * IndexTrend().pointsAdded, which merely invalidates the window; WM_PAINT then reads the shared
 * list afresh and hands it to DrawIndexTrend, which works from a canvas and two state objects and
 * so needs no window. Scroll position and mode live in the single IndexTrendWindow() state and
 * start over at WM_CREATE. The pens are shared as well: made on first use, freed at WM_DESTROY.
 */
#include "workstation/market/trend/index_trend_window.h"

#include <cstdio>
#include <string>

#include "platform/window/controls/bars.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

constexpr ColorRef kGrey = RGB(198, 198, 198);
constexpr ColorRef kBlue = RGB(0, 0, 255);
constexpr ColorRef kRed = RGB(255, 0, 0);
constexpr ColorRef kGreen = RGB(0, 255, 0);
// These two colour the points whose Mark starts with 'P'. The line mode uses kPUp for them on both
// sides of the reference.
constexpr ColorRef kPUp = RGB(30, 144, 255);
constexpr ColorRef kPDown = RGB(255, 106, 108);

struct Pens {
  HPen reference = 0, grid = 0, up = 0, down = 0, pUp = 0, pDown = 0, filled = 0, frame = 0;
};

Pens& ThePens() {
  static Pens pens;
  return pens;
}

void MakePens() {
  Pens& p = ThePens();
  // frame is created last, so a set frame means that the others were made before it and a repeated
  // call does nothing.
  if (p.frame) return;
  p.reference = CreatePen(PS_DOT, 1, kRed);
  p.grid = CreatePen(PS_SOLID, 1, kGrey);
  p.up = CreatePen(PS_SOLID, 1, kBlue);
  p.down = CreatePen(PS_SOLID, 1, kRed);
  p.pUp = CreatePen(PS_SOLID, 1, kPUp);
  p.pDown = CreatePen(PS_SOLID, 1, kPDown);
  p.filled = CreatePen(PS_DOT, 1, kGreen);
  p.frame = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
}

void FreePens() {
  Pens& p = ThePens();
  for (HPen pen : {p.reference, p.grid, p.up, p.down, p.pUp, p.pDown, p.filled, p.frame})
    if (pen) DeleteObject(pen);
  // Zeroed handles let MakePens build a new set when the window is opened again or the chart is
  // drawn without one.
  p = Pens{};
}

int LineHeight(const TextMetric& m) { return m.tmHeight + m.tmExternalLeading; }

void Line(Canvas& c, HPen pen, int x1, int y1, int x2, int y2) {
  c.SelectObject(pen);
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

void SaveIndex(Hwnd hwnd) {
  std::string path;
  ChooseSaveFile(hwnd, 18, path, 0);
  if (path.empty()) return;
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    MessageBox(hwnd, "Can't open Index Save file :  " + path, "ERROR", MB_OK | MB_ICONERROR);
    return;
  }
  SetCursor(LoadCursor(0, IDC_WAIT));
  bool written = WriteIndexTrendFile(IndexTrend(), file);
  // fclose stands first in the expression so that the file is closed even after a failed write. It
  // also flushes the buffer, so a full disk may show only here.
  written = std::fclose(file) == 0 && written;
  SetCursor(LoadCursor(0, IDC_ARROW));
  // The success box only after every line reached the file.
  if (written)
    MessageBox(hwnd, "Index saved in file : " + path, "MESSAGE", MB_OK);
  else
    MessageBox(hwnd, "Can't write Index Save file :  " + path, "ERROR", MB_OK | MB_ICONERROR);
}

void AddIndexTrendMenu(Hwnd hwnd) {
  const HMenu menu = GetSystemMenu(hwnd, false);
  if (!menu) return;
  AppendMenu(menu, MF_STRING, kSaveIndexCommand, "S&ave Index");
  AppendMenu(menu, MF_SEPARATOR, 0, "");
  const HMenu mode = CreatePopupMenu();
  // The tick on Bar has to agree with w.continuous = false in WM_CREATE; afterwards WM_SYSCOMMAND
  // moves it.
  AppendMenu(mode, MF_STRING | MF_CHECKED, kBarModeCommand, "Bar");
  AppendMenu(mode, MF_STRING, kContinuousModeCommand, "Continuous");
  AppendMenu(menu, MF_POPUP, static_cast<uintptr_t>(mode), "Mode");
}

void Repaint(Hwnd hwnd) { InvalidateRect(hwnd, nullptr, true); }

void InvalidateTrendWindow() {
  // The callback stays installed when the window is destroyed, so the handle can be 0 here. In
  // Win32 a null handle would invalidate every window.
  if (IndexTrendWindow().window) InvalidateRect(IndexTrendWindow().window, nullptr, true);
}

}  // namespace

IndexTrendWindowState& IndexTrendWindow() {
  static IndexTrendWindowState state;
  return state;
}

bool RegisterIndexTrendClass() {
  WndClass wc;
  // A class name can be registered only once, so an existing class counts as success and the
  // window can be opened again.
  if (GetClassInfo(0, kIndexTrendClass, &wc)) return true;
  wc = WndClass{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = IndexTrendWndProc;
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBrush>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kIndexTrendClass;
  return RegisterClass(wc) != 0;
}

void CreateIndexTrendWindow() {
  RegisterIndexTrendClass();
  IndexTrendWindowState& w = IndexTrendWindow();
  IndexTrend().pointsAdded = InvalidateTrendWindow;
  w.window = CreateWindowEx(0, kIndexTrendClass, kIndexTrendCaption,
                            WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL, 100, 90, 500,
                            330, w.owner, 0, 0, nullptr);
}

Hwnd IndexTrendWindowHandle() { return IndexTrendWindow().window; }

void DrawIndexTrend(Canvas& c, int width, int height, const IndexTrendState& trend, const IndexTrendWindowState& window) {
  MakePens();
  const Pens& pens = ThePens();
  const TextMetric metrics = c.Metrics();
  const int lineHeight = LineHeight(metrics);
  const int charWidth = metrics.tmAveCharWidth;
  c.SetBkMode(TRANSPARENT);
  // Eleven axis labels of one text line each, plus the two lines kept below the frame for the
  // times, make the 13.
  if (height < 13 * lineHeight) {
    c.TextOut(width / 4, height / 2, "Window is too small to display trend");
    return;
  }
  const int left = 5 * charWidth, top = 5, right = width - 6 * charWidth, bottom = height - 2 * lineHeight;
  c.SelectObject(pens.frame);
  c.SelectObject(GetStockObject(NULL_BRUSH));
  c.Rectangle(left, top, right, bottom);
  const int half = (bottom - top) / 2;
  // The 5 is top. With 13-pixel text lines and a height of 300, bottom is 274, half 134 and middle
  // 139; at a scale of 150 a point 100 above the reference lies 89 pixels higher, at y 50.
  const int middle = half + 5;
  Line(c, pens.reference, left, middle, right, middle);

  const int32_t scale = ComputeIndexTrendScale(trend);
  const double pixelsPerPoint = static_cast<double>(half) / scale;
  const int32_t reference = trend.reference;
  char text[64];
  // The left column shows the distance from the reference, the right one the index level. The
  // scale is a multiple of 50, so scale / 5 is exact (150 gives steps of 30), while half / 5 drops
  // up to 4 pixels and the outer labels can sit slightly inside the frame.
  for (int k = 5; k >= -5; --k) {
    const int y = middle - (half / 5) * k - lineHeight / 2;
    const long step = static_cast<long>(k) * (scale / 5);
    if (k > 0) std::snprintf(text, sizeof text, "+%ld", step);
    else if (k < 0) std::snprintf(text, sizeof text, "%ld", step);
    else std::snprintf(text, sizeof text, "%ld", static_cast<long>(reference / 100));
    c.TextOut(0, y, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(reference / 100) + step);
    c.TextOut(right, y, text);
    if (k != 0 && k != 5 && k != -5) Line(c, pens.grid, left, middle - (half / 5) * k, right, middle - (half / 5) * k);
  }

  // The scroll position is a percentage of the part of a 3000-pixel strip that does not fit. At a
  // width of 500, position 1 shifts by 25 pixels and position 100 by 2500, which is 1250 points at
  // two pixels each.
  const int shift = window.scroll * (3000 - width) / 100;
  int trackedHour = trend.list.count > 0 ? trend.list.points[0].Hour : 0;
  bool halfHourDone = false;
  bool havePrevious = false;
  int previousX = 0, previousY = 0;
  int drawn = 0;
  for (int32_t i = 0; i < trend.list.count; ++i) {
    const IndexTrendPoint& p = trend.list.points[static_cast<size_t>(i)];
    if (p.Kind == kTrendHidden) continue;
    const int x = left + 2 * drawn - shift;
    ++drawn;
    // Both comparisons are strict: unscrolled, the first point falls on the left frame line and is
    // not drawn.
    const bool inside = left < x && x < right;
    // The time grid: an hour mark where the hour changes, a half-hour mark at
    // the first point of that hour at minute 30 or later.
    int mark = -1;
    // This runs for points outside the frame too, or scrolling would put the marks at the wrong
    // points. An hour that starts at minute 30 or later gets its hour mark alone, and the hour of
    // the list's first point gets no hour mark.
    if (p.Hour != trackedHour) {
      trackedHour = p.Hour;
      halfHourDone = false;
      mark = 0;
    }
    if (mark < 0 && !halfHourDone && p.Minute >= 30) {
      halfHourDone = true;
      mark = 30;
    } else if (mark == 0 && p.Minute >= 30) {
      halfHourDone = true;
    }
    if (!inside) continue;
    if (mark >= 0) {
      Line(c, pens.grid, x, top, x, bottom);
      std::snprintf(text, sizeof text, mark == 0 ? "%d:00" : "%d:30", p.Hour);
      const Size extent = c.TextExtent(text);
      c.TextOut(x - extent.cx / 2, bottom + 6, text);
    }
    // The integer division cuts the distance to whole index points before scaling: 1550 hundredths
    // count as 15 points.
    const int dy = static_cast<int>(static_cast<double>((p.Value - reference) / 100) * pixelsPerPoint);
    const int y = middle - dy;
    const bool marked = p.Mark[0] == 'P';
    const bool up = p.Value >= reference;
    if (!window.continuous) {
      if (p.Filled) c.SetPixel(x, y, kGreen);
      else Line(c, marked ? (up ? pens.pUp : pens.pDown) : (up ? pens.up : pens.down), x, middle, x, y);
    } else {
      // The line starts at the first point inside the frame, as points left of it never become the
      // previous one. The colour of a segment is that of its later end.
      if (havePrevious) Line(c, p.Filled ? pens.filled : marked ? pens.pUp : pens.up, previousX, previousY, x, y);
      havePrevious = true;
      previousX = x;
      previousY = y;
    }
  }
}

LResult IndexTrendWndProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  IndexTrendWindowState& w = IndexTrendWindow();
  switch (message) {
    case WM_CREATE:
      w.window = hwnd;
      SetScrollRange(hwnd, SB_HORZ, 0, 100, false);
      SetScrollPos(hwnd, SB_HORZ, 0, true);
      w.scroll = 0;
      w.scale = 50;
      w.continuous = false;
      MakePens();
      TrimSystemMenu(hwnd);
      AddIndexTrendMenu(hwnd);
      return 0;
    case WM_GETMINMAXINFO:
      // The limit covers the whole window with its caption, so DrawIndexTrend still checks the
      // client height itself.
      if (auto* info = reinterpret_cast<MinMaxInfo*>(lParam))
        info->ptMinTrackSize.y = 13 * LineHeight(FontMetrics(DefaultGuiFontRecord()));
      return 0;
    case WM_PAINT: {
      PaintStruct ps;
      Hdc dc = BeginPaint(hwnd, &ps);
      if (dc) {
        const Rect client = ClientRect(hwnd);
        w.scale = ComputeIndexTrendScale(IndexTrend());
        DrawIndexTrend(*dc, client.Width(), client.Height(), IndexTrend(), w);
      }
      // BeginPaint and EndPaint belong together, even when there was no canvas to draw on.
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_HSCROLL: {
      int position = w.scroll;
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: position -= 1; break;
        case SB_LINERIGHT: position += 1; break;
        case SB_PAGELEFT: position -= 4; break;
        case SB_PAGERIGHT: position += 4; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: position = HIWORD(wParam); break;
        default: break;
      }
      // The steps above may leave the range, for example a page left from 2 gives -2;
      // DrawIndexTrend relies on 0 to 100.
      position = position < 0 ? 0 : position > 100 ? 100 : position;
      w.scroll = position;
      SetScrollPos(hwnd, SB_HORZ, position, true);
      Repaint(hwnd);
      return 0;
    }
    case WM_SYSCOMMAND: {
      // The own commands are compared with their low four bits intact: masked with 0xFFF0, as
      // SC_CLOSE is below, 1543 and 1544 would both become 1536.
      const uint32_t command = static_cast<uint32_t>(wParam & 0xFFFF);
      if (command == kSaveIndexCommand) {
        SaveIndex(hwnd);
        return 0;
      }
      if (command == kBarModeCommand || command == kContinuousModeCommand) {
        w.continuous = command == kContinuousModeCommand;
        if (HMenu menu = GetSystemMenu(hwnd, false)) {
          CheckMenuItem(menu, kBarModeCommand, MF_BYCOMMAND | (w.continuous ? MF_UNCHECKED : MF_CHECKED));
          CheckMenuItem(menu, kContinuousModeCommand, MF_BYCOMMAND | (w.continuous ? MF_CHECKED : MF_UNCHECKED));
        }
        Repaint(hwnd);
        return 0;
      }
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        DestroyWindow(hwnd);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && IsWindowVisible(hwnd)) {
        // The walk starts from this window's place in the z-order, so it has to come before
        // DestroyWindow.
        for (Hwnd next = GetWindow(hwnd, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
          if (IsWindowVisible(next)) {
            SetFocus(next);
            break;
          }
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(hwnd);
      return MA_ACTIVATE;
    case WM_DESTROY:
      FreePens();
      // From here on InvalidateTrendWindow does nothing and IndexTrendWindowHandle returns 0.
      if (w.window == hwnd) w.window = 0;
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
