/*
 * Walks a raw ticker list record and sets a mark on each listed scrip found in the master. Both
 * public functions share Mark and differ in the offset of the first code and the field they set.
 */
#include "workstation/derivatives/ticker_marks.h"

#include <algorithm>
#include <cstring>

#include "workstation/market/scrip_lookups.h"

namespace {

int Mark(ScripMasterState& master, const uint8_t* record, size_t firstCode, bool mini) {
  if (!record) return 0;
  int16_t count = 0;
  std::memcpy(&count, record + 4, sizeof count);
  // Bounds the reads below: 50 codes of 4 bytes end at byte 208 from offset 8, and at 212 from
  // offset 12.
  const int codes = std::clamp<int>(count, 0, kTickerListCodes);
  int marked = 0;
  for (int k = 0; k < codes; ++k) {
    int32_t code = 0;
    std::memcpy(&code, record + firstCode + size_t(k) * 4, sizeof code);
    const int32_t index = FindScripByCode(master, code);
    if (index < 0 || size_t(index) >= master.scripMaster.size()) continue;
    ScripMasterRecord& r = master.scripMaster[size_t(index)];
    if (mini)
      r.MiniIndexFutureTickerMark = 1;
    else
      r.IndexFutureTickerMark = 1;
    // Counts list entries, so a known code listed twice adds 2.
    ++marked;
  }
  return marked;
}

}  // namespace

int MarkIndexFutureTickerScrips(ScripMasterState& master, const uint8_t* record) { return Mark(master, record, 8, false); }

int MarkMiniIndexFutureTickerScrips(ScripMasterState& master, const uint8_t* record) {
  return Mark(master, record, 12, true);
}
