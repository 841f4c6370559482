/*
 * Derives the lookup tables for currency and derivative contracts from the loaded scrip master:
 * search rows per asset, future series, the currency contract list and the row ranges of each
 * currency underlying. Everything lives in ScripMasterState, and each builder clears the tables it
 * fills, so it can be run again. BuildCurrencyContractTable must precede
 * BuildCurrencyUnderlyingTable, which walks its sorted rows. On the derivative side
 * CollectDervScripSearch gathers rows, then MarkDervSeries adds option ranges and future codes,
 * either in place or on a copy that TakeDervSeriesMarks merges back. Stored positions hold only
 * while the table they point into keeps its order.
 */
#include "workstation/market/derived_contract_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/kernel/diagnostics.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/sort_comparators.h"

namespace {

// Fields not set here stay zero from the value initialisation. A name of nothing but blanks is
// left zeroed instead of being padded out.
ScripSearchRecord NewSearchRow(const ScripMasterRecord& r) {
  ScripSearchRecord row{};
  row.AssetCode = r.UnderlyingCode;
  row.ReferenceScripCode = r.UnderlyingScripCode;
  std::string_view name = TrimRightBlanks(TextOf(r.UnderlyingName));
  if (!name.empty()) SetPadded(row.Name, TextOf(r.UnderlyingName), 39);
  row.ContractClass = r.ContractClass;
  row.Reserved = 0;
  row.MarginPercent[0] = -1;
  row.MarginPercent[1] = -1;
  return row;
}

// The expiry is a parameter because the callers keep it in different master fields: RecordDate for
// derivatives, ExRightsDate for currency.
FutureSeriesEntry NewFutureRow(const ScripMasterRecord& r, int32_t index, std::string_view expiry) {
  FutureSeriesEntry row{};
  row.AssetCode = r.UnderlyingCode;
  row.ContractCode = r.ScripCode;
  row.MasterIndex = index;
  SetText(row.ExpiryText, expiry);
  // State 'N' is stored as 'A' and other states pass through unchanged; MarkDervSeries later
  // selects on 'C'.
  row.State = r.ContractState == 'N' ? 'A' : r.ContractState;
  row.ContractClass = r.ContractClass;
  SetText(row.UnderlyingName, TextOf(r.UnderlyingName));
  return row;
}

// Appends [first, last) within a capacity the counts gave; past it the table
// grows and says so, once.
template <class Row>
void AppendCounted(std::vector<Row>& rows, size_t capacity, const Row* first, const Row* last, const char* table) {
  // Testing the size before the append keeps the message to one. With capacity 10, going from 8 to
  // 11 rows reports; the next append starts at 11, already past 10, and stays silent.
  const size_t before = rows.size();
  if (before <= capacity && before + size_t(last - first) > capacity) {
    platform::Diagnostic("%s: more rows than counted (%zu); growing", table, capacity);
  }
  rows.insert(rows.end(), first, last);
}

// Treats a single row as a range of one. The row must not be an element of the same vector, since
// a range insert may not read from the container it grows.
template <class Row>
void AppendCounted(std::vector<Row>& rows, size_t capacity, const Row& row, const char* table) {
  AppendCounted(rows, capacity, &row, &row + 1, table);
}

// The derivative search rows and future series rows of one run of records:
// a search row for each asset's first record in the run, a future row for
// every future and spread, in record order.
struct DerivativeRowsRun {
  // At most one row per asset within this run; the same asset may appear again in another run,
  // which CollectDervScripSearch resolves.
  std::vector<ScripSearchRecord> searchRows;
  std::vector<FutureSeriesEntry> futures;
};

// Reads the store and writes only to its own run, so several calls can work on separate ranges at
// once.
void CollectDerivativeRows(const ScripStore& master, size_t begin, size_t end, DerivativeRowsRun& run) {
  std::unordered_set<int32_t> assets;
  // A family's contracts mostly follow one another in id order: the set is
  // asked only when the asset changes.
  int32_t lastAsset = 0;
  for (size_t i = begin; i < end; ++i) {
    PrefetchScripBytes(master, i, kScripKindBytes);
    const ScripMasterRecord& r = master[i];
    if (r.Segment == 'X') continue;
    const int32_t asset = r.UnderlyingCode;
    // For assets 5, 5, 7, 5 the set is asked at the first 5, at 7 and at the last 5, where the
    // insert fails and no second row is made.
    if (asset > 0 && asset != lastAsset && assets.insert(asset).second) {
      ScripSearchRecord row = NewSearchRow(r);
      // First -1 with last -2 is an empty inclusive range (last - first + 1 is 0). Zeros would
      // instead claim row 0 of the option chain.
      row.FirstOptionRow = -1;
      row.LastOptionRow = -2;
      run.searchRows.push_back(row);
    }
    if (asset > 0) lastAsset = asset;
    // Independent of the asset test above, so a future whose underlying code is zero or negative
    // still gets a series row.
    if (r.Segment == 'F') run.futures.push_back(NewFutureRow(r, 0, TextOf(r.RecordDate)));
  }
}

}  // namespace

