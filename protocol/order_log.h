// The day's order log as the workstation keeps and writes it, and the order
// file record the report printer reads.
//
// OrderLogEntry (164 bytes) is the in-memory entry of the order log and is
// written raw into the checksummed log file "LogFiles/OrdLog<member>.<trader>",
// so its offsets are that file's format. OrderLogRecord (136 bytes) is one
// record of the order file "Export/Order/Or<ddmmyy><member>.<trader>" that the
// report printer's "Order Log Printing" reads after the file's
// ExportFileHeader. Texts are NUL-terminated within their fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)

struct OrderLogEntry {
  int32_t scripCode;
  int32_t quantity;
  int32_t revealedQty;
  int32_t rate;            // hundredths (ten-thousandths for currency); 0 for 'C', 'G' and stop-loss events
  int32_t triggerRate;     // stop-loss events
  int32_t limitRate;       // stop-loss events
  int64_t exchangeOrderId;
  uint16_t retention;      // 0 IOC, 1 EOSESS, 2 EOTODY, 3 EOD, 4 EOSTLM
  uint16_t clientType;
  char orderType;          // 'P' for stop-loss events
  char side;
  uint8_t time[3];         // hour, minute, second
  uint8_t date[3];         // day, month, two-digit year
  int16_t eventCode;       // 1 to 24
  uint16_t detail;         // the host's error code of the reply, else 0
  char clientId[12];
  char scripId[40];        // as in the scrip master, blank padded
  char text[40];           // at most 39 characters and a NUL
  int32_t tradeNumber;     // rectification events 19 to 22
  char newClientId[12];    // events 19 and 20
  char recordKind;         // 'Y' client id rectification, 'I' client type rectification, 'N' others
  char reserved157[3];
  uint16_t rectifiedClientType;  // events 21 and 22
  uint16_t reserved162;
};

struct OrderLogRecord {
  int32_t scripCode;
  int32_t quantity;
  int32_t revealedQty;
  int32_t limitRate;        // the entry's rate
  int32_t triggerRate;
  int32_t stopLossLimitRate;
  int64_t orderNumber;
  uint16_t retention;
  uint16_t clientType;
  char orderType;
  char side;
  uint8_t time[3];
  uint8_t date[3];
  int16_t eventCode;
  uint16_t eventDetail;
  char clientId[12];
  char scripId[12];         // the first 11 characters and a NUL
  char message[40];
  int32_t tradeId;
  char newClientId[12];
  char recordKind;
  char reserved129[3];
  uint16_t newClientType;
  uint16_t reserved134;
};

#pragma pack(pop)

static_assert(sizeof(OrderLogEntry) == 164);
static_assert(offsetof(OrderLogEntry, quantity) == 4);
static_assert(offsetof(OrderLogEntry, revealedQty) == 8);
static_assert(offsetof(OrderLogEntry, rate) == 12);
static_assert(offsetof(OrderLogEntry, triggerRate) == 16);
static_assert(offsetof(OrderLogEntry, limitRate) == 20);
static_assert(offsetof(OrderLogEntry, exchangeOrderId) == 24);
static_assert(offsetof(OrderLogEntry, retention) == 32);
static_assert(offsetof(OrderLogEntry, clientType) == 34);
static_assert(offsetof(OrderLogEntry, orderType) == 36);
static_assert(offsetof(OrderLogEntry, side) == 37);
static_assert(offsetof(OrderLogEntry, time) == 38);
static_assert(offsetof(OrderLogEntry, date) == 41);
static_assert(offsetof(OrderLogEntry, eventCode) == 44);
static_assert(offsetof(OrderLogEntry, detail) == 46);
static_assert(offsetof(OrderLogEntry, clientId) == 48);
static_assert(offsetof(OrderLogEntry, scripId) == 60);
static_assert(offsetof(OrderLogEntry, text) == 100);
static_assert(offsetof(OrderLogEntry, tradeNumber) == 140);
static_assert(offsetof(OrderLogEntry, newClientId) == 144);
static_assert(offsetof(OrderLogEntry, recordKind) == 156);
static_assert(offsetof(OrderLogEntry, reserved157) == 157);
static_assert(offsetof(OrderLogEntry, rectifiedClientType) == 160);
static_assert(offsetof(OrderLogEntry, reserved162) == 162);

static_assert(sizeof(OrderLogRecord) == 136);
static_assert(offsetof(OrderLogRecord, limitRate) == 12);
static_assert(offsetof(OrderLogRecord, orderNumber) == 24);
static_assert(offsetof(OrderLogRecord, retention) == 32);
static_assert(offsetof(OrderLogRecord, orderType) == 36);
static_assert(offsetof(OrderLogRecord, time) == 38);
static_assert(offsetof(OrderLogRecord, date) == 41);
static_assert(offsetof(OrderLogRecord, eventCode) == 44);
static_assert(offsetof(OrderLogRecord, eventDetail) == 46);
static_assert(offsetof(OrderLogRecord, clientId) == 48);
static_assert(offsetof(OrderLogRecord, scripId) == 60);
static_assert(offsetof(OrderLogRecord, message) == 72);
static_assert(offsetof(OrderLogRecord, tradeId) == 112);
static_assert(offsetof(OrderLogRecord, newClientId) == 116);
static_assert(offsetof(OrderLogRecord, recordKind) == 128);
static_assert(offsetof(OrderLogRecord, newClientType) == 132);
static_assert(offsetof(OrderLogRecord, reserved134) == 134);

// The file layout: a 32-bit checksum word, the export header, then entries.
inline constexpr size_t kOrderLogChecksumBytes = 4;
inline constexpr size_t kOrderLogEntriesOffset = 28;
// Order files before this header date hold the first 112 bytes of each record.
inline constexpr size_t kOldOrderLogRecordBytes = 112;

}  // namespace protocol
