/*
 * Holds the decisions behind a market picture as functions that keep no state of their own: the
 * caller passes in the query state, records or mark. A request is first checked against the
 * segment's connection and the query state. For a scrip detail reply, the entry count bounds the
 * indices, an entry's code identifies its scrip, and the entry is then copied into that scrip's
 * two records. Tick direction and price-move mark are worked out from prices passed in.
 */
#include "workstation/market/details/market_picture_rules.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"

namespace {

// A field that would run past the end reads as 0, so a short reply cannot cause a read beyond its
// bytes.
int32_t I32(std::span<const uint8_t> bytes, size_t at) {
  return at + 4 <= bytes.size() ? static_cast<int32_t>(protocol::LoadLe32(bytes.data() + at)) : 0;
}

}  // namespace

bool MarketPictureSegmentOff(char segment, bool equityDerivativesConnected, bool currencyConnected) {
  if (segment == 'X') return !currencyConnected;
  if (segment == 'C' || segment == 'P' || segment == 'F') return !equityDerivativesConnected;
  return false;
}

PictureRequestAction DecideMarketPictureRequest(const MarketPictureQueryState& state, int32_t index, bool pictured) {
  if (index < 0) return PictureRequestAction::kNothing;
  if (pictured || state.outstanding || state.guard) return PictureRequestAction::kShowLocal;
  return PictureRequestAction::kSend;
}

char PictureTickDirection(DetailsWindowKind window, bool scripDetailReply, int32_t lastTraded,
                          int32_t previousLastTraded, int32_t referenceClose, int32_t trades, char current) {
  // A previous price of 0 means there is nothing to compare with yet, so the direction stays.
  if (previousLastTraded == 0) return current;
  const bool needsTrades = window != DetailsWindowKind::kSmallFont &&
                           !(window == DetailsWindowKind::kLargeFont && scripDetailReply);
  if (needsTrades && trades <= 0) return current;
  // With last 10050, previous 10000 and close 10100, the large-font window's scrip detail reply
  // gives 'U', while the small-font window gives 'D'. Equal prices keep the current direction.
  const int32_t against =
      window == DetailsWindowKind::kLargeFont && scripDetailReply ? previousLastTraded : referenceClose;
  if (lastTraded < against) return 'D';
  if (lastTraded > against) return 'U';
  return current;
}

size_t ScripDetailReplyEntries(std::span<const uint8_t> reply) {
  // Must come before the subtraction below, which is unsigned and would wrap to a huge count for a
  // reply shorter than its header.
  if (reply.size() < kScripDetailEntryOffset) return 0;
  const auto count = static_cast<int16_t>(protocol::LoadLe16(reply.data() + 6));
  if (count <= 0) return 0;
  // Division drops a partly received entry: 300 bytes hold (300 - 12) / 144 = 2 entries, even if
  // the count says 5.
  const size_t whole = (reply.size() - kScripDetailEntryOffset) / kScripDetailEntryLength;
  return std::min({static_cast<size_t>(count), kScripDetailEntries, whole});
}

int32_t ScripDetailEntryCode(std::span<const uint8_t> reply, size_t entry) {
  return I32(reply, kScripDetailEntryOffset + entry * kScripDetailEntryLength);
}

void ApplyScripDetailEntry(std::span<const uint8_t> reply, size_t entry, TouchlineRecord& t, ScripDetailRecord& d) {
  const size_t at = kScripDetailEntryOffset + entry * kScripDetailEntryLength;
  // A truncated entry leaves both records untouched rather than half updated.
  if (at + sizeof(ScripDetailEntry) > reply.size()) return;
  ScripDetailEntry e;
  std::memcpy(&e, reply.data() + at, sizeof e);
  t.Open = int32_t(e.open);
  t.Close = int32_t(e.previousClose);
  t.High = int32_t(e.high);
  t.Low = int32_t(e.low);
  d.NumberOfTrades = int32_t(e.trades);
  t.Volume = int32_t(e.volume);
  t.TradedValue = int32_t(e.value);
  t.LastTradedQty = int32_t(e.lastTradedQty);
  // The old price has to be saved before the new one overwrites it; applying the same entry twice
  // therefore makes both prices equal.
  const int32_t previous = t.LastTradedPrice;
  t.PrevLastTradedPrice = previous;
  t.LastTradedPrice = int32_t(e.lastTradedPrice);
  t.TotalBuyQty = int32_t(e.totalBuyQty);
  t.TotalSellQty = int32_t(e.totalSellQty);
  t.ValueUnit = static_cast<char>(e.valueUnit);
  t.FeedFlagA = static_cast<char>(e.flagA);
  t.FeedFlagB = static_cast<char>(e.flagB);
  t.LowerCircuit = int32_t(e.lowerCircuit);
  t.UpperCircuit = int32_t(e.upperCircuit);
  t.WeightedAvgPrice = int32_t(e.weightedAverage);
  for (size_t level = 0; level < 5; ++level) {
    const ScripDetailEntry::Level l = e.levels[level];
    d.Depth[level].BuyRate = int32_t(l.buyPrice);
    d.Depth[level].BuyQty = int32_t(l.buyQty);
    d.Depth[level].SellRate = int32_t(l.sellPrice);
    d.Depth[level].SellQty = int32_t(l.sellQty);
  }
  const DepthLevel best = d.Depth[0];
  t.BestBuyRate = best.BuyRate;
  t.BestBuyQty = best.BuyQty;
  t.BestSellRate = best.SellRate;
  t.BestSellQty = best.SellQty;
}

PriceMoveMark NextPriceMoveMark(const PriceMoveMark& mark, int32_t lastTraded, int32_t raisedHalfPercent,
                                int32_t loweredHalfPercent) {
  PriceMoveMark next = mark;
  if (mark.state == -1) {
    // The mark stores lower before upper, the reverse of the parameter order.
    next = {1, lastTraded, loweredHalfPercent, raisedHalfPercent};
    return next;
  }
  // The band's edges count as inside: with 9950 to 10050, a price of 9950 gives 2 and 9949 gives
  // 1. The band itself stays as first set, so a price that returns gives 2 again.
  next.state = lastTraded < mark.lower || lastTraded > mark.upper ? 1 : 2;
  return next;
}
