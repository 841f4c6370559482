// The 20-byte cancel request that the order-cancel sender builds from a row of
// the order table or of the stop-loss table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

struct OrderCancelRequest20 {
  int32_t code;             // by table, kind letter and side (OrderCancelCode)
  int32_t scripCode;        // the order's first 32-bit field
  uint32_t rowAndSubTrader; // row index in the low half, sub-trader id (low 16 bits) in the high half
  int64_t exchangeOrderId;
};
static_assert(sizeof(OrderCancelRequest20) == 20);
static_assert(offsetof(OrderCancelRequest20, scripCode) == 4);
static_assert(offsetof(OrderCancelRequest20, rowAndSubTrader) == 8);
static_assert(offsetof(OrderCancelRequest20, exchangeOrderId) == 12);

#pragma pack(pop)

inline constexpr int32_t kOrderTableKind = 12;
inline constexpr int32_t kStopLossTableKind = 67;

// The cancel code of a row. Any side other than 'B' or 'S' gives code 0, and
// the request goes out with it: the host refuses it, the workstation does not
// guess a side.
inline constexpr TransactionCode OrderCancelCode(int32_t tableKind, char kindLetter, char side) {
  auto pick = [side](TransactionCode buy, TransactionCode sell) -> TransactionCode {
    return side == 'B' ? buy : side == 'S' ? sell : 0;
  };
  if (tableKind == kStopLossTableKind) return pick(code::kStopLossCancelBuy, code::kStopLossCancelSell);
  switch (kindLetter) {
    case 'O': return pick(code::kOddLotCancelBuy, code::kOddLotCancelSell);
    case 'P': return pick(code::kTriggeredOrderCancelBuy, code::kTriggeredOrderCancelSell);
    case 'K': return pick(code::kBlockDealCancelBuy, code::kBlockDealCancelSell);
    default: return pick(code::kOrderCancelBuy, code::kOrderCancelSell);
  }
}

inline constexpr uint32_t CancelRowWord(uint32_t rowIndex, uint32_t subTraderId) {
  return (rowIndex & 0xFFFFu) | ((subTraderId & 0xFFFFu) << 16);
}

}  // namespace protocol
