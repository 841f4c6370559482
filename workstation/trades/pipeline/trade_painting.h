// The trades window's half of a confirmation (on the window thread): each
// paint record taken from PUQ has its trades applied to the net positions,
// filled into their orders, added to the traded net value, shown at the top
// of the trades list and as a ticker line. Also the booking of a parked
// confirmation the order books hand back (AM_RETRY_PARKED_TRADE, 1131).
#pragma once

#include <cstdint>

#include "ipc/ums_queue.h"
#include "platform/kernel/message.h"
#include "protocol/trade_confirm.h"

// Every record waiting in PUQ, oldest first; the number painted.
int DrainPaintQueue();
// Under MutexToTradePrcs (the book's rebuild): PUQ and the record the trade
// thread still holds, until none is left, so every booked trade is painted
// before the book's records move.
void PaintEveryBookedRecord();
// One paint record, holding MutexToTrdExpand for the whole record.
void PaintConfirmedTrades(const ipc::PaintQueueEntry& record);

// The hand-back: under MutexToTradePrcs, forwarded to the message screen when
// wParam is 0, orders resolved (re-parked when one is still unknown) and booked.
void HandleRetriedTrade(const protocol::TradeConfirmMessage& parked, platform::WParam wParam);
// Fills `orders`; 1 when every entry is resolved.
int ResolveParkedTradeOrders(const protocol::TradeConfirmMessage& parked, int32_t (&orders)[10]);
void BookRetriedTrades(const protocol::TradeConfirmMessage& parked, const int32_t (&orders)[10]);
