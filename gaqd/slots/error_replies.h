// The one refusal message to the workstation, and the connect reply that has
// the same shape: a 104-byte frame {-1, 96} with a control code and the
// shared ProtocolMsgRecord {request slot, trader id, error number, text}.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kErrorReplySize = 104;
inline constexpr size_t kErrorReplyTextOffset = 24;  // the 80-byte text after six words
using ErrorReplyFrame = std::array<uint8_t, kErrorReplySize>;

// Error numbers the gateway sends.
inline constexpr int32_t kErrInvalidMessageType = 100;
inline constexpr int32_t kErrFirstConnectNarvPlus = 101;
inline constexpr int32_t kErrFirstConnectAuction = 102;
inline constexpr int32_t kErrInvalidLength = 200;
inline constexpr int32_t kErrSlotNotFree = 804;
inline constexpr int32_t kErrInvalidSlot = 805;
inline constexpr int32_t kErrAllowedOnce = 901;
inline constexpr int32_t kErrEcastRate = 4001;

// The text an error number carries; empty for a number the gateway never sends.
const char* ErrorReplyText(int32_t error);
// 100 for 101 and 102, otherwise the error itself.
int32_t ErrorReplyControlCode(int32_t error);
// The error number field: 400 for 4001, otherwise the error itself.
int32_t ErrorReplyNumber(int32_t error);

ErrorReplyFrame BuildErrorReply(int32_t error, int32_t requestSlot, int32_t messageTag);
// {-1, 96, 0, -1, 0, 0, 80 zero bytes}: the workstation takes control code 0 as the connect reply.
ErrorReplyFrame BuildConnectReply();
