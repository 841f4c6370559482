// The odd-lot market's messages: the refresh query (20010) and its answer,
// the book pages (20010 records) and their end (20500), the two grab
// requests (20015 Grab Buy, 20016 Grab Sell) and their answers. Little-endian,
// as every message between the workstation and the gateway.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kOddLotRefreshCode = 20010;
inline constexpr int32_t kOddLotBookRecordCode = 20010;
inline constexpr int32_t kOddLotBookEndCode = 20500;
inline constexpr int32_t kOddLotBuyGrabCode = 20015;
inline constexpr int32_t kOddLotSellGrabCode = 20016;
// Entries of one book page, and of one grab.
inline constexpr size_t kOddLotBookPageEntries = 50;
inline constexpr size_t kOddLotGrabEntries = 25;

#pragma pack(push, 1)

struct OddLotRefreshRequest {
  int32_t code;            // 20010
  int32_t scripCode;
  uint32_t subTrader;      // SubTrdId << 16
  int32_t upperLimitQty;   // -1 when none was given
};
static_assert(sizeof(OddLotRefreshRequest) == 16);
static_assert(offsetof(OddLotRefreshRequest, upperLimitQty) == 12);

// One resting odd lot, in a book page and in a grab request alike.
struct OddLotWireEntry {
  int64_t exchangeOrderId;
  int32_t quantity;
  int32_t rate;  // paise
};
static_assert(sizeof(OddLotWireEntry) == 16);
static_assert(offsetof(OddLotWireEntry, quantity) == 8);
static_assert(offsetof(OddLotWireEntry, rate) == 12);

struct OddLotBookDownloadRecord {
  int32_t code;       // 20010
  int32_t scripCode;
  char side;          // 'B' buy odd lots, 'S' sell odd lots
  uint8_t unused9[3];
  int32_t count;      // entries that follow; believed only up to the page's room
  uint8_t unused16[4];
  OddLotWireEntry entries[kOddLotBookPageEntries];
};
static_assert(sizeof(OddLotBookDownloadRecord) == 820);
static_assert(offsetof(OddLotBookDownloadRecord, side) == 8);
static_assert(offsetof(OddLotBookDownloadRecord, count) == 12);
static_assert(offsetof(OddLotBookDownloadRecord, entries) == 20);

struct OddLotBookEnd {
  int32_t code;   // 20500
  int32_t total;  // entries sent, buy and sell
  uint8_t unused8[4];
};
static_assert(sizeof(OddLotBookEnd) == 12);

struct OddLotGrabRequest {
  int32_t code;          // 20015 or 20016
  int32_t scripCode;
  uint32_t subTrader;    // SubTrdId << 16
  int16_t count;         // 1 to 25
  char clientId[12];     // NUL-terminated
  uint32_t zero26;
  uint16_t clientType;   // the code for the trader's own side
  int64_t locationId;
  OddLotWireEntry entries[kOddLotGrabEntries];
};
static_assert(sizeof(OddLotGrabRequest) == 440);
static_assert(offsetof(OddLotGrabRequest, count) == 12);
static_assert(offsetof(OddLotGrabRequest, clientId) == 14);
static_assert(offsetof(OddLotGrabRequest, zero26) == 26);
static_assert(offsetof(OddLotGrabRequest, clientType) == 30);
static_assert(offsetof(OddLotGrabRequest, locationId) == 32);
static_assert(offsetof(OddLotGrabRequest, entries) == 40);

inline constexpr size_t kOddLotReplyLength = 50;
inline constexpr size_t kOddLotReplyTextWidth = 40;

struct OddLotRefreshReply {
  int32_t code;
  int16_t status;  // 0 accepted
  uint8_t unused6[4];
  char text[kOddLotReplyTextWidth];
};
static_assert(sizeof(OddLotRefreshReply) == kOddLotReplyLength);
static_assert(offsetof(OddLotRefreshReply, status) == 4);
static_assert(offsetof(OddLotRefreshReply, text) == 10);

struct OddLotGrabReply {
  int32_t code;
  uint8_t unused4[4];
  int16_t status;  // 0 accepted
  char text[kOddLotReplyTextWidth];
};
static_assert(sizeof(OddLotGrabReply) == kOddLotReplyLength);
static_assert(offsetof(OddLotGrabReply, status) == 8);
static_assert(offsetof(OddLotGrabReply, text) == 10);

#pragma pack(pop)

}  // namespace protocol
