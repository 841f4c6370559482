// The contract masters: equity derivative contracts (EQD_CO*.csv) and spreads
// (EQD_SPD_CO*.csv), currency contracts (VFX_CO*.csv) and spreads
// (VFX_SPD_CO*.csv). Each loader appends one record per contract line and on
// the way fills the option chain rows, the spread map and the instrument-id
// maps of the broadcast receiver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workstation/market/scrip_master_state.h"

// A month-name expiry ("27-JAN-2014") as "DD-MM-YYYY" (currency) or
// "YYYY-MM-DD" (equity derivatives).
std::string CurrencyExpiry(std::string_view date);
std::string DerivativeExpiry(std::string_view date);

// The spread map master: 200 rows, all -1.
void LoadSprdMapMaster(ScripMasterState& state);
void LoadCurrencyContracts(ScripMasterState& state);
void LoadCurrencySpreads(ScripMasterState& state);
void LoadDerivativeContracts(ScripMasterState& state);
// LoadDerivativeContracts in its two steps, so that the second can run beside
// the store's sort: the two masters read, and then their option chain and
// instrument-id map sorted (which reads and writes nothing else).
void ReadDerivativeContracts(ScripMasterState& state);
void SortDerivativeTables(ScripMasterState& state);

// After the final sort: the spread map rows get their scrip master indexes and
// are sorted by spread code.
void IndexSpreadMap(ScripMasterState& state);
// The spread map row of a spread code, or -1.
int32_t FindSpreadMapEntry(const ScripMasterState& state, int32_t spreadCode);
