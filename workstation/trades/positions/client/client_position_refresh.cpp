/*
 * Keeps the client-wise window and the details window in step with the trade book, in two ways. A
 * trade being booked is added in place to the stores whose window is open. A trade that changed
 * its client leads to a rebuild from the book, because the adding routines have no way to take an
 * amount back out of the old client's row. The rebuild takes the position mutex itself, while the
 * feed relies on its caller holding it.
 */
#include "workstation/trades/positions/client/client_position_refresh.h"

#include <cstdio>

#include "platform/kernel/named_mutex.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/paint.h"
#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/positions/client/client_details_window.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/client/client_position_window.h"

// Spread trades are dropped first because the rebuilds leave them out too; otherwise fed and
// rebuilt rows would differ.
void FeedTradeToClientWindows(const TradeRecord& t) {
  if (IsSpreadTrade(t.TradeFlags)) return;
  const ClientPositionWindowState& w = ClientPositionWindow();
  ClientPositionsState& s = ClientPositions();
  if (w.window && s.clientWise.allocated) AddTradeToClientPositions(t);
  if (w.details && t.Kind != 'O' && t.Kind != 'I' && TradeText(t.ClientId) == s.selected.clientId)
    AddTradeToScripPositions(t);
}

void RefreshPositionWindows(int32_t tradeIndex) { RefreshPositionWindows(tradeIndex, std::string()); }

void RefreshPositionWindows(int32_t tradeIndex, const std::string& oldClientId) {
  ClientPositionWindowState& w = ClientPositionWindow();
  platform::MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", [&](const platform::GuardFailure& f) {
    w.services.showBox(w.services.mainWindow(), f.text, f.caption, platform::MB_OK);
  });
  const TradeRecord* t = Trades().book.At(tradeIndex);
  // A slot at or past the count is not booked yet, so it is refused even when the book has a
  // record there.
  if (!t || tradeIndex >= Trades().tradeCount.load() || t->Kind == 'O') return;
  ClientPositionsState& s = ClientPositions();
  if (w.window) {
    s.clientWise.Release();
    RebuildClientSide();
    FillClientPositionList(true);
  }
  const std::string tradeClient(TradeText(t->ClientId));
  if (!w.details || (s.selected.clientId != tradeClient && (oldClientId.empty() || s.selected.clientId != oldClientId)))
    return;
  RebuildScripSide();
  ProfitTotals sums;
  for (int32_t r = 0; r < s.scripWise.Count(); ++r) {
    const ScripWiseNetPosRecord& row = *s.scripWise.At(r);
    sums.net += row.NetProfit;
    sums.realised += row.RealisedProfit;
    sums.unrealised += row.UnrealisedProfit;
  }
  // The client's row after the rebuild: the same id and client type.
  s.selected.row = -1;
  for (int32_t r = 0; r < s.clientWise.Count(); ++r) {
    ClientWiseNetPosRecord& row = *s.clientWise.At(r);
    if (TradeText(row.ClientId) != s.selected.clientId ||
        (!IsAdministratorLogon() && ClientTypeNameOf(row.ClientType) != ClientTypeNameOf(s.selected.clientType)))
      continue;
    s.selected.row = r;
    // The grand totals move by the new figure less the old one, so this must run before the row is
    // overwritten: with a total of 500 and a row going from 120 to 150, the total becomes 530.
    s.grandTotals.net += sums.net - row.NetProfit;
    s.grandTotals.realised += sums.realised - row.RealisedProfit;
    s.grandTotals.unrealised += sums.unrealised - row.UnrealisedProfit;
    row.NetProfit = sums.net;
    row.RealisedProfit = sums.realised;
    row.UnrealisedProfit = sums.unrealised;
    break;
  }
  s.detailsTotals = sums;
  RefillClientDetailsList(w.details);
  ShowGrandTotals();
  char text[64];
  std::snprintf(text, sizeof text, "%10.0f", sums.realised);
  platform::SetDlgItemText(w.details, kDetailsRealisedField, text);
  std::snprintf(text, sizeof text, "%10.0f", sums.unrealised);
  platform::SetDlgItemText(w.details, kDetailsUnrealisedField, text);
}
