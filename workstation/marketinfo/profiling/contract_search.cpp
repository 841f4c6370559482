/*
 * Turns filter texts into an ordered list of scrip master indexes and the status texts that go
 * with it. Search normalises the texts in its constructor, then Run picks one of three paths.
 * Option searches on a named asset read the currency contracts or the option chain, sort the
 * matches into Buckets and let Output choose. Other searches go through Scan, which tests each
 * master record with Passes and, when counts are given, walks a ladder of strikes with
 * StrikePasses. All three leave their result in rows_, or stop early with a reason in status_.
 */
#include "workstation/marketinfo/profiling/contract_search.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/watch/corporate_actions.h"

namespace {

constexpr int64_t kCountCap = 1000000;

std::string Trim(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return std::string(t);
}

// " ALL" and empty both mean any.
std::string Any(const std::string& text) { return text == " ALL" || Trim(text).empty() ? std::string() : text; }

// An unknown period gives 0, so a filter with such a text matches only records whose ExpiryCycle
// is 0.
char PeriodLetter(const std::string& period) {
  if (period == "Weekly") return 'W';
  if (period == "Monthly") return 'M';
  if (period == "Quarterly") return 'Q';
  if (period == "Half Yearly") return 'H';
  return 0;
}

struct CandidateContract {
  int32_t index;
  int64_t strike;
  char kind;
};

bool CompareStrikeAscending(const CandidateContract& a, const CandidateContract& b) { return a.strike < b.strike; }
bool CompareStrikeDescending(const CandidateContract& a, const CandidateContract& b) { return a.strike > b.strike; }

struct Buckets {
  std::vector<CandidateContract> itmCalls, itmPuts, atm, otmCalls, otmPuts;
  // v is the strike on the scale of reference, while c.strike keeps the stored value for sorting.
  // With a reference of 10400 a 10000 call is in the money and a 10000 put out of it. Callers that
  // need no moneyness pass -1: a non-negative strike then lies above it, so calls land in otmCalls
  // and puts in itmPuts.
  void Classify(const CandidateContract& c, int64_t v, int64_t reference) {
    if (c.kind == 'C') (v == reference ? atm : (v > reference ? otmCalls : itmCalls)).push_back(c);
    else (v == reference ? atm : (v > reference ? itmPuts : otmPuts)).push_back(c);
  }
  // Puts the strikes nearest the reference first, since Output takes from the front: in-the-money
  // calls lie below the reference and run downwards, in-the-money puts lie above it and run
  // upwards. The sort is stable, so contracts of equal strike keep the order in which they were
  // found.
  void Sort() {
    auto asc = CompareStrikeAscending;
    auto desc = CompareStrikeDescending;
    std::stable_sort(itmCalls.begin(), itmCalls.end(), desc);
    std::stable_sort(itmPuts.begin(), itmPuts.end(), asc);
    std::stable_sort(atm.begin(), atm.end(), desc);
    std::stable_sort(otmCalls.begin(), otmCalls.end(), asc);
    std::stable_sort(otmPuts.begin(), otmPuts.end(), desc);
  }
};

void Output(Buckets& b, char kindFilter, bool atm, int64_t itm, int64_t otm, std::vector<int32_t>& rows) {
  b.Sort();
  auto take = [&](const std::vector<CandidateContract>& list, int64_t n) {
    for (const CandidateContract& c : list) {
      // The countdown runs per contract, not per strike: with n = 3, a strike present in two
      // expiries uses up two of the three.
      if (n-- <= 0) break;
      if (kindFilter == 0 || c.kind == kindFilter) rows.push_back(c.index);
    }
  };
  const int64_t all = int64_t(1) << 62;
  // With neither atm nor a count, each bucket is listed in full; after a reference of -1 that
  // means puts by rising strike, then calls by rising strike.
  if (!atm && itm == 0 && otm == 0) {
    for (auto* list : {&b.itmCalls, &b.itmPuts, &b.atm, &b.otmCalls, &b.otmPuts}) take(*list, all);
    return;
  }
  if (itm > 0) {
    if (kindFilter != 'P') take(b.itmCalls, itm);
    if (kindFilter != 'C') take(b.itmPuts, itm);
  }
  if (atm) take(b.atm, all);
  if (otm >= 1) {
    if (kindFilter != 'P') take(b.otmCalls, otm);
    if (kindFilter != 'C') take(b.otmPuts, otm);
  }
}

char KindFilter(const std::string& optionType) {
  if (optionType == "Call") return 'C';
  if (optionType == "Put") return 'P';
  return 0;
}

// The asset of that name; of several rows of one name, the one with option rows.
const ScripSearchRecord* FindAsset(const ScripMasterState& m, const std::string& name) {
  const std::string wanted = Trim(name);
  const ScripSearchRecord* first = nullptr;
  for (const ScripSearchRecord& a : m.dervScripSearch) {
    if (Trim(TextOf(a.Name)) != wanted) continue;
    // Read as a signed 16-bit number, so a stored 65535 counts as -1, no option rows. Such a
    // record is only remembered, in case no better one of the same name follows.
    if (int16_t(a.FirstOptionRow) >= 0) return &a;
    if (!first) first = &a;
  }
  return first;
}

const CurrencyUnderlyingRecord* FindCurrencyAsset(const ScripMasterState& m, const std::string& name) {
  const std::string wanted = Trim(name);
  for (const CurrencyUnderlyingRecord& a : m.currencyUnderlyings)
    if (Trim(TextOf(a.UnderlyingName)) == wanted) return &a;
  return nullptr;
}

class Search {
 public:
  Search(const ScripMasterState& m, const SearchFilters& f, const ReferencePriceOf& price)
      : m_(m), f_(f), price_(price) {
    segment_ = Any(f.segment);
    group_ = Any(f.group);
    product_ = Any(f.product);
    currencyProduct_ = Any(f.currencyProduct);
    optionType_ = Any(f.optionType);
    asset_ = Any(f.asset);
    currencyAsset_ = Any(f.currencyAsset);
    period_ = Any(f.period);
    expiry_ = Any(f.expiryDate);
    strike_ = Any(f.strike);
    // The number cannot tell an empty text from one that reads as 0, so the two flags below record
    // whether anything was typed. Scan goes by the flags, Moneyness by the numbers.
    itm_ = ParseSearchCount(f.itm);
    otm_ = ParseSearchCount(f.otm);
    itmGiven_ = !Trim(f.itm).empty();
    otmGiven_ = !Trim(f.otm).empty();
  }

