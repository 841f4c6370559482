/*
 * Cuts length-prefixed frames out of a byte stream. Received bytes end at end_ and frames are
 * taken at begin_: a caller fills the span from Room, passes the count to Received, then calls
 * Next until it stops returning kComplete. The free functions read header words from a plain
 * buffer, giving 0 when it is too short.
 */
#include "gaqd/slots/link_framing.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"

int32_t FrameChannel(std::span<const uint8_t> buffer) {
  return buffer.size() >= 4 ? static_cast<int32_t>(protocol::LoadLe32(buffer.data())) : 0;
}

int32_t FrameBodyLength(std::span<const uint8_t> buffer) {
  return buffer.size() >= 8 ? static_cast<int32_t>(protocol::LoadLe32(buffer.data() + 4)) : 0;
}

// A body length of 2 with bytes 34 12 gives 0x1234; a zero or negative length copies nothing and
// gives 0.
int32_t FrameCode(std::span<const uint8_t> buffer) {
  const int32_t length = FrameBodyLength(buffer);
  uint8_t word[4] = {0, 0, 0, 0};
  const size_t available = buffer.size() > 8 ? buffer.size() - 8 : 0;
  const size_t n = std::min<size_t>({4, available, length > 0 ? static_cast<size_t>(length) : 0});
  if (n) std::memcpy(word, buffer.data() + 8, n);
  return static_cast<int32_t>(protocol::LoadLe32(word));
}

std::span<uint8_t> LinkInbox::Room() {
  if (bytes_.size() < kLinkInboxSize) bytes_.assign(kLinkInboxSize, 0);
  if (begin_ > 0) {
    // Overwrites what an earlier Next returned, so that frame must be used up first.
    std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  return std::span<uint8_t>(bytes_).subspan(end_);
}

void LinkInbox::Received(size_t n) { end_ = std::min(end_ + n, bytes_.size()); }

namespace {

// 0: the front holds less than a header; else the header's body length.
int32_t FrontLength(const std::vector<uint8_t>& bytes, size_t begin, size_t end) {
  if (end - begin < size_t(kLinkFrameHeaderSize)) return 0;
  return static_cast<int32_t>(protocol::LoadLe32(bytes.data() + begin + 4));
}

bool LengthAllowed(int32_t length) { return length >= 1 && length <= kMaxWorkstationBody; }

}  // namespace

bool LinkInbox::FrameWaiting() const {
  if (end_ - begin_ < size_t(kLinkFrameHeaderSize)) return false;
  const int32_t length = FrontLength(bytes_, begin_, end_);
  // A bad length counts as waiting, because only Next reports it.
  return !LengthAllowed(length) || end_ - begin_ >= size_t(length) + size_t(kLinkFrameHeaderSize);
}

FrameStep LinkInbox::Next(std::span<const uint8_t>& frame) {
  if (end_ - begin_ < size_t(kLinkFrameHeaderSize)) return FrameStep::kNeedMore;
  const int32_t length = FrontLength(bytes_, begin_, end_);
  if (!LengthAllowed(length)) {
    frame = std::span<const uint8_t>(bytes_.data() + begin_, size_t(kLinkFrameHeaderSize));
    // Resets just the offsets, so the header in `frame` stays readable.
    Clear();
    return FrameStep::kBadLength;
  }
  const size_t total = size_t(length) + size_t(kLinkFrameHeaderSize);
  if (end_ - begin_ < total) return FrameStep::kNeedMore;
  frame = std::span<const uint8_t>(bytes_.data() + begin_, total);
  begin_ += total;
  // Restarting at the front spares Room a move.
  if (begin_ == end_) begin_ = end_ = 0;
  return FrameStep::kComplete;
}
