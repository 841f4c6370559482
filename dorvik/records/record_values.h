// How the record readers take their values: a fixed layout copied from the
// front of a record (a short record leaves the rest zero), and the sums of
// a file's numbers, which wrap as the exchange's programs' do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace dorvik {

template <typename T>
T CopyRecordValue(std::span<const uint8_t> bytes) {
  T value{};
  std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(T)));
  return value;
}

inline int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t WrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t WrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

}  // namespace dorvik
