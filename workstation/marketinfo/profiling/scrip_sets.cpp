/*
 * Builds the rows of the filter combos from the scrip master and decides which records belong to a
 * predefined scrip set. The list builders walk a whole master table, gather distinct values in
 * sorted order and return new vectors, so nothing is kept between calls. A set goes from its name
 * through FindScripSet to a table entry, and ScripSetRows then tests every record with InScripSet.
 * Results are either combo texts or row numbers, and a row number holds only while its table keeps
 * its order.
 */
#include "workstation/marketinfo/profiling/scrip_sets.h"

#include <algorithm>
#include <set>

#include "platform/window/message_box.h"
#include "workstation/market/master_text.h"
#include "workstation/market/watch/corporate_actions.h"

const std::vector<std::string_view> kSegmentItems{" ALL", "EQUITY", "DERIVATIVE", "DEBT", "CURRENCY"};
// ProductHas compares these texts letter for letter and treats a text it does not know like "
// ALL", so an item renamed here alone would widen the filter instead of failing.
const std::vector<std::string_view> kProductItems{" ALL", "Index Future", "Index Option", "Stock Future", "Stock Option"};
const std::vector<std::string_view> kCurrencyProductItems{" ALL", "Future", "Option"};
const std::vector<std::string_view> kOptionTypeItems{" ALL", "Call", "Put"};
const std::vector<std::string_view> kFutureTypeItems{" ALL", "Normal Fut", "Cal Spread"};
const std::vector<std::string_view> kPeriodItems{" ALL", "Weekly", "Monthly", "Quarterly", "Half Yearly"};
const std::vector<std::string_view> kScripSetItems{"--Select--",     "MORVAL",        "VRX100",      "VRX200",
                                                   "PreOpen Scrips", "All Spreads",   "IPO Scrips",  "Relist Scrips",
                                                   "PCAS Scrips",    "SPOS Scrips",   "Proposed Scrips"};

namespace {

// The names must match the texts in kScripSetItems and in InScripSet. "Inactive Scrips" is no
// combo item and is found by name alone. Each of the two texts holds one %d and takes a single
// int.
const ScripSet kSets[] = {
    {"MORVAL", "%d - MORVAL Scrips", "%d MORVAL scrip(s) are displayed."},
    {"VRX100", "%d - VRX100 Scrips", "%d VRX100 scrip(s) are displayed."},
    {"VRX200", "%d - VRX200 Scrips", "%d VRX200 scrip(s) are displayed."},
    {"PreOpen Scrips", "%d - PreOpen Scrips", "%d PreOpen scrip(s) are displayed."},
    {"All Spreads", "%d - Spread Series", "%d Spread Series are displayed."},
    {"IPO Scrips", "%d - IPO Scrips", "%d IPO scrip(s) are displayed."},
    {"Relist Scrips", "%d - Relist Scrips", "%d Relist scrip(s) are displayed."},
    {"PCAS Scrips", "%d - PCAS Scrips", "%d PCAS scrip(s) are displayed."},
    {"SPOS Scrips", "%d - SPOS Scrips", "%d SPOS scrip(s) are displayed."},
    {"Proposed Scrips", "%d - Proposed Scrips", "%d Proposed scrip(s) are displayed."},
    {"Inactive Scrips", "%d - InActive Scrips", "%d InActive scrip(s) are displayed."},
};

bool IsDerivative(char kind) { return kind == 'C' || kind == 'P' || kind == 'F' || kind == 'X'; }

// Index products are told by the absence of class 'S': a call of class 'I' is an "Index Option",
// one of class 'S' a "Stock Option".
bool ProductHas(const ScripMasterRecord& r, const std::string& product) {
  const char kind = r.Segment;
  const bool stock = r.ContractClass == 'S', option = kind == 'C' || kind == 'P';
  if (product == "Index Future") return kind == 'F' && !stock;
  if (product == "Stock Future") return kind == 'F' && stock;
  if (product == "Index Option") return option && !stock;
  if (product == "Stock Option") return option && stock;
  // " ALL" and unknown texts end here, where every kind passes but equities and currency
  // contracts.
  return kind != 'E' && kind != 'X';
}

}  // namespace

