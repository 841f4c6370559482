/*
 * Decides which scrips the open interest list shows and builds the underlying choices.
 * BuildOpenInterestAssets makes the full list, and OpenInterestAssetsOfKind picks positions in it
 * for one asset kind. OpenInterestScripPasses then asks the four box tests in turn, and the first
 * refusal ends the check. An asset, instrument or option type other than the named ones narrows
 * nothing.
 */
#include "workstation/market/openinterest/open_interest_filter.h"

#include <cstring>
#include <string_view>

namespace {

std::string NameOf(const char* bytes, size_t size) {
  // The field may fill its whole width without a NUL, so the length is bounded before the copy.
  std::string name(bytes, strnlen(bytes, size));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  return name;
}

bool IsCurrency(const ScripMasterRecord& s) { return s.Segment == 'X'; }

bool AssetPasses(const std::string& asset, const ScripMasterRecord& s) {
  if (asset == "INDEX") return s.ContractClass == 'I';
  if (asset == "STOCK") return s.ContractClass == 'S';
  if (asset == "CURR") return IsCurrency(s);
  return true;
}

// A currency underlying is known by its name: the first currency search row
// of that name carries the code its contracts name.
bool UnderlyingPasses(const OpenInterestFilter& f, const ScripMasterRecord& s, const ScripMasterState& master) {
  if (f.underlying.name == "ALL") return true;
  // "ALL" has already returned above, so code -1 here stands for a currency underlying, which has
  // no code of its own to compare.
  const bool currencyMatch = f.underlying.code == -1 && (f.asset == "ALL" || f.asset == "CURR");
  if (IsCurrency(s) && currencyMatch) {
    for (const ScripSearchRecord& row : master.currencyScripSearch)
      if (NameOf(row.Name, sizeof row.Name) == f.underlying.name) return row.AssetCode == s.UnderlyingCode;
    // A name that no currency search row carries lets no currency contract through.
    return false;
  }
  return s.UnderlyingCode == f.underlying.code;
}

// The letter that tells a future from a call or a put: the segment byte of
// an equity derivative, the class byte of a currency contract.
char KindLetter(const ScripMasterRecord& s) { return IsCurrency(s) ? s.ContractClass : s.Segment; }

bool InstrumentPasses(const std::string& instrument, const ScripMasterRecord& s) {
  const char k = KindLetter(s);
  if (instrument == "FUTURE") return k == 'F';
  if (instrument == "OPTION") return k == 'C' || k == 'P';
  return true;
}

bool OptionTypePasses(const std::string& optionType, const ScripMasterRecord& s) {
  const char k = KindLetter(s);
  if (optionType == "CALL") return k == 'C';
  if (optionType == "PUT") return k == 'P';
  return true;
}

}  // namespace

std::vector<OpenInterestAssetEntry> BuildOpenInterestAssets(const ScripMasterState& master) {
  std::vector<OpenInterestAssetEntry> assets;
  assets.reserve(master.dervScripSearch.size() + master.currencyUnderlyings.size() + 1);
  assets.push_back({-1, 0, "ALL", '-'});
  for (const ScripSearchRecord& row : master.dervScripSearch)
    assets.push_back({row.AssetCode, static_cast<int32_t>(assets.size()), NameOf(row.Name, sizeof row.Name),
                      row.ContractClass});
  for (const CurrencyUnderlyingRecord& row : master.currencyUnderlyings)
    assets.push_back({-1, static_cast<int32_t>(assets.size()),
                      NameOf(row.UnderlyingName, sizeof row.UnderlyingName), 'X'});
  return assets;
}

std::vector<int32_t> OpenInterestAssetsOfKind(const std::vector<OpenInterestAssetEntry>& assets,
                                              const std::string& asset) {
  const char kind = asset == "INDEX" ? 'I' : asset == "STOCK" ? 'S' : asset == "CURR" ? 'X' : 0;
  std::vector<int32_t> offered;
  for (const OpenInterestAssetEntry& e : assets)
    if (e.ordinal == 0 || kind == 0 || e.kind == kind) offered.push_back(e.ordinal);
  return offered;
}

bool OpenInterestScripPasses(const OpenInterestFilter& f, const ScripMasterRecord& s, const ScripMasterState& master) {
  // With all boxes at "ALL" the scrip is not looked at, which spares the name search for every
  // row.
  if (f.asset == "ALL" && f.underlying.name == "ALL" && f.instrument == "ALL" && f.optionType == "ALL") return true;
  return AssetPasses(f.asset, s) && UnderlyingPasses(f, s, master) && InstrumentPasses(f.instrument, s) &&
         OptionTypePasses(f.optionType, s);
}
