// The gateway's list of workstation message types: the compiled-in check list
// and the table loaded from "GAQMsg.txt", with the lookups that validation and
// the host senders use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One compiled-in pair. The same code may stand more than once; position matters,
// because the loaded list must match this one position by position.
struct BuiltInMessageEntry {
  int32_t code;
  int32_t length;
};

inline constexpr int kMessageTableSize = 206;

extern const std::array<BuiltInMessageEntry, kMessageTableSize> BuiltInMessageTable;

// One line of "GAQMsg.txt" (12 bytes, as the table keeps it in memory).
struct MessageTableEntry {
  int32_t code = 0;          // workstation TransactionCode
  int16_t length = 0;        // expected body length
  char subType = 0;          // 'A', 'U', 'D' for the order's action, 'Z' otherwise
  char secondLetter = 0;     // kept; nothing reads it
  int16_t hostMessageId = 0; // NARVPlus message id; 0 = no mapping
};
static_assert(sizeof(MessageTableEntry) == 12);

struct MessageTable {
  std::array<MessageTableEntry, kMessageTableSize> entries{};
  int16_t count = 0;
};

// Results of ValidateMessageType.
inline constexpr int kMessageValid = 0;
inline constexpr int kMessageUnknownCode = 1;
inline constexpr int kMessageWrongLength = 2;

// 0 valid, 1 code unknown, 2 code known with another length. The codes whose
// lengths vary always pass.
int ValidateMessageType(const MessageTable& table, int32_t code, int32_t length);

// The host message id of the first loaded entry with this code and sub-type
// letter, -1 when none. Callers treat -1 and 0 alike as "no mapping".
int32_t LookupHostMessageId(const MessageTable& table, int32_t code, char subType);

// The first position where the loaded table differs from the built-in one in
// code or length (positions beyond the loaded count hold zeros), -1 when none.
int FirstDifferenceFromBuiltIn(const MessageTable& table);
