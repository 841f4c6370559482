/*
 * Ties orders and trades to basket records by scrip code and exchange order id, and marks them
 * 'B'. The two passes over whole tables refresh the key index first; MarkBasketOrder and
 * IsBasketOrder do not, so their callers must have it current.
 */
#include "workstation/orderkinds/basket/basket_marks.h"

#include "workstation/market/scrip_lookups.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/trades/book/trade_book.h"

void MarkBasketTrades() {
  RefreshBasketKeyIndex();
  const auto& master = ScripMaster().scripMaster;
  for (int32_t t = 0; t < TradeCount(); ++t) {
    TradeRecord* trade = TradeAt(t);
    if (trade->OrderId == 0) continue;
    // A trade names its scrip by id text, while the records are keyed by scrip code, so the code
    // is first looked up in the scrip master.
    const int32_t scrip = FindScripById(TradeText(trade->ScripId));
    if (scrip < 0 || size_t(scrip) >= master.size()) continue;
    if (FindBasketRecord(master[size_t(scrip)].ScripCode, trade->OrderId) >= 0) trade->Kind = 'B';
  }
}

void MarkBasketOrder(int32_t orderIndex) {
  OrderRecord* order = OrderAt(orderIndex);
  // An order without an exchange order id has no key to match yet.
  if (!order || order->ExchangeOrderId == 0) return;
  const int32_t found = FindBasketRecord(order->ScripCode, order->ExchangeOrderId);
  BasketOrderRecord* r = BasketRecordAt(found);
  if (!r) return;
  order->OrderType = 'B';
  r->Status = kBasketAccepted;
  r->OrderIndex = orderIndex;
  CopyBasketText(r->ClientId, BasketText(order->ClientId));
}

void MarkBasketOrders() {
  RefreshBasketKeyIndex();
  const int32_t size = OrderTableSize();
  for (int32_t i = 0; i < size; ++i) MarkBasketOrder(i);
}

bool IsBasketOrder(int32_t scripCode, int64_t exchangeOrderId) {
  return exchangeOrderId != 0 && FindBasketRecord(scripCode, exchangeOrderId) >= 0;
}

void MoveBasketOrderToKilled(int32_t orderIndex) {
  const OrderRecord* order = OrderAt(orderIndex);
  if (!order) return;
  BasketStoreState& s = BasketStore();
  for (int32_t i = 0; i < s.count; ++i) {
    BasketOrderRecord& r = s.records[size_t(i)];
    // The key alone is not enough: the record must also point to this very order in the table.
    if (r.ExchangeOrderId != order->ExchangeOrderId || r.ScripCode != order->ScripCode || r.OrderIndex != orderIndex)
      continue;
    r.Status = kBasketKilled;
    CopyToKilledBasketOrders(i);
    return;
  }
}
