// The tables behind the derivative chain window: for one underlying asset,
// its futures (at most 50 rows) and its options, one row per strike of a
// chosen expiry or one row per expiry of a chosen strike, with the call's
// figures, the middle text and the put's figures, each half classed by
// moneyness when the chain is built. Rows keep the scrip master indices of
// their contracts, so a refresh copies touchline figures without a lookup.
//
// Equity derivatives (segment 0) price in hundredths, currency contracts
// (segment 1) in ten-thousandths; strikes are hundredths in both.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/market_tables.h"
#include "workstation/market/scrip_master_state.h"

inline constexpr int32_t kChainDerivative = 0, kChainCurrency = 1;
inline constexpr size_t kMaxFutureChainRows = 50;

// One half (call or put) of an option row.
struct ChainHalf {
  int32_t openInterest = 0;
  int32_t lastTradedPrice = 0;
  int32_t buyRate = 0;
  int64_t buyQty = 0;
  int32_t sellRate = 0;
  int64_t sellQty = 0;
  int32_t index = -1;     // scrip master index, -1 when the contract is not listed
  char moneyness = 'O';   // 'I' in, 'A' at, 'O' out of the money
};

struct ChainRow {
  ChainHalf call;
  std::string middle;  // the strike (chain by expiry) or the expiry "DD-MM-YYYY" (chain by strike)
  ChainHalf put;
};

struct FutureChainRow {
  int32_t openInterest = 0;
  int32_t lastTradedPrice = 0;
  int32_t buyRate = 0;
  int32_t buyQty = 0;
  int32_t sellRate = 0;
  int32_t sellQty = 0;
  std::string scripId;
  int32_t index = -1;
  int32_t premium = 0;  // LTP minus the underlying's price; 0 when either is 0
};

// What a market figure source answers: the scrip master and the touchline
// records indexed like it.
struct ChainSources {
  const ScripMasterState& master;
  std::span<const TouchlineRecord> touchline;
};

struct ChainTables {
  int32_t segment = kChainDerivative;
  // The underlying scrip code of a derivative chain, the asset id of a
  // currency chain; -1 before the first load.
  int32_t underlyingKey = -1;
  int32_t assetId = -1;
  bool noOptions = true;
  int32_t firstRow = -1, lastRow = -1;  // the asset's run in its option chain table
  std::vector<std::string> ChainExpiryList;    // distinct, sorted as text, as the table writes them
  std::vector<int32_t> ChainStrikeList;        // distinct, ascending, hundredths
  int32_t selectedExpiry = 0;           // position in `ChainExpiryList` of the load's expiry
  std::vector<ChainRow> rows;
  int32_t callsInTheMoney = 0;          // rows whose call is in or at the money
  int32_t underlyingPrice = 0;          // of the last build
  std::vector<FutureChainRow> futures;
  bool byStrike = false;
  // The box text of the list the last load could not make room for (the
  // chain then has no options); empty after a good load.
  std::string_view allocationFailure;
};

inline constexpr std::string_view kChainExpiryListFailure = "GlobalAlloc for Dist Date Failed";
inline constexpr std::string_view kChainStrikeListFailure = "GlobalAlloc for Dist SP Failed";
inline constexpr std::string_view kChainRowsFailure = "GlobalAlloc for Option Chain Failed";

char ClassifyMoneyness(int64_t strike, int64_t price, char kind);

// The reference price of the chain's underlying: `GetReferencePrice` of the
// underlying scrip code, or the asset's reference rate for a currency chain.
int32_t ChainUnderlyingPrice(const ChainSources& s, int32_t segment, int32_t key);

// Empties the rows and lists and takes the asset's expiries and strikes;
// `contractIndex` (or -1) chooses the expiry the chain opens on.
void LoadChainLists(ChainTables& t, const ChainSources& s, int32_t segment, int32_t assetId, int32_t contractIndex);
void BuildChainByExpiry(ChainTables& t, const ChainSources& s, const std::string& expiry);
void BuildChainByStrike(ChainTables& t, const ChainSources& s, int32_t strike);
void LoadChainFutures(ChainTables& t, const ChainSources& s, int32_t segment, int32_t assetId);

// The segments' own names of the steps above.
inline void LoadDerivativeChain(ChainTables& t, const ChainSources& s, int32_t assetId, int32_t contractIndex) {
  LoadChainLists(t, s, kChainDerivative, assetId, contractIndex);
}
inline void LoadCurrencyChain(ChainTables& t, const ChainSources& s, int32_t assetId, int32_t contractIndex) {
  LoadChainLists(t, s, kChainCurrency, assetId, contractIndex);
}
inline void LoadDerivativeFutures(ChainTables& t, const ChainSources& s, int32_t assetId) {
  LoadChainFutures(t, s, kChainDerivative, assetId);
}
inline void LoadCurrencyFutures(ChainTables& t, const ChainSources& s, int32_t assetId) {
  LoadChainFutures(t, s, kChainCurrency, assetId);
}
// The currency chain is the same walk: its rows carry their asset id.
inline void BuildCurrencyChainByExpiry(ChainTables& t, const ChainSources& s, const std::string& expiry) {
  BuildChainByExpiry(t, s, expiry);
}
inline void BuildCurrencyChainByStrike(ChainTables& t, const ChainSources& s, int32_t strike) {
  BuildChainByStrike(t, s, strike);
}
// Releases the expiry list, the strike list and the option rows.
void FreeChainLists(ChainTables& t);

void FillChainCallHalf(ChainRow& row, const ChainSources& s, int32_t index);
void FillChainPutHalf(ChainRow& row, const ChainSources& s, int32_t index);
// `underlyingPrice` -1 looks the underlying's price up; a refresh passes the one it took.
void FillFutureChainRow(FutureChainRow& row, const ChainSources& s, int32_t segment, int32_t index,
                        int32_t underlyingPrice = -1);
// Every row again from its stored indices; the moneyness of the build stays.
void RefreshChainRows(ChainTables& t, const ChainSources& s);

// Texts as the lists show them.
std::string ChainStrikeText(int32_t segment, int32_t strike);
std::string ChainExpiryText(int32_t segment, const std::string& expiry);  // "DD-MM-YYYY"
std::string ChainPriceText(int32_t segment, int64_t value);
std::string ChainUnderlyingText(int32_t segment, int32_t price);  // "" for 0
std::string OptionChainCellText(const ChainTables& t, const ChainRow& row, int column);
std::string FutureChainCellText(const ChainTables& t, const ScripMasterState& master, const FutureChainRow& row,
                                int column);
// The list row to select after a build and the row to scroll to.
int32_t ChainSelectedRow(const ChainTables& t);
int32_t ChainVisibleRow(const ChainTables& t);
