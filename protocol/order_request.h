// The two order request formats the workstation sends for an order of its
// order table: the 128-byte OrderRequest (code 1025, one code for add, modify
// and delete, the action travelling inside) and the 64-byte OrderRequest64 of
// the older family, whose code itself says what is asked. Beside them the
// 20-byte row the order senders keep per request slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

struct OrderRequest {
  int32_t code;              // 1025
  int32_t scripCode;
  uint32_t actionAndIndex;   // (action code << 16) | (order index & 0xFFFF)
  int32_t quantity;          // pending quantity; modify: the quantity change
  int32_t revealedQuantity;
  int32_t rate;              // 0 for a market order with protection
  int32_t reserved24;
  int32_t kindTag;
  uint32_t hostTag;
  int32_t newQuantity;       // modify only: the new quantity entered
  uint32_t reserved40;
  uint32_t reserved44;
  int64_t exchangeOrderId;   // 0 on add
  int64_t locationId;
  uint32_t reserved64;
  uint16_t reserved68;
  uint16_t segment;          // 1 normal, 2 derivatives, 3 currency, 4 odd-lot market, 0 unknown scrip
  char clientId[12];
  char clientIdCopy13[13];
  char clientIdCopy15[15];
  char reservedText[4];
  char action;               // 'A', 'U', 'D'
  char side;
  char orderType;
  char sideAgain;
  uint16_t clientType;
  int16_t marketProtection;  // percentage x 100
  uint16_t retention;
  uint16_t reserved126;
};
static_assert(sizeof(OrderRequest) == 128);
static_assert(offsetof(OrderRequest, scripCode) == 4);
static_assert(offsetof(OrderRequest, actionAndIndex) == 8);
static_assert(offsetof(OrderRequest, quantity) == 12);
static_assert(offsetof(OrderRequest, revealedQuantity) == 16);
static_assert(offsetof(OrderRequest, rate) == 20);
static_assert(offsetof(OrderRequest, kindTag) == 28);
static_assert(offsetof(OrderRequest, hostTag) == 32);
static_assert(offsetof(OrderRequest, newQuantity) == 36);
static_assert(offsetof(OrderRequest, exchangeOrderId) == 48);
static_assert(offsetof(OrderRequest, locationId) == 56);
static_assert(offsetof(OrderRequest, segment) == 70);
static_assert(offsetof(OrderRequest, clientId) == 72);
static_assert(offsetof(OrderRequest, clientIdCopy13) == 84);
static_assert(offsetof(OrderRequest, clientIdCopy15) == 97);
static_assert(offsetof(OrderRequest, reservedText) == 112);
static_assert(offsetof(OrderRequest, action) == 116);
static_assert(offsetof(OrderRequest, side) == 117);
static_assert(offsetof(OrderRequest, orderType) == 118);
static_assert(offsetof(OrderRequest, sideAgain) == 119);
static_assert(offsetof(OrderRequest, clientType) == 120);
static_assert(offsetof(OrderRequest, marketProtection) == 122);
static_assert(offsetof(OrderRequest, retention) == 124);
static_assert(offsetof(OrderRequest, reserved126) == 126);

struct OrderRequest64 {
  int32_t code;               // OrderRequest64Code
  int32_t scripCode;
  uint32_t subTraderAndIndex; // (SubTrdId << 16) | (order index & 0xFFFF)
  int32_t quantity;
  int32_t revealedQuantity;
  int32_t rate;
  int64_t exchangeOrderId;
  char clientId[12];
  uint16_t retention;
  int32_t kindTag;
  uint32_t hostTag;
  uint16_t clientType;
  int64_t locationId;
};
static_assert(sizeof(OrderRequest64) == 64);
static_assert(offsetof(OrderRequest64, scripCode) == 4);
static_assert(offsetof(OrderRequest64, subTraderAndIndex) == 8);
static_assert(offsetof(OrderRequest64, quantity) == 12);
static_assert(offsetof(OrderRequest64, revealedQuantity) == 16);
static_assert(offsetof(OrderRequest64, rate) == 20);
static_assert(offsetof(OrderRequest64, exchangeOrderId) == 24);
static_assert(offsetof(OrderRequest64, clientId) == 32);
static_assert(offsetof(OrderRequest64, retention) == 44);
static_assert(offsetof(OrderRequest64, kindTag) == 46);
static_assert(offsetof(OrderRequest64, hostTag) == 50);
static_assert(offsetof(OrderRequest64, clientType) == 54);
static_assert(offsetof(OrderRequest64, locationId) == 56);

