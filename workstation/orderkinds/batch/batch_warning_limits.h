// The single-order warning limits of the order entry settings, and the rate a
// market order with protection would carry, as the batch window values it.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kWarningNone = 0;
inline constexpr int kWarningQuantity = 1;
inline constexpr int kWarningValue = 2;
inline constexpr int kWarningBoth = 3;

// Whether `quantity` or `value` (rupees) reaches the limits that are switched on.
int CheckOrderWarningLimits(int32_t quantity, double value);
// The same for a currency contract: the quantity counted as quantity x the
// scrip's contract multiplier.
int CheckLotOrderWarningLimits(int32_t quantity, double value, int32_t scripIndex);
// The contract multiplier of a scrip (1 when it has none).
int32_t BatchContractMultiplier(int32_t scripIndex);

// The limit rate of a market order of scrip `scripIndex` and side 'B'/'S' with
// the protection in effect of the batch window, as a rate text ("%5ld.%02ld";
// four decimals for currency contracts; empty when it comes to 0 or less).
// 1 with the text, 0 when no base rate exists ("Open Best 5 window & Resubmit"
// in the reply line). In the post-closing session the close (or the daily
// price range's reference) rate stands and the protection in effect becomes 0.
// Named apart from the order entry window's own.
int ComputeBatchMarketProtectionRate(int32_t scripIndex, char side, std::string& rateText);

inline constexpr std::string_view kOpenBestFiveText = "Open Best 5 window & Resubmit";