  SearchResult Run() {
    SearchResult out;
    if (Trim(f_.itm) == "0" || f_.itm == "0") return Refused("Invalid Search for ITM");
    if (Trim(f_.otm) == "0" || f_.otm == "0") return Refused("Invalid Search for OTM");
    const bool optionProduct = product_ == "Index Option" || product_ == "Stock Option";
    bool ended = false;
    // The two bucket paths need a named asset, because moneyness is measured against the reference
    // of one underlying. An option search without an asset goes to Scan.
    if (segment_ == "CURRENCY" && currencyProduct_ == "Option" && !currencyAsset_.empty()) {
      ended = !CurrencyOptions();
    } else if (segment_ == "DERIVATIVE" && optionProduct && !asset_.empty()) {
      ended = !EquityOptions();
    } else {
      ended = !Scan();
    }
    // A path that ended early has left rows_ empty, so the result then carries only its status.
    out.rows = std::move(rows_);
    if (ended) {
      out.status = status_;
      return out;
    }
    char text[96];
    if (!out.rows.empty()) std::snprintf(text, sizeof text, "%d Record(s) filtered.", int(out.rows.size()));
    out.status = out.rows.empty() ? "No Records for the mentioned combination." : text;
    static const char* kNames[] = {"All", "Equity", "Derivative", "Debt", "Currency"};
    // The buffer is free for reuse, as status holds its own copy. SegmentNumber returns 0 to 4,
    // which keeps the index within kNames; two rows under DERIVATIVE read "2 - Derivative".
    std::snprintf(text, sizeof text, "%d - %s", int(out.rows.size()), kNames[SegmentNumber(f_.segment)]);
    out.existing = text;
    return out;
  }

