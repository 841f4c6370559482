// The small tables the derivative and currency windows use instead of walking
// the whole scrip master: scrip search rows (one per underlying asset), future
// series rows, the currency contract table and the currency underlying table.
#pragma once

#include <cstdint>

#include "workstation/market/scrip_master_state.h"

// At the end of the currency contract file: the currency future rows and the
// currency search rows over the records [first, end) it appended.
void BuildCurrencySearchTables(ScripMasterState& state, int32_t first, int32_t end);

// After the final sort: the currency contract rows, sorted, and the number of
// distinct underlyings (0 without currency contracts).
void BuildCurrencyContractTable(ScripMasterState& state);
// The currency underlying rows with their call, put and future ranges, and
// the reference rate pairs; remembers the row of "USDINR".
void BuildCurrencyUnderlyingTable(ScripMasterState& state);
// The equity derivative search rows and future rows; sets the scrip master
// indexes of the equity derivative instrument-id map.
void BuildDervScripSearch(ScripMasterState& state);
