#include "workstation/shell/program/wire_market_info.h"

#include <utility>

#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/buyback/buy_back_window.h"
#include "workstation/market/statistics/scrip_stats_window.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

platform::Hwnd CurrentDetailsWindow() { return ReceiverWindow(HostLink().scripDetailsWindowInUse); }

}  // namespace

void WireMarketInfoWindows() {
  BuyBackHooks& buyBack = BuyBackWindow().hooks;
  buyBack.detailsWindow = CurrentDetailsWindow;
  buyBack.textColour = [] { return static_cast<platform::ColorRef>(TouchlineColourOf(kForeground)); };
  SetChildWindowCreator("BUYBACKORDS", CreateBuyBackWindow);

  ScripStatsHooks& stats = ScripStatsWindow().hooks;
  stats.detailsWindow = CurrentDetailsWindow;
  stats.tradingDate = [] { return Session().isoDate; };
  stats.exchangeTime = [] {
    const BroadcastState& b = Broadcast();
    const BroadcastTime t = ExchangeClock(LocalBroadcastTime(b), b.offset);
    return std::pair<int, int>{t.hour, t.minute};
  };
  SetChildWindowCreator("SCRIPSTATS", CreateScripStatsWindow);
}
