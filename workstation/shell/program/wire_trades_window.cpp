#include "workstation/shell/program/wire_trades_window.h"

#include <cstddef>

#include "platform/window/inspect.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_stand_ins.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/ticker/trade_ticker_strip.h"
#include "workstation/trades/window/trades_window.h"

namespace {

// The main window's position timer (24014) compares the book's count with the one it last refreshed for.
void NoteBookCount() { Frame().tradeCount = TradeCount(); }

}  // namespace

void WireTradesWindow() {
  TradesWindow().profiles = &Frame().loading.profiles;
  TradeTickerStrip().profiles = &Frame().loading.profiles;

  TradesHooks& hooks = Trades().hooks;
  hooks.insertTradeRow = [](int32_t tradeIndex) {
    InsertTradeRow(tradeIndex);
    NoteBookCount();
  };
  hooks.refillTradeList = [] {
    RefillTradeRows();
    NoteBookCount();
  };
  hooks.refreshTickerStrip = RefreshTradeTickerStrip;
  Frame().parts.tradeBookCount = [] { return TradeCount(); };
  // The strip's lines are drawn, not held as item texts: the dump names them.
  platform::AddInspectSection("trades ticker strip", TradeTickerShownTexts);

  Rectification().repaintTradeRow = RepaintTradeRow;
  HostLink().hooks.applyRectification = [](const uint8_t* message) {
    // An administrator's notices belong to the admin trades view.
    if (Trades().services.isAdministrator && Trades().services.isAdministrator()) return;
    ApplyRectificationReply({reinterpret_cast<const std::byte*>(message), kRectificationPageSize}, 0);
  };

  SetChildWindowCreator("TRADESINFO", [](platform::Hwnd mainWindow) {
    const platform::Hwnd window = CreateTradesInfoWindow(mainWindow);
    // The trades window itself drains the paint queue and takes the hand-backs from now on.
    if (window) TradePipeline().paintReceiver = window;
    return window;
  });
  SetChildWindowCreator("TRDTIC", [](platform::Hwnd mainWindow) {
    return CreateTradeTickerWindow(mainWindow, ChildWindow("TICKERWIN"));
  });
}
