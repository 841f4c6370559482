// Fields of a frame the gateway sent, read where the host's layout puts them:
// empty / 0 when the frame is too short to hold the field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"

namespace narvplustest {

// The blank-padded text of `width` bytes at `at`, without its padding.
inline std::string FrameText(const std::vector<uint8_t>& frame, size_t at, size_t width) {
  if (at + width > frame.size()) return {};
  return std::string(protocol::FixedText(reinterpret_cast<const char*>(frame.data() + at), width));
}

// The little-endian 32-bit word at `at`.
inline int32_t FrameWord(const std::vector<uint8_t>& frame, size_t at) {
  return at + 4 <= frame.size() ? static_cast<int32_t>(protocol::LoadLe32(frame.data() + at)) : 0;
}

}  // namespace narvplustest
