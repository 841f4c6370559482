// The readers every decoder takes the exchange's big-endian fields with.
//
// Market pictures compress most prices and quantities as 16-bit or 32-bit
// differences from a base value, with an escape to the full value. A reader
// works over the datagram as received and never reads past its length: a
// field that does not fit fails the reader (and every read after it yields
// 0), so a decoder checks Ok() once and drops a datagram whose counts or
// escapes run past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/byte_reader.h"

namespace kolvin {

// A 16-bit difference of this value is followed by the full 32-bit value.
inline constexpr int16_t kDelta16Escape = 32767;
// A 32-bit difference of this value is followed by the full 64-bit value.
inline constexpr int32_t kDelta32Escape = 2147483647;
// Depth list terminators, looked at before each level.
inline constexpr int16_t kBuyListEnd = 32766;
inline constexpr int16_t kSellListEnd = -32766;
// A side of the market depth holds at most this many levels, best first.
inline constexpr int kDepthLevels = 5;

class BroadcastFieldReader {
 public:
  explicit BroadcastFieldReader(std::span<const uint8_t> datagram) : reader_(datagram.data(), datagram.size()) {}

  bool Ok() const { return reader_.Ok(); }
  std::size_t Position() const { return reader_.Position(); }
  std::size_t Length() const { return reader_.Length(); }
  void Fail() { reader_.Seek(reader_.Length() + 1); }

  bool Skip(std::size_t count) { return reader_.Skip(count); }
  uint8_t ReadByte();
  void ReadBytes(void* out, std::size_t count);

  // `ReadI16` .. `ReadI64`: big-endian values in host order.
  int16_t ReadI16();
  int32_t ReadI32();
  int64_t ReadI64();
  // A 16-bit difference from `base`, or after the escape the full i32.
  int32_t ReadDelta16(int32_t base);
  // A 32-bit difference from `base` (summed in 32 bits, widened with its
  // sign), or after the escape the full i64.
  int64_t ReadDelta32To64(int32_t base);

  // The next big-endian i16 without consuming it; none past the end.
  std::optional<int16_t> PeekI16() const { return reader_.AtBe<int16_t>(reader_.Position()); }

  // Reads up to five depth levels with `readLevel(level)`: before each level
  // the next i16 is looked at, and `terminator` is consumed and ends the list.
  // After five levels no terminator is read. Returns the levels read; a list
  // that runs past the datagram fails the reader.
  template <class ReadLevel>
  int ReadDepthList(int16_t terminator, ReadLevel readLevel) {
    for (int level = 0; level < kDepthLevels; ++level) {
      std::optional<int16_t> next = PeekI16();
      if (!next) {
        Fail();
        return level;
      }
      if (*next == terminator) {
        Skip(2);
        return level;
      }
      readLevel(level);
      if (!Ok()) return level;
    }
    return kDepthLevels;
  }

 private:
  protocol::ByteReader reader_;
};

// 32-bit sums as the exchange's decoders make them: wrapping, never undefined.
inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace kolvin
