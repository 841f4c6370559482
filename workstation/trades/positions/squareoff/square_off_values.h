// What a square-off row turns into: its market protection read from the
// batch window's field and shown in the list, the price its limit checks
// value it at, and the 128-byte order request (code 1025) the worker sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/order_request.h"
#include "workstation/trades/positions/squareoff/square_off_store.h"

// The protection field: the value in hundredths of a percent, or the refusal text.
struct ProtectionReading {
  std::optional<int16_t> value;
  std::string_view refusal;
};
// Empty gives -100, "-1" gives 0; otherwise digits and '.', at most two decimals, below 100.
ProtectionReading ReadMarketProtection(std::string_view text);
// "%d.%02d" of (protection / 100, protection % 100).
std::string MarketProtectionText(int16_t protection);

// What the touchline tells of a scrip for pricing a square-off.
struct SquareOffQuote {
  int32_t sessionCode = 0;  // 5: post-closing
  int32_t close = 0;
  int32_t bestBuy = 0, bestSell = 0, lastTraded = 0;
  bool dailyRangeLoaded = false;
  int32_t dailyRangeBase = 0;  // the daily price range file's base price
};
// The base price in the scrip's units, none when no usable price is known.
std::optional<int32_t> SquareOffBasePrice(const SquareOffQuote& quote, char side);

// The price the limit checks see: base one percent worse, as the rate text and its value.
struct SquareOffPricing {
  std::string rateText;  // "%5ld.%02ld" ("%5ld.%04ld" for currency)
  double rate = 0;       // the rate text's value in rupees
  double orderValue = 0; // rate x quantity (x contract multiplier for currency)
};
SquareOffPricing PriceSquareOff(int32_t basePrice, char side, bool currency, int32_t quantity, int32_t multiplier);

// The request of one batch row; `segment` the scrip's segment letter.
protocol::OrderRequest BuildSquareOffRequest(const SquareOffBatchRow& row, int32_t orderSlot, char segment,
                                             int64_t locationId);
