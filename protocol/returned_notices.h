// The host's returned-order notices and the returned-order download pages,
// little-endian as the unsolicited messages carry them (transaction code
// first). Counts are read through ReturnedNoticeCount: bounded by the
// layout's room and by the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/byte_reader.h"

namespace protocol {

#pragma pack(push, 1)

// One order of a returned-order notice (1853, 1856).
struct ReturnedOrderEntry {
  int32_t scripCode;
  int64_t exchangeOrderId;
  uint8_t unread12[22];
};
static_assert(sizeof(ReturnedOrderEntry) == 34);
static_assert(offsetof(ReturnedOrderEntry, exchangeOrderId) == 4);

// Codes 1853 (admin delete / capital) and 1856 (block deal), 754 bytes.
struct ReturnedOrderNotice {
  int32_t code;
  int16_t count;  // at most 22
  ReturnedOrderEntry entries[22];
};
static_assert(sizeof(ReturnedOrderNotice) == 754);
static_assert(offsetof(ReturnedOrderNotice, count) == 4);
static_assert(offsetof(ReturnedOrderNotice, entries) == 6);

// One order the host changed or returned on its own (notice 3233).
struct Order3233Entry {
  int32_t scripCode;
  uint8_t unread4[8];
  int32_t returnCode;
  uint8_t unread16[16];
  int64_t exchangeOrderId;
  uint8_t year;  // two digits
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t unread46[18];
};
static_assert(sizeof(Order3233Entry) == 64);
static_assert(offsetof(Order3233Entry, returnCode) == 12);
static_assert(offsetof(Order3233Entry, exchangeOrderId) == 32);
static_assert(offsetof(Order3233Entry, year) == 40);
static_assert(offsetof(Order3233Entry, second) == 45);

// Code 3233, 904 bytes.
struct Order3233Notice {
  int32_t code;
  int32_t count;  // at most 14
  Order3233Entry entries[14];
};
static_assert(sizeof(Order3233Notice) == 904);
static_assert(offsetof(Order3233Notice, entries) == 8);

// One order of a download page (1092 open orders; 1170, 1172 returned orders).
struct OrderDownloadEntry {
  int32_t scripCode;
  int64_t exchangeOrderId;
  int32_t rate;
  int32_t revealedQty;
  int32_t quantity;        // outstanding
  uint16_t retention;
  uint8_t unread26[6];
  int32_t lastTradeNo;
  char orderType;
  char side;               // either case
  uint8_t date[3];         // year since 1900, month, day
  uint8_t time[3];         // hour, minute, second
  char clientId[12];
  int32_t stopLossOrigin;  // 1: from a triggered stop-loss order
  uint16_t clientType;
  int32_t kindValue;       // 31 marks a PCAS order
  uint8_t hostBytes[8];
};
static_assert(sizeof(OrderDownloadEntry) == 74);
static_assert(offsetof(OrderDownloadEntry, rate) == 12);
static_assert(offsetof(OrderDownloadEntry, quantity) == 20);
static_assert(offsetof(OrderDownloadEntry, retention) == 24);
static_assert(offsetof(OrderDownloadEntry, lastTradeNo) == 32);
static_assert(offsetof(OrderDownloadEntry, orderType) == 36);
static_assert(offsetof(OrderDownloadEntry, date) == 38);
static_assert(offsetof(OrderDownloadEntry, time) == 41);
static_assert(offsetof(OrderDownloadEntry, clientId) == 44);
static_assert(offsetof(OrderDownloadEntry, stopLossOrigin) == 56);
static_assert(offsetof(OrderDownloadEntry, clientType) == 60);
static_assert(offsetof(OrderDownloadEntry, kindValue) == 62);
static_assert(offsetof(OrderDownloadEntry, hostBytes) == 66);

// Codes 1092, 1170 and 1172, 896 bytes.
struct OrderDownloadPage {
  int32_t code;
  int32_t count;  // at most 12
  OrderDownloadEntry entries[12];
};
static_assert(sizeof(OrderDownloadPage) == 896);
static_assert(offsetof(OrderDownloadPage, entries) == 8);

// Code 1169, 1006 bytes: the scrips whose call auction failed; every live
// order of each is returned.
struct ReturnedOrderDownloadRecord1169 {
  int32_t code;
  int16_t count;  // at most 250
  int32_t scripCodes[250];
};
static_assert(sizeof(ReturnedOrderDownloadRecord1169) == 1006);
static_assert(offsetof(ReturnedOrderDownloadRecord1169, count) == 4);
static_assert(offsetof(ReturnedOrderDownloadRecord1169, scripCodes) == 6);

// Code 1522, forwarded as 94 bytes: a scrip suspended; its live orders are returned.
struct ScripSuspensionNotice {
  int32_t code;
  int32_t scripCode;
  uint8_t unread8[86];
};
static_assert(sizeof(ScripSuspensionNotice) == 94);
static_assert(offsetof(ScripSuspensionNotice, scripCode) == 4);

#pragma pack(pop)

inline constexpr std::size_t kReturnedOrderNoticeSize = sizeof(ReturnedOrderNotice);
inline constexpr std::size_t kOrder3233NoticeSize = sizeof(Order3233Notice);
inline constexpr std::size_t kOrderDownloadPageSize = sizeof(OrderDownloadPage);
inline constexpr std::size_t kScripSuspensionForwardSize = sizeof(ScripSuspensionNotice);

// The entries a notice really holds: its count (i16 or i32 at +4) bounded
// by the layout's room and by `length`, the bytes received; none when the
// count is negative or does not fit.
template <class Notice, class Count, class Entry, std::size_t Capacity>
std::optional<std::size_t> ReturnedNoticeCount(const uint8_t* bytes, std::size_t length) {
  if (!bytes || length < offsetof(Notice, entries)) return std::nullopt;
  Count count{};
  std::memcpy(&count, bytes + 4, sizeof count);
  return BoundedCount(count, offsetof(Notice, entries), sizeof(Entry), length, Capacity);
}
inline std::optional<std::size_t> ReturnedOrderNoticeCount(const uint8_t* bytes, std::size_t length) {
  return ReturnedNoticeCount<ReturnedOrderNotice, int16_t, ReturnedOrderEntry, 22>(bytes, length);
}
inline std::optional<std::size_t> Order3233NoticeCount(const uint8_t* bytes, std::size_t length) {
  return ReturnedNoticeCount<Order3233Notice, int32_t, Order3233Entry, 14>(bytes, length);
}
inline std::optional<std::size_t> OrderDownloadPageCount(const uint8_t* bytes, std::size_t length) {
  return ReturnedNoticeCount<OrderDownloadPage, int32_t, OrderDownloadEntry, 12>(bytes, length);
}

}  // namespace protocol
