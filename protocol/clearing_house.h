// The clearing house's SD/EP trade entry (5001: the 32-byte request and its
// 52-byte reply), the 112-byte reply to the view's 50001 query (its pages
// and end are in clearing_house_view.h), and the demat break-up: the 8-byte
// queries 1301 and 1302 with their 92-byte replies, the unsolicited pages of
// net positions (1301, 39 entries of 20 bytes) and of ISIN details (1302, 14
// entries of 56 bytes), the ends 1305 and 1306, and the 496-byte change 1307
// with its 92-byte reply. Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "protocol/clearing_house_view.h"
#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

struct ClearingHouseTradeEntryRequest {
  int32_t code;  // 5001
  int32_t scripCode;
  int16_t settlementNumber;
  uint8_t padding[2];
  int32_t memberId;
  int32_t receivedQuantity;  // never 0, may be negative
  char clientId[12];         // terminated, at most 11 characters
};
static_assert(sizeof(ClearingHouseTradeEntryRequest) == 32);
static_assert(offsetof(ClearingHouseTradeEntryRequest, settlementNumber) == 8);
static_assert(offsetof(ClearingHouseTradeEntryRequest, memberId) == 12);
static_assert(offsetof(ClearingHouseTradeEntryRequest, receivedQuantity) == 16);
static_assert(offsetof(ClearingHouseTradeEntryRequest, clientId) == 20);

struct ClearingHouseTradeEntryReply {
  int32_t code;  // 5001
  int16_t status;  // 0: accepted
  uint8_t unused6[2];
  int32_t transactionId;
  char text[40];  // terminated
};
static_assert(sizeof(ClearingHouseTradeEntryReply) == 52);
static_assert(offsetof(ClearingHouseTradeEntryReply, transactionId) == 8);
static_assert(offsetof(ClearingHouseTradeEntryReply, text) == 12);

// One trade of a view page (50001): the entry the deliveries view reads too,
// its first extra number the host's transaction id.
using ClearingHouseViewTrade = ClearingHouseViewEntry;

// The whole reply to the view's query: its head is ClearingHouseViewReply.
struct ClearingHouseViewFullReply {
  int32_t code;  // 50001
  int16_t status;
  uint8_t unused6[6];
  char text[100];
};
static_assert(sizeof(ClearingHouseViewFullReply) == 112);
static_assert(offsetof(ClearingHouseViewFullReply, text) == 12);

struct DematBreakupQueryRequest {
  int32_t code;  // 1301 net positions, 1302 details
  uint16_t zero;
  uint16_t subTraderId;
};
static_assert(sizeof(DematBreakupQueryRequest) == 8);

// The replies to 1301, 1302 and 1307.
struct DematBreakupReply {
  int32_t code;
  int16_t status;  // 0: accepted
  uint8_t unused6[6];
  char text[80];
};
static_assert(sizeof(DematBreakupReply) == 92);
static_assert(offsetof(DematBreakupReply, text) == 12);
using DematBreakupQueryReply = DematBreakupReply;   // to 1301 and 1302
using DematBreakupChangeReply = DematBreakupReply;  // to 1307

struct DematBreakupScripEntry {
  int32_t scripCode;
  int32_t netDelivery;
  int32_t netReceive;
  int32_t netShareBadla;
  int16_t detailCount;
  uint8_t unused18[2];
};
static_assert(sizeof(DematBreakupScripEntry) == 20);
static_assert(offsetof(DematBreakupScripEntry, detailCount) == 16);

// Nine quantities in the host's order: normal delivery, share badla, receive
// (physical, DEPRA, CDS each).
struct DematQuantities {
  int32_t deliveryPhysical, deliveryDepra, deliveryCds;
  int32_t badlaPhysical, badlaDepra, badlaCds;
  int32_t receivePhysical, receiveDepra, receiveCds;
};
static_assert(sizeof(DematQuantities) == 36);

struct DematBreakupDetailEntry {
  int32_t scripCode;
  char isin[16];  // terminated
  DematQuantities quantities;
};
static_assert(sizeof(DematBreakupDetailEntry) == 56);
static_assert(offsetof(DematBreakupDetailEntry, quantities) == 20);

// The unsolicited 1301 page: up to 39 scrips.
struct DematBreakupScripMessage {
  int32_t code;  // 1301
  int32_t count;
  int32_t unused8;
  DematBreakupScripEntry entries[39];
};
static_assert(sizeof(DematBreakupScripMessage) == 792);

// The unsolicited 1302 page: up to 14 ISIN details.
struct DematBreakupDetailMessage {
  int32_t code;  // 1302
  int32_t count;
  int32_t unused8;
  DematBreakupDetailEntry entries[14];
};
static_assert(sizeof(DematBreakupDetailMessage) == 796);

struct DematBreakupEnd {
  int32_t code;   // 1305 or 1306
  int32_t count;  // entries sent
  int32_t unused8;
};
static_assert(sizeof(DematBreakupEnd) == 12);

struct DematBreakupChangeEntry {
  char isin[16];
  DematQuantities quantities;
};
static_assert(sizeof(DematBreakupChangeEntry) == 52);

inline constexpr size_t kDematChangeEntriesMax = 9;

struct DematBreakupChangeRequest {
  int32_t code;  // 1307
  int32_t scripCode;
  uint8_t reserved[12];
  uint16_t zero;
  uint16_t subTraderId;
  int16_t count;  // at most 9
  uint8_t padding[2];
  DematBreakupChangeEntry entries[kDematChangeEntriesMax];
};
static_assert(sizeof(DematBreakupChangeRequest) == 496);
static_assert(offsetof(DematBreakupChangeRequest, subTraderId) == 22);
static_assert(offsetof(DematBreakupChangeRequest, count) == 24);
static_assert(offsetof(DematBreakupChangeRequest, entries) == 28);

#pragma pack(pop)

inline constexpr size_t kDematPageEntriesAt = offsetof(DematBreakupScripMessage, entries);
static_assert(offsetof(DematBreakupDetailMessage, entries) == kDematPageEntriesAt);
inline constexpr size_t kDematScripEntriesPerPage = std::size(DematBreakupScripMessage{}.entries);
inline constexpr size_t kDematScripPageLength = sizeof(DematBreakupScripMessage);
inline constexpr size_t kDematDetailEntriesPerPage = std::size(DematBreakupDetailMessage{}.entries);
inline constexpr size_t kDematDetailPageLength = sizeof(DematBreakupDetailMessage);

}  // namespace protocol
