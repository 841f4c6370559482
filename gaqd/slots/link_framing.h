// Assembling the workstation's frames (LinkFrameHeader and message): one
// receive takes what the socket has into the link's inbox, and the frames
// are cut from its front one by one, so a notice costs one receive however
// many frames it brings, and a frame split over many receives is put together.
//
// The length word is checked as soon as the header is in hand: a body of 0
// bytes, a negative one or one above what the gateway accepts is a protocol
// error before a byte of it is taken, so no buffer can ever be overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/link_frame.h"

inline constexpr size_t kSlotBufferSize = 10000;
inline constexpr int32_t kLinkFrameHeaderSize = static_cast<int32_t>(sizeof(protocol::LinkFrameHeader));  // 8
// One receive of the workstation link takes at most this much.
inline constexpr size_t kLinkInboxSize = 32 * 1024;
inline constexpr int32_t kMaxWorkstationBody = static_cast<int32_t>(protocol::kMaxGatewayBody);  // 1016

enum class FrameStep {
  kNeedMore,   // the frame at the front is not whole yet
  kComplete,   // a whole frame was taken off the front
  kBadLength,  // the header's length is outside 1..1016: the stream cannot be followed
};

// What the workstation's socket gave and the frames are cut from.
class LinkInbox {
 public:
  // Room for the next receive (what is left of a frame moved to the front
  // first); never empty, since what is left is less than a frame.
  std::span<uint8_t> Room();
  // `n` bytes were received into Room().
  void Received(size_t n);
  // The frame at the front. kComplete: `frame` is it, header and body, until
  // the next call. kBadLength: `frame` is its header; the inbox is emptied.
  FrameStep Next(std::span<const uint8_t>& frame);
  // A whole frame (or a bad header) waits at the front.
  bool FrameWaiting() const;
  size_t Pending() const { return end_ - begin_; }
  void Clear() { begin_ = end_ = 0; }

 private:
  std::vector<uint8_t> bytes_;
  size_t begin_ = 0, end_ = 0;
};

int32_t FrameChannel(std::span<const uint8_t> buffer);
int32_t FrameBodyLength(std::span<const uint8_t> buffer);
// The message's code: its first word, zero-padded when the body is shorter.
int32_t FrameCode(std::span<const uint8_t> buffer);
