/*
 * Produces the cell texts and row tips of the two scrip lists and the order their column sorts
 * use. A cell is built on each call from the scrip master record at the given index, with the kind
 * byte from ScripKind choosing the fields and the format. Nothing here changes the profiling
 * state, and an index outside the master gives an empty text or compares as equal.
 */
#include "workstation/marketinfo/profiling/profiling_cells.h"

#include <cstdio>
#include <cstring>
#include <locale>

#include "workstation/market/master_text.h"
#include "workstation/market/watch/corporate_actions.h"

namespace {

std::string Bounded(std::string text) {
  if (text.size() >= kCellTextBytes) text.resize(kCellTextBytes - 1);
  return text;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The selected profile's row for this scrip, or null. s.selected must be 1 to 3, and the pointer
// goes into the table itself.
const DynamicProfileRow* DynamicRowOf(const ScripProfilingState& s, int32_t index) {
  if (!s.dynamic) return nullptr;
  const DynamicProfileTable& t = (*s.dynamic)[size_t(s.selected - 1)];
  for (int32_t r = 0; r < t.count && size_t(r) < t.rows.size(); ++r)
    if (int32_t(t.rows[size_t(r)].MasterIndex) == index) return &t.rows[size_t(r)];
  return nullptr;
}

template <typename T>
int Ordered(T a, T b) {
  // Comparing instead of subtracting keeps codes and strikes that lie far apart from overflowing.
  return a < b ? -1 : (a > b ? 1 : 0);
}

int Texts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The locale's order of two expiry texts.
int LocaleTexts(const std::string& a, const std::string& b) {
  const std::collate<char>& collate = std::use_facet<std::collate<char>>(std::locale());
  return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

int Compare(const ScripMasterState& master, int32_t left, int32_t right, int column, bool reversed, bool available) {
  const int32_t n = int32_t(master.scripMaster.size());
  if (left < 0 || right < 0 || left >= n || right >= n) return 0;
  const ScripMasterRecord& a = master.scripMaster[size_t(left)];
  const ScripMasterRecord& b = master.scripMaster[size_t(right)];
  int c = 0;
  switch (column) {
    case kColScripId: c = Texts(TextOf(a.DisplayName), TextOf(b.DisplayName)); break;
    case kColScripCode: c = Ordered(int32_t(a.ScripCode), int32_t(b.ScripCode)); break;
    case kColGroup: c = Texts(TextOf(a.Group), TextOf(b.Group)); break;
    case kColExpiry: {
      auto expiry = [available](const ScripMasterRecord& r) {
        if (ScripKind(r) != 'X') return std::string(DerivativeExpiry(r));
        return available ? ReverseDateParts(CurrencyExpiry(r)) : std::string(CurrencyExpiry(r));
      };
      c = LocaleTexts(expiry(a), expiry(b));
      break;
    }
    case kColStrike: c = Ordered(int32_t(a.StrikePrice), int32_t(b.StrikePrice)); break;
    case kColPeriod: c = Ordered(a.ExpiryCycle, b.ExpiryCycle); break;
    case kColType: c = Ordered(ScripKind(a), ScripKind(b)); break;
    default: return 0;
  }
  // Ties stay 0 when reversed, so a stable sort leaves them in place in both directions.
  return reversed ? -c : c;
}

}  // namespace

char ScripKind(const ScripMasterRecord& r) { return r.Segment; }
// Expiries sit in RecordDate for derivatives and in ExRightsDate for kind 'X', whatever the field
// names say.
std::string_view DerivativeExpiry(const ScripMasterRecord& r) { return TextOf(r.RecordDate); }
std::string_view CurrencyExpiry(const ScripMasterRecord& r) { return TextOf(r.ExRightsDate); }

// Strike and reference must be in the same unit, and 0 stands for no reference. Strike 105 against
// 100 is OTM for 'C' and ITM for 'P'; just an exact match is ATM.
std::string MoneynessOf(char kind, int64_t strike, int64_t reference) {
  if (reference == 0) return "";
  if (kind == 'C') return strike == reference ? "ATM" : (strike > reference ? "OTM" : "ITM");
  if (kind == 'P') return strike == reference ? "ATM" : (strike < reference ? "OTM" : "ITM");
  return "";
}

int32_t ReferenceRateOf(const ScripMasterState& master, int32_t assetCode) {
  for (const ReferenceRateEntry& e : master.referenceRates)
    if (int32_t(e.AssetCode) == assetCode) return e.Rate;
  return 0;
}

std::string ProfilingRowTip(const ScripProfilingState& s, int32_t index) {
  if (!s.master || index < 0 || index >= TotalScrips(s)) return "";
  std::string_view name = TextOf(s.master->scripMaster[size_t(index)].ScripName);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  return Trimmed(name);
}

std::string ProfilingCellText(const ScripProfilingState& s, int32_t index, int column, bool profiledList,
                              const ReferencePriceOf& price) {
  if (!s.master || index < 0 || index >= TotalScrips(s)) return "";
  const ScripMasterRecord& r = s.master->scripMaster[size_t(index)];
  const char kind = ScripKind(r);
  char text[kCellTextBytes] = {};
  switch (column) {
    case kColScripId: return Bounded(Trimmed(TextOf(r.DisplayName)));
    case kColScripCode: std::snprintf(text, sizeof text, "%ld", long(r.ScripCode)); return text;
    case kColGroup: return Bounded(std::string(TextOf(r.Group)));
    case kColExpiry:
      if (kind == 'E') return "";
      if (kind == 'X') return Bounded(std::string(CurrencyExpiry(r)));
      return Bounded(ReverseDateParts(DerivativeExpiry(r)));
    case kColStrike: {
      const int32_t strike = r.StrikePrice;
      // A strike below 100 has no whole part and shows as empty. Above that, 8325 reads 83.25
      // padded to eight characters for kind 'X', and 1250000 reads 12500 for the others.
      if (strike / 100 == 0) return "";
      if (kind == 'X') std::snprintf(text, sizeof text, "%5ld.%02ld", long(strike / 100), long(strike % 100));
      else std::snprintf(text, sizeof text, "%ld", long(strike / 100));
      return text;
    }
    case kColMoneyness: {
      // A dynamic row shows the moneyness stored with it, not one worked out from the current
      // price.
      if (profiledList)
        if (const DynamicProfileRow* row = DynamicRowOf(s, index)) return std::string(TextOf(row->Moneyness));
      if (kind == 'X') {
        const int32_t rate = ReferenceRateOf(*s.master, r.UnderlyingCode);
        if (rate == 0 || r.ContractClass == 'F') return "";
        // The strike is multiplied by 100 to reach the unit of the rate, in 64 bits because a
        // large strike would overflow 32. Strike 8325 becomes 832500 and is ATM at that rate.
        // ContractClass stands in for the kind, since 'X' itself does not tell a call from a put.
        return MoneynessOf(r.ContractClass, int64_t(r.StrikePrice) * 100, rate);
      }
      const int32_t p = price ? price(r.UnderlyingScripCode) : 0;
      return MoneynessOf(kind, r.StrikePrice, p);
    }
    case kColPeriod:
      if (!profiledList || kind == 'E') return "";
      // A zero byte becomes a blank, so that the text holds no zero character.
      return std::string(1, r.ExpiryCycle ? r.ExpiryCycle : ' ');
    case kColType:
      if (!profiledList || kind == 'X') return "";
      return std::string(1, kind);
    default: return "";
  }
}

// The two orders differ only in how the expiry of kind 'X' rows is compared.
int CompareAvailableItems(const ScripMasterState& master, int32_t left, int32_t right, int column, bool reversed) {
  return Compare(master, left, right, column, reversed, true);
}
int CompareProfiledItems(const ScripMasterState& master, int32_t left, int32_t right, int column, bool reversed) {
  return Compare(master, left, right, column, reversed, false);
}
