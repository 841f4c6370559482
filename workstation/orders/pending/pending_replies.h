// The answers to order requests as the pending orders window handles them:
// adds of both request families (1133 actions 10, 11, 20, 21; 1136, 1140,
// 1141), modifications (1133 actions 12, 13, 22, 23, 32, 33; 1138) and
// cancellations (1133 actions 14, 15, 24, 25, 34, 35; 1137). A reply
// (wParam 1130) carries the order index it echoes; a failed request (1174)
// carries nothing, so the order is read from the request still in its slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"

struct PendingReplyInput {
  uint32_t message = 0;               // 1133, 1136, 1137, 1138, 1140, 1141
  platform::WParam kind = 0;          // 1130 reply, 1174 failed request
  const uint8_t* reply = nullptr;     // 136 bytes for 1133, 66 for the others
  const uint8_t* request = nullptr;   // the failed request (its slot's message)
  size_t requestLength = 0;
  int slot = 0;                       // the request slot of the answer, from 0
};

// 1 handled (or dropped after a log line: unknown order index, unknown action).
int HandlePendingReply(const PendingReplyInput& input);

// The texts the replies write.
inline constexpr std::string_view kOperationFailed = "Operation Failed";
inline constexpr std::string_view kAddFailedOtc = "Operation Failed -AOTC";
inline constexpr std::string_view kModifyFailedOtc = "Operation Failed -UOTC";
inline constexpr std::string_view kDeleteFailedOtc = "Operation Failed -DOTC";
inline constexpr std::string_view kDeletedText = "Deleted";

// Replies dropped because their order index is outside the order table.
int DroppedPendingReplies();
