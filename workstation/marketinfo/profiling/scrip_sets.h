// The filter lists of the scrip profiling window: the fixed items, the
// groups, expiry dates and strikes collected from the masters, and the
// predefined scrip sets with their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/market/scrip_master_state.h"

extern const std::vector<std::string_view> kSegmentItems, kProductItems, kCurrencyProductItems, kOptionTypeItems,
    kFutureTypeItems, kPeriodItems, kScripSetItems;

// " ALL" and the distinct groups of the records that are not derivatives, sorted.
std::vector<std::string> ScripGroupItems(const ScripMasterState& master);

// The expiry dates of the equity derivatives of a product (as the product
// combo reads it) and asset (-1 every asset) of period letter (0 any),
// oldest first, shown with their parts reversed.
std::vector<std::string> DerivativeExpiryItems(const ScripMasterState& master, const std::string& product,
                                               int32_t assetCode, char period);
// The assets (dervScripSearch rows) that have contracts of the product.
std::vector<int32_t> ProductAssetRows(const ScripMasterState& master, const std::string& product);
// The distinct strikes of an asset's options of a period (0 any), ascending, as "%ld".
std::vector<std::string> StrikeItems(const ScripMasterState& master, int32_t assetCode, char period, bool currency);

// The currency option expiry dates of a period letter ('A' all) and asset name
// (" ALL" every asset), in calendar order, " ALL" on top.
std::vector<std::string> FillCurrencyExpiryList(const ScripMasterState& master, char period, const std::string& assetName);
// The scrip master's equity scrips, in its order, without the debt codes
// (800002-820000 and 900001-999999).
std::vector<int32_t> EquityScripList(const ScripMasterState& master);

// The scratch pairs for the distinct strikes: n + 1 pairs of -1; false when
// they cannot be had.
bool AllocateStrikeList(std::vector<std::pair<int32_t, int32_t>>& list, size_t n);

struct ScripSet {
  std::string_view name;
  const char* existing;  // "%d - ..."
  const char* status;    // "%d ... are displayed."
};
// The set of a combo item or a hidden button; nullptr for "--Select--" or an unknown name.
const ScripSet* FindScripSet(std::string_view name);
bool InScripSet(const ScripSet& set, const ScripMasterRecord& r);
std::vector<int32_t> ScripSetRows(const ScripMasterState& master, const ScripSet& set);
