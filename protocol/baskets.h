// Basket layouts (little-endian): the system basket master file
// "sysbas.Mas", the host's basket master download (1176, 1177) and its query
// reply, and the basket order messages of the older host: the start-of-day
// basket order download (1174), the notice of each scrip order of a basket
// order (1175), the deletion of a whole basket order (1179 request and
// reply) and the notice of each deleted scrip order (1179).
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/downloads.h"

namespace protocol {

inline constexpr int32_t kBasketOrderDownloadCode = 1174;
inline constexpr int32_t kBasketOrderNoticeCode = 1175;
inline constexpr int32_t kBasketMasterCode = 1176;
inline constexpr int32_t kBasketMasterEndCode = 1177;
inline constexpr int32_t kBasketDeleteCode = 1179;
inline constexpr int kBasketScripsMax = 100;
inline constexpr int kBasketMessageEntriesMax = 4;
inline constexpr int kBasketHostTextMax = 40;

#pragma pack(push, 1)

// A scrip of a basket: its code and number of shares (or, in the second
// entry of a user-weighted pair, its weightage x 10000).
struct BasketScripEntry {
  int32_t scripCode;
  int64_t value;
};
static_assert(sizeof(BasketScripEntry) == 12);

// "sysbas.Mas": a 4-byte header word, this header, then `count` records.
struct SystemBasketFileHeader {
  int16_t count;
  uint8_t unread2[12];
};
static_assert(sizeof(SystemBasketFileHeader) == 14);
inline constexpr std::size_t kSystemBasketRecordsOffset = 4 + sizeof(SystemBasketFileHeader);

struct SystemBasketRecord {
  uint32_t basketId;
  char name[16];
  int16_t indexMultiplier;
  int16_t scripCount;  // at most 100
  BasketScripEntry entries[kBasketScripsMax];
};
static_assert(sizeof(SystemBasketRecord) == 1224);
static_assert(offsetof(SystemBasketRecord, name) == 4);
static_assert(offsetof(SystemBasketRecord, indexMultiplier) == 20);
static_assert(offsetof(SystemBasketRecord, scripCount) == 22);
static_assert(offsetof(SystemBasketRecord, entries) == 24);

// 1176, unsolicited: up to four scrips of one basket.
struct BasketMasterNotice {
  int32_t code;
  uint32_t basketId;
  char name[16];
  int16_t indexMultiplier;
  int16_t entryCount;  // 0 to 4
  BasketScripEntry entries[kBasketMessageEntriesMax];
};
static_assert(sizeof(BasketMasterNotice) == 76);
static_assert(offsetof(BasketMasterNotice, indexMultiplier) == 24);
static_assert(offsetof(BasketMasterNotice, entryCount) == 26);
static_assert(offsetof(BasketMasterNotice, entries) == 28);

// 1177, unsolicited: the end of the download with its total of entries.
struct BasketMasterEnd {
  int32_t code;
  int32_t totalEntries;
  uint8_t unread8[4];
};
static_assert(sizeof(BasketMasterEnd) == 12);

// 1176 as a reply: the query for the basket master answered.
struct BasketMasterQueryReply {
  int32_t code;
  int16_t errorCode;  // 0 accepted
  uint8_t unread6[4];
};
static_assert(sizeof(BasketMasterQueryReply) == 10);

// 1174: the request of the download (kind 40) is the common download request.
struct BasketOrderDownloadEntry {
  uint64_t basketOrderId;
  int64_t exchangeOrderId;
  int32_t scripCode;
};
static_assert(sizeof(BasketOrderDownloadEntry) == 20);

using BasketOrderDownloadRequest = DownloadRequest;

struct BasketOrderDownloadRecord {
  int32_t code;
  int32_t entryCount;  // 0 to 4
  BasketOrderDownloadEntry entries[kBasketMessageEntriesMax];
};
static_assert(sizeof(BasketOrderDownloadRecord) == 88);
static_assert(offsetof(BasketOrderDownloadRecord, entries) == 8);

struct BasketDeleteRequest {
  int32_t code;              // 1179
  uint32_t subTraderWord;    // the sub-trader id in the high 16 bits
  uint64_t basketOrderId;
  uint32_t baseBasketId;
  uint32_t basketId;
};
static_assert(sizeof(BasketDeleteRequest) == 24);
static_assert(offsetof(BasketDeleteRequest, basketOrderId) == 8);
static_assert(offsetof(BasketDeleteRequest, baseBasketId) == 16);

struct BasketDeleteReply {
  int32_t code;  // 1179
  uint8_t unread4[4];
  uint64_t basketOrderId;
  int16_t errorCode;
  char text[kBasketHostTextMax];
};
static_assert(sizeof(BasketDeleteReply) == 58);
static_assert(offsetof(BasketDeleteReply, errorCode) == 16);
static_assert(offsetof(BasketDeleteReply, text) == 18);

// 1175 (a scrip order of a basket order accepted or rejected) and 1179
// (one deleted, or not).
struct BasketScripNotice {
  int32_t code;
  uint8_t unread4[4];
  uint64_t basketOrderId;
  int64_t exchangeOrderId;
  int32_t scripCode;
  int16_t errorCode;       // 0 accepted (deleted); above 0 rejected (not deleted)
  int16_t rateAdjustment;  // hundredths, added to the order's rate (1175 only)
  char text[kBasketHostTextMax];
  uint8_t date[3];         // year - 1900, month, day
  uint8_t time[3];         // hour, minute, second
};
static_assert(sizeof(BasketScripNotice) == 78);
static_assert(offsetof(BasketScripNotice, basketOrderId) == 8);
static_assert(offsetof(BasketScripNotice, exchangeOrderId) == 16);
static_assert(offsetof(BasketScripNotice, scripCode) == 24);
static_assert(offsetof(BasketScripNotice, errorCode) == 28);
static_assert(offsetof(BasketScripNotice, rateAdjustment) == 30);
static_assert(offsetof(BasketScripNotice, text) == 32);
static_assert(offsetof(BasketScripNotice, date) == 72);
static_assert(offsetof(BasketScripNotice, time) == 75);
using BasketOrderNotice = BasketScripNotice;
using BasketDeleteNotice = BasketScripNotice;

#pragma pack(pop)

}  // namespace protocol
