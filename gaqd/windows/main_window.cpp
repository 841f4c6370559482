// The gateway's main window: hidden for the whole run, it carries the
// "Trader ID :" label and TraderIdLabel, which shows the connected traders'
// ids in colour, and receives the socket notices of every link.
#include <vector>

#include "gaqd/app/dashboard_model.h"
#include "gaqd/windows/gaqd_app.h"
#include "platform/net/async_select.h"
#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

constexpr int kTraderIdCaption = 4;
constexpr int kTraderIdLabel = 207;

// CQueueStaic: a label with its own colours and brush.
struct QueueStaticColours {
  ColorRef text = RGB(255, 255, 255);
  ColorRef back = RGB(198, 0, 64);
  HBrush brush = 0;
};
// The brush is made on first use and kept for the whole run, because WM_CTLCOLORSTATIC hands it to
// the system, which goes on painting with it and does not delete it.
QueueStaticColours& LabelColours() {
  static QueueStaticColours colours;
  if (!colours.brush) colours.brush = CreateSolidBrush(colours.back);
  return colours;
}

HFont LabelFont() {
  LogFont f{};
  // A positive height asks for a cell height of 15 units; a negative one would mean the character
  // height.
  f.lfHeight = 15;
  f.lfWeight = FW_SEMIBOLD;
  f.lfCharSet = ANSI_CHARSET;
  f.lfPitchAndFamily = FF_SWISS;
  std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", "Times New Roman");
  return CreateFontIndirect(&f);
}

// Looks up the application on each message and checks it before use, so the window can also be
// created and destroyed without one.
LResult MainProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  MyApp* app = MyApp::Current();
  switch (message) {
    case WM_CREATE: {
      const HFont font = LabelFont();
      Hwnd caption = CreateWindowEx(0, WC_STATIC, "Trader ID :", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 70, 20,
                                    hwnd, static_cast<HMenu>(kTraderIdCaption), 0, nullptr);
      // Made with two blanks, then emptied, as the system makes it.
      Hwnd label = CreateWindowEx(0, WC_STATIC, "  ", WS_CHILD | WS_VISIBLE | SS_LEFT, 90, 10, 900, 20, hwnd,
                                  static_cast<HMenu>(kTraderIdLabel), 0, nullptr);
      SetWindowText(label, "");
      SendMessage(caption, WM_SETFONT, static_cast<WParam>(font), 1);
      SendMessage(label, WM_SETFONT, static_cast<WParam>(font), 1);
      if (app) app->traderIdLabel_ = label;
      return 0;
    }
    // Both static children ask their parent for colours here, so the caption and the label look
    // the same.
    case WM_CTLCOLORSTATIC: {
      QueueStaticColours& c = LabelColours();
      const Hdc hdc = reinterpret_cast<Hdc>(wParam);
      SetTextColor(hdc, c.text);
      SetBkColor(hdc, c.back);
      return static_cast<LResult>(c.brush);
    }
    case WM_COMMAND:
      if (app) app->OnMenuCommand(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  // The socket message number is a run-time value and cannot be a case label, so it is compared
  // after the switch. Notices posted before this window existed are picked up by
  // PreTranslateMessage.
  if (app && message == app->gateway().socketMessage) {
    app->gateway().OnSocketNotice(static_cast<Socket>(wParam), SelectEvent(lParam), SelectError(lParam));
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

Hwnd CreateGaqdMainWindow(MyApp& app) {
  (void)app;
  // The class is registered once per process, however often the window is created.
  static bool registered = false;
  if (!registered) {
    WndClass wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = kGaqdMainWindowClass;
    wc.hbrBackground = CreateSolidBrush(RGB(198, 100, 164));
    wc.isPublic = true;
    // An already existing class counts as success. If both calls fail, the flag stays false and
    // the next call tries again.
    registered = RegisterClass(wc) != 0 || GetClassInfo(0, kGaqdMainWindowClass, &wc);
  }
  const HMenu menu = LoadMenu(0, 102);
  const Hwnd hwnd = CreateWindowEx(0, kGaqdMainWindowClass, GatewayTitle(), WS_OVERLAPPEDWINDOW, 0, 0, 400, 100, 0,
                                   menu, 0, nullptr);
  if (!hwnd) return 0;
  ShowWindow(hwnd, SW_HIDE);
  UpdateWindow(hwnd);
  return hwnd;
}

// Runs on the five-second label timer and paints the ids straight onto the label, since a static
// control draws its text in one colour only. The control does not keep what is drawn here, so a
// repaint loses it until the next tick.
void MyApp::RefreshTraderIdLabel() {
  Gateway& g = gateway();
  const int highest = g.HighestSlotInUse();
  // Slot 0 is left out: the loop starts at 1, and a highest slot of 0 or less returns with the
  // label unchanged.
  if (highest <= 0 || !traderIdLabel_) return;
  SetWindowText(traderIdLabel_, "");
  std::vector<LabelTrader> traders;
  for (int i = 1; i <= highest; ++i) {
    const TraderSlot& s = g.slots[size_t(i)];
    if (s.InUse()) traders.push_back({s.traderId, s.Logged});
  }
  const Hdc hdc = GetDC(traderIdLabel_);
  if (!hdc) return;
  TextMetric metrics;
  GetTextMetrics(hdc, &metrics);
  SetBkColor(hdc, RGB(198, 200, 164));
  // Each run brings its own position and colour. The average character width sets the spacing,
  // with 7 standing in when the metrics give none.
  for (const LabelRun& run : TraderIdLabelRuns(traders, metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 7)) {
    SetTextColor(hdc, run.colour);
    TextOut(hdc, run.x, 0, run.text);
  }
  // Pairs with GetDC above; a return added in between would leak the device context.
  ReleaseDC(traderIdLabel_, hdc);
}
