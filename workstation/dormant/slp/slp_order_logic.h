// The lending and borrowing order entry's own logic, apart from its window:
// the order checks (ValidateSlpOrder), the market rate (SetSlpMarketRate),
// the best-rate and position lines, and the "Net Position SLP" store that the
// trade processing feeds, one SlpNetPositionEntry per scrip.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/order_request.h"

struct ScripMasterRecord;

// The 64-byte adds the buttons send, by side: limit orders (conversion 11)
// as 1011/1031, market orders (conversion 16) as 1024/1044.
using OrderAddBuyRequest = protocol::OrderRequest64;
using OrderAddSellRequest = protocol::OrderRequest64;
using OrderAdd1024Request = protocol::OrderRequest64;
using OrderAdd1044Request = protocol::OrderRequest64;

// The lending-and-borrowing mark is the first character of the scrip's group
// (the record's byte 143): 'S' or 's'.
bool IsSlpScrip(const ScripMasterRecord& record);

// Order kinds, as the buttons give them (and the order records' origins).
inline constexpr int kSlpLimitOrder = 22;
inline constexpr int kSlpMarketOrder = 23;
inline constexpr int kSlpTakeBorrowOrder = 24;
inline constexpr int kSlpHitLendOrder = 25;

inline constexpr int kSlpQuantityEdit = 1854;
inline constexpr int kSlpRateEdit = 1855;
inline constexpr int kSlpBorrowRadio = 1852;

// The current-order values ReadSlpOrderFields fills.
struct SlpOrderFields {
  std::string rateText;       // the rate field as typed (up to 9 characters)
  std::string orderRateText;  // the rate the order takes: the field, the market rate or the best rate
  std::string quantityText;   // up to 9
  std::string minFillText = "0";
  std::string clientId;
  std::string marketProtectionText;  // market orders
  int clientTypeRow = 0;  // 0 "CLIENT", 1 "FI", 2 "OWN"
  int retentionRow = 0;   // 0 "EOTODY", 1 "EOSESS"
  std::string sideText;   // "BUY", "SELL", ""
};

// One failure: the status text, the beeps and the field to focus.
struct SlpCheck {
  std::string text;  // empty: the order may go
  int beeps = 0;     // plain beeps; 0 with info = the information sound
  bool infoSound = false;
  int focus = 0;
};

SlpCheck ValidateSlpOrder(bool scripSelected, int32_t marketLot, int kind, const SlpOrderFields& fields);

// The order's rate of a market order, "%5ld.%02ld", empty when there is none.
// In the post-closing session (5) the close is taken and the market
// protection becomes 0.
std::string SetSlpMarketRate(int session, int32_t close, int32_t bestBuyRate, int32_t bestSellRate, char side,
                             double& marketProtection);
// "%5ld.%02ld" of a rate in hundredths.
std::string SlpRateText(int64_t hundredths);
// The best-rate line "B : %ld @ %8.2f " + " // S : %ld @ %8.2f ".
std::string SlpBestRatesLine(int64_t bestBuyQty, int32_t bestBuyRate, int64_t bestSellQty, int32_t bestSellRate);
// The rate shown when a side is chosen or a scrip shown (Borrow the best
// sell rate, Lend the best buy rate, the close in the post-closing session),
// "%8.2f" of rate / 100, empty when not positive.
std::string SlpShownRate(int session, char side, int32_t close, int32_t bestBuyRate, int32_t bestSellRate,
                         bool* leaveUnchanged);
// Quantity x rate as "%8.2f", empty unless both are above 0.
std::string SlpOrderValueText(std::string_view quantityText, std::string_view rateText);

struct SlpNetPositionEntry {
  double boughtValue = 0;  // rupees
  int64_t boughtQty = 0;
  double soldValue = 0;
  int64_t soldQty = 0;
};

// The six texts of the position fields: borrowed quantity and average rate,
// lent quantity and average rate, net quantity and its rate.
struct SlpPositionTexts {
  std::string borrowedQty, borrowedRate, lentQty, lentRate, netQty, netRate;
};
SlpPositionTexts SlpNetPositionTexts(const SlpNetPositionEntry& e);

// The "Net Position SLP" store: one zeroed entry per scrip master record,
// allocated at start-up; the trade thread adds, the window reads.
struct SlpPositionStore {
  std::mutex mutex;
  std::vector<SlpNetPositionEntry> entries;

  bool Allocate(int32_t scrips);
  void AddTrade(int32_t scripIndex, char side, int32_t quantity, double value);
  SlpNetPositionEntry At(int32_t scripIndex);
};
SlpPositionStore& SlpPositions();
