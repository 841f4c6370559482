// How trades change orders: one fill applied as it arrives, and the executed
// quantities and values of every order rebuilt from the whole trade book once
// the start-of-day downloads have ended (creating executed orders for the
// downloaded trades of orders this workstation does not hold).
#pragma once

#include <cstdint>
#include <functional>

#include "common/named_hook.h"
#include "protocol/trade_confirm.h"
#include "workstation/orders/book/order_record.h"
#include "workstation/trades/book/trade_record.h"

struct FillServices {
  // The start-of-day downloads have ended (the trade-number guard stops applying).
  NamedHook<bool()> logonDownloadsDone{"FillServices::logonDownloadsDone"};
  // The pending window's copy of the order selected for modification, nullptr none.
  NamedHook<OrderRecord*()> modifyCopy{"FillServices::modifyCopy"};
};

struct FillHooks {
  // A basket's order marked (executed orders created from downloaded trades).
  NamedHook<void(int32_t orderIndex)> markBasketOrder{"FillHooks::markBasketOrder"};
  // A parked confirmation whose orders are all known, handed to the trades window (1131, wParam 1).
  NamedHook<void(const protocol::TradeConfirmMessage& copy)> handBackParkedTrade{"FillHooks::handBackParkedTrade"};
};

struct FillState {
  FillServices services;
  FillHooks hooks;
};
FillState& Fills();
void ResetFills();

// Entry `entryIndex` of `message` applied to order `orderIndex`: the pending
// quantity left, 0 when the trade was ignored (an already applied trade number
// during the log-on downloads, an order or entry outside the tables).
int32_t ApplyTradeFill(int32_t orderIndex, int32_t entryIndex, const protocol::TradeConfirmMessage& message);

// Under MutexToTradePrcs, held by the caller: 1 done, 0 empty book or no memory.
int RebuildExecutedQuantities();

// A fully executed order for the run of trades whose last trade is `trade`,
// written into the order table's remembered free slot; 1.
int CreateExecutedOrderFromTrade(const TradeRecord& trade, int32_t quantitySum, double valueSum);

// The rate divisor of an order's scrip: 10000 for segment 'X', else 100.
double RateDivisorOfScrip(int32_t scripIndex);