 private:
  SearchResult Refused(const char* text) {
    SearchResult out;
    out.status = text;
    out.keepList = true;
    return out;
  }
  // Records the reason and returns false, so a path can stop with a single return; Run then shows
  // this text instead of a row count.
  bool End(const char* text) {
    status_ = text;
    return false;
  }
  bool Moneyness() const { return f_.atm || itm_ != 0 || otm_ != 0; }

  bool PeriodPasses(char letter) const { return period_.empty() || PeriodLetter(period_) == letter; }

  // Collects the options of one currency asset. An unknown asset returns true with no rows, which
  // Run reports as no records, while a missing rate ends the search with its own message.
  bool CurrencyOptions() {
    const CurrencyUnderlyingRecord* asset = FindCurrencyAsset(m_, currencyAsset_);
    if (!asset) return true;
    int64_t reference = -1;
    if (Moneyness()) {
      const int32_t rate = ReferenceRateOf(m_, asset->AssetCode);
      if (rate < 1) return End("RBI Reference Rate not present for selected Asset");
      reference = rate;
    }
    const int64_t strike = ParseStrikeText(strike_);
    Buckets b;
    for (const CurrencyContractRecord& c : m_.currencyContracts) {
      if (int32_t(c.AssetCode) != int32_t(asset->AssetCode) || c.ContractClass == 'F') continue;
      if (!PeriodPasses(c.ExpiryCycle)) continue;
      if (!expiry_.empty() && TextOf(c.ExpiryText) != expiry_) continue;
      if (!strike_.empty() && int64_t(c.StrikePrice) != strike) continue;
      if (!Wanted(c.ContractClass)) continue;
      // Rows are scrip master indexes, so a contract whose code the master lacks cannot be listed.
      const int32_t index = FindScripByCode(m_, c.ContractCode);
      if (index < 0) continue;
      // A strike is in hundredths and is compared with the rate at 100 times that: 82.50 is stored
      // as 8250 and compared as 825000. Sorting still uses the stored value.
      b.Classify({index, c.StrikePrice, c.ContractClass}, int64_t(c.StrikePrice) * 100, reference);
    }
    Output(b, KindFilter(optionType_), f_.atm, itm_, otm_, rows_);
    return true;
  }

  // Stricter than KindFilter: a type other than Call or Put lets no option through, where
  // KindFilter would let both kinds pass.
  bool Wanted(char kind) const {
    if (optionType_.empty()) return true;
    return (optionType_ == "Call" && kind == 'C') || (optionType_ == "Put" && kind == 'P');
  }

  bool EquityOptions() {
    const ScripSearchRecord* asset = FindAsset(m_, asset_);
    if (!asset) return true;
    int64_t reference = -1;
    if (Moneyness()) {
      // An empty price function counts as a price of 0 and so ends the search with the message.
      const int32_t p = price_ ? price_(asset->ReferenceScripCode) : 0;
      if (p < 1) return End("LTP / Close Price not present for selected Asset");
      reference = p;
    }
    const char letter = PeriodLetter(period_);
    // This path answers for weekly and monthly periods; another period text gives an empty result
    // without a walk.
    if (!period_.empty() && letter != 'W' && letter != 'M') return true;
    // The chain's expiry text has its date parts in the reverse order of the filter's, so the
    // filter is turned once here rather than at each row.
    const std::string date = expiry_.empty() ? std::string() : ReverseDateParts(expiry_);
    const int64_t strike = ParseStrikeText(strike_);
    Buckets b;
    const int first = asset->FirstOptionRow, last = asset->LastOptionRow;
    // The last row is inclusive. A negative first row is raised to 0, and the size test stops a
    // range that runs past the chain.
    for (int r = std::max(first, 0); r <= last && size_t(r) < m_.optionChain.size(); ++r) {
      const OptionChainEntry& row = m_.optionChain[size_t(r)];
      if (!PeriodPasses(row.ExpiryCycle)) continue;
      if (!date.empty() && TextOf(row.ExpiryText) != date) continue;
      if (!strike_.empty() && int64_t(row.StrikePrice) != strike) continue;
      // One chain row holds a strike with a call code and a put code, so it can yield two
      // contracts; a code of 0 or less is taken as no contract on that side.
      for (const auto& [code, kind] : {std::pair{int32_t(row.CallCode), 'C'}, std::pair{int32_t(row.PutCode), 'P'}}) {
        if (code <= 0 || !Wanted(kind)) continue;
        const int32_t index = FindScripByCode(m_, code);
        if (index >= 0) b.Classify({index, row.StrikePrice, kind}, row.StrikePrice, reference);
      }
    }
    Output(b, KindFilter(optionType_), f_.atm, itm_, otm_, rows_);
    return true;
  }

