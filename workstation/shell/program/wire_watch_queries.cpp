/*
 * Reads the watch query settings at once, then installs callbacks that supply the trading date,
 * exchange time and index value on demand. The callbacks also carry the market session and auction
 * details onward.
 */
#include "workstation/shell/program/wire_watch_queries.h"

#include "workstation/auctions/auction_market.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_replies.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/save_file_chooser.h"

void WireWatchQueries() {
  ReadWatchQuerySettings();
  RowActionHooks& rows = RowActions();
  // Asking for the date also sets the save file chooser's date. Session years count from 1900, so
  // 124 becomes 2024.
  rows.tradingDate = [] {
    const SessionState& s = Session();
    SetSaveFileTradingDate(s.day, s.month, 1900 + s.year);
    return std::array<int, 3>{s.day, s.month, 1900 + s.year};
  };
  rows.exchangeClock = [] {
    const BroadcastState& b = Broadcast();
    const BroadcastTime t = ExchangeClock(LocalBroadcastTime(b), b.offset);
    return std::pair<int, int>{t.hour, t.minute};
  };
  rows.morvalIndex = [] { return Broadcast().latestIndexValue; };
  // Writes through the returned reference into the session's own state.
  WatchReplies().setMarketSession = [](int16_t session) { MarketSessionState() = session; };
  WatchQueries().hooks.showAuctionDetails = [](int32_t auctionIndex) { ShowAuctionDetails(auctionIndex); };
}
