/*
 * Looks up scrip codes and instrument ids by halving a sorted span, with -1 for a key that is
 * absent or a map that is empty. The two instrument maps share one search and differ only in the
 * span they pass.
 */
#include "kolvin/scrip_maps.h"

namespace kolvin {
namespace {

// The key can only lie in [low, high); in five entries the first probe is index 2, then 1 or 4.
int32_t FindInstrument(std::span<const QelScripMapEntry> map, int64_t instrumentId) {
  std::size_t low = 0;
  std::size_t high = map.size();
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    int64_t id = map[middle].InstrumentId;
    if (id == instrumentId) return map[middle].ScripCode;
    if (id < instrumentId) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return -1;
}

}  // namespace

int32_t FindScripInDetMap(const ScripMaps& maps, int32_t scripCode) {
  std::size_t low = 0;
  std::size_t high = maps.scripDetMap.size();
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    int32_t code = maps.scripDetMap[middle].ScripCode;
    if (code == scripCode) return maps.scripDetMap[middle].MasterIndex;
    if (code < scripCode) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return -1;
}

int32_t FindQelScrip(const ScripMaps& maps, int64_t instrumentId) {
  return FindInstrument(maps.qelScripDetMap, instrumentId);
}

int32_t FindQelDervScrip(const ScripMaps& maps, int64_t instrumentId) {
  return FindInstrument(maps.qelDervScripMap, instrumentId);
}

}  // namespace kolvin
