// Writes a workstation frame at fixed offsets: zero-filled, nothing past its
// end, texts cut to leave their terminator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/exchange_clock.h"
#include "protocol/byte_reader.h"

class FrameWriter {
 public:
  explicit FrameWriter(size_t size) : bytes_(size, 0) {}
  void I32(size_t at, int32_t v) {
    if (at + 4 <= bytes_.size()) protocol::StoreLe32(bytes_.data() + at, static_cast<uint32_t>(v));
  }
  void I16(size_t at, int32_t v) {
    if (at + 2 <= bytes_.size()) protocol::StoreLe16(bytes_.data() + at, static_cast<uint16_t>(v));
  }
  void I64(size_t at, int64_t v) {
    if (at + 8 <= bytes_.size()) protocol::StoreLe64(bytes_.data() + at, static_cast<uint64_t>(v));
  }
  void U8(size_t at, int v) {
    if (at < bytes_.size()) bytes_[at] = static_cast<uint8_t>(v);
  }
  // At most width - 1 characters and a terminator.
  void Text(size_t at, size_t width, const std::string& text) {
    if (width == 0 || at >= bytes_.size()) return;
    const size_t room = std::min(width, bytes_.size() - at);
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(bytes_.data() + at, text.data(), n);
  }
  // Year - 1900, month, day, hour, minute, second.
  void StampYmd(size_t at, const ExchangeDateTime& t) {
    U8(at, t.year - 1900);
    U8(at + 1, t.month);
    U8(at + 2, t.day);
    U8(at + 3, t.hour);
    U8(at + 4, t.minute);
    U8(at + 5, t.second);
  }
  // Day, month, year - 1900, hour, minute, second.
  void StampDmy(size_t at, const ExchangeDateTime& t) {
    U8(at, t.day);
    U8(at + 1, t.month);
    U8(at + 2, t.year - 1900);
    U8(at + 3, t.hour);
    U8(at + 4, t.minute);
    U8(at + 5, t.second);
  }
  std::vector<uint8_t> Done() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

