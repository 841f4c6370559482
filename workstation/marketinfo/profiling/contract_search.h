// "S&earch" of the scrip profiling window: the scrip master's instruments
// that match the filter texts, and the option contracts around the money
// (at the money, a number of strikes in and out of it) against the
// underlying's reference price or the currency's reference rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/profiling/profiling_cells.h"

// The filter texts as the controls read; " ALL" or empty: any value.
struct SearchFilters {
  std::string segment, group, product, currencyProduct, optionType;
  std::string asset, currencyAsset, period, expiryDate, strike;
  std::string itm, otm;
  bool atm = false;
};

struct SearchResult {
  std::vector<int32_t> rows;  // scrip master indexes, in the list's order
  std::string status;         // the status line
  std::string existing;       // "Existing Scrips:"
  bool keepList = false;      // a refused count: the list stays as it was
};

SearchResult SearchContracts(const ScripMasterState& master, const SearchFilters& filters, const ReferencePriceOf& price);

// A count text read as a whole number, 0 when it is none; a count past the
// range is held at a million (the passes stop when no strike is left).
int64_t ParseSearchCount(const std::string& text);
// A strike text ("1010", "82.50") in hundredths, truncated; 0 when not a number.
int64_t ParseStrikeText(const std::string& text);

// The segment's number for the summary: 0 all, 1 equity, 2 derivative, 3 debt, 4 currency.
int SegmentNumber(const std::string& segment);
