// The trader's option positions and their exercise: the download request
// (51501, 10 bytes), its reply and the exercise reply (52 bytes), the
// unsolicited pages (51501, up to five 40-byte entries) and end (51502), and
// the exercise or withdraw instruction (5002, 32 bytes). Little-endian, packed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int32_t kOptionPositionCode = 51501;
inline constexpr int32_t kOptionPositionEndCode = 51502;
inline constexpr int32_t kOptionExerciseCode = 5002;
inline constexpr size_t kOptionPositionEntriesPerPage = 5;
inline constexpr size_t kOptionPositionEntriesAt = 12;

#pragma pack(push, 1)
struct OptionPositionRequest {
  int32_t code;          // 51501
  uint16_t kind;         // 0 Refresh in the position view, 1 Reset in the other views
  uint16_t zero;
  uint16_t subTraderId;
};

// The reply to the download request and to an exercise (52 bytes).
struct OptionPositionReply {
  int32_t code;
  int16_t status;  // 0 accepted
  uint8_t unused6[6];
  char text[40];
};

using OptionExerciseReply = OptionPositionReply;

struct OptionPositionEntry {
  char clientId[12];
  int32_t clientType;
  int32_t scripCode;
  int32_t settlementPrice;  // hundredths
  int32_t buyQuantity;
  int32_t sellQuantity;
  int32_t exercisedQuantity;
  uint8_t unused36[4];
};

struct OptionPositionPage {
  int32_t code;   // 51501
  int32_t count;  // at most five
  uint8_t unused8[4];
  OptionPositionEntry entries[kOptionPositionEntriesPerPage];
};

struct OptionPositionEnd {
  int32_t code;   // 51502
  int32_t total;  // entries sent
  uint8_t unused8[4];
};

struct OptionExerciseRequest {
  int32_t code;           // 5002
  int32_t storePosition;  // echoed by the host; the reply is matched by the record asked for
  char clientId[12];
  int32_t clientType;
  int32_t scripCode;
  int32_t quantity;       // exercise: the quantity; withdraw: minus the quantity
};
#pragma pack(pop)

static_assert(sizeof(OptionPositionRequest) == 10);
static_assert(offsetof(OptionPositionRequest, subTraderId) == 8);
static_assert(sizeof(OptionPositionReply) == 52);
static_assert(offsetof(OptionPositionReply, text) == 12);
static_assert(sizeof(OptionPositionEntry) == 40);
static_assert(offsetof(OptionPositionEntry, exercisedQuantity) == 32);
static_assert(sizeof(OptionPositionPage) == 212);
static_assert(offsetof(OptionPositionPage, entries) == kOptionPositionEntriesAt);
static_assert(sizeof(OptionPositionEnd) == 12);
static_assert(sizeof(OptionExerciseRequest) == 32);
static_assert(offsetof(OptionExerciseRequest, clientType) == 20);
static_assert(offsetof(OptionExerciseRequest, quantity) == 28);

}  // namespace protocol
