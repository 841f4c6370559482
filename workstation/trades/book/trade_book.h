// The trade book's operations: allocation and growth in steps of 1,000
// records, the record being booked (the one at the trade count), its
// committing, the duplicate test and the rebuild after the start-of-day
// trade download.
#pragma once

#include <cstdint>
#include <string_view>

#include "workstation/trades/book/trades_state.h"

// The first block (1,000 free records); 1, or 0 after its box.
int AllocTradeBook();
// Puts records start .. start + 999 into the free state; returns start + 999.
int32_t InitTradeRecords(int32_t start);
// Adds 1,000 records under MutexToTrdExpand; 1, or 0 after its box (nothing moved, nothing added).
int ExpandTradeBook();

// The record at `index` (below the capacity), else nullptr. Its address holds for the run.
TradeRecord* TradeAt(int32_t index);
int32_t TradeCount();
// The record being booked (at the count), or nullptr when a growth failed
// and the book is full: then nothing may be booked.
TradeRecord* TradeBeingBooked();
// Counts the record at the count: indexes its key, moves the count and grows
// the book (after the client trade store) when the count passed the last index.
void CommitBookedTrade();

// 1 when the book holds a trade with this scrip id, trade number and side.
int IsTradeBooked(std::string_view scripId, uint32_t tradeNumber, char side);

// After the trade download, under MutexToTradePrcs: one record per scrip id,
// trade number and side (the last of each run in sorted order), the trades
// list refilled, the net positions rebuilt, no slips for the downloaded trades.
void RebuildTradeBook();

// Orders of records: scrip id, trade number, side / scrip id, order id.
int CompareTradeBookRow(const TradeRecord& left, const TradeRecord& right);
int CompareTradeByScripOrder(const TradeRecord& left, const TradeRecord& right);
