// The small tables the derivative and currency windows use instead of walking
// the whole scrip master: scrip search rows (one per underlying asset), future
// series rows, the currency contract table and the currency underlying table.
#pragma once

#include <cstdint>
#include <vector>

#include "workstation/market/scrip_master_state.h"

// At the end of the currency contract file: the currency future rows and the
// currency search rows over the records [first, end) it appended.
void BuildCurrencySearchTables(ScripMasterState& state, int32_t first, int32_t end);

// After the final sort: the currency contract rows of the currency records
// (their store indexes, in store order), sorted, and the number of distinct
// underlyings (0 without currency contracts).
void BuildCurrencyContractTable(ScripMasterState& state, const std::vector<int32_t>& currencyRecords);
// The currency underlying rows with their call, put and future ranges, and
// the reference rate pairs; remembers the row of "USDINR".
void BuildCurrencyUnderlyingTable(ScripMasterState& state);
// The equity derivative search rows and future rows; sets the scrip master
// indexes of the equity derivative instrument-id map.
void BuildDervScripSearch(ScripMasterState& state);

// BuildDervScripSearch in its two steps, so that the second, the longer, can
// run beside the load's other work. The first makes the search rows and the
// future rows (not yet in order) and indexes the instrument-id map.
void CollectDervScripSearch(ScripMasterState& state);
// The second: sorts the future rows and gives `rows` (the search rows, or a
// copy of them) their option chain ranges, monthly options and futures. It
// reads the option chain and the future rows and writes only them and `rows`.
void MarkDervSeries(ScripMasterState& state, std::vector<ScripSearchRecord>& rows);
// Gives each search row what MarkDervSeries gave the copy's row of its asset,
// keeping the name the row has since (the rows may have been put in order too).
void TakeDervSeriesMarks(ScripMasterState& state, const std::vector<ScripSearchRecord>& marked);
