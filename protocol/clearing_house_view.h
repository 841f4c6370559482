// The member's delivery records of a settlement and a scrip (transaction
// 50001): the 16-byte query, its reply (i16 status at +4, the refusal's text
// at +12), the unsolicited pages of up to 14 entries (code 50001, 796 bytes)
// and the end message (code 50002, 12 bytes, the number of records the host
// sent at +4). Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

struct ClearingHouseViewRequest {
  int32_t code;             // 50001
  uint16_t zero;
  uint16_t subTraderId;     // SubTrdId of section RSC
  int32_t scripCode;        // 0: every scrip
  int16_t settlementNumber; // 0: every settlement
  uint8_t spare[2];         // zero
};
static_assert(sizeof(ClearingHouseViewRequest) == 16);

struct ClearingHouseViewEntry {
  int32_t scripCode;
  int32_t extraNumber1;
  int32_t memberId;
  int32_t quantity;
  int32_t extraNumber2;
  int16_t settlementNumber;
  uint8_t spare[2];
  char time[20];
  char clientId[12];
};
static_assert(sizeof(ClearingHouseViewEntry) == 56);
static_assert(offsetof(ClearingHouseViewEntry, settlementNumber) == 20);
static_assert(offsetof(ClearingHouseViewEntry, time) == 24);
static_assert(offsetof(ClearingHouseViewEntry, clientId) == 44);

// The reply's head; a refusal's text follows it, terminated.
struct ClearingHouseViewReply {
  int32_t code;    // 50001
  int16_t status;  // 0: accepted, the pages follow
  uint8_t unused6[6];
};
static_assert(sizeof(ClearingHouseViewReply) == 12);

struct ClearingHouseViewEnd {
  int32_t code;   // 50002
  int32_t count;  // records the host sent
  int32_t unused8;
};
static_assert(sizeof(ClearingHouseViewEnd) == 12);

#pragma pack(pop)

inline constexpr size_t kClearingHouseViewReplyStatusAt = offsetof(ClearingHouseViewReply, status);
inline constexpr size_t kClearingHouseViewReplyTextAt = sizeof(ClearingHouseViewReply);
inline constexpr size_t kClearingHouseViewEntriesAt = 12;
inline constexpr size_t kClearingHouseViewEntriesPerPage = 14;
inline constexpr size_t kClearingHouseViewPageLength =
    kClearingHouseViewEntriesAt + kClearingHouseViewEntriesPerPage * sizeof(ClearingHouseViewEntry);
static_assert(kClearingHouseViewPageLength == 796);
inline constexpr size_t kClearingHouseViewEndLength = sizeof(ClearingHouseViewEnd);

}  // namespace protocol
