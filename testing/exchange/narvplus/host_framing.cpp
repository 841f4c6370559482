/*
 * Append gathers received bytes in one buffer and Next cuts whole messages from its front by
 * moving start_ forward. Consumed bytes stay in the buffer until a later Append drops them, so
 * taking a message moves no memory.
 */
#include "testing/exchange/narvplus/host_framing.h"

#include "protocol/byte_reader.h"

namespace testexchange {

uint16_t HostMessageId(const std::vector<uint8_t>& message) {
  if (message.size() < static_cast<size_t>(kHostHeaderSize)) return 0;
  return protocol::LoadLe16(message.data() + 4);
}

void HostFrameReader::Append(const uint8_t* data, size_t length) {
  if (broken_ || length == 0) return;
  // Drop what has been handed on before the buffer grows.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 65536) {
    // This erase shifts the unread tail down, so it waits until more than 65536 consumed bytes
    // have gathered.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + length);
}

HostFrameReader::Status HostFrameReader::Next(std::vector<uint8_t>& message) {
  if (broken_) return Status::kBroken;
  const size_t available = buffer_.size() - start_;
  if (available < 4) return Status::kNeedMore;
  const int32_t length = static_cast<int32_t>(protocol::LoadLe32(buffer_.data() + start_));
  // Testing the signed value keeps the casts below from wrapping: the bytes FF FF FF FF read as -1
  // and break the stream.
  if (length < kHostHeaderSize || length > kMaxHostMessage) {
    broken_ = true;
    error_ = "impossible message length " + std::to_string(length);
    return Status::kBroken;
  }
  if (available < static_cast<size_t>(length)) return Status::kNeedMore;
  message.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(start_),
                 buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + static_cast<size_t>(length)));
  start_ += static_cast<size_t>(length);
  return Status::kMessage;
}

}  // namespace testexchange
