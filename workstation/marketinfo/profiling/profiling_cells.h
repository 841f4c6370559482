// The texts of the two lists' cells, asked for when a row is painted, the
// moneyness of a contract against its reference, and the column comparisons
// of the two lists' sorts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/profiling/profiling_state.h"

// The reference price of a scrip code (hundredths), 0 when there is none.
using ReferencePriceOf = std::function<int32_t(int32_t scripCode)>;

inline constexpr size_t kCellTextBytes = 45;
enum ProfilingColumn { kColScripId, kColScripCode, kColGroup, kColExpiry, kColStrike, kColMoneyness, kColPeriod, kColType };

// The record's kind: 'E', 'F', 'C', 'P' or 'X'.
char ScripKind(const ScripMasterRecord& r);
// The record's period letter and the expiry texts as stored.
std::string_view DerivativeExpiry(const ScripMasterRecord& r);
std::string_view CurrencyExpiry(const ScripMasterRecord& r);

// "ATM", "ITM", "OTM" of a call or put (kind 'C' / 'P') against `reference`;
// empty for other kinds or a reference of 0.
std::string MoneynessOf(char kind, int64_t strike, int64_t reference);
// The reference rate of a currency asset (ten-thousandths), 0 without one.
int32_t ReferenceRateOf(const ScripMasterState& master, int32_t assetCode);

// One cell, at most 44 characters. `profiledList` adds the dynamic row's
// moneyness and the two last columns.
std::string ProfilingCellText(const ScripProfilingState& s, int32_t index, int column, bool profiledList,
                              const ReferencePriceOf& price);

// A row's tip in either list: the scrip's name without leading and trailing
// blanks, empty for no record.
std::string ProfilingRowTip(const ScripProfilingState& s, int32_t index);

// The sort callbacks: -1, 0 or 1 for the column, reversed when `reversed`.
int CompareAvailableItems(const ScripMasterState& master, int32_t left, int32_t right, int column, bool reversed);
int CompareProfiledItems(const ScripMasterState& master, int32_t left, int32_t right, int column, bool reversed);