// Works on the half-open range [first, end) of the master. Only the previous asset is remembered,
// so an asset's records must be adjacent: the order 3, 4, 3 would give asset 3 two search rows.
void BuildCurrencySearchTables(ScripMasterState& state, int32_t first, int32_t end) {
  state.currencyFutureSeries.clear();
  // A negative count is raised to zero first, because converted to size_t it would become an
  // enormous reservation.
  state.currencyFutureSeries.reserve(size_t(std::max(state.currencyFutureCount, 0)));
  state.currencyScripSearch.clear();
  state.currencyScripSearch.reserve(size_t(std::max(state.counts.currencyContracts, 0)));
  bool haveRow = false;
  int32_t lastAsset = 0;
  for (int32_t i = first; i < end; ++i) {
    const ScripMasterRecord& r = state.scripMaster[size_t(i)];
    // Code 0 is accepted here, unlike on the derivative side. Since lastAsset also starts at 0,
    // haveRow is what lets a leading asset 0 get its row.
    if (r.UnderlyingCode >= 0 && (!haveRow || r.UnderlyingCode != lastAsset)) {
      ScripSearchRecord row{};
      row.AssetCode = r.UnderlyingCode;
      row.ReferenceScripCode = r.UnderlyingScripCode;
      SetText(row.Name, TextOf(r.UnderlyingName));
      row.ContractClass = r.ContractClass;
      row.MarginPercent[0] = -1;
      row.MarginPercent[1] = -1;
      AppendCounted(state.currencyScripSearch, size_t(std::max(state.counts.currencyContracts, 0)), row,
                    "currency scrip search");
      haveRow = true;
      lastAsset = r.UnderlyingCode;
    }
    if (r.ContractClass == 'F') {
      AppendCounted(state.currencyFutureSeries, size_t(std::max(state.currencyFutureCount, 0)),
                    NewFutureRow(r, 0, TextOf(r.ExRightsDate)), "currency future series");
    }
  }
  SortFutureEntries(state.currencyFutureSeries.data(), state.currencyFutureSeries.size());
}

