// The option expiry date table: for every derivative underlying, the distinct
// expiries of its option contracts, read from the option chain once the
// contract masters are loaded. An underlying's entries are one run, in the
// order of the underlying table, and within it in date order; readers scan
// the run from its first entry and stop at the first entry of another.
#pragma once

#include <cstdint>
#include <string_view>

#include "workstation/market/scrip_master_state.h"

inline constexpr std::string_view kOptionExpiryTableFailure = "Option Chain : Memory Allocation Failure Expiry Date";

// Empties the table and makes room for one entry per option chain row (each
// chain row adds at most one). False, after the failure box, when there is none.
bool LoadOptionExpiryDate(ScripMasterState& master);
// Fills the table from the chain rows of each underlying (never more entries
// than the room made for them); two rows of one expiry give one entry, the
// kind of the first.
void CollectOptionExpiryDates(ScripMasterState& master);
// The first and last entries of an underlying's run; false when it has none.
bool OptionExpiryRun(const ScripMasterState& master, int32_t underlyingCode, int32_t& first, int32_t& last);
