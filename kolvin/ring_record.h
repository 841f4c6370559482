// What a decoder thread makes of one queued datagram: the little-endian
// record it puts into its broadcast ring, and the tables it updates in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "ipc/broadcast_rings.h"
#include "kolvin/scrip_maps.h"
#include "protocol/byte_reader.h"
#include "ipc/market_tables.h"

namespace kolvin {

// A record of its fixed size; the rest of the 2,048 bytes is zero.
struct RingRecord {
  int32_t code = 0;
  uint32_t size = 0;
  alignas(8) uint8_t bytes[ipc::kBroadcastRecordSize] = {};

  template <class Layout>
  void Set(const Layout& layout) {
    static_assert(sizeof(Layout) <= ipc::kBroadcastRecordSize);
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, &layout, sizeof(Layout));
    size = sizeof(Layout);
  }
  std::span<const uint8_t> Bytes() const { return {bytes, size}; }
};

enum class DecodeResult {
  kRecord,     // a record for the ring
  kNoRecord,   // a code that has no decoder (1912): nothing is written
  kMalformed,  // the datagram's fields run past its end: dropped and counted
  kNotMine,    // a code this decoder does not own
};

// The shared tables a decoder writes; empty spans when it has none.
struct MarketTables {
  std::span<TouchlineRecord> touchline;
  std::span<ScripDetailRecord> scripDetail;
};

struct DecoderContext {
  ScripMaps maps;
  MarketTables tables;
};

// The scrip master index of a scrip code, -1 when unknown or outside the map's
// range of indices (a bad map must not steer writes outside the tables).
inline int32_t IndexOfScrip(const ScripMaps& maps, int32_t scripCode) {
  int32_t index = FindScripInDetMap(maps, scripCode);
  if (index < 0 || static_cast<std::size_t>(index) >= maps.scripDetMap.size()) return -1;
  return index;
}

// The code at +0 of a queued datagram: already in host order, feed offset added.
inline int32_t QueuedCode(std::span<const uint8_t> datagram) {
  if (datagram.size() < 4) return 0;
  return static_cast<int32_t>(protocol::LoadLe32(datagram.data()));
}

}  // namespace kolvin
