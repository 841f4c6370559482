// The order files dorvik32 reads: kdp's order log files "Or..." (kind 'O',
// protocol::OrderLogRecord of 136 bytes, or its first 112 bytes in files
// dated before 22 November 2003) and the consolidated order files "Bo...BIN"
// (kind 'L', protocol::OrderLogFileRecord of 142 bytes, the entry's second
// word read as the trader id). Both decode into one event; texts end at their
// first NUL or their width.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "protocol/export_file_header.h"
#include "protocol/order_log.h"

namespace dorvik {

using OrderLogRecord = protocol::OrderLogRecord;                   // 136 bytes, kdp's order file record
using ConsolidatedOrderRecord = protocol::OrderLogFileRecord;       // 142 bytes, the downloaded orders

inline constexpr int kOrderLogRecordSize = static_cast<int>(sizeof(OrderLogRecord));
inline constexpr int kOldOrderLogRecordSize = 112;
inline constexpr int kConsolidatedOrderRecordSize = static_cast<int>(sizeof(ConsolidatedOrderRecord));

struct OrderEvent {
  int32_t traderId = 0;  // consolidated files
  int32_t scripCode = 0;
  int32_t quantity = 0, revealedQty = 0;
  int32_t limitRate = 0, triggerRate = 0, stopLossLimitRate = 0;  // paise
  int64_t orderNumber = 0;
  int16_t retention = 0, clientType = 0, newClientType = 0;
  int16_t eventCode = 0;
  char orderType = 0, side = 0;
  char recordKind = 'N';  // 'N' order event, 'Y' client, 'I' institution rectification
  int hour = 0, minute = 0, second = 0;
  std::string timeText;  // consolidated files
  std::string clientId, scripId, message, newClientId;
  int32_t tradeId = 0;
};

// An order log record of `recordSize` (136 or 112) bytes; a 112-byte one is
// an order event with no rectification fields.
OrderEvent DecodeOrderLogRecord(std::span<const uint8_t> record, int recordSize);
OrderEvent DecodeConsolidatedOrder(std::span<const uint8_t> record);

}  // namespace dorvik
