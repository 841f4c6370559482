#include "gaqd/slots/link_framing.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"

namespace {
}

int32_t FrameChannel(std::span<const uint8_t> buffer) {
  return buffer.size() >= 4 ? static_cast<int32_t>(protocol::LoadLe32(buffer.data())) : 0;
}

int32_t FrameBodyLength(std::span<const uint8_t> buffer) {
  return buffer.size() >= 8 ? static_cast<int32_t>(protocol::LoadLe32(buffer.data() + 4)) : 0;
}

int32_t FrameCode(std::span<const uint8_t> buffer) {
  const int32_t length = FrameBodyLength(buffer);
  uint8_t word[4] = {0, 0, 0, 0};
  const size_t available = buffer.size() > 8 ? buffer.size() - 8 : 0;
  const size_t n = std::min<size_t>({4, available, length > 0 ? static_cast<size_t>(length) : 0});
  if (n) std::memcpy(word, buffer.data() + 8, n);
  return static_cast<int32_t>(protocol::LoadLe32(word));
}

size_t FrameReadLimit(std::span<const uint8_t> buffer, int32_t bytesInHand) {
  if (bytesInHand < kLinkFrameHeaderSize) return static_cast<size_t>(kLinkFrameHeaderSize - bytesInHand);
  const int32_t length = FrameBodyLength(buffer);
  if (length < 1 || length > kMaxWorkstationBody) return 0;
  const int64_t missing = int64_t(length) + kLinkFrameHeaderSize - bytesInHand;
  const int64_t room = int64_t(buffer.size()) - bytesInHand;
  return static_cast<size_t>(std::max<int64_t>(0, std::min(missing, room)));
}

FrameStep AfterFrameRead(std::span<const uint8_t> buffer, int32_t& bytesInHand, size_t n) {
  bytesInHand += static_cast<int32_t>(n);
  if (bytesInHand < kLinkFrameHeaderSize) return FrameStep::kNeedMore;
  const int32_t length = FrameBodyLength(buffer);
  if (length < 1 || length > kMaxWorkstationBody) {
    bytesInHand = 0;
    return FrameStep::kBadLength;
  }
  if (bytesInHand < length + kLinkFrameHeaderSize) return FrameStep::kNeedMore;
  bytesInHand = 0;
  return FrameStep::kComplete;
}
