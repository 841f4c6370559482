// The 52-week table: one row per scrip of the day's 52-week file. Empty (and
// not loaded) until the 52-week loader is built; the market data handling
// writes each row's circuits.
#pragma once

#include <cstdint>
#include <vector>

struct Week52Row {
  int32_t scripCode = 0;
  int32_t lowerCircuit = 0;
  int32_t upperCircuit = 0;
};

struct Week52TableState {
  bool loaded = false;
  std::vector<Week52Row> rows;
};

Week52TableState& Week52Table();
void ResetWeek52Table();