// currencyRecords holds indexes into the master, which must be in the order FindScripByCode and
// the stored MasterIndex rely on.
void BuildCurrencyContractTable(ScripMasterState& state, const std::vector<int32_t>& currencyRecords) {
  state.currencyContracts.clear();
  state.currencyContracts.reserve(currencyRecords.size());
  for (const int32_t i : currencyRecords) {
    ScripMasterRecord& r = state.scripMaster[size_t(i)];
    // A spread takes its lot multiplier and underlying code from its first leg. The record is a
    // reference, so the master itself is changed, and this must happen before AssetCode is copied
    // below. If the leg is not found, the spread keeps its own values.
    if (r.SpreadFlag == 1) {
      int32_t leg = FindScripByCode(state, r.SpreadLeg1Code);
      if (leg >= 0) {
        r.LotMultiplier = state.scripMaster[size_t(leg)].LotMultiplier;
        r.UnderlyingCode = state.scripMaster[size_t(leg)].UnderlyingCode;
      }
    }
    CurrencyContractRecord row{};
    row.ContractCode = r.ScripCode;
    row.MasterIndex = i;
    row.StrikePrice = r.StrikePrice;
    row.AssetCode = r.UnderlyingCode;
    SetText(row.UnderlyingName, TextOf(r.UnderlyingName));
    SetText(row.ExpiryText, TextOf(r.ExRightsDate));
    SetText(row.ScripId, TextOf(r.ScripId));
    row.ContractClass = r.ContractClass;
    row.ExpiryCycle = r.ExpiryCycle;
    state.currencyContracts.push_back(row);
  }
  SortRows(state.currencyContracts, CompareCurrencyContract);
  const auto& rows = state.currencyContracts;
  // Counts name changes between neighbours, so equal names must be adjacent after the sort. Names
  // A, A, B give 1 + 1 = 2; an empty table gives 0.
  int32_t count = rows.empty() ? 0 : 1;
  for (size_t i = 1; i < rows.size(); ++i) {
    if (CompareCaseBlind(TextOf(rows[i].UnderlyingName), TextOf(rows[i - 1].UnderlyingName)) != 0) ++count;
  }
  state.currencyUnderlyingCount = count;
}

// Turns the sorted contract rows into inclusive row ranges per underlying. If one name's rows 0 to
// 3 have classes C, C, P, F, its calls are 0 to 1, its puts 2 to 2 and its futures 3 to 3. A class
// that doesn't occur keeps -1 at both ends.
void BuildCurrencyUnderlyingTable(ScripMasterState& state) {
  const auto& rows = state.currencyContracts;
  auto& out = state.currencyUnderlyings;
  out.clear();
  state.referenceRates.clear();
  // The rows are packed: their fields are written by value, never through a reference.
  auto setFirst = [](CurrencyUnderlyingRecord& u, char c, int32_t row) {
    if (c == 'C') {
      u.FirstCall = row;
    } else if (c == 'P') {
      u.FirstPut = row;
    } else {
      u.FirstFuture = row;
    }
  };
  auto setLast = [](CurrencyUnderlyingRecord& u, char c, int32_t row) {
    if (c == 'C') {
      u.LastCall = row;
    } else if (c == 'P') {
      u.LastPut = row;
    } else {
      u.LastFuture = row;
    }
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const CurrencyContractRecord& row = rows[i];
    bool newName = i == 0 || CompareCaseBlind(TextOf(row.UnderlyingName), TextOf(rows[i - 1].UnderlyingName)) != 0;
    if (newName) {
      // Closes the previous underlying's last range while out.back() is still that underlying, so
      // it has to come before the push.
      if (i > 0) setLast(out.back(), rows[i - 1].ContractClass, int32_t(i - 1));
      CurrencyUnderlyingRecord u{-1, -1, -1, -1, -1, -1, row.AssetCode, {}};
      SetText(u.UnderlyingName, TextOf(row.UnderlyingName));
      setFirst(u, row.ContractClass, int32_t(i));
      out.push_back(u);
      // The sort of the underlyings below doesn't move these rows, so match the two tables by
      // AssetCode, not by position.
      state.referenceRates.push_back({row.AssetCode, 0});
    } else if (row.ContractClass != rows[i - 1].ContractClass) {
      setLast(out.back(), rows[i - 1].ContractClass, int32_t(i - 1));
      setFirst(out.back(), row.ContractClass, int32_t(i));
    }
  }
  // The loop closes a range only when the next one begins; the final range has no successor and is
  // closed here.
  if (!rows.empty()) setLast(out.back(), rows.back().ContractClass, int32_t(rows.size() - 1));
  SortRows(out, CompareCurrencyUnderlying);
  // Has to follow the sort, as the position is kept. Without a USDINR row the earlier default
  // stays as it was.
  for (size_t i = 0; i < out.size(); ++i) {
    if (TextOf(out[i].UnderlyingName) == "USDINR") state.defaultCurrencyUnderlying = int32_t(i);
  }
}

