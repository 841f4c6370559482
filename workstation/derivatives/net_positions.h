// The per-scrip net position rows as the price-band check reads them. The
// positions are the trades subsystem's (not built in this version): the table
// stays empty and no band mark is set.
#pragma once

#include <cstdint>
#include <vector>

struct NetPositionEntry {
  int64_t buyPosition = 0;
  int64_t sellPosition = 0;
  int32_t highBandPrice = 0;
  int32_t lowBandPrice = 0;
  int32_t priceBandMark = 0;  // 1 outside the band, 2 inside
};

struct NetPositionsState {
  std::vector<NetPositionEntry> rows;  // by scrip master index when filled
  bool limitMonitorOpen = false;
};

NetPositionsState& NetPositions();
void ResetNetPositions();
