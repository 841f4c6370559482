// The WH-FI window's stores: WHTrade (each downloaded trade as it is now),
// TmpWHTrade (as downloaded or last converted) and CumWHTrade (one row per
// run of consecutive trades of one scrip), with the page intake, the runs,
// the toggles, the display statuses, the detail totals and the submission's
// walk over the changed trades.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
struct WhTradeRecord {
  int32_t scripCode;
  int32_t tradeNumber;
  int32_t quantity;
  int32_t rate;           // paise
  int64_t orderNumber;
  uint16_t year;
  uint16_t displayStatus; // 10 downloaded, 11 converted, 12 changed
  uint16_t convertedMark; // 11 once converted
  uint8_t month;
  uint8_t day;
  char flag;              // 'N' WH, 'Y' FI
  char clientId[12];
  char scripId[40];
  char orderKind;
  char side;
  char hostMessage[73];
};
#pragma pack(pop)
static_assert(sizeof(WhTradeRecord) == 160);

inline constexpr uint16_t kWhDownloaded = 10;
inline constexpr uint16_t kWhConverted = 11;
inline constexpr uint16_t kWhChanged = 12;
inline constexpr int32_t kWhStoreStep = 200;

// One run of consecutive trades of a scrip. The counts are 32-bit: a day may
// hold more than 32,767 trades of a scrip.
struct CumWhTradeRow {
  int32_t scripCode = 0;
  uint32_t buyQuantity = 0;
  uint32_t sellQuantity = 0;
  double buyValue = 0;    // rupees
  double sellValue = 0;
  int32_t tradeCount = 0;
  int32_t firstTrade = 0;
};

struct WhTotals {
  int64_t whQuantity = 0, fiQuantity = 0;
  double whValue = 0, fiValue = 0;
};

// Which store could not be had: WHTrade or its twin TmpWHTrade.
enum class WhStoreFailure : uint8_t { kNone, kWhTrade, kTmpWhTrade };

struct WhFiStore {
  std::vector<WhTradeRecord> trades;  // WHTrade
  std::vector<WhTradeRecord> kept;    // TmpWHTrade, always as large
  int32_t count = 0;
  std::vector<CumWhTradeRow> rows;    // CumWHTrade
  size_t limitRecords = size_t(1) << 22;  // a growth past it fails (tests lower it)
};

// Allocates both stores with 200 records each, count 0; `failed` names the
// store that could not be had.
bool AllocWhTrades(WhFiStore& store, WhStoreFailure* failed = nullptr);
// Takes a page: each entry whose scrip `findScripId` knows (its scrip id)
// becomes a record; an unknown scrip is told to `unknownScrip` and not kept;
// the stores grow by 200 when full (`growthFailed` told the store that could
// not grow, once per failure, the trade then not kept). The entries read are bounded by 19 and by the
// bytes that came. Returns the number of records kept.
int32_t TakeWhTradePage(WhFiStore& store, std::span<const std::byte> page,
                        const std::function<std::optional<std::string>(int32_t scripCode)>& findScripId,
                        const std::function<void(int32_t scripCode)>& unknownScrip,
                        const std::function<void(WhStoreFailure)>& growthFailed);
// The runs of consecutive records of one scrip (CumWHTrade, one row per run
// and one spare), and TmpWHTrade made a copy of WHTrade; false, nothing
// changed, when CumWHTrade cannot be had.
bool BuildWhRows(WhFiStore& store);
// The CumWHTrade row whose run holds the record, or -1.
int32_t WhRowOfTrade(const WhFiStore& store, int32_t index);

bool RowAllFi(const WhFiStore& store, size_t row);  // no trade of the row is 'N'
uint16_t WhDisplayStatus(const WhFiStore& store, int32_t index);
void ToggleWhRow(WhFiStore& store, size_t row);
void ToggleWhTrade(WhFiStore& store, int32_t index);
// The row's WH and FI totals; nullopt when a trade has another flag.
std::optional<WhTotals> WhRowTotals(const WhFiStore& store, size_t row);
bool WhTradeChanged(const WhFiStore& store, int32_t index);
int32_t CountChangedWhTrades(const WhFiStore& store, int32_t first, int32_t end);
// The first changed record from `from` up to `end`, or -1.
int32_t NextChangedWhTrade(const WhFiStore& store, int32_t from, int32_t end);
// The answer to a conversion: status 0 marks it converted and keeps its new state.
void ApplyWhFiReply(WhFiStore& store, int32_t index, int16_t status, std::string_view message);
