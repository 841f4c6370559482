// The quote log files "Qo..." dorvik32 reads (written outside the suite): an
// ExportFileHeader of type 'N' and kind 'Q', then 126-byte records, one
// two-sided quote each. Texts end at their first NUL or their width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dorvik {

#pragma pack(push, 1)
struct QuoteLogRecord {
  int32_t scripCode;
  int32_t bidQuantity;
  int32_t bidRevealedQty;
  int32_t bidRate;  // printed as stored, unscaled
  int32_t offerQuantity;
  int32_t offerRevealedQty;
  int32_t offerRate;
  int64_t quoteId;
  int16_t bidClientType;
  int16_t offerClientType;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t unused43[3];
  int16_t actionCode;  // 1/4 add, 2/5 update, 3/6 delete
  uint8_t unused48[2];
  char bidClientId[12];
  char offerClientId[12];
  char scripId[12];
  char replyMessage[40];
};
#pragma pack(pop)
static_assert(sizeof(QuoteLogRecord) == 126);
static_assert(offsetof(QuoteLogRecord, quoteId) == 28);
static_assert(offsetof(QuoteLogRecord, actionCode) == 46);
static_assert(offsetof(QuoteLogRecord, bidClientId) == 50);
static_assert(offsetof(QuoteLogRecord, replyMessage) == 86);

inline constexpr int kQuoteLogRecordSize = static_cast<int>(sizeof(QuoteLogRecord));

// One quote as the report uses it, the texts bounded.
struct Quote {
  int32_t scripCode = 0;
  int32_t bidQuantity = 0, bidRevealedQty = 0, bidRate = 0;
  int32_t offerQuantity = 0, offerRevealedQty = 0, offerRate = 0;
  int64_t quoteId = 0;
  int16_t bidClientType = 0, offerClientType = 0;
  int hour = 0, minute = 0, second = 0;
  int16_t actionCode = 0;
  std::string bidClientId, offerClientId, scripId, replyMessage;
};

// A whole 126-byte record; a shorter span decodes as zeros.
Quote DecodeQuote(std::span<const uint8_t> record);

}  // namespace dorvik
