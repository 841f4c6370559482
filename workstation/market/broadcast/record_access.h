// Reading a fixed record out of the ring's buffer: copied whole into its
// layout (the buffer holds a full slot, so every layout fits), never cast.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

template <class Record>
Record LoadRecord(std::span<const uint8_t> bytes) {
  static_assert(std::is_trivially_copyable_v<Record>);
  Record record{};
  std::memcpy(&record, bytes.data(), bytes.size() < sizeof record ? bytes.size() : sizeof record);
  return record;
}

inline int16_t RecordI16(std::span<const uint8_t> bytes, size_t at) {
  int16_t v = 0;
  if (at + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

inline int32_t RecordI32(std::span<const uint8_t> bytes, size_t at) {
  int32_t v = 0;
  if (at + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}
