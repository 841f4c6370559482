// The administrator's trade records as the gateway sends them: the online
// notice 50010 (one trade as it happens) and the download pages 50004 (up to
// eight trades a page). Both are a code, a count and 120-byte entries from +12.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

struct AdminTradeEntry {
  int32_t reserved;        // 0
  int32_t traderId;        // the trader of the member who traded
  int32_t scripCode;
  int32_t tradeNumber;
  int32_t rate;            // hundredths of a rupee
  int32_t cumulativeQty;   // the order's traded quantity so far
  int32_t leavesQty;
  int32_t quantity;        // this trade's quantity
  char tradeTime[20];      // "YYYY-MM-DD:hh:mm:ss"
  char unused52[20];
  char clientId[12];
  char kind[4];            // 'G', 'L', 'P', 'K' or 'E'
  char side[4];            // 'B' or 'S'
  int64_t exchangeOrderId;
  int32_t confirmationWord;
  uint32_t tradeFlags;
  uint16_t timeInForce;
  uint16_t unused110;
  int32_t orderWord1;
  int32_t orderWord2;
};
static_assert(sizeof(AdminTradeEntry) == 120);
static_assert(offsetof(AdminTradeEntry, scripCode) == 8);
static_assert(offsetof(AdminTradeEntry, tradeNumber) == 12);
static_assert(offsetof(AdminTradeEntry, rate) == 16);
static_assert(offsetof(AdminTradeEntry, cumulativeQty) == 20);
static_assert(offsetof(AdminTradeEntry, quantity) == 28);
static_assert(offsetof(AdminTradeEntry, clientId) == 72);
static_assert(offsetof(AdminTradeEntry, side) == 88);
static_assert(offsetof(AdminTradeEntry, exchangeOrderId) == 92);
static_assert(offsetof(AdminTradeEntry, tradeFlags) == 104);

#pragma pack(pop)

inline constexpr std::size_t kAdminTradeEntriesAt = 12;
inline constexpr std::size_t kAdminTradeEntriesPerPage = 8;
inline constexpr std::size_t kAdminTradePageLength = kAdminTradeEntriesAt + kAdminTradeEntriesPerPage * sizeof(AdminTradeEntry);
static_assert(kAdminTradePageLength == 972);

#pragma pack(push, 1)
// The administrator's request for the member's trades of one segment (11 bytes).
struct AdminTradeDownloadRequestRecord {
  int32_t code;     // 50004
  int32_t subKind;  // 601 equity, 602 derivatives, 603 currency (605 equity at the session start)
  char unused[3];
};
static_assert(sizeof(AdminTradeDownloadRequestRecord) == 11);
#pragma pack(pop)

}  // namespace protocol