  // Step 7's filters over one record.
  bool Passes(const ScripMasterRecord& r) const {
    const char kind = r.Segment;
    const int32_t code = r.ScripCode;
    // Debt shares segment 'E' with equity and is told apart by code alone: 820000 is debt, 820001
    // is equity, 900001 is debt again.
    const bool debtCode = (code >= 800002 && code <= 820000) || code >= 900001;
    if (segment_ == "EQUITY" && !(kind == 'E' && !debtCode)) return false;
    if (segment_ == "DEBT" && !(kind == 'E' && debtCode)) return false;
    if (segment_ == "DERIVATIVE" && (kind == 'E' || kind == 'X')) return false;
    if (segment_ == "CURRENCY" && kind != 'X') return false;
    // A group filter also drops records with a code outside 500001 to 999999, whatever their group
    // text.
    if (!group_.empty() && !(code >= 500001 && code <= 999999 && TextOf(r.Group) == group_)) return false;
    const bool currency = kind == 'X';
    // Within the currency segment currencyProduct_ counts and product_ is ignored. Elsewhere an
    // 'X' record fails each of the four product names, as its kind is neither 'F' nor an option.
    if (segment_ == "CURRENCY" && currency) {
      if (currencyProduct_ == "Future" && r.ContractClass != 'F') return false;
      if (currencyProduct_ == "Option" && r.ContractClass != 'C' && r.ContractClass != 'P') return false;
    } else if (!product_.empty()) {
      const bool stock = r.ContractClass == 'S';
      const bool option = kind == 'C' || kind == 'P';
      if (product_ == "Index Future" && !(kind == 'F' && !stock)) return false;
      if (product_ == "Stock Future" && !(kind == 'F' && stock)) return false;
      if (product_ == "Index Option" && !(option && !stock)) return false;
      if (product_ == "Stock Option" && !(option && stock)) return false;
    }
    if (segment_ != "CURRENCY" && !asset_.empty()) {
      const ScripSearchRecord* a = FindAssetCached();
      // An asset name that finds nothing rejects the record rather than switching the filter off.
      if (!a || int32_t(r.UnderlyingCode) != int32_t(a->AssetCode)) return false;
    }
    if (segment_ == "CURRENCY" && !currencyAsset_.empty() && currency) {
      if (TextOf(r.UnderlyingName) != CurrencyAssetName()) return false;
    }
    // The option type takes effect only together with a product: Call with no product chosen
    // filters nothing here. Outside currency, SpreadColumn28 separates the two spread types; for
    // currency futures the flag alone decides.
    if (!optionType_.empty()) {
      const bool options = product_ == "Index Option" || product_ == "Stock Option";
      const bool futures = product_ == "Index Future" || product_ == "Stock Future";
      const char spreadKind = r.SpreadColumn28;
      const int32_t spread = r.SpreadFlag;
      if (!currency) {
        if (options && optionType_ == "Call" && kind != 'C') return false;
        if (options && optionType_ == "Put" && kind != 'P') return false;
        if (futures && optionType_ == "Normal Fut" && spread != 0) return false;
        if (futures && optionType_ == "CF Spread" && !(spread == 1 && spreadKind == 'C')) return false;
        if (futures && optionType_ == "Cal Spread" && !(spread == 1 && spreadKind == 'S')) return false;
      } else if (currencyProduct_ == "Option") {
        if (optionType_ == "Call" && r.ContractClass != 'C') return false;
        if (optionType_ == "Put" && r.ContractClass != 'P') return false;
      } else if (currencyProduct_ == "Future") {
        if (optionType_ == "Normal Fut" && !(r.ContractClass == 'F' && spread == 0)) return false;
        if (optionType_ == "Cal Spread" && !(r.ContractClass == 'F' && spread == 1)) return false;
      }
    }
    if (!period_.empty() && r.ExpiryCycle != PeriodLetter(period_)) return false;
    if (!DatePasses(r)) return false;
    if (!strike_.empty() && int64_t(r.StrikePrice) != ParseStrikeText(strike_)) return false;
    return true;
  }

