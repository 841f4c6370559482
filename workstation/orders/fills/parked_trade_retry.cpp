/*
 * Walks the parked confirmations by index, copies out each one whose entries all match an order in
 * the order table, passes the copy on and then removes the record.
 */
#include "workstation/orders/fills/parked_trade_retry.h"

#include <algorithm>

#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fills/trade_fills.h"
#include "workstation/trades/book/unprocessed_trades.h"

namespace {
bool AllOrdersKnown(const protocol::TradeConfirmMessage& m) {
  // With a count of zero or less the loop never runs, and the message passes as all known.
  const int32_t n = std::clamp<int32_t>(int32_t(m.count), 0, int32_t(protocol::kTradeConfirmCapacity));
  for (int32_t k = 0; k < n; ++k)
    if (FindOrderIndex(m.entries[k].scripCode, m.entries[k].exchangeOrderId) == -1) return false;
  return true;
}
}  // namespace

void RetryParkedTrades() {
  // Without the trades window's hand-back a removed record would be lost: they stay parked.
  if (!Fills().hooks.handBackParkedTrade.Available()) return;
  for (int32_t i = 0; i < UnprocessedTradeCount();) {
    bool waitFailed = false;
    const auto copy = CopyParkedTradeIf(i, kParkedTradeWait, AllOrdersKnown, waitFailed);
    if (waitFailed) return;
    if (!copy) {
      ++i;
      continue;
    }
    // The index stays where it is after a removal, so whichever record then sits at i is examined
    // next.
    Fills().hooks.handBackParkedTrade(*copy);
    RemoveUnprocessedTrade(i);
  }
}
