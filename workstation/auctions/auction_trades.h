// The auction trade store (room in steps of 1000): the pages and notices
// stored, the sort by column, and the trade view's texts and CSV lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "workstation/auctions/offers_table.h"

struct AuctionTradeStore {
  std::vector<AuctionTradeRecord> records;  // the prepared ones; `count` of them stored
  int32_t AuctionTradeCount = 0;  // the stored trades, and the next free record
  int32_t lastPrepared = -1;
  bool downloaded = false;  // the first download was asked for
  size_t memoryLimit = SIZE_MAX;
};
AuctionTradeStore& AuctionTrades();

// Empties the store and prepares records 0 to 999 (false: no room).
bool AllocAuctionTradeStore(AuctionTradeStore& s);
// Prepares 1000 records from `first` on; returns first + 999.
int32_t InitAuctionTradeRecords(AuctionTradeStore& s, int32_t first);
// 1000 records more (false: no room, "AucMemtrades Data : Memory Expansion Failure").
bool GrowAuctionTradeStore(AuctionTradeStore& s);
inline constexpr const char* kAuctionTradesExpansionFailure = "AucMemtrades Data : Memory Expansion Failure";
// Stores the entries of a 10020 page or a 10521/10522 notice (`length` bytes
// received); `scripId` names a scrip code's id in the scrip master. Returns
// the number of entries stored and counted.
int StoreAuctionTradeEntries(AuctionTradeStore& s, const uint8_t* page, size_t length,
                             const std::function<std::string(int32_t)>& scripId);
// Sorts the stored records by a column (8, the notice number, does not sort).
void SortAuctionTrades(AuctionTradeStore& s, int column, bool ascending);
// The list's text of column `column` of a record.
std::string AuctionTradeCell(const AuctionTradeRecord& r, int column);
std::string AuctionTradeCsvHeader();
std::string AuctionTradeCsvLine(const AuctionTradeRecord& r);
// "AUC%04ld%03ld%02d%02d%02d.CSV".
std::string AuctionTradeCsvName(int32_t member, int32_t trader, int day, int month, int year);
