// The feed's packets: which stored admin trades go to the back office (the
// start time, the derivative and currency boxes, a known scrip), each as a
// 148-byte TradeFeedRecord, six to a packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/trade_feed.h"
#include "workstation/trades/pipeline/other_bookings.h"

// What a record takes from the scrip master.
struct TradeFeedScrip {
  std::string scripId, isin, group;
  char instrumentType = 'E';  // 'P', 'C', 'F' derivatives; 'X' currency
  char currencyKind = ' ';    // a currency contract's 'P', 'C' or 'F'
};

struct TradeFeedFilter {
  int startSeconds = 0;  // trades at or after this time of day go
  bool derivatives = false;
  bool currency = false;
};

// What a record takes from the workstation.
struct TradeFeedContext {
  bool fullReserve = false;      // ADMINFILESETTING 'Y': the deal code goes
  int32_t settlementSecond = 0;  // the number after '/' in the current settlement
};

// The scrip of a store record (its scrip master index resolved and cached in
// the record): false when the scrip is not in the scrip master.
using TradeFeedScripLookup = std::function<bool(AdminTradeRecord& trade, TradeFeedScrip& scrip)>;

// The trade time's seconds of the day ("YYYY-MM-DD:hh:mm:ss"), or -1 when it does not read.
int TradeFeedSecondsOfDay(const AdminTradeRecord& trade);
// Whether a trade of a known scrip goes (an unreadable time does not).
bool TradeFeedPasses(const AdminTradeRecord& trade, const TradeFeedScrip& scrip, const TradeFeedFilter& filter);
protocol::TradeFeedRecord MakeTradeFeedRecord(const AdminTradeRecord& trade, const TradeFeedScrip& scrip,
                                              const TradeFeedContext& context);

// One packet built from the store from `next` on: up to six passing trades,
// the trades looked at counted as fed or passed over.
struct TradeFeedBatch {
  protocol::TradeFeedPacket packet{};
  size_t fed = 0;
  size_t passedOver = 0;
  size_t Taken() const { return fed + passedOver; }
};
TradeFeedBatch BuildTradeFeedPacket(std::vector<AdminTradeRecord>& store, size_t next, const TradeFeedFilter& filter,
                                    const TradeFeedContext& context, const TradeFeedScripLookup& lookup);
