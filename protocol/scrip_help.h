// The VaR rate download the host sends the scrip help window: the reply to
// its request (1285, should one be sent), pages of at most 60 rates (1285,
// unsolicited) and the end with the total of rates sent (1286).
// Little-endian, as every message between the workstation and the gateway.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kScripHelpPageCode = 1285;
inline constexpr int32_t kScripHelpEndCode = 1286;
inline constexpr size_t kVarRatesPerPage = 60;

#pragma pack(push, 1)

struct ScripHelpRequest {
  int32_t code;  // 1285
  int32_t reserved;
};
static_assert(sizeof(ScripHelpRequest) == 8);

struct ScripHelpReply {
  int32_t code;  // 1285
  uint8_t unused4[4];
  int16_t status;  // 0 accepted, else refused
  uint8_t unused10[40];
};
static_assert(sizeof(ScripHelpReply) == 50);

struct VarRateEntry {
  int32_t scripCode;  // an equity's code or a contract's underlying code (100 and below: an index)
  int32_t varMargin;  // VaR / initial margin, hundredths of a percent
  int32_t extremeLossMargin;
  char segment;       // 'E' equity, anything else derivatives
  uint8_t unused13[3];
};
static_assert(sizeof(VarRateEntry) == 16);

struct ScripHelpDownloadRecord {
  int32_t code;   // 1285
  int32_t count;  // entries in this page, at most 60
  uint8_t unused8[4];
  VarRateEntry entries[kVarRatesPerPage];
};
static_assert(sizeof(ScripHelpDownloadRecord) == 972);
static_assert(offsetof(ScripHelpDownloadRecord, entries) == 12);

struct ScripHelpEnd {
  int32_t code;   // 1286
  int32_t total;  // entries sent in the whole download
  uint8_t unused8[4];
};
static_assert(sizeof(ScripHelpEnd) == 12);

#pragma pack(pop)

}  // namespace protocol
