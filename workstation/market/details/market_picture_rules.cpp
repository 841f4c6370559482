#include "workstation/market/details/market_picture_rules.h"

#include <algorithm>

#include "protocol/byte_reader.h"

namespace {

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
  if (previousLastTraded == 0) return current;
  const bool needsTrades = window != DetailsWindowKind::kSmallFont &&
                           !(window == DetailsWindowKind::kLargeFont && scripDetailReply);
  if (needsTrades && trades <= 0) return current;
  const int32_t against =
      window == DetailsWindowKind::kLargeFont && scripDetailReply ? previousLastTraded : referenceClose;
  if (lastTraded < against) return 'D';
  if (lastTraded > against) return 'U';
  return current;
}

size_t ScripDetailReplyEntries(std::span<const uint8_t> reply) {
  if (reply.size() < kScripDetailEntryOffset) return 0;
  const auto count = static_cast<int16_t>(protocol::LoadLe16(reply.data() + 6));
  if (count <= 0) return 0;
  const size_t whole = (reply.size() - kScripDetailEntryOffset) / kScripDetailEntryLength;
  return std::min({static_cast<size_t>(count), kScripDetailEntries, whole});
}

int32_t ScripDetailEntryCode(std::span<const uint8_t> reply, size_t entry) {
  return I32(reply, kScripDetailEntryOffset + entry * kScripDetailEntryLength);
}

void ApplyScripDetailEntry(std::span<const uint8_t> reply, size_t entry, TouchlineRecord& t, ScripDetailRecord& d) {
  const size_t e = kScripDetailEntryOffset + entry * kScripDetailEntryLength;
  if (e + kScripDetailEntryLength > reply.size()) return;
  const uint8_t* b = reply.data();
  t.Open = I32(reply, e + 4);
  t.Close = I32(reply, e + 8);
  t.High = I32(reply, e + 12);
  t.Low = I32(reply, e + 16);
  d.NumberOfTrades = I32(reply, e + 20);
  t.Volume = I32(reply, e + 24);
  t.TradedValue = I32(reply, e + 28);
  t.LastTradedQty = I32(reply, e + 32);
  const int32_t previous = t.LastTradedPrice;
  t.PrevLastTradedPrice = previous;
  t.LastTradedPrice = I32(reply, e + 36);
  t.TotalBuyQty = I32(reply, e + 40);
  t.TotalSellQty = I32(reply, e + 44);
  t.ValueUnit = static_cast<char>(b[e + 48]);
  t.FeedFlagA = static_cast<char>(b[e + 49]);
  t.FeedFlagB = static_cast<char>(b[e + 51]);
  t.LowerCircuit = I32(reply, e + 52);
  t.UpperCircuit = I32(reply, e + 56);
  t.WeightedAvgPrice = I32(reply, e + 60);
  for (size_t level = 0; level < 5; ++level) {
    const size_t at = e + 64 + 16 * level;
    d.Depth[level].BuyRate = I32(reply, at);
    d.Depth[level].BuyQty = I32(reply, at + 4);
    d.Depth[level].SellRate = I32(reply, at + 8);
    d.Depth[level].SellQty = I32(reply, at + 12);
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
    next = {1, lastTraded, loweredHalfPercent, raisedHalfPercent};
    return next;
  }
  next.state = lastTraded < mark.lower || lastTraded > mark.upper ? 1 : 2;
  return next;
}
