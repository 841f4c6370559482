/*
 * Chooses the stored trades that go to the back office and lays them out as wire records.
 * BuildTradeFeedPacket walks the store from a given index, asks the lookup for each trade's scrip,
 * filters with TradeFeedPasses and fills records through MakeTradeFeedRecord. It keeps no position
 * of its own: the caller moves on by the counts in the returned batch.
 */
#include "workstation/admin/tradefeed/trade_feed_packets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "workstation/market/client_types.h"

namespace {

// Clears the whole field first and copies at most N - 1 characters, so the text ends in a zero and
// no stale bytes go out. `most` cuts shorter still.
template <size_t N>
void CopyText(char (&to)[N], std::string_view text, size_t most = N - 1) {
  std::memset(to, 0, N);
  std::memcpy(to, text.data(), std::min({text.size(), most, N - 1}));
}

// A field filled to its last byte has no terminator, so the length is bounded by N.
template <size_t N>
std::string_view Text(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

int TwoDigits(std::string_view text, size_t at) {
  if (at + 2 > text.size()) return -1;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

bool IsDerivativeKind(char kind) { return kind == 'P' || kind == 'C' || kind == 'F'; }

}  // namespace

int TradeFeedSecondsOfDay(const AdminTradeRecord& trade) {
  const std::string_view time = Text(trade.tradeTime);
  // In "2026-12-15:09:30:05" the pairs stand at 11, 14 and 17 and give 9, 30 and 5, so 34,205
  // seconds. A shorter text yields -1.
  const int hour = TwoDigits(time, 11), minute = TwoDigits(time, 14), second = TwoDigits(time, 17);
  if (hour < 0 || minute < 0 || second < 0 || hour > 23 || minute > 59 || second > 59) return -1;
  return (hour * 60 + minute) * 60 + second;
}

bool TradeFeedPasses(const AdminTradeRecord& trade, const TradeFeedScrip& scrip, const TradeFeedFilter& filter) {
  const int seconds = TradeFeedSecondsOfDay(trade);
  if (seconds < 0 || seconds < filter.startSeconds) return false;
  if (!filter.derivatives && IsDerivativeKind(scrip.instrumentType)) return false;
  // Currency contracts answer to their own box: an 'X' of kind 'F' is held back here even with the
  // derivatives box checked.
  if (!filter.currency && scrip.instrumentType == 'X' && IsDerivativeKind(scrip.currencyKind)) return false;
  return true;
}

protocol::TradeFeedRecord MakeTradeFeedRecord(const AdminTradeRecord& trade, const TradeFeedScrip& scrip,
                                              const TradeFeedContext& context) {
  protocol::TradeFeedRecord r{};
  r.traderId = trade.traderId;
  r.scripCode = trade.scripCode;
  CopyText(r.scripId, scrip.scripId, 11);
  r.tradeId = int32_t(trade.tradeNumber);
  r.rate = trade.rate;
  r.quantity = trade.quantity;
  const int32_t pending = trade.pendingQuantity;
  const bool hasPending = pending > 0;
  r.pendingQuantity = hasPending ? pending : 0;
  r.dealCode = hasPending && context.fullReserve ? int32_t(trade.dealCode) : 0;
  const std::string_view time = Text(trade.tradeTime);
  // A readable time proves the text has at least 19 characters; substr(11) would throw on one
  // shorter than 11.
  if (TradeFeedSecondsOfDay(trade) >= 0) CopyText(r.tradeTime, time.substr(11, 8));
  if (time.size() >= 10) {
    char date[11];
    // Turns "2026-12-15" into "15:12:2026", ten characters and the terminator.
    std::snprintf(date, sizeof date, "%.2s:%.2s:%.4s", time.data() + 8, time.data() + 5, time.data());
    CopyText(r.tradeDate, date);
  }
  CopyText(r.orderTimeStamp, Text(trade.orderTimeStamp));
  CopyText(r.clientId, Text(trade.clientId));
  r.side = trade.side;
  r.transactionType = trade.kind;
  r.orderId = trade.exchangeOrderId;
  CopyText(r.clientTypeName, GetClientTypeName(int16_t(trade.clientTypeCode)));
  CopyText(r.isin, scrip.isin);
  r.settlementNumber = int32_t(trade.settlementNumber);
  CopyText(r.scripGroup, scrip.group, 2);
  r.settlementSecond = context.settlementSecond;
  r.locationId = trade.locationId;
  return r;
}

TradeFeedBatch BuildTradeFeedPacket(std::vector<AdminTradeRecord>& store, size_t next, const TradeFeedFilter& filter,
                                    const TradeFeedContext& context, const TradeFeedScripLookup& lookup) {
  TradeFeedBatch batch;
  batch.packet.length = protocol::kTradeFeedPacketLength;
  for (size_t i = next; i < store.size() && batch.fed < protocol::kTradeFeedRecordsPerPacket; ++i) {
    AdminTradeRecord& trade = store[i];
    TradeFeedScrip scrip;
    // Passed-over trades are counted as well, so that the caller's next index moves beyond them
    // and they are not looked at again.
    if (!lookup(trade, scrip) || !TradeFeedPasses(trade, scrip, filter)) {
      ++batch.passedOver;
      continue;
    }
    batch.packet.records[batch.fed] = MakeTradeFeedRecord(trade, scrip, context);
    ++batch.fed;
  }
  batch.packet.count = uint32_t(batch.fed);
  return batch;
}
