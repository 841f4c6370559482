/*
 * Reads the series and product masters into sorted tables and groups the scrip master's futures by
 * underlying, so that a scrip can be matched with its futures and their series.
 * ReloadSeriesProductMasters fills the shared tables that DerivativeSeries hands out, and the
 * finders search whichever tables they are passed. The scrip master has to be loaded before the
 * reload, because the future map is built from it. The finders return pointers into the tables,
 * which a reload makes invalid.
 */
#include "workstation/market/series_product_masters.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "ipc/scrip_master_record.h"
#include "workstation/market/master_folder.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_master_state.h"

namespace {

constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string_view Trimmed(std::string_view t) { return TrimBlanks(t); }

// Cuts the text to leave room for the closing zero, which the finders rely on when they read a
// field as a string: a 10-character text put in a 9-byte field keeps its first 8.
template <size_t N>
void Put(char (&field)[N], std::string_view text) {
  SetText(field, text.substr(0, N - 1));
}

// Calls `take` with the fields of every line after the header.
template <typename Take>
void ForEachFieldLine(std::string_view bytes, Take take) {
  FieldLineReader lines(bytes, '|');
  if (!lines.Next()) return;  // the header
  while (lines.Next()) take(lines.Fields());
}

DerivativeSeriesTables g_tables;

}  // namespace

std::vector<SeriesMasterRecord> ParseSeriesMaster(std::string_view bytes, int* skipped) {
  std::vector<SeriesMasterRecord> rows;
  int bad = 0;
  ForEachFieldLine(bytes, [&](LineFields f) {
    // Fields are counted from 0 here. A line with another value in this field is left out on
    // purpose and does not count as skipped.
    if (Trimmed(FieldAt(f, 20)) != "2") return;
    const auto product = ParseInt32(Trimmed(FieldAt(f, 0)));
    const auto series = ParseInt32(Trimmed(FieldAt(f, 6)));
    const auto size = ParseInt32(Trimmed(FieldAt(f, 10)));
    // A contract size of 0 is taken; a negative one makes the line count as bad.
    if (!product || !series || !size || *size < 0) {
      ++bad;
      return;
    }
    SeriesMasterRecord r;
    r.productId = *product;
    r.seriesId = *series;
    r.contractSize = *size;
    Put(r.seriesIdText, Trimmed(FieldAt(f, 5)));
    Put(r.furtherText, Trimmed(FieldAt(f, 18)));
    Put(r.maturity, Trimmed(FieldAt(f, 19)));
    rows.push_back(r);
  });
  // Stable: the rows of one product keep the file's order, which the window's
  // "last series stands" rule reads.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SeriesMasterRecord& a, const SeriesMasterRecord& b) { return a.productId < b.productId; });
  if (skipped) *skipped = bad;
  return rows;
}

std::vector<ProductMasterRecord> ParseProductMaster(std::string_view bytes, int* skipped) {
  std::vector<ProductMasterRecord> rows;
  int bad = 0;
  ForEachFieldLine(bytes, [&](LineFields f) {
    if (Trimmed(FieldAt(f, 12)) != "2") return;
    const auto product = ParseInt32(Trimmed(FieldAt(f, 0)));
    const auto underlying = ParseInt32(Trimmed(FieldAt(f, 6)));
    if (!product || !underlying) {
      ++bad;
      return;
    }
    ProductMasterRecord r;
    r.productId = *product;
    r.underlyingCode = *underlying;
    Put(r.instrumentType, Trimmed(FieldAt(f, 1)));
    rows.push_back(r);
  });
  // Stable, so products with the same id stay in file order, and FindEquityFuturesProduct takes
  // the lowest id first, then the earliest line.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ProductMasterRecord& a, const ProductMasterRecord& b) { return a.productId < b.productId; });
  if (skipped) *skipped = bad;
  return rows;
}

void LoadSeriesMaster(ScripMasterState& state, DerivativeSeriesTables& tables) {
  const auto path = ResolveInstallPath(state.applicationFolder, "Master files\\series.mas");
  std::string bytes;
  // Cleared before the read, so a missing file leaves no rows from an earlier load.
  tables.series.clear();
  if (ReadWholeFile(path, bytes)) {
    int skipped = 0;
    tables.series = ParseSeriesMaster(bytes, &skipped);
    if (skipped) ReportLoadProblem(state, path, 0, std::to_string(skipped) + " series line(s) do not read");
  }
  // The flag follows the rows, not the file: a file whose lines were all left out also counts as
  // not loaded.
  tables.seriesMasterLoaded = !tables.series.empty();
}

void LoadProductMaster(ScripMasterState& state, DerivativeSeriesTables& tables) {
  const auto path = ResolveInstallPath(state.applicationFolder, "Master files\\product.mas");
  std::string bytes;
  tables.products.clear();
  if (ReadWholeFile(path, bytes)) {
    int skipped = 0;
    tables.products = ParseProductMaster(bytes, &skipped);
    if (skipped) ReportLoadProblem(state, path, 0, std::to_string(skipped) + " product line(s) do not read");
  }
  tables.productMasterLoaded = !tables.products.empty();
}

std::string MaturityLabel(std::string_view expiry) {
  expiry = Trimmed(expiry);
  // The length is tested first, which keeps the indexes in range. Only the dashes and the month
  // are checked after that; the day and year are copied as they stand. "2014-01-27" has month 1
  // and gives "27" + "JAN" + "14", while month 13 gives an empty label.
  if (expiry.size() != 10 || expiry[4] != '-' || expiry[7] != '-') return {};
  const auto month = ParseInt32(expiry.substr(5, 2));
  if (!month || *month < 1 || *month > 12) return {};
  return std::string(expiry.substr(8, 2)) + kMonths[*month - 1] + std::string(expiry.substr(2, 2));
}

