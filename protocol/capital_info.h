// The clearing member's capital information and the trading members'
// limits: the query 1922 and its pages and end (1922, 1923), the limit set
// 25001 with its reply and notice. Little-endian; the sub-trader word holds
// the configured sub-trader id in its upper 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kCapitalInfoCode = 1922;
inline constexpr int32_t kCapitalInfoEndCode = 1923;
inline constexpr int32_t kCmLimitSetCode = 25001;
inline constexpr int kCapitalInfoEntriesPerPage = 14;
inline constexpr int16_t kCapitalInfoDownloadPage = 1;  // page kind: any other value is a live notice

#pragma pack(push, 1)
struct CapitalInfoRequest {
  int32_t code;        // 1922
  uint32_t subTrader;
  uint8_t unused8[8];
};

struct CmLimitSetRequest {
  int32_t code;        // 25001
  uint32_t subTrader;
  int32_t memberCode;
  int64_t tradingLimit;  // paise
};

// The answer to both requests: 52 bytes.
struct CapitalReply {
  int32_t code;
  uint8_t unused4[4];
  int16_t status;     // 0 accepted
  uint8_t unused10[2];
  char errorText[40];
};

using CapitalInfoReply = CapitalReply;

struct CapitalInfoEntry {
  int32_t memberCode;
  uint8_t unused4[8];
  int32_t utilisation;  // hundredths of a per cent
  int64_t allocated;    // paise
  int64_t utilised;
  int64_t available;
  uint8_t unused40[10];
  int16_t direction;  // 0 increased, other values reduced
  int16_t riskMode;   // 1 now in risk reduction mode, 2 now out of it
  uint8_t unused54[10];
  char segment;       // '1' equity, '2' equity derivatives, '4' currency derivatives
  uint8_t unused65[2];
  uint8_t memberKind;  // 0 the clearing member's own entry, 1 a trading member's
  uint8_t unused68[8];
  char alertText[40];
  uint8_t unused116[28];
};

struct CapitalInfoNoticeHeader {
  int32_t code;  // 1922
  uint8_t unused4[4];
  int16_t entryCount;
  int16_t pageKind;
  uint8_t unused12[4];
};

struct CapitalInfoEnd {
  int32_t code;  // 1923
  int32_t count;
  uint8_t unused8[4];
};

struct CmLimitNotice {
  int32_t code;  // 25001
  uint8_t unused4[12];
  int64_t tradingLimit;
  int16_t status;  // 0 the limit is set
  uint8_t unused26[42];
};
#pragma pack(pop)

static_assert(sizeof(CapitalInfoRequest) == 16);
static_assert(sizeof(CmLimitSetRequest) == 20);
static_assert(offsetof(CmLimitSetRequest, memberCode) == 8);
static_assert(offsetof(CmLimitSetRequest, tradingLimit) == 12);
static_assert(sizeof(CapitalReply) == 52);
static_assert(offsetof(CapitalReply, status) == 8);
static_assert(offsetof(CapitalReply, errorText) == 12);
static_assert(sizeof(CapitalInfoEntry) == 144);
static_assert(offsetof(CapitalInfoEntry, utilisation) == 12);
static_assert(offsetof(CapitalInfoEntry, allocated) == 16);
static_assert(offsetof(CapitalInfoEntry, available) == 32);
static_assert(offsetof(CapitalInfoEntry, direction) == 50);
static_assert(offsetof(CapitalInfoEntry, riskMode) == 52);
static_assert(offsetof(CapitalInfoEntry, segment) == 64);
static_assert(offsetof(CapitalInfoEntry, memberKind) == 67);
static_assert(offsetof(CapitalInfoEntry, alertText) == 76);
static_assert(sizeof(CapitalInfoNoticeHeader) == 16);
static_assert(offsetof(CapitalInfoNoticeHeader, entryCount) == 8);
static_assert(offsetof(CapitalInfoNoticeHeader, pageKind) == 10);
inline constexpr size_t kCapitalInfoNoticeMaxBytes = 2032;
static_assert(sizeof(CapitalInfoNoticeHeader) + kCapitalInfoEntriesPerPage * sizeof(CapitalInfoEntry) == 2032);
static_assert(sizeof(CapitalInfoEnd) == 12);
static_assert(offsetof(CapitalInfoEnd, count) == 4);
static_assert(sizeof(CmLimitNotice) == 68);
static_assert(offsetof(CmLimitNotice, tradingLimit) == 16);
static_assert(offsetof(CmLimitNotice, status) == 24);

}  // namespace protocol
