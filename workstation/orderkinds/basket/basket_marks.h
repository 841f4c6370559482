// How orders and trades of basket orders get the kind 'B': the marks after a
// trade download (under MutexToTradePrcs, held by the caller), the one order
// made from trades while the executed quantities are rebuilt, the trade
// booking's question, and the IOC kill of a basket order. Every match is by
// (exchange order id, scrip code) through the store's key index.
#pragma once

#include <cstdint>

// Every trade of a basket order's scrip order: kind 'B'.
void MarkBasketTrades();
// Every order that a record names: type 'B'; the record status 1, with the
// order's index and client id.
void MarkBasketOrders();
void MarkBasketOrder(int32_t orderIndex);
// The trade booking's kind 'B'.
bool IsBasketOrder(int32_t scripCode, int64_t exchangeOrderId);
// The record of the order (same key and order index): status 84, its order copied to KilledBasketOrders.
void MoveBasketOrderToKilled(int32_t orderIndex);
