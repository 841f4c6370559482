// The annualised yield of a derivative series in the scrip details window:
// the series price as a percentage of its underlying's price, scaled to a
// year by the days left to expiry. The days of each of a search row's three
// future slots are cached in the row's FutureMarks (65535: not yet known).
#pragma once

#include <cstdint>
#include <string>

#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/derived_table_records.h"

// price / underlying x 100 x 365 / days; 0 when a price is 0 or days is not above 0.
double AnnualisedYield(double price, double underlying, int32_t days);
// Whole days from the state's trading date to the date, both at noon; 0 when
// either date is not a date.
int32_t DaysToDate(const BroadcastState& state, int day, int month, int year);
// The yield of `series` (slot 1..3 of `row`, or -1 for no caching), shown in
// the details window's control 9124 ("%8.2f %%", or empty for 0); the yield.
double ShowScripYield(BroadcastState& state, int32_t series, int slot, ScripSearchRecord& row);
// For the first search row of the scrip's family: each series slot that the
// details window shows gets its yield.
void UpdateDetailsYield(BroadcastState& state, int32_t index);
// "%8.2f %%" of the yield rounded to hundredths; empty for 0.
std::string YieldText(double yield);

inline constexpr int kDetailsYieldControl = 9124;