void CollectDervScripSearch(ScripMasterState& state) {
  state.dervScripSearch.clear();
  state.dervFutureSeries.clear();
  // The option chain must already be filled: with a total of 1000 and 900 chain rows, 100 is
  // reserved for futures. The signed 64-bit difference may go negative, which skips the
  // reservation.
  int64_t capacity = int64_t(state.counts.derivativeTotal) - int64_t(state.optionChain.size());
  if (capacity >= 1) state.dervFutureSeries.reserve(size_t(capacity));
  // The store in runs of records on a few threads where it is large, each
  // run's rows taken in record order: an asset's search row is made from its
  // first record, so of the runs' first records of an asset the earliest run's.
  std::vector<DerivativeRowsRun> runs(ScripStoreRuns(state));
  RunOverScripStore(state, runs.size(), [&](size_t k, size_t begin, size_t end) {
    CollectDerivativeRows(state.scripMaster, begin, end, runs[k]);
  });
  // Runs are merged in store order, so when asset 7 has a row in runs 0 and 1, the one from run 0
  // is kept.
  std::unordered_set<int32_t> assets;
  const size_t futureCapacity = size_t(std::max<int64_t>(capacity, 0));
  for (const DerivativeRowsRun& run : runs) {
    for (const ScripSearchRecord& row : run.searchRows) {
      if (assets.insert(row.AssetCode).second) state.dervScripSearch.push_back(row);
    }
    AppendCounted(state.dervFutureSeries, futureCapacity, run.futures.data(), run.futures.data() + run.futures.size(),
                  "derivative future series");
  }
  // These indexes are looked up against the store's present order and go stale if it is sorted
  // again.
  for (QelScripMapEntry& entry : QelEntries(state.qelDervScripMap.get(), state.qelDervScripCount)) {
    entry.MasterIndex = FindScripByCode(state, entry.ScripCode);
  }
}