// An underlying code of 0 means the record names none, so it links to itself.
int32_t LinkedCode(const ScripMasterRecord& r) { return r.UnderlyingScripCode != 0 ? r.UnderlyingScripCode : r.ScripCode; }
// An equity record that names a different underlying is therefore not a cash scrip.
bool IsCashScrip(const ScripMasterRecord& r) { return r.Segment == 'E' && LinkedCode(r) == r.ScripCode; }

std::vector<FutureMaturityRecord> BuildFutureMaturityMap(std::span<const ScripMasterRecord> scrips) {
  struct Future {
    std::string expiry, id;
  };
  // The ordered map yields its codes ascending, the order FindFutureMaturity's binary search
  // needs.
  std::map<int32_t, std::vector<Future>> byUnderlying;
  for (const ScripMasterRecord& r : scrips) {
    // A spread (every record of the spread master has its flag) is no future.
    if (r.Segment != 'F' || r.UnderlyingScripCode == 0 || r.SpreadFlag == 1 || r.SpreadColumn28 == 'S' ||
        r.SpreadColumn28 == 'C')
      continue;
    Future f;
    f.expiry = std::string(Trimmed(TextOf(r.RecordDate)));
    f.id = std::string(TrimRightBlanks(TextOf(r.ScripId)));
    // Dropping expiries that do not read leaves texts of the form yyyy-mm-dd, whose text order is
    // their date order; the sort below depends on that.
    if (MaturityLabel(f.expiry).empty()) continue;
    byUnderlying[r.UnderlyingScripCode].push_back(std::move(f));
  }
  std::vector<FutureMaturityRecord> map;
  map.reserve(byUnderlying.size());
  for (auto& [code, futures] : byUnderlying) {
    // Near is the earliest expiry in the scrip master; today's date plays no part. Two contracts
    // of one expiry are ordered by id and take a slot each.
    std::sort(futures.begin(), futures.end(),
              [](const Future& a, const Future& b) { return a.expiry != b.expiry ? a.expiry < b.expiry : a.id < b.id; });
    FutureMaturityRecord row;
    row.underlyingCode = code;
    // With fewer than three futures the remaining slots keep empty strings, which FutureOfMaturity
    // passes over.
    for (size_t i = 0; i < 3 && i < futures.size(); ++i) {
      row.contractIds[i] = futures[i].id;
      row.expiries[i] = futures[i].expiry;
      row.maturities[i] = MaturityLabel(futures[i].expiry);
    }
    map.push_back(std::move(row));
  }
  return map;  // the map's keys come sorted
}

const FutureMaturityRecord* FindFutureMaturity(const DerivativeSeriesTables& t, int32_t code) {
  auto it = std::lower_bound(t.FutureMaturityMap.begin(), t.FutureMaturityMap.end(), code,
                             [](const FutureMaturityRecord& r, int32_t c) { return r.underlyingCode < c; });
  return it != t.FutureMaturityMap.end() && it->underlyingCode == code ? &*it : nullptr;
}

int FutureOfMaturity(const FutureMaturityRecord& row, std::string_view maturity) {
  maturity = Trimmed(maturity);
  int found = -1;
  if (maturity.empty()) return -1;
  // There is no early exit, so with "27JAN14" in slots 0 and 1 the answer is 1.
  for (int i = 0; i < 3; ++i)
    if (!row.maturities[size_t(i)].empty() && row.maturities[size_t(i)] == maturity) found = i;
  return found;
}

const ProductMasterRecord* FindEquityFuturesProduct(const DerivativeSeriesTables& t, int32_t code) {
  // A plain scan, because the table is sorted by product id and not by underlying.
  for (const ProductMasterRecord& p : t.products)
    if (p.underlyingCode == code && std::string_view(p.instrumentType) == "EF") return &p;
  return nullptr;
}

std::vector<const SeriesMasterRecord*> SeriesOfProduct(const DerivativeSeriesTables& t, int32_t productId) {
  std::vector<const SeriesMasterRecord*> rows;
  // The binary search finds the product's first row and the loop takes the rows next to it, so the
  // table must stay sorted by product id. An unknown product gives an empty list.
  auto it = std::lower_bound(t.series.begin(), t.series.end(), productId,
                             [](const SeriesMasterRecord& r, int32_t p) { return r.productId < p; });
  for (; it != t.series.end() && it->productId == productId; ++it) rows.push_back(&*it);
  return rows;
}

const SeriesMasterRecord* FindSeriesByMaturity(const DerivativeSeriesTables& t, int32_t productId,
                                               std::string_view maturity) {
  maturity = Trimmed(maturity);
  if (maturity.empty()) return nullptr;
  // "20140127" and "20140130" share the key "201401", so either finds the product's first row in
  // file order with that key. A shorter text matches only a row whose maturity is that same short
  // text.
  const std::string_view key = maturity.substr(0, 6);
  for (const SeriesMasterRecord* s : SeriesOfProduct(t, productId))
    if (std::string_view(s->maturity).substr(0, 6) == key) return s;
  return nullptr;
}

DerivativeSeriesTables& DerivativeSeries() { return g_tables; }

void ReloadSeriesProductMasters(ScripMasterState& state) {
  LoadSeriesMaster(state, g_tables);
  LoadProductMaster(state, g_tables);
  // The rows hold their own copies of ids and expiries, so later changes to the scrip master do
  // not reach the map until the next reload.
  g_tables.FutureMaturityMap = BuildFutureMaturityMap(
      std::span<const ScripMasterRecord>(state.scripMaster.data(), state.scripMaster.size()));
}
