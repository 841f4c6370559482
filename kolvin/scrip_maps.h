// The three sorted maps the workstation publishes for the broadcast receiver,
// and the binary searches that find an entry's scrip in them. The maps are
// built and sorted before the version check reports their counts and do not
// change while the link runs.
//
// A count is used only as far as the mapping holds whole entries: a count
// from the version check larger than the map can never make a search read
// past it.
#pragma once

#include <cstdint>
#include <span>

#include "ipc/scrip_master_record.h"

namespace kolvin {

struct ScripMaps {
  std::span<const ScripCodeMapEntry> scripDetMap;     // sorted by scrip code
  std::span<const QelScripMapEntry> qelScripDetMap;   // sorted by instrument id (signed)
  std::span<const QelScripMapEntry> qelDervScripMap;  // likewise
};

// The first `count` entries of a mapping of `bytes` bytes, or fewer when the
// mapping holds fewer whole entries; none for a count below 1.
template <class Entry>
std::span<const Entry> MapEntries(const void* data, std::size_t bytes, int32_t count) {
  if (!data || count <= 0) return {};
  std::size_t n = bytes / sizeof(Entry);
  if (static_cast<std::size_t>(count) < n) n = static_cast<std::size_t>(count);
  return std::span<const Entry>(static_cast<const Entry*>(data), n);
}

// The scrip master index of the scrip code, or -1.
int32_t FindScripInDetMap(const ScripMaps& maps, int32_t scripCode);
// The scrip code of the instrument id in QELScripDetMap / QELDervScripMap, or -1.
int32_t FindQelScrip(const ScripMaps& maps, int64_t instrumentId);
int32_t FindQelDervScrip(const ScripMaps& maps, int64_t instrumentId);

}  // namespace kolvin
