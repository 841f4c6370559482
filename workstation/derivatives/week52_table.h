// The 52-week table: one `WeekHighLowRecord` per data line of the day's
// 52-week file "52WHLC", its loaded flag, and the ranked list of up to ten
// scrips the market watch puts first. The market data handling and the
// circuit-filter download write each row's two circuit limits.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/named_hook.h"

struct WeekHighLowRecord {
  int32_t scripCode = 0;
  char marker = 0;           // field 1, carried
  int32_t previousClose = -1;
  int32_t field3 = 0, field4 = 0;  // carried
  int32_t lowerCircuit = -1;  // circuit limit 1 (field 5)
  int32_t upperCircuit = -1;  // circuit limit 2 (field 6)
  int32_t high = -1, low = -1;
  char highDate[10] = {};
  char lowDate[10] = {};
  char field11[14] = {};  // carried
  int32_t rank = 0;
  int32_t field13 = 0;  // carried
};
using Week52Row = WeekHighLowRecord;

struct RankedScripEntry {
  int32_t reserved = -1;
  int32_t masterIndex = -1;
  int32_t rank = -1;
  int32_t position = -1;
};
inline constexpr int kRankedScrips = 10;

// What the load hands to the index value table: an index code's previous
// close for its row (FindIndexWindowRow's), once the index master is loaded.
struct Week52Hooks {
  NamedHook<void(int32_t indexCode, int32_t previousClose)> indexPreviousClose{"Week52Hooks::indexPreviousClose"};
};

struct Week52TableState {
  Week52Hooks hooks;
  bool loaded = false;  // the 52-week data flag
  std::vector<WeekHighLowRecord> rows;
  std::array<RankedScripEntry, kRankedScrips> ranked{};
  int rankedCount = 0;
};

Week52TableState& Week52Table();
void ResetWeek52Table();
