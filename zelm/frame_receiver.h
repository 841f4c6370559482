// Reassembling frames from the link: an 8-byte LinkFrameHeader, then its
// body, one step at a time. Zelm reads the socket through a read-ahead
// buffer (`ReadAhead`), so a burst of small frames costs one receive call
// per buffer, not two per frame.
//
// A header whose body length is 0, negative or above the 1,028-byte body
// buffer cannot be a message: it is reported, never read into the buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "protocol/link_frame.h"

namespace zelm {

// Bytes taken from the socket in one call and handed out as asked.
struct ReadAhead {
  static constexpr int kSize = 16 * 1024;
  std::array<std::byte, kSize> bytes{};
  int start = 0;
  int end = 0;
  int lastTaken = 0;  // what the last Read handed out (0: nothing came)
  // The last receive took less than the buffer holds: the socket was empty
  // then, and what comes later brings a notice of its own.
  bool drained = false;

  // Up to `length` bytes: from the buffer, or from one `receive` into it
  // when it is empty. SOCKET_ERROR or 0 as `receive` gave them.
  int Read(void* out, int length, const std::function<int(void*, int)>& receive);
  bool Empty() const { return start == end; }
  void Clear() {
    start = end = lastTaken = 0;
    drained = false;
  }
};

struct FrameReceiveState {
  bool bodyPhase = false;
  std::array<std::byte, sizeof(protocol::LinkFrameHeader)> header{};
  int32_t headerMissing = 8;
  int32_t headerFill = 0;
  std::array<std::byte, protocol::kMaxReceiveBody> body{};
  int32_t bodyMissing = 0;
  int32_t bodyFill = 0;
  // Complete headers read since the last connection attempt ("Seq No.").
  int32_t receiveCounter = 0;
  ReadAhead ahead;

  // Back to the header phase; the counter is left alone.
  void Reset();
};

enum class ReceiveOutcome {
  kWouldBlock,      // nothing waited; nothing changed
  kError,           // the receive failed; nothing changed
  kPartial,         // some bytes of the header or body; wait for the next notice
  kHeaderComplete,  // the body follows at the next notice
  kBadLength,       // the header announced a body no message has; state reset
  kFrameComplete,   // header and body are in `header` / `body`
};

struct ReceiveResult {
  ReceiveOutcome outcome = ReceiveOutcome::kWouldBlock;
  bool inBody = false;  // which part was being read (for the error rows)
  int error = 0;        // the socket error of kError
  protocol::LinkFrameHeader header{};
  // kFrameComplete: the body, as long as the header said; valid until the
  // next step. The buffer behind it is zero from the body's end on.
  std::span<const std::byte> body;
};

// One receive: `receive(buffer, length)` returns the count or SOCKET_ERROR;
// `lastError()` gives the socket error after a failure.
ReceiveResult ReceiveStep(FrameReceiveState& state, const std::function<int(void*, int)>& receive,
                          const std::function<int()>& lastError);

}  // namespace zelm
