// Assembling the workstation's frames (LinkFrameHeader and message) in the
// slot's receive buffer, a read at a time: a read takes at most what the
// frame in hand still lacks, so a frame split over many reads is put together
// and the next frame stays in the socket for the next notification.
//
// The length word is checked as soon as the header is in hand: a body of 0
// bytes, a negative one or one above what the gateway accepts is a protocol
// error before a byte of it is read, so the buffer can never be overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/link_frame.h"

inline constexpr size_t kSlotBufferSize = 10000;
inline constexpr int32_t kLinkFrameHeaderSize = static_cast<int32_t>(sizeof(protocol::LinkFrameHeader));  // 8
inline constexpr int32_t kMaxWorkstationBody = static_cast<int32_t>(protocol::kMaxGatewayBody);  // 1016

enum class FrameStep {
  kNeedMore,   // wait for the next notification
  kComplete,   // a whole frame is in the buffer; the count is back to 0
  kBadLength,  // the header's length is outside 1..1016; the count is back to 0
};

// How many bytes the next read may take, given the bytes in hand.
size_t FrameReadLimit(std::span<const uint8_t> buffer, int32_t bytesInHand);

// Adds `n` bytes just read (placed after those in hand) and says what is in hand now.
FrameStep AfterFrameRead(std::span<const uint8_t> buffer, int32_t& bytesInHand, size_t n);

int32_t FrameChannel(std::span<const uint8_t> buffer);
int32_t FrameBodyLength(std::span<const uint8_t> buffer);
// The message's code: its first word, zero-padded when the body is shorter.
int32_t FrameCode(std::span<const uint8_t> buffer);
