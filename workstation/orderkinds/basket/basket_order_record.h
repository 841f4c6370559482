// One scrip order of a basket order: 94 bytes, packed, little-endian. The
// same bytes are the records of the basket order log ("BktOrd."), so the
// layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

enum BasketOrderStatus : uint16_t {
  kBasketNoOrder = 0,         // quantity 0, undone, or a duplicate about to be dropped
  kBasketAccepted = 1,        // accepted by a notice, or found in the order book after a download
  kBasketDeleteRequested = 3,
  kBasketPartDeleted = 5,     // deleted by the host after part of it was executed
  kBasketCreated = 19,        // created here, no basket notice yet
  kBasketRejected = 82,       // 'R': the order copied to KilledBasketOrders
  kBasketKilled = 84,         // 'T': killed, or downloaded without a live order
};

#pragma pack(push, 1)

struct BasketOrderRecord {
  uint32_t BasketId;
  uint32_t BaseBasketId;
  int32_t ScripCode;
  uint64_t BasketOrderId;     // the host's number of the whole basket order; 0 until given
  // The scrip order's exchange order id; while the basket is built, the
  // scrip's market value (rate x shares).
  int64_t ExchangeOrderId;
  // The MORVAL index value (hundredths) when the basket was built; while it
  // is built, the scrip's rate in hundredths.
  int32_t MorvalValue;
  double BasketQty;           // basket units as entered (two decimals)
  float Protection;           // percent; -1 none
  uint16_t Status;            // BasketOrderStatus
  float Weightage;            // percent
  float TotalWeightage;       // of a user-weighted basket; 0 otherwise
  // The order's index in the order table; for statuses 82 and 84 the index
  // of its copy in KilledBasketOrders; -1 none.
  int32_t OrderIndex;
  char ClientId[12];
  char Tag[16];               // basket name, "_", basket serial; at most 15 characters
  int64_t LocationId;
};

// One host basket order id with the client it was placed for.
struct BasketClientEntry {
  char ClientId[12];
  char Tag[22];
  uint64_t BasketOrderId;
};

#pragma pack(pop)

static_assert(sizeof(BasketOrderRecord) == 94);
static_assert(offsetof(BasketOrderRecord, BaseBasketId) == 4);
static_assert(offsetof(BasketOrderRecord, ScripCode) == 8);
static_assert(offsetof(BasketOrderRecord, BasketOrderId) == 12);
static_assert(offsetof(BasketOrderRecord, ExchangeOrderId) == 20);
static_assert(offsetof(BasketOrderRecord, MorvalValue) == 28);
static_assert(offsetof(BasketOrderRecord, BasketQty) == 32);
static_assert(offsetof(BasketOrderRecord, Protection) == 40);
static_assert(offsetof(BasketOrderRecord, Status) == 44);
static_assert(offsetof(BasketOrderRecord, Weightage) == 46);
static_assert(offsetof(BasketOrderRecord, TotalWeightage) == 50);
static_assert(offsetof(BasketOrderRecord, OrderIndex) == 54);
static_assert(offsetof(BasketOrderRecord, ClientId) == 58);
static_assert(offsetof(BasketOrderRecord, Tag) == 70);
static_assert(offsetof(BasketOrderRecord, LocationId) == 86);
static_assert(sizeof(BasketClientEntry) == 42);

// A zeroed record without an order (order index -1).
BasketOrderRecord EmptyBasketOrderRecord();
// Whether the record's statuses keep it (compaction, the log).
inline bool IsKeptBasketStatus(uint16_t status) {
  return status == kBasketAccepted || status == kBasketRejected || status == kBasketKilled;
}
inline bool IsKilledBasketStatus(uint16_t status) { return status == kBasketRejected || status == kBasketKilled; }
