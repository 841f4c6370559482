// What the open interest window's four boxes let through: the asset kind
// ("ALL", "CURR", "INDEX", "STOCK"), the underlying, the instrument ("ALL",
// "FUTURE", "OPTION") and the option type ("ALL", "CALL", "PUT"), and the
// underlying list the second box offers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ipc/scrip_master_record.h"
#include "workstation/market/scrip_master_state.h"

struct OpenInterestAssetEntry {
  int32_t code = -1;  // -1 for "ALL" and for currency underlyings
  int32_t ordinal = 0;
  std::string name;
  char kind = '-';  // '-' "ALL", 'I' index, 'S' stock, 'X' currency
};

struct OpenInterestFilter {
  std::string asset = "ALL";
  OpenInterestAssetEntry underlying{};
  std::string instrument = "ALL";
  std::string optionType = "ALL";
};

// "ALL", then the derivative underlyings, then the currency underlyings, in table order.
std::vector<OpenInterestAssetEntry> BuildOpenInterestAssets(const ScripMasterState& master);
// The entries the underlying box offers for an asset kind (entry 0 always).
std::vector<int32_t> OpenInterestAssetsOfKind(const std::vector<OpenInterestAssetEntry>& assets,
                                              const std::string& asset);
// True when the scrip of a row passes all four boxes.
bool OpenInterestScripPasses(const OpenInterestFilter& filter, const ScripMasterRecord& scrip,
                             const ScripMasterState& master);
