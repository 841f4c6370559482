#include "workstation/marketinfo/index_ticker_window.h"

#include <cstdio>
#include <cstring>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

const DialogTemplate INDEXWIN{
    "INDEXWIN", "Index Ticker", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE | DS_SETFONT,
    DlgRect{0, 0, 160, 30}, DialogFont{},
    {dlg::ListBox(kIndexTickerList, {2, 2, 156, 26}, LBS_NOINTEGRALHEIGHT)}};

namespace {

Hwnd& Window() {
  static Hwnd window = 0;
  return window;
}

}  // namespace

std::string IndexTickerText() {
  const IndexTrendFeedState& feed = IndexTrendFeed();
  int32_t value = 0;
  std::memcpy(&value, feed.block.bytes + 8, sizeof value);
  char text[64];
  std::snprintf(text, sizeof text, "MORVAL  %ld.%02ld", static_cast<long>(value / 100),
                static_cast<long>((value < 0 ? -value : value) % 100));
  return text;
}

void RefreshIndexTickerList() {
  if (!Window()) return;
  const Hwnd list = GetDlgItem(Window(), kIndexTickerList);
  if (!list) return;
  ListBox box(list);
  box.Reset();
  const int item = box.AddString(IndexTickerText());
  box.SetItemData(item, 0);
}

Hwnd CreateIndexTickerWindow(Hwnd mainWindow) {
  const Hwnd dialog = CreateDialog(INDEXWIN, mainWindow, IndexTickerDlgProc);
  if (dialog) RestoreWindowPosition("INDEXWIN", dialog);
  return dialog;
}

intptr_t IndexTickerDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      Window() = dialog;
      RefreshIndexTickerList();
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kIndexTickerList && HIWORD(wParam) == LBN_DBLCLK) {
        IndexWindowOpenTrend();
        return 1;
      }
      return 0;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(dialog)) {
        ShowWindow(dialog, SW_HIDE);
      } else {
        ShowWindow(dialog, SW_SHOW);
        BringWindowToTop(dialog);
        SetFocus(dialog);
      }
      return 1;
    case WM_CLOSE:
      ShowWindow(dialog, SW_HIDE);
      return 1;
    case WM_DESTROY:
      SaveWindowPosition("INDEXWIN", dialog);
      if (Window() == dialog) Window() = 0;
      return 0;
    default:
      return 0;
  }
}
