// The derivative series and product masters ("Master files\series.mas",
// "Master files\product.mas") and the FutureMaturityMap built from the scrip
// master's futures: what the Common Order Entry window reads to pair a cash
// scrip with the near, next and far future of the same underlying.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ScripMasterRecord;
struct ScripMasterState;

struct SeriesMasterRecord {
  int32_t productId = 0;
  int32_t seriesId = 0;
  int32_t contractSize = 0;
  char seriesIdText[14] = {};  // 13 characters
  char maturity[9] = {};       // 8 characters, compared on the first 6
  char furtherText[12] = {};   // 11 characters
};

struct ProductMasterRecord {
  int32_t productId = 0;
  int32_t underlyingCode = 0;
  char instrumentType[4] = {};  // "EF" equity futures
};

struct FutureMaturityRecord {
  int32_t underlyingCode = 0;
  std::array<std::string, 3> contractIds;  // near, next, far (40 characters each)
  std::array<std::string, 3> expiries;     // "yyyy-mm-dd"
  std::array<std::string, 3> maturities;   // "27JAN14"
};

// The tables and their loaded flags, kept in the scrip master's state.
struct DerivativeSeriesTables {
  std::vector<SeriesMasterRecord> series;    // sorted by product, then maturity
  std::vector<ProductMasterRecord> products; // sorted by product id
  std::vector<FutureMaturityRecord> FutureMaturityMap;  // sorted by underlying code
  bool seriesMasterLoaded = false;
  bool productMasterLoaded = false;
};

// Parse the files' bytes: a header line, then '|' lines; a series line is
// taken when its field 21 is 2, a product line when its field 13 is 2. A line
// whose numbers do not read is skipped and counted in `skipped`.
std::vector<SeriesMasterRecord> ParseSeriesMaster(std::string_view bytes, int* skipped = nullptr);
std::vector<ProductMasterRecord> ParseProductMaster(std::string_view bytes, int* skipped = nullptr);

// Load both files of the installation into `tables`, setting each loaded flag
// (cleared when its file is missing or holds no row).
void LoadSeriesMaster(ScripMasterState& state, DerivativeSeriesTables& tables);
void LoadProductMaster(ScripMasterState& state, DerivativeSeriesTables& tables);

// Near, next and far future of every underlying, from the scrip master's
// futures (spreads left out), by expiry.
std::vector<FutureMaturityRecord> BuildFutureMaturityMap(std::span<const ScripMasterRecord> scrips);
// The maturity label of an expiry "yyyy-mm-dd": "27JAN14"; empty when it does not read.
std::string MaturityLabel(std::string_view expiry);

// A cash scrip's linked code is its own; a derivative's is its underlying's.
int32_t LinkedCode(const ScripMasterRecord& record);
bool IsCashScrip(const ScripMasterRecord& record);

const FutureMaturityRecord* FindFutureMaturity(const DerivativeSeriesTables& t, int32_t underlyingCode);
// The row's contract whose label is `maturity` (near, next, far tested in
// that order, a later match replacing an earlier one); -1 when none.
int FutureOfMaturity(const FutureMaturityRecord& row, std::string_view maturity);
// The first "EF" product of the underlying; nullptr when none.
const ProductMasterRecord* FindEquityFuturesProduct(const DerivativeSeriesTables& t, int32_t underlyingCode);
// The product's series rows, in table order.
std::vector<const SeriesMasterRecord*> SeriesOfProduct(const DerivativeSeriesTables& t, int32_t productId);
// The first series of the product whose maturity equals `maturity` in its
// first 6 characters; nullptr when none (or `maturity` is blank).
const SeriesMasterRecord* FindSeriesByMaturity(const DerivativeSeriesTables& t, int32_t productId,
                                               std::string_view maturity);

// The workstation's tables.
DerivativeSeriesTables& DerivativeSeries();
// Start-up and after the host's copies of new masters: both files and the map.
void ReloadSeriesProductMasters(ScripMasterState& state);
