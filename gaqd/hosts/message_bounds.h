// Bounded field access of a message being converted: whether a field of
// `bytes` at `offset` lies wholly inside the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline bool MessageHas(std::span<const uint8_t> s, int offset, int bytes) {
  return offset >= 0 && bytes >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(bytes) <= s.size();
}
