// The buy-back orders query of an equity scrip (2204) and what the host
// sends back: the 52-byte reply, download records of at most ten orders
// (2204, unsolicited) and the end record with the total (2205).
// Little-endian, as every message between the workstation and the gateway.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kBuyBackQueryCode = 2204;
inline constexpr int32_t kBuyBackEndCode = 2205;
inline constexpr size_t kBuyBackOrdersPerRecord = 10;

#pragma pack(push, 1)

struct BuyBackOrdersRequest {
  int32_t code;       // 2204
  int32_t scripCode;
  int32_t reserved;   // 0
};
static_assert(sizeof(BuyBackOrdersRequest) == 12);

struct BuyBackOrdersReply {
  int32_t code;       // 2204
  uint8_t unused4[4];
  uint16_t error;     // 0: accepted, the download follows
  uint8_t unused10[2];
  char text[40];      // the refusal's text, NUL-terminated
};
static_assert(sizeof(BuyBackOrdersReply) == 52);
static_assert(offsetof(BuyBackOrdersReply, text) == 12);

struct BuyBackOrder {
  int32_t quantity;
  int32_t rate;  // hundredths
};

struct BuyBackOrderDownloadRecord {
  int32_t code;   // 2204
  uint32_t word;  // copied into each row, not shown
  int32_t count;  // orders in this record, at most 10
  BuyBackOrder orders[kBuyBackOrdersPerRecord];
};
static_assert(sizeof(BuyBackOrderDownloadRecord) == 92);
static_assert(offsetof(BuyBackOrderDownloadRecord, orders) == 12);

struct BuyBackOrdersEnd {
  int32_t code;   // 2205
  int32_t total;  // orders sent in the download records
  uint8_t unused8[4];
};
static_assert(sizeof(BuyBackOrdersEnd) == 12);

#pragma pack(pop)

}  // namespace protocol