  // Currency records are compared on ExRightsDate with the text as given, others on RecordDate
  // with the date parts reversed.
  bool DatePasses(const ScripMasterRecord& r) const {
    if (expiry_.empty()) return true;
    if (r.Segment == 'X') return TextOf(r.ExRightsDate) == expiry_;
    return TextOf(r.RecordDate) == ReverseDateParts(expiry_);
  }

  // Passes runs once per master record, so the name is looked up a single time. The flag is
  // separate from the pointer because null, an asset not found, is also an answer to keep.
  const ScripSearchRecord* FindAssetCached() const {
    if (!assetLooked_) {
      asset_record_ = FindAsset(m_, asset_);
      assetLooked_ = true;
    }
    return asset_record_;
  }
  // Gives the name as the contracts spell it, padding included, because Passes compares it
  // untrimmed with the record's text.
  std::string CurrencyAssetName() const {
    const std::string wanted = Trim(currencyAsset_);
    for (const CurrencyContractRecord& c : m_.currencyContracts)
      if (Trim(TextOf(c.UnderlyingName)) == wanted) return std::string(TextOf(c.UnderlyingName));
    return wanted;
  }

  // Gives the reference on the scale of Scaled: a rate goes with strikes times 100, a price with
  // strikes as stored. Callers treat a result below 1 as missing.
  int64_t ReferenceOf(const ScripMasterRecord& r) const {
    if (r.Segment == 'X') return ReferenceRateOf(m_, r.UnderlyingCode);
    return price_ ? price_(r.UnderlyingScripCode) : 0;
  }
  static int64_t Scaled(const ScripMasterRecord& r) { return int64_t(r.StrikePrice) * (r.Segment == 'X' ? 100 : 1); }

  // The distinct strikes of the asset of record r, in order (its calls and puts).
  std::vector<int64_t> Ladder(const std::vector<int32_t>& domain) const {
    // The set drops the repeats that calls, puts and several expiries bring, and leaves the
    // strikes rising, which AtTheMoney and the range tests in StrikePasses rely on.
    std::set<int64_t> strikes;
    for (int32_t i : domain) {
      const ScripMasterRecord& r = m_.scripMaster[size_t(i)];
      if (OptionKind(r) == 'C' || OptionKind(r) == 'P') strikes.insert(Scaled(r));
    }
    return {strikes.begin(), strikes.end()};
  }
  static char OptionKind(const ScripMasterRecord& r) { return r.Segment == 'X' ? r.ContractClass : r.Segment; }

  // The at-the-money strike of a ladder against p, and the step at it; false without one.
  static bool AtTheMoney(const std::vector<int64_t>& ladder, int64_t p, int64_t& x, int64_t& step) {
    // Covers the rungs that have one above them; a tie goes to the upper rung. On 100, 110, 120
    // with p = 106, rung 100 is 6 away, at least half of 10, and is skipped; at 110 the distance
    // is -4, so x = 110 and step = 10. A p of 90 takes the first rung at once.
    for (size_t k = 0; k + 1 < ladder.size(); ++k) {
      step = ladder[k + 1] - ladder[k];
      const int64_t d = p - ladder[k];
      if (!(d < step || d == 0)) continue;
      if (d >= step / 2 && ladder[k] <= p && d != 0) continue;
      x = ladder[k];
      return true;
    }
    // At or past the top there is no gap above, so the gap below serves: p = 130 on 100, 110, 120
    // gives x = 120, step = 10. A single strike has no step and yields false.
    if (!ladder.empty() && p >= ladder.back()) {
      x = ladder.back();
      step = ladder.size() > 1 ? ladder.back() - ladder[ladder.size() - 2] : 0;
      return step > 0;
    }
    return false;
  }