// Sorts the state's future series in place but writes the marks only to the rows passed in, which
// may be a copy of the search table. The option chain must already be sorted by AssetCode for the
// binary searches.
void MarkDervSeries(ScripMasterState& state, std::vector<ScripSearchRecord>& rows) {
  SortFutureEntries(state.dervFutureSeries.data(), state.dervFutureSeries.size());

  // Where each asset's future rows begin in their sorted order: the first
  // row of each run of an asset's rows, the earliest run of an asset first.
  const auto& futures = state.dervFutureSeries;
  std::vector<std::pair<int32_t, size_t>> firstFuture;
  for (size_t i = 0; i < futures.size(); ++i) {
    if (i == 0 || futures[i].AssetCode != futures[i - 1].AssetCode) firstFuture.emplace_back(futures[i].AssetCode, i);
  }
  // Ordering by asset, then by row, lets a search for (asset, 0) land on the asset's earliest run.
  // Assets 9, 9, 4, 9 give (9,0), (4,2), (9,3), sorted to (4,2), (9,0), (9,3), so asset 9 starts
  // at row 0.
  std::sort(firstFuture.begin(), firstFuture.end());
  auto firstFutureOf = [&](int32_t asset) -> const std::pair<int32_t, size_t>* {
    auto at = std::lower_bound(firstFuture.begin(), firstFuture.end(), std::pair<int32_t, size_t>(asset, 0));
    return at != firstFuture.end() && at->first == asset ? &*at : nullptr;
  };

  const auto& chain = state.optionChain;
  for (ScripSearchRecord& row : rows) {
    const int32_t asset = row.AssetCode;
    auto begin = std::lower_bound(chain.begin(), chain.end(), asset,
                                  [](const OptionChainEntry& e, int32_t key) { return e.AssetCode < key; });
    auto end = std::upper_bound(begin, chain.end(), asset,
                                [](int32_t key, const OptionChainEntry& e) { return key < e.AssetCode; });
    if (begin != end) {
      ptrdiff_t firstRow = begin - chain.begin();
      // The end iterator is one past the range while the stored last row is inclusive: begin 10
      // and end 15 are stored as 10 and 14.
      ptrdiff_t lastRow = end - chain.begin() - 1;
      if (lastRow <= INT16_MAX) {
        row.FirstOptionRow = int16_t(firstRow);
        row.LastOptionRow = int16_t(lastRow);
      } else {
        // The row numbers are 16-bit: a range beyond them is left as none
        // rather than wrapped onto another family's rows.
        platform::Diagnostic("option chain rows %td..%td of asset %d do not fit the search row", firstRow, lastRow,
                             int(row.AssetCode));
      }
    }
    // Takes the first call and the first put with a code other than -1 among the 'M' rows; the two
    // may come from different chain rows.
    bool call = false, put = false;
    for (auto it = begin; it != end; ++it) {
      if (it->ExpiryCycle != 'M') continue;
      if (!call && it->CallCode != -1) {
        row.MonthlyCallCode = it->CallCode;
        call = true;
      }
      if (!put && it->PutCode != -1) {
        row.MonthlyPutCode = it->PutCode;
        put = true;
      }
    }
    const auto* found = firstFutureOf(asset);
    if (!found) continue;
    int picked = 0;
    for (size_t i = found->second; i < state.dervFutureSeries.size(); ++i) {
      const FutureSeriesEntry& future = state.dervFutureSeries[i];
      if (future.AssetCode != row.AssetCode) break;
      // The first future code is taken whatever its state, while the near, next and far slots take
      // only 'C' rows. States A, C, C give the first row's code as FirstFutureCode, the second as
      // near and the third as next, leaving far untouched.
      if (i == found->second) {
        row.FirstFutureCode = future.ContractCode;
        row.FutureMarks[0] = row.FutureMarks[1] = row.FutureMarks[2] = 0xFFFF;
      }
      if (future.State == 'C' && picked < 3) {
        if (picked == 0) {
          row.NearFuture = future.ContractCode;
        } else if (picked == 1) {
          row.NextFuture = future.ContractCode;
        } else {
          row.FarFuture = future.ContractCode;
        }
        ++picked;
      }
    }
  }
}

// Merges rows marked on a copy back into the live table by asset code, so the two may differ in
// order. Live rows without a marked counterpart stay unchanged.
void TakeDervSeriesMarks(ScripMasterState& state, const std::vector<ScripSearchRecord>& marked) {
  std::unordered_map<int32_t, size_t> rowOfAsset;
  rowOfAsset.reserve(marked.size());
  for (size_t i = 0; i < marked.size(); ++i) rowOfAsset[marked[i].AssetCode] = i;
  for (ScripSearchRecord& row : state.dervScripSearch) {
    auto found = rowOfAsset.find(row.AssetCode);
    if (found == rowOfAsset.end()) continue;
    // The name is the one the row was given since it was copied.
    char name[sizeof row.Name];
    std::memcpy(name, row.Name, sizeof name);
    // Replaces the whole row, so apart from the name, a change made to the live row since the copy
    // is lost.
    row = marked[found->second];
    std::memcpy(row.Name, name, sizeof name);
  }
}

// Collecting comes first because it clears and refills both the search rows and the future series
// that marking reads.
void BuildDervScripSearch(ScripMasterState& state) {
  CollectDervScripSearch(state);
  MarkDervSeries(state, state.dervScripSearch);
}
