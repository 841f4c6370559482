// The collateral operator's messages (log-on user type 15): the member master
// query 1397 with its pages and end (1398), the collateral addition 1099, and
// the day's collateral records 1100 with their pages and end (1399).
// Little-endian; the sub-trader word holds the sub-trader id in its upper 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/main_window_messages.h"  // CollateralReply, the answer to 1397 and 1100

namespace protocol {

inline constexpr int32_t kMemberMasterCode = 1397;
inline constexpr int32_t kMemberMasterEndCode = 1398;
inline constexpr int32_t kCollateralAddCode = 1099;
inline constexpr int32_t kCollateralDataCode = 1100;
inline constexpr int32_t kCollateralDataEndCode = 1399;
inline constexpr int kMemberMasterEntriesPerPage = 12;
inline constexpr int kCollateralEntriesPerPage = 10;

#pragma pack(push, 1)
// 1397 and 1100.
struct CollateralQuery {
  int32_t code;
  uint32_t subTrader;
};

struct MemberMasterEntry {
  int32_t memberId;
  char memberName[41];
  char accountNumber[19];
};

struct MemberMasterPage {
  int32_t code;  // 1397
  uint8_t unused4[8];
  char bankName[44];
  int16_t entryCount;
  uint8_t unused58[2];
  MemberMasterEntry entries[kMemberMasterEntriesPerPage];
};

// 1398 and 1399.
struct CollateralEnd {
  int32_t code;
  int32_t count;
  uint8_t unused8[4];
};

struct CollateralAddRequest {
  int32_t code;  // 1099
  uint8_t unused4[4];
  int32_t memberId;
  int64_t amount;  // paise
  char accountNumber[17];
  char memberName[43];
};

// One day's collateral record, as the 1100 pages carry it.
struct CollateralPdEntry {
  int32_t memberId;
  char memberName[41];
  char accountNumber[17];
  int8_t day, month, year;  // year since 1900
  int8_t hour, minute, second;
  int64_t amount;  // paise
};

struct CollateralDataPage {
  int32_t code;  // 1100
  uint8_t unused4[8];
  int16_t entryCount;
  uint8_t unused14[2];
  CollateralPdEntry entries[kCollateralEntriesPerPage];
};

struct CollateralAddReply {
  int32_t code;  // 1099
  uint8_t unused4[4];
  int16_t status;
  uint8_t unused10[2];
  int8_t day, month, year, hour, minute, second;  // of the addition; year since 1900
  uint8_t unused18[2];
  char errorText[40];
};
#pragma pack(pop)

static_assert(sizeof(CollateralQuery) == 8);
static_assert(sizeof(MemberMasterEntry) == 64 && offsetof(MemberMasterEntry, accountNumber) == 45);
static_assert(offsetof(MemberMasterPage, bankName) == 12 && offsetof(MemberMasterPage, entryCount) == 56);
static_assert(offsetof(MemberMasterPage, entries) == 60 && sizeof(MemberMasterPage) == 828);
static_assert(sizeof(CollateralEnd) == 12);
static_assert(offsetof(CollateralAddRequest, memberId) == 8 && offsetof(CollateralAddRequest, amount) == 12);
static_assert(offsetof(CollateralAddRequest, accountNumber) == 20 && offsetof(CollateralAddRequest, memberName) == 37);
static_assert(sizeof(CollateralAddRequest) == 80);
static_assert(sizeof(CollateralPdEntry) == 76 && offsetof(CollateralPdEntry, amount) == 68);
static_assert(offsetof(CollateralDataPage, entries) == 16 && sizeof(CollateralDataPage) == 776);
static_assert(offsetof(CollateralAddReply, day) == 12 && offsetof(CollateralAddReply, errorText) == 20);
static_assert(sizeof(CollateralAddReply) == 60);

}  // namespace protocol
