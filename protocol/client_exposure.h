// The member's clients' exposures: the request (25005, 10 bytes), its reply
// (52 bytes, the status at +8 and the text at +12, as the capital reply), the
// unsolicited pages (25005, 408 bytes: the count at +20, twelve 32-byte
// entries from +24) and the end (25006, the count at +8). Little-endian, packed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/capital_info.h"

namespace protocol {

inline constexpr int32_t kClientExposureCode = 25005;
inline constexpr int32_t kClientExposureEndCode = 25006;
inline constexpr size_t kClientExposureEntriesPerPage = 12;

#pragma pack(push, 1)
struct ClientExposureRequest {
  int32_t code;  // 25005
  uint16_t zero;
  uint32_t subTrader;  // SubTrdId in the upper 16 bits
};

// The answer: the capital reply's layout.
using ClientExposureReply = CapitalReply;

struct ClientExposureEntry {
  int32_t memberCode;
  uint8_t unused4[4];
  int64_t exposure;
  char clientId[12];
  char clientType;  // 'I' institution, 'N' normal client, 'O' own, 'T' others
  uint8_t unused29[3];
};

struct ClientExposureDownloadRecord {
  int32_t code;  // 25005
  uint8_t unused4[16];
  int32_t count;  // entries in this page, up to twelve
  ClientExposureEntry entries[kClientExposureEntriesPerPage];
};

struct ClientExposureEnd {
  int32_t code;  // 25006
  uint8_t unused4[4];
  int32_t count;  // exposure records sent
};
#pragma pack(pop)

static_assert(sizeof(ClientExposureRequest) == 10);
static_assert(offsetof(ClientExposureRequest, subTrader) == 6);
static_assert(sizeof(ClientExposureEntry) == 32);
static_assert(offsetof(ClientExposureEntry, exposure) == 8);
static_assert(offsetof(ClientExposureEntry, clientId) == 16);
static_assert(offsetof(ClientExposureEntry, clientType) == 28);
static_assert(sizeof(ClientExposureDownloadRecord) == 408);
static_assert(offsetof(ClientExposureDownloadRecord, count) == 20);
static_assert(offsetof(ClientExposureDownloadRecord, entries) == 24);
static_assert(sizeof(ClientExposureEnd) == 12);
static_assert(offsetof(ClientExposureEnd, count) == 8);

}  // namespace protocol