std::vector<std::string> ScripGroupItems(const ScripMasterState& master) {
  std::set<std::string> groups;
  for (const ScripMasterRecord& r : master.scripMaster)
    if (!IsDerivative(r.Segment)) groups.insert(std::string(TextOf(r.Group)));
  // " ALL" is put in front after the sorting, so its place does not depend on the group names.
  std::vector<std::string> items{" ALL"};
  items.insert(items.end(), groups.begin(), groups.end());
  return items;
}

std::vector<std::string> DerivativeExpiryItems(const ScripMasterState& master, const std::string& product,
                                               int32_t assetCode, char period) {
  std::set<std::string> dates;  // year first: the stored order is the calendar's
  for (const ScripMasterRecord& r : master.scripMaster) {
    if (!ProductHas(r, product)) continue;
    if (assetCode != -1 && int32_t(r.UnderlyingCode) != assetCode) continue;
    if (period != 0 && r.ExpiryCycle != period) continue;
    dates.insert(std::string(TextOf(r.RecordDate)));
  }
  std::vector<std::string> items;
  // The reversal waits until the set is complete: "2026-12-31" becomes "31-12-2026", and texts
  // that start with the day would sort by day. No " ALL" row is added, unlike in
  // FillCurrencyExpiryList.
  for (const std::string& d : dates) items.push_back(ReverseDateParts(d));
  return items;
}

std::vector<int32_t> ProductAssetRows(const ScripMasterState& master, const std::string& product) {
  std::set<int32_t> assets;
  for (const ScripMasterRecord& r : master.scripMaster)
    if (ProductHas(r, product)) assets.insert(int32_t(r.UnderlyingCode));
  std::vector<int32_t> rows;
  // The second pass goes over dervScripSearch, so the rows come in that table's order and an asset
  // without an entry there is left out.
  for (size_t i = 0; i < master.dervScripSearch.size(); ++i)
    if (assets.count(int32_t(master.dervScripSearch[i].AssetCode))) rows.push_back(int32_t(i));
  return rows;
}

std::vector<std::string> StrikeItems(const ScripMasterState& master, int32_t assetCode, char period, bool currency) {
  std::vector<std::pair<int32_t, int32_t>> scratch;
  if (!AllocateStrikeList(scratch, master.scripMaster.size())) {
    if (master.showBox) master.showBox(0, "Malloc for Dist SP Failed OE", "error", platform::MB_OK);
    return {};
  }
  std::set<int32_t> strikes;
  for (const ScripMasterRecord& r : master.scripMaster) {
    // Currency options have 'X' as segment and the call or put letter in ContractClass; the 0 for
    // other records makes the next test drop them.
    const char kind = currency ? (r.Segment == 'X' ? r.ContractClass : 0) : r.Segment;
    if ((kind != 'C' && kind != 'P') || int32_t(r.UnderlyingCode) != assetCode) continue;
    if (period != 0 && r.ExpiryCycle != period) continue;
    if (currency && r.StrikePrice == 0) continue;
    strikes.insert(int32_t(r.StrikePrice));
  }
  std::vector<std::string> items;
  char text[32];
  for (int32_t s : strikes) {
    // Strikes are stored in hundredths: 8250 gives "82.50" for a currency, 101000 gives "1010"
    // otherwise. The set orders them as numbers, so 990 comes before 1010, which sorted texts
    // would not do.
    if (currency) std::snprintf(text, sizeof text, "%ld.%02ld", long(s / 100), long(s % 100));
    else std::snprintf(text, sizeof text, "%ld", long(s / 100));
    items.emplace_back(text);
  }
  return items;
}

