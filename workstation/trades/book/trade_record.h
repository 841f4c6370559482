// The record of one trade in the trade book: 124 bytes, packed, little-endian.
// The same bytes are the record of the trade backup file, so the offsets are
// fixed. Also the 66-byte line of the trades ticker store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Trade flag bits.
inline constexpr uint32_t kTradeFlagSpreadLegOrder8 = 8;    // with 16: a trade of a spread trade's order
inline constexpr uint32_t kTradeFlagSpreadLegOrder16 = 16;
inline constexpr uint32_t kTradeFlagSpread32 = 32;          // with 64: a spread trade
inline constexpr uint32_t kTradeFlagSpread64 = 64;

inline bool IsSpreadTrade(uint32_t flags) { return (flags & (kTradeFlagSpread32 | kTradeFlagSpread64)) != 0; }
inline bool IsSpreadOrderTrade(uint32_t flags) {
  return (flags & (kTradeFlagSpreadLegOrder8 | kTradeFlagSpreadLegOrder16)) != 0;
}

#pragma pack(push, 1)

struct TradeRecord {
  char ScripId[40];          // the scrip master's id (blank padded to 39); empty when not in the master
  uint32_t TradeNumber;
  int32_t Rate;              // hundredths; ten-thousandths for segment 'X'
  int32_t Quantity;
  int32_t ConfirmationWord;  // -1 none
  int32_t DealCode;          // 0 for odd-lot trades
  uint8_t TradeTime[3];      // hour, minute, second
  uint8_t TradeDate[3];      // year - 1900, month, day
  char ClientId[17];         // without leading or trailing white space
  char Side;                 // 'B' / 'S'
  char Kind;                 // the traded order's type letter; 'B' for a basket order
  char OrderTime[20];        // "%04d-%02d-%02d:%02d:%02d:%02d"; empty when not known
  uint8_t Unused105;
  int64_t OrderId;
  uint32_t TradeFlags;
  uint16_t ClientType;
  int16_t DmaMarker;         // 1 DMA (administrator view), -1 otherwise
  int16_t RectMessageIndex;  // -1 none
};

struct TradeTickerLine {
  char Text[56];             // at most 55 characters and a NUL
  uint8_t Unused56[9];
  char Side;                 // 'B' / 'S'
};

#pragma pack(pop)

static_assert(sizeof(TradeRecord) == 124);
static_assert(offsetof(TradeRecord, TradeNumber) == 40);
static_assert(offsetof(TradeRecord, Rate) == 44);
static_assert(offsetof(TradeRecord, Quantity) == 48);
static_assert(offsetof(TradeRecord, ConfirmationWord) == 52);
static_assert(offsetof(TradeRecord, DealCode) == 56);
static_assert(offsetof(TradeRecord, TradeTime) == 60);
static_assert(offsetof(TradeRecord, TradeDate) == 63);
static_assert(offsetof(TradeRecord, ClientId) == 66);
static_assert(offsetof(TradeRecord, Side) == 83);
static_assert(offsetof(TradeRecord, Kind) == 84);
static_assert(offsetof(TradeRecord, OrderTime) == 85);
static_assert(offsetof(TradeRecord, Unused105) == 105);
static_assert(offsetof(TradeRecord, OrderId) == 106);
static_assert(offsetof(TradeRecord, TradeFlags) == 114);
static_assert(offsetof(TradeRecord, ClientType) == 118);
static_assert(offsetof(TradeRecord, DmaMarker) == 120);
static_assert(offsetof(TradeRecord, RectMessageIndex) == 122);
static_assert(sizeof(TradeTickerLine) == 66);
static_assert(offsetof(TradeTickerLine, Side) == 65);

// A record in the free state: texts empty, numbers 0, side and kind blank,
// DMA marker and rectification index -1, flags and client type 0.
TradeRecord FreeTradeRecord();

// A fixed text field as a view, up to its first NUL.
template <size_t N>
std::string_view TradeText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}
// Copies `text` into a fixed field, cut to fit with a NUL, the rest zero.
void SetTradeText(char* field, size_t size, std::string_view text);
template <size_t N>
void SetTradeText(char (&field)[N], std::string_view text) {
  SetTradeText(field, N, text);
}