  // Each pass adds the contracts at one call strike and one put strike, so count is in strikes,
  // not contracts. A direction of 1 moves calls down and puts up, deeper into the money, and -1
  // does the reverse. From 100 and 110 with step 10, the second pass of direction 1 looks at 90
  // and 120.
  void StrikePasses(const std::vector<int32_t>& domain, int64_t count, int64_t callStrike, int64_t putStrike, int64_t step,
              int direction) {
    const char k = KindFilter(optionType_);
    const std::vector<int64_t> ladder = Ladder(domain);
    // Without a positive step the strikes would never walk off the ladder, and the range test
    // could not end the loop before count runs out.
    if (ladder.empty() || step <= 0) return;
    for (int64_t pass = 0; pass < count; ++pass) {
      const bool callsLeft = callStrike >= ladder.front() && callStrike <= ladder.back();
      const bool putsLeft = putStrike >= ladder.front() && putStrike <= ladder.back();
      if (!callsLeft && !putsLeft) break;  // no strike is left
      for (int32_t i : domain) {
        const ScripMasterRecord& r = m_.scripMaster[size_t(i)];
        const char kind = OptionKind(r);
        // Strikes must match exactly, so where the ladder's spacing changes a pass can fall
        // between two rungs and add nothing, yet it still counts.
        if (!((kind == 'C' && k != 'P' && Scaled(r) == callStrike) || (kind == 'P' && k != 'C' && Scaled(r) == putStrike)))
          continue;
        // The domain has not been through Passes, so expiry and period are tested here; strike,
        // group and product filters do not limit these rows.
        if (!DatePasses(r) || (!period_.empty() && r.ExpiryCycle != PeriodLetter(period_))) continue;
        rows_.push_back(i);
      }
      callStrike += direction * -step;
      putStrike += direction * step;
    }
  }

  // Works in two stages: first the records that pass the filters, cut down with atm to those at
  // the reference; then, if a count was typed, the strikes around the money, which follow the
  // at-the-money rows or replace the plain list.
  bool Scan() {
    std::vector<int32_t> passing;
    for (size_t i = 0; i < m_.scripMaster.size(); ++i)
      if (Passes(m_.scripMaster[i])) passing.push_back(int32_t(i));
    int64_t p = 0, s = 0, step = 0;
    bool sSet = false;
    if (!f_.atm) {
      rows_ = passing;
    } else if (!passing.empty()) {
      const ScripMasterRecord& first = m_.scripMaster[size_t(passing.front())];
      p = ReferenceOf(first);
      if (p < 1)
        return End(first.Segment == 'X' ? "RBI Reference rate not present for selected Asset"
                                        : "LTP / Close Price not present for selected Asset");
      // Only strikes equal to p are listed as at the money; s, the chosen ladder strike, is kept
      // as the centre for the counts below.
      sSet = AtTheMoney(Ladder(passing), p, s, step);
      for (int32_t i : passing)
        if (Scaled(m_.scripMaster[size_t(i)]) == p) rows_.push_back(i);
    }
    if (!itmGiven_ && !otmGiven_) return true;
    if (!f_.atm) rows_.clear();
    // The domain: the chosen asset's contracts (the currency assets with a rate).
    std::vector<int32_t> domain;
    const ScripSearchRecord* asset = segment_ == "CURRENCY" ? nullptr : FindAssetCached();
    for (size_t i = 0; i < m_.scripMaster.size(); ++i) {
      const ScripMasterRecord& r = m_.scripMaster[i];
      if (segment_ == "CURRENCY") {
        if (r.Segment == 'X' && ReferenceRateOf(m_, r.UnderlyingCode) != 0) domain.push_back(int32_t(i));
      } else if (asset && r.Segment != 'E' && r.Segment != 'X' && int32_t(r.UnderlyingCode) == int32_t(asset->AssetCode)) {
        domain.push_back(int32_t(i));
      }
    }
    // With no contracts to step through, as when the asset is not found, the rows gathered so far
    // are the result.
    if (domain.empty()) return true;
    // p is still 0 when atm is off or nothing passed; the first contract of the domain then
    // supplies it.
    if (p == 0) p = ReferenceOf(m_.scripMaster[size_t(domain.front())]);
    const bool currency = segment_ == "CURRENCY";
    if (itmGiven_ && p < 1)
      return End(currency ? "RBI Reference rate not present for selected Asset" : "LTP / Close Price not present for selected Asset");
    if (otmGiven_ && p < 1)
      return End(currency ? "RBI Reference Rate not present for selected Asset" : "LTP / Close Price not present for selected Asset");
    int64_t x = s;
    if (!sSet && !AtTheMoney(Ladder(domain), p, x, step)) return true;
    // The centre stays the one from the filtered rows; only the step is taken afresh, from the
    // whole domain, whose strikes may lie closer together.
    if (sSet) {
      int64_t unused = 0;
      AtTheMoney(Ladder(domain), p, unused, step);
    }
    const std::string& t = optionType_;
    if (itmGiven_) {
      // Starts on the first in-the-money strike of each side. On 100, 110, 120, p = 104 gives x =
      // 100, calls from 100 and puts from 110; p = 106 gives x = 110 and the same starts; p = 110
      // leaves out the strike at the money, so 100 and 120.
      int64_t call = x - step, put = x;
      if (t == "Call") call = p <= x ? x - step : x;
      else if (t == "Put") put = p < x ? x : x + step;
      else if (p > x) call = x, put = x + step;
      else if (p == x) call = x - step, put = x + step;
      StrikePasses(domain, itm_, call, put, step, 1);
    }
    if (otmGiven_) {
      // The mirror image: p = 104 with x = 100 starts calls at 110 and puts at 100, and the
      // direction of -1 then sends calls up and puts down.
      int64_t call = x + step, put = x;
      if (t == "Call") call = p >= x ? x + step : x;
      else if (t == "Put") put = p > x ? x : x - step;
      else if (p < x) call = x, put = x - step;
      else if (p == x) call = x + step, put = x - step;
      StrikePasses(domain, otm_, call, put, step, -1);
    }
    return true;
  }

