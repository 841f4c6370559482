// The host's answers to order requests: OrderReply answers the 128-byte
// request (code 1025), OrderReply64 the 64-byte family. Both echo the order
// index the request carried, so the reply finds its OrderRecord again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)

struct OrderReply {
  int32_t code;                 // transaction code of the request
  uint32_t actionAndIndex;      // order index in the low half, action code in the high half
  int16_t errorCode;            // 0 or negative accepted, positive refused
  int16_t reserved10;
  int32_t quantity;
  int64_t exchangeOrderId;
  uint8_t orderDate[3];         // day, month, year - 1900
  uint8_t orderTime[3];         // hour, minute, second
  char milliseconds[3];
  char reserved33;
  char action;                  // 'A', 'U', 'D'
  char side;
  char orderType;               // after the host's processing
  char reserved37[3];
  char text[49];                // NUL-terminated when shorter
  uint8_t reserved89[31];
  int32_t reserved120;
  int32_t pendingQuantity;
  uint8_t zero128[8];
};
static_assert(sizeof(OrderReply) == 136);
static_assert(offsetof(OrderReply, actionAndIndex) == 4);
static_assert(offsetof(OrderReply, errorCode) == 8);
static_assert(offsetof(OrderReply, quantity) == 12);
static_assert(offsetof(OrderReply, exchangeOrderId) == 16);
static_assert(offsetof(OrderReply, orderDate) == 24);
static_assert(offsetof(OrderReply, orderTime) == 27);
static_assert(offsetof(OrderReply, milliseconds) == 30);
static_assert(offsetof(OrderReply, action) == 34);
static_assert(offsetof(OrderReply, side) == 35);
static_assert(offsetof(OrderReply, orderType) == 36);
static_assert(offsetof(OrderReply, text) == 40);
static_assert(offsetof(OrderReply, reserved89) == 89);
static_assert(offsetof(OrderReply, reserved120) == 120);
static_assert(offsetof(OrderReply, pendingQuantity) == 124);
static_assert(offsetof(OrderReply, zero128) == 128);

struct OrderReply64 {
  int32_t code;
  uint16_t orderIndex;          // echoed
  uint16_t highWord;
  int16_t errorCode;
  int16_t rateAdjustment;       // added to Rate of an order in State 19
  int64_t exchangeOrderId;
  uint8_t orderDate[3];         // day, month, year - 1900
  uint8_t orderTime[3];         // hour, minute, second
  char text[40];                // NUL-terminated when shorter
};
static_assert(sizeof(OrderReply64) == 66);
static_assert(offsetof(OrderReply64, orderIndex) == 4);
static_assert(offsetof(OrderReply64, errorCode) == 8);
static_assert(offsetof(OrderReply64, rateAdjustment) == 10);
static_assert(offsetof(OrderReply64, exchangeOrderId) == 12);
static_assert(offsetof(OrderReply64, orderDate) == 20);
static_assert(offsetof(OrderReply64, orderTime) == 23);
static_assert(offsetof(OrderReply64, text) == 26);

#pragma pack(pop)

inline constexpr uint16_t ReplyOrderIndex(const OrderReply& r) { return uint16_t(r.actionAndIndex & 0xFFFFu); }
inline constexpr int ReplyAction(const OrderReply& r) { return int(r.actionAndIndex >> 16); }

// Action codes of the 128-byte family (high half of the echoed word).
inline constexpr bool IsAddAction(int a) { return a == 10 || a == 11 || a == 20 || a == 21; }
inline constexpr bool IsModifyAction(int a) { return a == 12 || a == 13 || a == 22 || a == 23 || a == 32 || a == 33; }
inline constexpr bool IsCancelAction(int a) { return a == 14 || a == 15 || a == 24 || a == 25 || a == 34 || a == 35; }
inline constexpr bool IsStopLossAction(int a) { return a >= 40 && a <= 45; }

}  // namespace protocol
