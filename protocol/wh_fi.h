// The host's WH and FI marks of the trader's trades: the download (26001, its
// pages 26001 and end 26002) and one conversion request per trade (26004).
// Little-endian, packed, code first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kWhTradeDownloadCode = 26001;
inline constexpr int32_t kWhTradeEndCode = 26002;
inline constexpr int32_t kWhFiSubmitCode = 26004;
inline constexpr int32_t kWhTradePageEntries = 19;

#pragma pack(push, 1)
struct WhTradeDownloadRequest {
  int32_t code;        // 26001
  uint32_t subTrader;  // sub-trader id in the high 16 bits
};
struct WhTradeDownloadReply {  // the 26001 answer
  int32_t code;
  uint16_t status;     // 0 accepted
  uint8_t unread6[6];
  char text[40];       // the host's error text
};
struct WhFiSubmitReply {  // the 26004 answer
  int32_t code;
  uint8_t unread4[4];
  int16_t status;      // 0 converted
  uint8_t unread10[2];
  char text[40];       // the host's message
};
struct WhTradeEntry {
  int32_t scripCode;
  int64_t orderNumber;
  int32_t quantity;
  int32_t rate;        // paise
  int32_t tradeNumber;
  uint16_t year;
  uint8_t month;
  uint8_t day;
  char flag;           // 'N' WH, 'Y' FI
  char clientId[12];
  char orderKind;
  char side;
  uint8_t unread43;
};
struct WhTradeDownloadRecord {
  int32_t code;        // 26001
  int32_t count;       // at most 19
  uint8_t unread8[4];
  WhTradeEntry entries[kWhTradePageEntries];
};
struct WhTradeEnd {
  int32_t code;        // 26002
  int32_t total;
  uint8_t unread8[4];
};
struct WhFiSubmitRequest {
  int32_t code;        // 26004
  int32_t scripCode;
  uint8_t reserved8[12];
  uint32_t subTrader;  // high 16 bits
  int32_t tradeNumber;
  uint16_t year;
  uint8_t month;
  uint8_t day;
  char side;
  char flag;           // the trade's flag as downloaded or as last converted
  uint8_t reserved34[2];
};
#pragma pack(pop)

static_assert(sizeof(WhTradeDownloadRequest) == 8);
static_assert(sizeof(WhTradeDownloadReply) == 52);
static_assert(offsetof(WhTradeDownloadReply, status) == 4);
static_assert(offsetof(WhTradeDownloadReply, text) == 12);
static_assert(sizeof(WhFiSubmitReply) == 52);
static_assert(offsetof(WhFiSubmitReply, status) == 8);
static_assert(offsetof(WhFiSubmitReply, text) == 12);
static_assert(sizeof(WhTradeEntry) == 44);
static_assert(offsetof(WhTradeEntry, tradeNumber) == 20);
static_assert(offsetof(WhTradeEntry, year) == 24);
static_assert(offsetof(WhTradeEntry, flag) == 28);
static_assert(offsetof(WhTradeEntry, clientId) == 29);
static_assert(offsetof(WhTradeEntry, side) == 42);
static_assert(sizeof(WhTradeDownloadRecord) == 848);
static_assert(offsetof(WhTradeDownloadRecord, entries) == 12);
static_assert(sizeof(WhTradeEnd) == 12);
static_assert(sizeof(WhFiSubmitRequest) == 36);
static_assert(offsetof(WhFiSubmitRequest, subTrader) == 20);
static_assert(offsetof(WhFiSubmitRequest, tradeNumber) == 24);
static_assert(offsetof(WhFiSubmitRequest, side) == 32);
static_assert(offsetof(WhFiSubmitRequest, flag) == 33);

// The 26001 answer's status is the 16-bit word at +4; the 26004 answer's at +8.
inline constexpr size_t kWhDownloadStatusOffset = offsetof(WhTradeDownloadReply, status);

}  // namespace protocol
