#include "workstation/trades/ticker/trade_ticker_strip.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/book/trades_state.h"

using namespace platform;

namespace {

constexpr int kItemHeight = 20;

std::unique_ptr<TradeTickerStripState>& StatePointer() {
  static auto state = std::make_unique<TradeTickerStripState>();
  return state;
}

// The lines the strip draws, newest first (up to the shown count).
std::vector<const TradeTickerLine*> ShownLines() {
  const TradesState& trades = Trades();
  const int32_t count = trades.tickerCount.load();
  std::vector<const TradeTickerLine*> lines;
  for (int32_t i = 0; i < std::min(trades.tickerShownCount, 2); ++i) {
    const TradeTickerLine* line = TickerLineAt(count - 1 - i);
    if (!line) break;
    lines.push_back(line);
  }
  return lines;
}

ColorRef SideColour(char side, const TradesColours& c) {
  if (side == 'B' || side == 'b') return c.buy;
  if (side == 'S' || side == 's') return c.sell;
  return RGB(0, 0, 0);
}

}  // namespace

const DialogTemplate TRDTIC{"TRDTIC",
                            "",
                            WS_CHILD | DS_SETFONT,
                            DlgRect{0, 0, 202, 10},
                            DialogFont{"System", 10},
                            std::vector<DialogItem>{dlg::ListBox(kTradeTickerList, {0, 0, 202, 10},
                                                                 LBS_OWNERDRAWFIXED | LBS_NOTIFY)}};

TradeTickerPlacementRecord& TradeTickerPlacement() {
  static TradeTickerPlacementRecord placement;
  return placement;
}

TradeTickerStripState& TradeTickerStrip() { return *StatePointer(); }
void ResetTradeTickerStrip() {
  StatePointer() = std::make_unique<TradeTickerStripState>();
  TradeTickerPlacement() = {};
}

Hwnd CreateTradeTickerWindow(Hwnd mainWindow, Hwnd tickerWindow) {
  const Hwnd strip = CreateDialog(TRDTIC, mainWindow, TradeTickerDlgProc);
  if (!strip) return 0;
  Rect ticker{};
  if (tickerWindow) GetWindowRect(tickerWindow, &ticker);
  Rect own{};
  GetWindowRect(strip, &own);
  Rect outer{};
  GetWindowRect(mainWindow, &outer);
  const int tickerHeight = ticker.bottom - ticker.top, tickerWidth = ticker.right - ticker.left;
  const int height = own.bottom - own.top, width = own.right - own.left;
  Point at{outer.left, outer.bottom - tickerHeight - height};
  ScreenToClient(mainWindow, &at);
  MoveWindow(strip, at.x, at.y, width, height, true);
  TradeTickerPlacement() = {at.x, at.y, tickerWidth, height};
  return strip;
}

void RefreshTradeTickerStrip() {
  TradeTickerStripState& s = TradeTickerStrip();
  // The booking has raised the shown count already (up to two lines).
  if (!s.window) return;
  {
    std::vector<std::string> texts;
    for (const TradeTickerLine* line : ShownLines()) texts.emplace_back(TradeText(line->Text));
    std::lock_guard lock(s.shownMutex);
    s.shownTexts = std::move(texts);
  }
  if (!IsWindowVisible(s.window)) ShowWindow(s.window, SW_SHOW);
  SendMessage(s.list, LB_RESETCONTENT, 0, 0);
  SendMessage(s.list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(""));
}

std::vector<TickerStripLine> TradeTickerLines(const Rect& item, const TradesColours& colours) {
  std::vector<TickerStripLine> lines;
  const Rect left{item.left + 6, item.top, item.right / 2 - 3, item.bottom};
  const Rect right{item.right / 2 + 1, item.top, item.right, item.bottom};
  const std::vector<const TradeTickerLine*> shown = ShownLines();
  for (size_t i = 0; i < shown.size(); ++i) {
    const TradeTickerLine& line = *shown[i];
    lines.push_back({std::string(TradeText(line.Text)), SideColour(line.Side, colours), i == 0 ? right : left});
    if (i == 1) lines.push_back({"|", RGB(0, 0, 0), Rect{left.right, item.top, left.right + 3, item.bottom}});
  }
  return lines;
}

std::vector<std::string> TradeTickerShownTexts() {
  TradeTickerStripState& s = TradeTickerStrip();
  std::lock_guard lock(s.shownMutex);
  return s.shownTexts;
}

int DrawTradeTickerItem(const DrawItemStruct& item, int margin) {
  if (Trades().tickerShownCount == 0) return 0;
  const TradesColours colours = TradesColoursOf(TradeTickerStrip().profiles);
  SetBkMode(item.hDC, TRANSPARENT);
  for (TickerStripLine& line : TradeTickerLines(item.rcItem, colours)) {
    SetTextColor(item.hDC, line.colour);
    DrawText(item.hDC, line.text, &line.rect, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  }
  DrawSelectionOnBackground(item, margin + 2, colours.background);
  DrawFocusOnBackground(item, margin + 1, colours.background);
  return 1;
}

intptr_t TradeTickerDlgProc(Hwnd dialog, uint32_t message, WParam, LParam lParam) {
  TradeTickerStripState& s = TradeTickerStrip();
  switch (message) {
    case WM_INITDIALOG:
      s.window = dialog;
      s.list = GetDlgItem(dialog, kTradeTickerList);
      TrimSystemMenu(dialog);
      Trades().tickerShownCount = 0;
      return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kItemHeight;
      return 1;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam);
      if (!item) return 0;
      const TradesColours colours = TradesColoursOf(s.profiles);
      if (item->itemID == 0xFFFFFFFF) DrawFocusOnBackground(*item, -1, colours.background);
      else if (item->itemAction & ODA_DRAWENTIRE) DrawTradeTickerItem(*item, -2);
      return 1;
    }
    case WM_DESTROY:
      if (s.window == dialog) s.window = s.list = 0;
      return 0;
    default:
      return 0;
  }
}
