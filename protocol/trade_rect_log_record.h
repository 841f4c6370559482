// One record of the trade rectification log files, 156 bytes: the host's
// answer to one rectification request. kdp writes the files (its day log, the
// Export copy after a 24-byte ExportFileHeader of type 'S' and kind 'S'),
// dorvik32 converts the copy to pipe text. Little-endian, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TradeRectLogRecord {
  int32_t traderId;
  int32_t scripCode;
  char side;
  uint8_t zero9;
  int32_t rate;
  int32_t quantity;
  int32_t tradeNumber;
  int64_t orderNumber;
  char oldClientId[12];
  char newClientId[12];
  uint16_t oldClientType;
  uint16_t newClientType;
  int32_t tradeIndex;
  uint8_t zero62[46];
  char hostMessage[40];
  uint8_t replyHour, replyMinute, replySecond;
  char shortText[5];
};
#pragma pack(pop)
static_assert(sizeof(TradeRectLogRecord) == 156);
static_assert(offsetof(TradeRectLogRecord, rate) == 10);
static_assert(offsetof(TradeRectLogRecord, orderNumber) == 22);
static_assert(offsetof(TradeRectLogRecord, oldClientId) == 30);
static_assert(offsetof(TradeRectLogRecord, newClientId) == 42);
static_assert(offsetof(TradeRectLogRecord, oldClientType) == 54);
static_assert(offsetof(TradeRectLogRecord, tradeIndex) == 58);
static_assert(offsetof(TradeRectLogRecord, hostMessage) == 108);
static_assert(offsetof(TradeRectLogRecord, replyHour) == 148);
static_assert(offsetof(TradeRectLogRecord, shortText) == 151);
