// Code 1847: the request that changes the client id or client type of one
// confirmed trade at the host, and the host's answer; and the host's pages of
// rectified trades (notice 1194, trade query download pages 1195): up to
// twenty entries that give a trade a new client id and client type.
// Little-endian, packed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kTradeRectificationCode = 1847;

#pragma pack(push, 1)
struct TradeRectificationRequest {
  int32_t code;             // 1847
  uint32_t subTrader;       // sub-trader id in the high 16 bits
  int32_t traderId;
  int32_t scripCode;
  int32_t tradeNumber;
  int32_t rate;             // hundredths
  int32_t quantity;
  uint16_t oldClientType;
  uint16_t newClientType;
  int64_t orderNumber;
  char oldClientId[12];     // NUL-terminated
  char newClientId[12];     // NUL-terminated
  char side;                // 'B' / 'S'
  uint8_t zero65;
  uint8_t reserved66[2];
};

struct TradeRectificationReply {
  int32_t code;             // 1847
  uint8_t unread4[4];
  int16_t status;           // 0 accepted, > 0 refused, < 0 neither
  uint8_t unread10[2];
  uint8_t hour, minute, second;
  char shortText[4];        // NUL-padded
  char hostMessage[41];     // NUL-terminated, at most 40 characters
};
#pragma pack(pop)

static_assert(sizeof(TradeRectificationRequest) == 68);
static_assert(offsetof(TradeRectificationRequest, subTrader) == 4);
static_assert(offsetof(TradeRectificationRequest, traderId) == 8);
static_assert(offsetof(TradeRectificationRequest, scripCode) == 12);
static_assert(offsetof(TradeRectificationRequest, tradeNumber) == 16);
static_assert(offsetof(TradeRectificationRequest, rate) == 20);
static_assert(offsetof(TradeRectificationRequest, quantity) == 24);
static_assert(offsetof(TradeRectificationRequest, oldClientType) == 28);
static_assert(offsetof(TradeRectificationRequest, newClientType) == 30);
static_assert(offsetof(TradeRectificationRequest, orderNumber) == 32);
static_assert(offsetof(TradeRectificationRequest, oldClientId) == 40);
static_assert(offsetof(TradeRectificationRequest, newClientId) == 52);
static_assert(offsetof(TradeRectificationRequest, side) == 64);
static_assert(offsetof(TradeRectificationRequest, zero65) == 65);
static_assert(sizeof(TradeRectificationReply) == 60);
static_assert(offsetof(TradeRectificationReply, status) == 8);
static_assert(offsetof(TradeRectificationReply, hour) == 12);
static_assert(offsetof(TradeRectificationReply, shortText) == 15);
static_assert(offsetof(TradeRectificationReply, hostMessage) == 19);

#pragma pack(push, 1)
struct AdminRectificationEntry {
  int32_t unused0;
  int32_t scripCode;
  int32_t tradeId;
  char newClientId[12];     // NUL-terminated
  char side;
  char statusText[11];      // "A", "R" or empty
  uint16_t newClientType;
  uint8_t unused38[2];
};
struct AdminRectificationPage {
  int32_t code;
  int32_t count;            // valid entries, at most 20
  AdminRectificationEntry entries[20];
};
#pragma pack(pop)
static_assert(sizeof(AdminRectificationEntry) == 40);
static_assert(offsetof(AdminRectificationEntry, scripCode) == 4);
static_assert(offsetof(AdminRectificationEntry, tradeId) == 8);
static_assert(offsetof(AdminRectificationEntry, newClientId) == 12);
static_assert(offsetof(AdminRectificationEntry, side) == 24);
static_assert(offsetof(AdminRectificationEntry, statusText) == 25);
static_assert(offsetof(AdminRectificationEntry, newClientType) == 36);
static_assert(sizeof(AdminRectificationPage) == 808);
static_assert(offsetof(AdminRectificationPage, entries) == 8);

}  // namespace protocol
