/*
 * Judges an order against the single-order warning limits and works out the rate of a market order
 * with protection. The limit checks read the session settings on each call and change nothing. The
 * rate calculation picks a base rate from the touchline, moves it by the window's protection
 * percentage and formats it; it can also write the reply line and set the window's protection to
 * 0.
 */
#include "workstation/orderkinds/batch/batch_warning_limits.h"

#include <cmath>
#include <cstdio>
#include <span>

#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/orders/book/scrip_master_record_at.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

constexpr int32_t kPostClosingSession = 5;
// In the rate's own units: 9999999.99 with two decimals, 99999.9999 with four.
constexpr int64_t kRateCeiling = 999999999;

// Returns a copy. An index outside the table gives a blank record instead of a read past its end.
TouchlineRecord LineOf(int32_t index) {
  const std::span<TouchlineRecord> lines = MarketDataTables().Touchline();
  if (index < 0 || static_cast<size_t>(index) >= lines.size()) return TouchlineRecord{};
  return lines[static_cast<size_t>(index)];
}

// Rates are whole numbers of the smallest unit: 12345 becomes "  123.45", and 835025 for currency
// "   83.5025".
std::string LimitRateText(int64_t r, bool currency) {
  if (r <= 0) return {};
  char text[32];
  if (currency) std::snprintf(text, sizeof text, "%5lld.%04lld", static_cast<long long>(r / 10000), static_cast<long long>(r % 10000));
  else std::snprintf(text, sizeof text, "%5lld.%02lld", static_cast<long long>(r / 100), static_cast<long long>(r % 100));
  return text;
}

}  // namespace

int CheckOrderWarningLimits(int32_t quantity, double value) {
  const OrderEntryWarnings w = Session().orderEntryWarnings;
  // Reaching a limit is enough: 500 against a limit of 500 warns. A limit that is switched off is
  // ignored whatever its number.
  const bool byQuantity = w.singleOrderQuantityOn && quantity >= w.singleOrderQuantity;
  const bool byValue = w.singleOrderValueOn && value >= w.singleOrderValue;
  if (byQuantity && byValue) return kWarningBoth;
  if (byQuantity) return kWarningQuantity;
  return byValue ? kWarningValue : kWarningNone;
}

int32_t BatchContractMultiplier(int32_t scripIndex) {
  const ScripMasterRecord* s = ScripMasterRecordAt(scripIndex);
  const int32_t multiplier = s ? s->LotMultiplier : 1;
  // Falling back to 1 keeps a missing or zero multiplier from turning the counted quantity into 0
  // and hiding the order from the limit.
  return multiplier > 0 ? multiplier : 1;
}

// The multiplier applies to the quantity alone; `value` is compared as it comes.
int CheckLotOrderWarningLimits(int32_t quantity, double value, int32_t scripIndex) {
  const OrderEntryWarnings w = Session().orderEntryWarnings;
  // Counted in 64 bits: a large order times its multiplier passes 32.
  const int64_t units = int64_t{quantity} * BatchContractMultiplier(scripIndex);
  const bool byQuantity = w.singleOrderQuantityOn && units >= w.singleOrderQuantity;
  const bool byValue = w.singleOrderValueOn && value >= w.singleOrderValue;
  if (byQuantity && byValue) return kWarningBoth;
  if (byQuantity) return kWarningQuantity;
  return byValue ? kWarningValue : kWarningNone;
}

int ComputeBatchMarketProtectionRate(int32_t scripIndex, char side, std::string& rateText) {
  rateText.clear();
  const ScripMasterRecord* scrip = ScripMasterRecordAt(scripIndex);
  const bool currency = scrip && scrip->Segment == 'X';
  const TouchlineRecord line = LineOf(scripIndex);
  const bool postClosing = MarketSessionState() == kPostClosingSession;
  const bool dailyRange = OrderEntryWindow().dailyPriceRangeLoaded == '1';
  const int32_t bestBuy = line.BestBuyRate, bestSell = line.BestSellRate;
  const int32_t last = line.LastTradedPrice, close = line.Close, reference = line.ReferenceClose;
  int32_t base = 0;
  // The opposite side's best rate comes first, as that is what the order would meet; then last
  // trade, close and, after closing, the reference.
  if (side == 'S' && bestBuy > 0) base = bestBuy;
  else if (side == 'B' && bestSell > 0) base = bestSell;
  else if (last >= 1) base = last;
  else if (close >= 1) base = close;
  else if (postClosing && dailyRange && reference > 0) base = reference;
  if (base == 0) {
    SetBatchReply(kOpenBestFiveText);
    return 0;
  }
  const bool buyOrSell = side == 'B' || side == 'S';
  if (postClosing && buyOrSell) {
    int32_t rate = 0;
    // The base may have come from a best rate or the last trade, which do not count here, so a
    // second refusal is possible: last 10050 with no close and no reference returns 0.
    if (close > 0) rate = close;
    else if (dailyRange && reference > 0) rate = reference;
    if (rate == 0) {
      SetBatchReply(kOpenBestFiveText);
      return 0;
    }
    // This changes the window's shared state and outlasts the call.
    BatchOrderWindow().marketProtection = 0.0f;
    rateText = LimitRateText(rate, currency);
    return 1;
  }
  if (!buyOrSell) return 1;
  const double scale = currency ? 10000.0 : 100.0;
  // Half of the smallest unit, added before truncation, rounds to the nearest one.
  const double half = currency ? 0.00005 : 0.005;
  const float p = static_cast<float>(base / scale);
  const float k = std::fabs(BatchOrderWindow().marketProtection);
  // Base 12345 at 1 percent: step 1.2345, so a buy gives 12468 ("  124.68") and a sell 12222 ("
  // 122.22"), which would be 12221 without the half.
  const float step = k * p / 100.0f;
  int64_t r = 0;
  if (side == 'B') {
    r = static_cast<int64_t>(std::trunc((static_cast<double>(p) + step + half) * scale));
    if (r > kRateCeiling) r = kRateCeiling;
  } else {
    r = static_cast<int64_t>(std::trunc((static_cast<double>(p) - step + half) * scale));
  }
  // A sell with 100 percent protection comes to 0: the text is empty, yet the result is 1.
  rateText = LimitRateText(r, currency);
  return 1;
}
