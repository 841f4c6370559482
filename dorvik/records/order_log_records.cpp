/*
 * Decodes two order record layouts into the same OrderEvent, so later code need not care which
 * file an order came from. Each decoder copies the bytes into a zeroed record and then assigns the
 * fields its layout has; the others keep OrderEvent's defaults. Neither reports a record that is
 * too short.
 */
#include "dorvik/records/order_log_records.h"

#include <cstring>

#include "dorvik/records/trade_records.h"

namespace dorvik {

OrderEvent DecodeOrderLogRecord(std::span<const uint8_t> record, int recordSize) {
  OrderLogRecord r{};
  // Any recordSize other than 112 is treated as the full layout.
  const size_t size = recordSize == kOldOrderLogRecordSize ? size_t{kOldOrderLogRecordSize} : sizeof r;
  if (record.size() >= size) std::memcpy(&r, record.data(), size);
  OrderEvent e;
  e.scripCode = r.scripCode;
  e.quantity = r.quantity;
  e.revealedQty = r.revealedQty;
  e.limitRate = r.limitRate;
  e.triggerRate = r.triggerRate;
  e.stopLossLimitRate = r.stopLossLimitRate;
  e.orderNumber = r.orderNumber;
  e.retention = static_cast<int16_t>(r.retention);
  e.clientType = static_cast<int16_t>(r.clientType);
  e.orderType = r.orderType;
  e.side = r.side;
  e.hour = r.time[0];
  e.minute = r.time[1];
  e.second = r.time[2];
  e.eventCode = r.eventCode;
  e.clientId = BoundedText(r.clientId);
  e.scripId = BoundedText(r.scripId);
  e.message = BoundedText(r.message);
  // Skipped for the old layout, so recordKind keeps its default 'N' instead of the zero left in r.
  // A full-size record that is too short does get '\0' here.
  if (size == sizeof r) {
    e.tradeId = r.tradeId;
    e.newClientId = BoundedText(r.newClientId);
    e.recordKind = r.recordKind;
    e.newClientType = static_cast<int16_t>(r.newClientType);
  }
  return e;
}

OrderEvent DecodeConsolidatedOrder(std::span<const uint8_t> record) {
  ConsolidatedOrderRecord r{};
  if (record.size() >= sizeof r) std::memcpy(&r, record.data(), sizeof r);
  OrderEvent e;
  e.traderId = static_cast<int32_t>(r.secondWord);
  e.scripCode = r.scripCode;
  e.scripId = BoundedText(r.scripId);
  e.quantity = r.quantity;
  e.revealedQty = r.revealedQuantity;
  e.limitRate = r.limitRate;
  e.triggerRate = r.triggerRate;
  e.stopLossLimitRate = r.furtherRate;
  e.orderNumber = r.orderNumber;
  e.retention = static_cast<int16_t>(r.retention);
  e.clientType = static_cast<int16_t>(r.clientType);
  e.eventCode = static_cast<int16_t>(r.eventCode);
  e.clientId = BoundedText(r.clientId);
  e.orderType = r.kind;
  e.side = r.side;
  // The time stays text in this layout; hour, minute and second remain 0.
  e.timeText = BoundedText(r.time);
  e.message = BoundedText(r.hostMessage);
  return e;
}

}  // namespace dorvik
