// What the scrip details windows decide of a market picture: whether a
// request goes to the host or the records answer it at once, the tick
// direction each window sets from a reply, and the scrip detail reply's
// entries (code 1111, which the workstation never asks for but takes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ipc/market_tables.h"

enum class DetailsWindowKind { kClassic, kSmallFont, kLargeFont };

// The query state of the one market picture query the details windows keep out.
struct MarketPictureQueryState {
  bool outstanding = false;  // sent, its reply or failure not yet handled
  bool guard = false;        // sent less than 2 s ago
  int32_t lastIndex = -1;
  int32_t lastPurpose = 0;
};

inline constexpr uint32_t kMarketPictureGuardMs = 2000;

enum class PictureRequestAction {
  kNothing,    // no scrip
  kShowLocal,  // the records answer: refresh and show at once, nothing sent
  kSend,       // the query goes to the host
};

// A scrip whose segment the log-on did not connect is taken as pictured.
bool MarketPictureSegmentOff(char segment, bool equityDerivativesConnected, bool currencyConnected);
PictureRequestAction DecideMarketPictureRequest(const MarketPictureQueryState& state, int32_t index, bool pictured);

// The tick direction after a reply: `current` unchanged unless the previous
// last traded price is set. The classic window and the large-font window's
// market picture need trades; the small-font window never does; the
// large-font window's scrip detail reply compares with the previous price.
char PictureTickDirection(DetailsWindowKind window, bool scripDetailReply, int32_t lastTraded,
                          int32_t previousLastTraded, int32_t referenceClose, int32_t trades, char current);

// One entry of the scrip detail reply, as the host lays it out (little-endian).
#pragma pack(push, 1)
struct ScripDetailEntry {
  int32_t scripCode;
  int32_t open, previousClose, high, low;
  int32_t trades, volume, value, lastTradedQty, lastTradedPrice;
  int32_t totalBuyQty, totalSellQty;
  uint8_t valueUnit, flagA, unread, flagB;
  int32_t lowerCircuit, upperCircuit, weightedAverage;
  struct Level {
    int32_t buyPrice, buyQty, sellPrice, sellQty;
  } levels[5];
};
#pragma pack(pop)
static_assert(sizeof(ScripDetailEntry) == 144);

inline constexpr size_t kScripDetailReplyLength = 876;
inline constexpr size_t kScripDetailEntryOffset = 12;
inline constexpr size_t kScripDetailEntryLength = 144;
inline constexpr size_t kScripDetailEntries = 6;

// The entries of a scrip detail reply that came whole: its count, bounded by
// the six it holds and by the bytes received.
size_t ScripDetailReplyEntries(std::span<const uint8_t> reply);
// One entry's scrip code.
int32_t ScripDetailEntryCode(std::span<const uint8_t> reply, size_t entry);
// One entry into the scrip's records (the old last traded price moves to the previous one).
void ApplyScripDetailEntry(std::span<const uint8_t> reply, size_t entry, TouchlineRecord& touchline,
                           ScripDetailRecord& detail);

// The price-move mark of an administrator's position after a picture: state
// -1 takes the last traded price as reference with the half-percent band
// around it (prices: reference, lower, upper) and becomes 1; otherwise 1
// when the price left the band, 2 while inside it.
struct PriceMoveMark {
  int16_t state = -1;
  int32_t reference = 0, lower = 0, upper = 0;
};
PriceMoveMark NextPriceMoveMark(const PriceMoveMark& mark, int32_t lastTraded, int32_t raisedHalfPercent,
                                int32_t loweredHalfPercent);
