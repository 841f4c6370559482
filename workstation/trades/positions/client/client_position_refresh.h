// The client-wise windows' share of the trade booking and of a rectification:
// the feed of one trade being booked, and the rebuild after a trade changed
// its client id or client type.
#pragma once

#include <cstdint>
#include <string>

#include "workstation/trades/book/trade_record.h"

// Called under MutexToNetPosData for the trade at the book's count: the
// client-wise rows when the window has its store, the details rows when the
// details window shows the trade's client.
void FeedTradeToClientWindows(const TradeRecord& trade);

// After trade `tradeIndex` of the book changed its client: the client-wise
// list rebuilt, and the details window when it shows that client (or
// `oldClientId`, the client the trade left).
void RefreshPositionWindows(int32_t tradeIndex);
void RefreshPositionWindows(int32_t tradeIndex, const std::string& oldClientId);
