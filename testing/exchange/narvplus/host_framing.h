// The NARVPlus framing as the host side reads it: every message begins with
// its i32 total length (counting those four bytes) and its u16 message id,
// little-endian. A stream is cut into messages here, whatever pieces TCP
// delivers them in.
//
// A length that cannot be a message (shorter than the six header bytes, or
// longer than the gateway's 10000-byte buffers) makes the stream unusable:
// nothing after it can be found again, so the reader reports it once and
// the connection is closed. A connection that closes inside a message leaves
// a torn message, which is dropped and reported, never handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testexchange {

inline constexpr int32_t kHostHeaderSize = 6;
inline constexpr int32_t kMaxHostMessage = 10000;

// The u16 message id of a whole message (0 when it is too short to carry one).
uint16_t HostMessageId(const std::vector<uint8_t>& message);

class HostFrameReader {
 public:
  enum class Status { kNeedMore, kMessage, kBroken };

  void Append(const uint8_t* data, size_t length);
  // The next whole message, kNeedMore until one has arrived, or kBroken once
  // the stream held an impossible length (Error() says which).
  Status Next(std::vector<uint8_t>& message);
  // Bytes of a message begun but not finished (a torn message at close).
  size_t Pending() const { return buffer_.size() - start_; }
  const std::string& Error() const { return error_; }

 private:
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;
  bool broken_ = false;
  std::string error_;
};

}  // namespace testexchange
