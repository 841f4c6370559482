/*
 * Turns failed reads into zeros, so a decoder may take a run of fields before it asks Ok(), and
 * expands differences into full values.
 */
#include "kolvin/broadcast_fields.h"

namespace kolvin {

uint8_t BroadcastFieldReader::ReadByte() {
  uint8_t value = 0;
  if (!reader_.ReadU8(value)) return 0;
  return value;
}

void BroadcastFieldReader::ReadBytes(void* out, std::size_t count) {
  if (!reader_.ReadBytes(out, count)) std::memset(out, 0, count);
}

int16_t BroadcastFieldReader::ReadI16() {
  int16_t value = 0;
  if (!reader_.ReadI16Be(value)) return 0;
  return value;
}

int32_t BroadcastFieldReader::ReadI32() {
  int32_t value = 0;
  if (!reader_.ReadI32Be(value)) return 0;
  return value;
}

int64_t BroadcastFieldReader::ReadI64() {
  int64_t value = 0;
  if (!reader_.ReadI64Be(value)) return 0;
  return value;
}

int32_t BroadcastFieldReader::ReadDelta16(int32_t base) {
  int16_t difference = ReadI16();
  if (!Ok()) return 0;
  // Base 1000 and difference -25 give 975; the escape makes the field six bytes long.
  if (difference == kDelta16Escape) return ReadI32();
  return WrappingAdd(base, difference);
}

int64_t BroadcastFieldReader::ReadDelta32To64(int32_t base) {
  int32_t difference = ReadI32();
  if (!Ok()) return 0;
  if (difference == kDelta32Escape) return ReadI64();
  // Base 2147483647 plus 1 wraps to -2147483648 before widening.
  return static_cast<int64_t>(WrappingAdd(base, difference));
}

}  // namespace kolvin
