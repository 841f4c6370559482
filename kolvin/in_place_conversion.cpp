/*
 * Converts a datagram in a zeroed work copy and hands the result to the ring record only once
 * every listed field has been converted. The header fields go first, because the entry count is
 * read from the converted header and decides how many entries follow. A field past the received
 * bytes ends the call as malformed, with `entries` at 0 and no half-converted bytes in `out`.
 */
#include "kolvin/in_place_conversion.h"

#include <algorithm>
#include <cstring>

#include "ipc/broadcast_records.h"
#include "protocol/byte_reader.h"

namespace kolvin {
namespace {

bool Convert(std::span<std::byte> record, std::size_t received, std::size_t offset, uint8_t width) {
  // Checked against the received length, not the buffer's size, so the zeros after a short
  // datagram are not converted as if they were data.
  if (offset + width > received) return false;
  switch (width) {
    case 2: return protocol::SwapBe16InPlace(record, offset);
    case 4: return protocol::SwapBe32InPlace(record, offset);
    case 8: return protocol::SwapBe64InPlace(record, offset);
    default: return false;
  }
}

}  // namespace

DecodeResult ConvertInPlace(std::span<const uint8_t> datagram, const InPlaceLayout& layout, RingRecord& out,
                            uint32_t& entries) {
  entries = 0;
  // The first 4 bytes hold the code read at the end, and a larger `recordSize` would overrun the
  // work buffer.
  if (datagram.size() < 4 || layout.recordSize > ipc::kBroadcastRecordSize) return DecodeResult::kMalformed;
  std::memset(out.bytes, 0, sizeof out.bytes);
  const std::size_t received = std::min<std::size_t>(datagram.size(), ipc::kBroadcastRecordSize);
  // Conversion works on the whole received datagram so that a field is
  // converted only when it was received.
  alignas(8) uint8_t work[ipc::kBroadcastRecordSize] = {};
  std::memcpy(work, datagram.data(), received);
  std::span<std::byte> bytes(reinterpret_cast<std::byte*>(work), received);

  for (const ConvertedField& field : layout.header) {
    if (!Convert(bytes, received, field.offset, field.width)) return DecodeResult::kMalformed;
  }
  uint32_t n = layout.capacity;
  if (layout.countOffset >= 0) {
    if (static_cast<std::size_t>(layout.countOffset) + 2 > received) return DecodeResult::kMalformed;
    // Read as little-endian because the header pass has already swapped it, so a layout with a
    // count must list that field in `header`.
    auto count = static_cast<int16_t>(protocol::LoadLe16(work + layout.countOffset));
    n = static_cast<uint32_t>(ipc::CapCount(count, layout.capacity));
  }
  for (uint32_t i = 0; i < n; ++i) {
    const std::size_t entry = layout.entriesOffset + static_cast<std::size_t>(i) * layout.entrySize;
    for (const ConvertedField& field : layout.entryFields) {
      // With entries at 20 of 12 bytes each, a field at offset 4 of entry 2 lies at 20 + 2 * 12 +
      // 4 = 48.
      if (!Convert(bytes, received, entry + field.offset, field.width)) return DecodeResult::kMalformed;
    }
  }
  // The record is the datagram up to its fixed size; what the datagram does
  // not hold stays zero.
  std::memcpy(out.bytes, work, std::min<std::size_t>(received, layout.recordSize));
  // The full fixed size even when the datagram was shorter.
  out.size = layout.recordSize;
  out.code = static_cast<int32_t>(protocol::LoadLe32(out.bytes));
  entries = n;
  return DecodeResult::kRecord;
}

}  // namespace kolvin