  const ScripMasterState& m_;
  const SearchFilters& f_;
  const ReferencePriceOf& price_;
  std::string segment_, group_, product_, currencyProduct_, optionType_, asset_, currencyAsset_, period_, expiry_, strike_;
  int64_t itm_ = 0, otm_ = 0;
  bool itmGiven_ = false, otmGiven_ = false;
  mutable bool assetLooked_ = false;
  mutable const ScripSearchRecord* asset_record_ = nullptr;
  std::vector<int32_t> rows_;
  std::string status_;
};

}  // namespace

int64_t ParseSearchCount(const std::string& text) {
  const std::string t = Trim(text);
  int64_t value = 0;
  // Reading stops at the first character that does not fit, so "3x" gives 3; "-5" is read and then
  // raised to 0 by the clamp.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Out of range means digits were read, so t is not empty and front() is valid.
  if (ec == std::errc::result_out_of_range) return t.front() == '-' ? 0 : kCountCap;
  if (ec != std::errc()) return 0;
  return std::clamp<int64_t>(value, 0, kCountCap);
}

int64_t ParseStrikeText(const std::string& text) {
  const std::string t = Trim(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The negated range test also catches nan, which from_chars accepts. The bound keeps value * 100
  // within 1e17, which fits int64.
  if (ec != std::errc() || !(value > -1e15 && value < 1e15)) return 0;
  // In binary 1.15 * 100 comes out just below 115 and the cast would cut it to 114; the nudge away
  // from zero gives 115. A real third decimal is still cut: 82.509 gives 8250.
  return int64_t(value * 100 + (value >= 0 ? 1e-6 : -1e-6));
}

int SegmentNumber(const std::string& segment) {
  if (segment == "EQUITY") return 1;
  if (segment == "DERIVATIVE") return 2;
  if (segment == "DEBT") return 3;
  if (segment == "CURRENCY") return 4;
  return 0;
}

// The temporary lives only for this statement, so the references it holds to the arguments stay
// valid throughout Run.
SearchResult SearchContracts(const ScripMasterState& master, const SearchFilters& filters, const ReferencePriceOf& price) {
  return Search(master, filters, price).Run();
}