std::vector<std::string> FillCurrencyExpiryList(const ScripMasterState& master, char period, const std::string& assetName) {
  // Only trailing blanks go, because the leading blank of " ALL" is needed in the comparison
  // below.
  auto trim = [](std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
  };
  const std::string wanted = trim(assetName);
  std::vector<std::string> dates;
  for (const CurrencyContractRecord& c : master.currencyContracts) {
    if (c.ContractClass == 'F') continue;
    // Every period is 'A' here, where DerivativeExpiryItems and StrikeItems take 0.
    if (period != 'A' && c.ExpiryCycle != period) continue;
    if (wanted != " ALL" && wanted != "" && trim(TextOf(c.UnderlyingName)) != wanted) continue;
    const std::string date(TextOf(c.ExpiryText));
    if (std::find(dates.begin(), dates.end(), date) != dates.end()) continue;
    const std::string key = ReverseDateParts(date);
    // Inserting before the first later date keeps calendar order: 26-12-2026 goes ahead of
    // 05-01-2027 because its key 2026-12-26 is smaller, though its own text is greater.
    auto at = std::find_if(dates.begin(), dates.end(), [&](const std::string& d) { return ReverseDateParts(d) > key; });
    dates.insert(at, date);
  }
  dates.insert(dates.begin(), " ALL");
  return dates;
}

std::vector<int32_t> EquityScripList(const ScripMasterState& master) {
  std::vector<int32_t> rows;
  for (size_t i = 0; i < master.scripMaster.size(); ++i) {
    const int32_t code = master.scripMaster[i].ScripCode;
    // The lower bounds are exclusive and the upper ones inclusive: 800001 and 900000 stay in the
    // list, 800002 and 900001 drop out.
    if (master.scripMaster[i].Segment == 'E' && !((code > 900000 && code <= 999999) || (code > 800001 && code <= 820000)))
      rows.push_back(int32_t(i));
  }
  return rows;
}

bool AllocateStrikeList(std::vector<std::pair<int32_t, int32_t>>& list, size_t n) {
  try {
    list.assign(n + 1, {-1, -1});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The pointer leads into the static table, so it stays valid for the whole run and is not the
// caller's to free.
const ScripSet* FindScripSet(std::string_view name) {
  for (const ScripSet& set : kSets)
    if (set.name == name) return &set;
  return nullptr;
}

bool InScripSet(const ScripSet& set, const ScripMasterRecord& r) {
  const char letter = r.IndexMembership;
  // 'A' to 'H' give 0 to 7, read as three separate flags: 'E' is 4 and means MORVAL alone, 'H' is
  // 7 and means all three index sets. Any other character counts as 0, in none of them.
  const int bits = letter >= 'A' && letter <= 'H' ? letter - 'A' : 0;
  const int16_t listing = r.InstrumentType;
  if (set.name == "MORVAL") return bits & 4;
  if (set.name == "VRX100") return bits & 2;
  if (set.name == "VRX200") return bits & 1;
  if (set.name == "PreOpen Scrips") return listing == 100;
  if (set.name == "All Spreads") return int32_t(r.SpreadFlag) == 1;
  if (set.name == "IPO Scrips") return listing == 1;
  if (set.name == "Relist Scrips") return listing == 2;
  if (set.name == "PCAS Scrips") return listing == 3;
  if (set.name == "SPOS Scrips") return listing == 1 || listing == 2;
  // A set added to kSets without a branch above would end up with this test too.
  return r.Status == '2';  // proposed, and the inactive button
}

std::vector<int32_t> ScripSetRows(const ScripMasterState& master, const ScripSet& set) {
  std::vector<int32_t> rows;
  for (size_t i = 0; i < master.scripMaster.size(); ++i)
    if (InScripSet(set, master.scripMaster[i])) rows.push_back(int32_t(i));
  return rows;
}
