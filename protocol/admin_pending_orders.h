// The administrator's pending orders of a trader: the query (1311, 16 bytes)
// and the entries of its unsolicited pages (1311, up to twelve 84-byte
// entries from +12). Little-endian, packed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)
struct AdminPendingOrderQueryRequest {
  int32_t code;          // 1311
  int32_t traderId;      // the trader whose orders are asked for
  int32_t scripCode;     // -1: every scrip
  uint16_t zero;
  uint16_t subTraderId;  // SubTrdId of the site file's RSC section
};

struct AdminPendingOrderEntry {
  int32_t scripCode;
  int64_t orderId;
  int32_t rate;              // hundredths
  int32_t triggerRate;
  int32_t revealedQuantity;  // "Rev. Qty"
  int32_t quantity;          // the pending quantity
  int32_t retention;
  int32_t orderTag;
  int32_t ltId;
  char type;                 // the order id's suffix
  char side;                 // 'B' / 'S'
  char flags[3];
  uint8_t hour, minute, second;
  char clientId[12];
  int32_t hostWord60;
  uint16_t clientType;
  uint16_t hostWord66;
  int32_t hostWord68;
  int64_t locationId;
  int32_t traderId;
};

// The deletion of one pending order: 1313 for an order of type 'O', 1314 for
// 'P', 1312 for the others. 25 bytes without gaps.
struct AdminOrderDeleteRequest {
  int32_t code;
  int32_t scripCode;
  uint32_t subTrader;  // SubTrdId in the upper 16 bits
  int32_t traderId;
  int64_t orderId;
  char side;
};

// The answer to the query (12 bytes): 0, the orders follow.
struct AdminPendingOrderQueryReply {
  int32_t code;
  int16_t status;
  uint8_t unused6[2];
  uint16_t word8;
  uint8_t unused10[2];
};

// The answer to a deletion (68 bytes, the request's code).
struct AdminOrderDeleteReply {
  int32_t code;
  uint8_t unused4[4];
  int16_t status;  // 0 deleted
  uint8_t unused10[10];
  uint8_t date[3];  // day, month, year
  uint8_t time[3];  // hour, minute, second
  uint8_t unused26[2];
  char text[40];
};
#pragma pack(pop)

static_assert(sizeof(AdminPendingOrderQueryReply) == 12);
static_assert(sizeof(AdminOrderDeleteReply) == 68);
static_assert(offsetof(AdminOrderDeleteReply, status) == 8);
static_assert(offsetof(AdminOrderDeleteReply, date) == 20);
static_assert(offsetof(AdminOrderDeleteReply, text) == 28);
static_assert(sizeof(AdminOrderDeleteRequest) == 25);
static_assert(offsetof(AdminOrderDeleteRequest, orderId) == 16);
static_assert(offsetof(AdminOrderDeleteRequest, side) == 24);
static_assert(sizeof(AdminPendingOrderQueryRequest) == 16);
static_assert(offsetof(AdminPendingOrderQueryRequest, subTraderId) == 14);
static_assert(sizeof(AdminPendingOrderEntry) == 84);
static_assert(offsetof(AdminPendingOrderEntry, type) == 40);
static_assert(offsetof(AdminPendingOrderEntry, hour) == 45);
static_assert(offsetof(AdminPendingOrderEntry, clientId) == 48);
static_assert(offsetof(AdminPendingOrderEntry, clientType) == 64);
static_assert(offsetof(AdminPendingOrderEntry, locationId) == 72);
static_assert(offsetof(AdminPendingOrderEntry, traderId) == 80);

inline constexpr int32_t kAdminPendingOrderQueryCode = 1311;
inline constexpr size_t kAdminPendingOrderEntriesAt = 12;
inline constexpr size_t kAdminPendingOrderEntriesPerPage = 12;
inline constexpr int32_t kAdminOrderDeleteCode = 1312, kAdminOrderDeleteOCode = 1313, kAdminOrderDeletePCode = 1314;
inline constexpr size_t kAdminOrderDeleteReplyLength = 68;  // AdminOrderDeleteReply
inline constexpr size_t kAdminOrderDeleteReplyStatusAt = 8, kAdminOrderDeleteReplyTextAt = 28;

}  // namespace protocol
