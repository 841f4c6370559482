// The trade confirmation (unsolicited code 1521) and the trade download page
// (code 1095), which share one 828-byte layout: code, entry count and up to
// ten 82-byte entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/byte_reader.h"
#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

struct TradeConfirmEntry {
  int32_t scripCode;
  uint32_t tradeNumber;
  int32_t rate;              // hundredths; ten-thousandths for instrument kind 'X'
  int32_t quantity;
  int32_t confirmationWord;
  int32_t dealCode;
  uint8_t year;              // less 1900
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  char clientId[12];
  char kind;                 // order type letter
  char side;                 // 'B' / 'S'
  uint8_t unused44[20];
  int64_t exchangeOrderId;
  uint32_t unused72;
  uint32_t tradeFlags;
  uint16_t clientTypeCode;
};
static_assert(sizeof(TradeConfirmEntry) == 82);
static_assert(offsetof(TradeConfirmEntry, tradeNumber) == 4);
static_assert(offsetof(TradeConfirmEntry, rate) == 8);
static_assert(offsetof(TradeConfirmEntry, quantity) == 12);
static_assert(offsetof(TradeConfirmEntry, dealCode) == 20);
static_assert(offsetof(TradeConfirmEntry, year) == 24);
static_assert(offsetof(TradeConfirmEntry, second) == 29);
static_assert(offsetof(TradeConfirmEntry, clientId) == 30);
static_assert(offsetof(TradeConfirmEntry, kind) == 42);
static_assert(offsetof(TradeConfirmEntry, side) == 43);
static_assert(offsetof(TradeConfirmEntry, exchangeOrderId) == 64);
static_assert(offsetof(TradeConfirmEntry, tradeFlags) == 76);
static_assert(offsetof(TradeConfirmEntry, clientTypeCode) == 80);

inline constexpr std::size_t kTradeConfirmCapacity = 10;

struct TradeConfirmMessage {
  int32_t code;   // 1521, or 1095 for a trade download page
  int32_t count;  // entries that follow, up to ten
  TradeConfirmEntry entries[kTradeConfirmCapacity];
};
static_assert(sizeof(TradeConfirmMessage) == 828);
static_assert(offsetof(TradeConfirmMessage, count) == 4);
static_assert(offsetof(TradeConfirmMessage, entries) == 8);

#pragma pack(pop)

// A trade confirmation or trade page as received. The count is used only when
// it fits both the ten entries of the layout and the bytes that arrived;
// otherwise the message is refused (nothing of it is booked). Entries past
// the count are left zero, whatever the buffer held behind them.
inline std::optional<TradeConfirmMessage> ReadTradeConfirmMessage(std::span<const std::byte> body) {
  ByteReader r(body);
  int32_t code = 0;
  int32_t count = 0;
  if (!r.ReadI32(code) || !r.ReadI32(count)) return std::nullopt;
  auto n = BoundedCount(count, offsetof(TradeConfirmMessage, entries), sizeof(TradeConfirmEntry),
                        body.size(), kTradeConfirmCapacity);
  if (!n) return std::nullopt;
  TradeConfirmMessage message{};
  message.code = code;
  message.count = count;
  for (std::size_t i = 0; i < *n; ++i) {
    TradeConfirmEntry entry{};
    if (!r.ReadRecord(entry)) return std::nullopt;
    message.entries[i] = entry;
  }
  return message;
}

// Builds a message of the given entries; more than ten are refused.
inline std::optional<TradeConfirmMessage> MakeTradeConfirmMessage(
    TransactionCode code, std::span<const TradeConfirmEntry> entries) {
  if (entries.size() > kTradeConfirmCapacity) return std::nullopt;
  TradeConfirmMessage message{};
  message.code = code;
  message.count = static_cast<int32_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) message.entries[i] = entries[i];
  return message;
}

}  // namespace protocol
