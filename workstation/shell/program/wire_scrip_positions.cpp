/*
 * Feeds trades into the rows of the net position details, makes that window known by name and
 * supplies the log-on figures for its save. A trade changes the rows at once on the caller's
 * thread, while the window learns of it later from a posted message that carries the row number.
 */
#include "workstation/shell/program/wire_scrip_positions.h"

#include <ctime>

#include "ipc/private_messages.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/ui_state.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/scrip/np_details_store.h"
#include "workstation/trades/positions/scrip/np_details_window.h"
#include "workstation/trades/positions/scrip/scrip_position_window.h"

namespace {

// Under MutexToNetPosData (the booking's): the details rows take the trade,
// and the window lists and redraws the row when it gets to it.
void FeedTradeToNpDetails(const TradeRecord& trade) {
  const platform::Hwnd details = NpDetailsWindow().window;
  if (details == 0 || !TradeBelongsToNpDetails(trade)) return;
  const int32_t row = AddTradeToNpDetails(trade);
  // The message is posted, not sent, because the caller holds the mutex: a send would make the
  // booking wait for the window's thread, and the two would block each other if that thread wanted
  // the same mutex. A negative row is not announced.
  const TradesServices& services = Trades().services;
  if (row >= 0 && services.postMessage) services.postMessage(details, ipc::AM_NPDETAILS_ROW, 0, platform::LParam(row));
}

// Serves both opening and closing: a real handle adds or replaces the entry under the window's
// name, and handle 0 removes it, doing nothing when the name is not there.
void AnnounceNpDetails(platform::Hwnd window) {
  RegisterReceiver(kNpDetailsName, window);
  auto& children = Frame().children;
  if (window != 0) children[std::string(kNpDetailsName)] = window;
  else if (auto it = children.find(kNpDetailsName); it != children.end()) children.erase(it);
}

ScripClientwiseHeader LogonHeader() {
  ScripClientwiseHeader h;
  h.memberId = HostLink().memberId;
  h.traderId = HostLink().traderId;
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  // The C library counts months from 0 and years from 1900, so March, with tm_mon 2, becomes 3 and
  // a tm_year of 124 becomes 24.
  h.day = day.tm_mday;
  h.month = day.tm_mon + 1;
  h.year = day.tm_year % 100;
  // The date comes from the computer's clock but the time from the last exchange time received, so
  // the two need not belong to the same moment.
  const ExchangeTime& clock = WorkstationUi().lastExchangeTime;
  h.hour = clock.hours;
  h.minute = clock.minutes;
  h.second = clock.seconds;
  return h;
}

}  // namespace

void WireScripPositions() {
  Trades().hooks.addTradeToNpDetails = FeedTradeToNpDetails;
  NpDetailsWindowState& details = NpDetailsWindow();
  details.announce = AnnounceNpDetails;
  details.logonHeader = LogonHeader;
  // After the client-wise windows' refresh (wired before this).
  auto& refresh = Rectification().refreshPositionWindows;
  refresh = [earlier = refresh.function()](int32_t tradeIndex, std::string_view oldClientId) {
    if (earlier) earlier(tradeIndex, oldClientId);
    RefreshNpDetailsAfterTradeChange(tradeIndex);
  };
  SetChildWindowCreator("MPOSITION", CreateScripPositionWindow);
}
