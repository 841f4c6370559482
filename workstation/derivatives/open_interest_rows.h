// The open interest window's rows: one 92-byte record per contract that an open
// interest broadcast named, appended in arrival order and found again by its
// scrip code through an index (never by a walk of the rows). What the open
// interest window does with a row (filter, list, redraw, room for more)
// goes through the hooks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "common/named_hook.h"

#pragma pack(push, 1)
struct OpenPositionRecord {
  int32_t scripCode;
  int64_t openInterest;  // x the lot multiplier for currency (64 bits: the product passes 32)
  double valueLakhs;     // the 64-bit value / 10,000,000
  int64_t change;        // x the lot multiplier for currency
  char scripId[40];
  int32_t masterIndex;
  int32_t openInterestLots;  // / market lot (other segments)
  int32_t changeLots;
  int64_t volume;  // x the lot multiplier for currency
  int32_t volumeLots;
};
#pragma pack(pop)
static_assert(sizeof(OpenPositionRecord) == 92);

struct OpenInterestHooks {
  NamedHook<bool(int32_t row)> matchesFilter{"OpenInterestHooks::matchesFilter"};
  NamedHook<void(int32_t row)> insertRow{"OpenInterestHooks::insertRow"};
  NamedHook<void(int32_t row)> redrawRow{"OpenInterestHooks::redrawRow"};
  // Room for more rows once the table is full; false when there is none.
  NamedHook<bool()> expandRows{"OpenInterestHooks::expandRows"};
};

struct OpenPositionTable {
  OpenInterestHooks hooks;
  std::vector<OpenPositionRecord> rows;
  std::unordered_map<int32_t, int32_t> byCode;  // scrip code -> row
  bool full = false;  // the table could not grow: new scrips are left out
  std::FILE* log = nullptr;                     // "LogFiles/Broadcast/OIBCast.csv" when open
  ~OpenPositionTable();
};

OpenPositionTable& OpenInterestRows();
void ResetOpenInterestRows();

// The row of that scrip code, or -1.
int32_t FindOpenInterestRow(const OpenPositionTable& state, int32_t scripCode);
// Appends a row and indexes it; its number.
int32_t AppendOpenInterestRow(OpenPositionTable& state, const OpenPositionRecord& row);
