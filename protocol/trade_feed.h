// The on-line trade feed to the broker's back-office program: what one send
// puts on the TCP connection, a length word (always 892, the bytes after it),
// the number of valid records (0 to 6) and six 148-byte trade records, the
// slots after the valid ones zero. Little-endian; texts NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)

struct TradeFeedRecord {
  int32_t traderId;
  int32_t scripCode;
  char scripId[12];          // from the scrip master, at most 11 characters
  int32_t tradeId;
  int32_t rate;              // hundredths
  int32_t quantity;
  int32_t pendingQuantity;   // 0 when the trade has none
  int32_t dealCode;          // 0 without a pending quantity or without ADMINFILESETTING 'Y'
  char tradeTime[9];         // "HH:MM:SS"
  char tradeDate[11];        // "DD:MM:YYYY"
  char orderTimeStamp[20];
  char clientId[12];
  char side;                 // 'B' / 'S'
  char transactionType;
  int64_t orderId;
  char clientTypeName[10];
  char isin[14];
  int32_t settlementNumber;
  uint8_t unused130[3];
  char scripGroup[3];        // at most 2 characters
  int32_t settlementSecond;  // the value after '/' in the workstation's settlement
  int64_t locationId;
};
static_assert(sizeof(TradeFeedRecord) == 148);
static_assert(offsetof(TradeFeedRecord, scripId) == 8);
static_assert(offsetof(TradeFeedRecord, tradeId) == 20);
static_assert(offsetof(TradeFeedRecord, dealCode) == 36);
static_assert(offsetof(TradeFeedRecord, tradeTime) == 40);
static_assert(offsetof(TradeFeedRecord, tradeDate) == 49);
static_assert(offsetof(TradeFeedRecord, orderTimeStamp) == 60);
static_assert(offsetof(TradeFeedRecord, clientId) == 80);
static_assert(offsetof(TradeFeedRecord, side) == 92);
static_assert(offsetof(TradeFeedRecord, transactionType) == 93);
static_assert(offsetof(TradeFeedRecord, orderId) == 94);
static_assert(offsetof(TradeFeedRecord, clientTypeName) == 102);
static_assert(offsetof(TradeFeedRecord, isin) == 112);
static_assert(offsetof(TradeFeedRecord, settlementNumber) == 126);
static_assert(offsetof(TradeFeedRecord, scripGroup) == 133);
static_assert(offsetof(TradeFeedRecord, settlementSecond) == 136);
static_assert(offsetof(TradeFeedRecord, locationId) == 140);

inline constexpr uint32_t kTradeFeedRecordsPerPacket = 6;

struct TradeFeedPacket {
  uint32_t length;  // always kTradeFeedPacketLength
  uint32_t count;   // valid records, 0 to 6
  TradeFeedRecord records[kTradeFeedRecordsPerPacket];
};
static_assert(sizeof(TradeFeedPacket) == 896);
static_assert(offsetof(TradeFeedPacket, records) == 8);

#pragma pack(pop)

// The length word: the packet's bytes after it.
inline constexpr uint32_t kTradeFeedPacketLength = sizeof(TradeFeedPacket) - sizeof(uint32_t);
static_assert(kTradeFeedPacketLength == 892);

}  // namespace protocol
