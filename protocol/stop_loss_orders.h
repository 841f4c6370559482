// The stop-loss order messages of the host beside the 1025 order request:
// the download pages of the day's stop-loss orders (1097) and returned
// stop-loss orders (1173), which share one 70-byte entry, and the trigger
// notice (2507) that turns a stop-loss order into an ordinary order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kStopLossDownloadCode = 1097;
inline constexpr int32_t kReturnedStopLossDownloadCode = 1173;
inline constexpr int32_t kStopLossTriggerCode = 2507;

#pragma pack(push, 1)

// One stop-loss order of a 1097 or 1173 page.
struct StopLossDownloadEntry {
  int32_t scripCode;
  int64_t exchangeOrderId;
  int32_t triggerRate;
  int32_t limitRate;
  int32_t totalQty;
  int32_t revealedQty;
  int16_t retention;         // 2 EOTODY, 1 EOSESS, 0 IOC
  uint8_t unread30[7];
  char side;                 // either case
  uint8_t date[3];           // year since 1900, month, day
  uint8_t time[3];           // hour, minute, second
  char clientId[12];         // NUL-terminated
  int32_t marketProtection;  // non-zero: a market-type order; its low 16 bits the protection
  int16_t clientType;
  int64_t locationId;
};
static_assert(sizeof(StopLossDownloadEntry) == 70);
static_assert(offsetof(StopLossDownloadEntry, exchangeOrderId) == 4);
static_assert(offsetof(StopLossDownloadEntry, triggerRate) == 12);
static_assert(offsetof(StopLossDownloadEntry, limitRate) == 16);
static_assert(offsetof(StopLossDownloadEntry, totalQty) == 20);
static_assert(offsetof(StopLossDownloadEntry, revealedQty) == 24);
static_assert(offsetof(StopLossDownloadEntry, retention) == 28);
static_assert(offsetof(StopLossDownloadEntry, side) == 37);
static_assert(offsetof(StopLossDownloadEntry, date) == 38);
static_assert(offsetof(StopLossDownloadEntry, time) == 41);
static_assert(offsetof(StopLossDownloadEntry, clientId) == 44);
static_assert(offsetof(StopLossDownloadEntry, marketProtection) == 56);
static_assert(offsetof(StopLossDownloadEntry, clientType) == 60);
static_assert(offsetof(StopLossDownloadEntry, locationId) == 62);

inline constexpr int32_t kStopLossPageMost = 11;

// A 1097 or 1173 page: the entries follow the count.
struct StopLossDownloadPage {
  int32_t code;
  int32_t count;  // at most 11
  StopLossDownloadEntry entries[kStopLossPageMost];
};
static_assert(sizeof(StopLossDownloadPage) == 778);
static_assert(offsetof(StopLossDownloadPage, entries) == 8);

// 2507: a stop-loss order was triggered; the pending-order book reads the
// rest (limit rate, date and time, client id) when it makes the order.
struct StopLossTriggerNotice {
  int32_t code;
  int32_t scripCode;
  int64_t exchangeOrderId;
  uint8_t rest[52];
};
static_assert(sizeof(StopLossTriggerNotice) == 68);
static_assert(offsetof(StopLossTriggerNotice, exchangeOrderId) == 8);

#pragma pack(pop)

inline constexpr std::size_t kStopLossDownloadEntrySize = sizeof(StopLossDownloadEntry);
inline constexpr std::size_t kStopLossDownloadPageSize = sizeof(StopLossDownloadPage);
inline constexpr std::size_t kStopLossTriggerNoticeSize = sizeof(StopLossTriggerNotice);

}  // namespace protocol