// What the order senders keep per request slot until its reply (or failure
// notice) has been handled: the slot's status ('B' busy, 'F' free) and the
// request's identity.
struct RequestSlotContext {
  char status = 'F';
  uint8_t unused1 = 0;
  int32_t code = 0;
  int32_t scripCode = 0;
  int64_t exchangeOrderId = 0;
  uint16_t orderIndex = 0;
};
static_assert(sizeof(RequestSlotContext) == 20);
static_assert(offsetof(RequestSlotContext, code) == 2);
static_assert(offsetof(RequestSlotContext, scripCode) == 6);
static_assert(offsetof(RequestSlotContext, exchangeOrderId) == 10);
static_assert(offsetof(RequestSlotContext, orderIndex) == 18);

#pragma pack(pop)

// The action code of a 1025 request (the high word at offset 8) by action
// ('A', 'U', 'D'), the order type as sent ('L', 'G', 'P') and side: limit
// 10-15, protected market 20-25, triggered stop-loss 40-45, buy even and
// sell odd. 0 for an action or type without a code.
inline constexpr uint16_t OrderActionCode(char action, char sentType, char side) {
  uint16_t base = 0;
  switch (sentType) {
    case 'L': base = 10; break;
    case 'G': base = 20; break;
    case 'P': base = 40; break;
    default: return 0;
  }
  switch (action) {
    case 'A': break;
    case 'U': base += 2; break;
    case 'D': base += 4; break;
    default: return 0;
  }
  return static_cast<uint16_t>(base + (side == 'B' ? 0 : 1));
}

inline constexpr uint32_t OrderActionWord(uint16_t actionCode, uint32_t orderIndex) {
  return (uint32_t(actionCode) << 16) | (orderIndex & 0xFFFFu);
}

// The code of a 64-byte request by the conversion kind the caller passes,
// the order type and the side (anything but 'B' is a sell). 0 for a kind
// that has no 64-byte form.
inline constexpr TransactionCode OrderRequest64Code(int32_t conversionKind, char orderType, char side) {
  const bool buy = side == 'B';
  auto pick = [buy](TransactionCode b, TransactionCode s) { return buy ? b : s; };
  switch (conversionKind) {
    case 11: return pick(code::kOrderAddBuy, code::kOrderAddSell);
    case 16:
    case 82: return pick(code::kOrderAdd82Buy, code::kOrderAdd82Sell);
    case 71: return pick(code::kBlockDealAddBuy, code::kBlockDealAddSell);
    case 98: return pick(code::kOddLotAddBuy, code::kOddLotAddSell);
    case 13:
      switch (orderType) {
        case 'M': return pick(code::kMarketOrderModifyBuy, code::kMarketOrderModifySell);
        case 'O': return pick(code::kOddLotModifyBuy, code::kOddLotModifySell);
        case 'P': return pick(code::kTriggeredOrderModifyBuy, code::kTriggeredOrderModifySell);
        case 'K': return pick(code::kBlockDealModifyBuy, code::kBlockDealModifySell);
        default: return pick(code::kOrderModifyBuy, code::kOrderModifySell);
      }
    default: return 0;
  }
}

inline constexpr uint32_t SubTraderWord(uint16_t subTraderId, uint32_t orderIndex) {
  return (uint32_t(subTraderId) << 16) | (orderIndex & 0xFFFFu);
}

}  // namespace protocol
