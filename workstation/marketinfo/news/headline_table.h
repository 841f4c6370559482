// The headline table: every news headline received since the workstation
// started, in the order received, with its news id. It starts with room for
// 100 and grows by 100 whenever an addition fills it, so a free entry always
// waits for the next headline. It grows by blocks, so an addition never
// moves the entries before it (a day's headlines cost the same each). The news window's double click finds the
// news id of a listed text here (the first, oldest, entry with that text).
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ipc/broadcast_records.h"

// The two broadcasts a headline comes in: layout 0 and layout 1.
using NewsHeadlineBroadcast = ipc::NewsHeadlineRecord;      // 1902
using PcasNewsHeadlineBroadcast = ipc::PcasNewsRecord;      // 2004

inline constexpr size_t kHeadlineGrowth = 100;
inline constexpr size_t kHeadlineTextLength = 80;

struct HeadlineEntry {
  uint16_t header[4];  // layout 1: the record's words at 14, 16, 18 and 20; layout 0: 0
  uint16_t tickerWord;
  uint32_t newsId;
  char text[kHeadlineTextLength];  // NUL-terminated
};

struct HeadlineTable {
  using Block = std::array<HeadlineEntry, kHeadlineGrowth>;
  std::vector<std::unique_ptr<Block>> blocks;  // 100 entries each: the capacity
  size_t count = 0;

  size_t Capacity() const { return blocks.size() * kHeadlineGrowth; }
  const HeadlineEntry& Entry(size_t i) const { return (*blocks[i / kHeadlineGrowth])[i % kHeadlineGrowth]; }

  // Room for 100 entries; false when it cannot be had.
  bool Allocate();
  // The entry of a news headline broadcast (layout 0: 1902, layout 1: 2004)
  // stored at `count`; nullptr for another layout or no room. The text is
  // read within its field (40 bytes, 44 for layout 1) and terminated.
  const HeadlineEntry* Add(const uint8_t* record, int layout);
  // After an addition: grown by 100 when the count reached the capacity;
  // false when the growth failed.
  bool GrowWhenFull();
  // The news id of the first entry whose text is `text`.
  std::optional<uint32_t> FindNewsId(std::string_view text) const;
};
