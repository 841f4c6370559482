/*
 * Connects the market information windows (scrip details, buy-back orders and scrip statistics) to
 * the watch, the broadcast and the order windows. Requests for a market picture from several
 * windows all run through ShowPicture, and the replies come back through the watch query hooks,
 * which refresh the details and any fast order entry on the same scrip. Live market data takes a
 * cheaper path: it only marks an entry in the frame's repaint table. The broadcast hook is chained
 * onto the one already installed, so the order of wiring matters there.
 */
#include "workstation/shell/program/wire_market_info.h"

#include <utility>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/broadcast/series_yield.h"
#include "workstation/market/buyback/buy_back_window.h"
#include "workstation/market/details/details_window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/statistics/scrip_stats_window.h"
#include "workstation/market/watch/list_interaction.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_replies.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/pending/pending_rows.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/trades/book/net_positions.h"

namespace {

// Fixes the second argument, so that one function fits each hook that knows only a scrip index.
void ShowPicture(int32_t index) { RequestMarketPicture(index, 0); }

// The scrip the current details window shows while it is up; -1 hidden.
int32_t ShownDetailsScrip() {
  // A hidden window answers like a missing one, which lets the broadcast code pass over records
  // for a scrip nobody can see.
  const platform::Hwnd w = CurrentDetailsWindow();
  return w && platform::IsWindowVisible(w) ? DetailsWindows().shownScrip : -1;
}

void SetDetailsText(int control, std::string_view text) {
  // The text is dropped when no details window exists; a hidden one is still updated.
  if (const platform::Hwnd w = CurrentDetailsWindow()) platform::SetDlgItemText(w, control, text);
}

void WireScripDetails() {
  DetailsHooks& details = DetailsWindows().hooks;
  details.refreshDependants = RefreshWindowsShowingScrip;
  details.netPosition = [](int32_t index) {
    DetailsNetPosition net;
    // A scrip without a net position returns the structure as it was initialised.
    if (const NetPositionEntry* entry = NetPositionOf(index)) {
      net.buyQty = entry->BuyQty;
      net.buyValue = entry->BuyValue;
      net.sellQty = entry->SellQty;
      net.sellValue = entry->SellValue;
    }
    return net;
  };
  details.textColour = [] { return static_cast<platform::ColorRef>(TouchlineColourOf(kForeground)); };
  details.riskMonitorExists = [] { return ChildWindow("LIMITMONITOR") != 0; };
  // The order entry's reference price when it shows the scrip (a code above
  // the reserved ones), else the fast order entry's title when that shows it.
  details.orderEntryReference = [](int32_t index) {
    const auto& master = ScripMaster().scripMaster;
    if (index < 0 || static_cast<size_t>(index) >= master.size()) return;
    // The index was checked above, so this read is in range. The code must be above 100 for a
    // reference price: 101 qualifies, 100 does not.
    const int32_t code = master[static_cast<size_t>(index)].ScripCode;
    constexpr int32_t kLowestScripCode = 100;
    const platform::Hwnd entry = OrderEntryWindow().window;
    if (entry && platform::IsWindowVisible(entry)) {
      int32_t shown = -1;
      // SendMessage returns only after the window has handled the message, so passing the address
      // of a local is sound. If the window does not answer, `shown` stays -1 and matches no valid
      // index.
      platform::SendMessage(entry, ipc::AM_GET_ENTRY_SCRIP, 0, reinterpret_cast<platform::LParam>(&shown));
      if (shown == index && code > kLowestScripCode) ShowOrderEntryReferencePrice(entry, code, 0);
      // A visible order entry ends the search even when it shows another scrip, so the fast order
      // entry is considered only when the order entry is missing or hidden.
      return;
    }
    const FastOrderEntryState& fast = FastOrderEntry();
    if (fast.FastOrderEntryWindow && platform::IsWindowVisible(fast.FastOrderEntryWindow) &&
        fast.FastOrderScripIndex == index)
      SetFastOrderEntryTitle(fast.FastOrderEntryWindow);
  };
  for (std::string_view name : {kClassicDetailsName, kLargeFontDetailsName, kSmallFontDetailsName})
    SetChildWindowCreator(name, [name](platform::Hwnd main) { return CreateScripDetailsWindow(main, name); });

  // The order windows, the pending book, the watch rows and the stop-loss book all open a picture
  // in the same way.
  OrderEntryWindow().hooks.requestMarketPicture = ShowPicture;
  FastOrderEntry().hooks.requestMarketPicture = ShowPicture;
  PendingLinks().openMarketPicture = ShowPicture;
  RowActions().openScripDetails = ShowPicture;
  StopLossBook().hooks.requestMarketPicture = ShowPicture;
  Watch().hooks.hideScripDetails = HideScripDetails;
  WatchQueries().hooks.refreshScripDetails = RefreshScripDetails;
  // After a picture: the fast order entry when it shows the scrip, the details' yield.
  WatchQueries().hooks.refreshOtherScripWindows = [](int32_t index) {
    const FastOrderEntryState& fast = FastOrderEntry();
    if (fast.FastOrderEntryWindow && platform::IsWindowVisible(fast.FastOrderEntryWindow) &&
        fast.FastOrderScripIndex == index)
      ShowFastOrderBestRates(index);
    // Runs for each picture, whether or not the fast order entry shows the scrip.
    UpdateDetailsYield(Broadcast(), index);
  };

  BroadcastWindowHooks& broadcast = Broadcast().hooks;
  broadcast.detailsScrip = ShownDetailsScrip;
  broadcast.setDetailsText = SetDetailsText;
  broadcast.refreshScripDetails = RefreshScripDetails;
  // A market-data record of the shown scrip marks the details' repaint
  // entry; timer 9401 refreshes them once a tick.
  auto scripWindows = broadcast.refreshScripWindows.function();
  // The earlier function was taken just above and is called first, so its windows are still
  // refreshed. It must be installed before this wiring: a later assignment would replace the whole
  // chain, and wiring twice would call it through two layers.
  broadcast.refreshScripWindows = [scripWindows](int32_t code, int32_t index, int32_t lastTradedPrice) {
    if (scripWindows) scripWindows(code, index, lastTradedPrice);
    FrameState::RepaintEntry& entry = Frame().repaintTable[FrameState::kScripDetailsRepaintEntry];
    // Only marked here, so many records within one tick cost a single repaint. A closed entry, or
    // one for another scrip, is left alone.
    if (entry.open == 1 && entry.scripIndex == index) entry.changed = '1';
  };
  details.setRepaintEntry = [](bool open, int32_t index) {
    // Writing the whole entry also clears the changed mark, so a mark left by the previous scrip
    // does not carry over to the new one.
    Frame().repaintTable[FrameState::kScripDetailsRepaintEntry] = {index, open ? 1 : 0, '0'};
  };
  Frame().parts.refreshScripDetails = RefreshScripDetails;
  Frame().parts.resizeDetailsPanes = ResizeDetailsPanes;

  ListInteractionHooks& list = ListInteraction();
  // Gives the scrip without looking at visibility, unlike ShownDetailsScrip.
  list.detailsScrip = [] { return DetailsWindows().shownScrip; };
  list.refreshScripDetails = RefreshScripDetails;
  list.enableDetailsControl = [](int id, bool enabled) {
    if (const platform::Hwnd w = CurrentDetailsWindow()) platform::EnableWindow(platform::GetDlgItem(w, id), enabled);
  };
  // A null pointer becomes an empty text, because a string_view cannot be built from null.
  list.setDetailsText = [](int id, const char* text) { SetDetailsText(id, text ? text : ""); };
}

}  // namespace

// The hooks of each window are set before its creator is registered, so a window made through the
// creator finds them in place.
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
    // The clock is derived from the local time and the broadcast's stored offset at each call, so
    // it keeps running between broadcasts.
    const BroadcastTime t = ExchangeClock(LocalBroadcastTime(b), b.offset);
    return std::pair<int, int>{t.hour, t.minute};
  };
  SetChildWindowCreator("SCRIPSTATS", CreateScripStatsWindow);

  WireScripDetails();
}
