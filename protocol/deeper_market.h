// The deeper market query of one scrip (1110) and the host's reply: five
// entries, each a buy and a sell price point and a buy and a sell level.
// Little-endian, as every message between the workstation and the gateway.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kDeeperMarketCode = 1110;
inline constexpr int kDeeperMarketConversion = 92;
inline constexpr size_t kDeeperMarketEntries = 5;

#pragma pack(push, 1)

struct DeeperMarketRequest {
  int32_t code;  // 1110
  int32_t reserved;
  int32_t scripCode;
};
static_assert(sizeof(DeeperMarketRequest) == 12);

struct DeeperMarketEntry {
  int32_t buyPointRate;
  int64_t buyPointQty;
  uint8_t unused12[8];
  int32_t sellPointRate;
  int64_t sellPointQty;
  uint8_t unused32[8];
  int32_t buyLevelRate;
  int32_t buyLevelQty;
  int32_t sellLevelRate;
  int32_t sellLevelQty;
  uint8_t unused56[4];
};
static_assert(sizeof(DeeperMarketEntry) == 60);

struct DeeperMarketReply {
  int32_t code;   // 1110
  int32_t error;  // 0: the depth follows
  char errorText[44];
  int32_t scripCode;
  uint8_t unused56[40];
  int32_t totalBuyQty;
  int32_t totalSellQty;
  uint8_t unused104[21];
  int8_t hour, minute, second;
  uint8_t unused128[8];
  DeeperMarketEntry entries[kDeeperMarketEntries];
};
static_assert(sizeof(DeeperMarketReply) == 436);
static_assert(offsetof(DeeperMarketReply, totalBuyQty) == 96);
static_assert(offsetof(DeeperMarketReply, hour) == 125);
static_assert(offsetof(DeeperMarketReply, entries) == 136);

#pragma pack(pop)

}  // namespace protocol
