/*
 * Keeps a running buy-less-sell value for each of three segments and works out what a single trade
 * adds to it. TradeValueForNetValue gives the amount, and AccumulateTradedNetValue adds or
 * subtracts it under the mutex; the totals are atomic, so reading needs no lock.
 */
#include "workstation/trades/pipeline/traded_net_value.h"

#include <atomic>

#include "platform/kernel/named_mutex.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trades_state.h"

namespace {
std::atomic<double>& SegmentValue(char kind) {
  TradedNetValue& v = Trades().netValue;
  if (kind == 'E') return v.equity;
  if (kind == 'X') return v.currency;
  // A kind other than 'E' or 'X' counts as derivatives.
  return v.derivatives;
}
bool IsOption(const ScripMasterRecord& s) {
  return s.Segment == 'C' || s.Segment == 'P' || (s.Segment == 'X' && (s.OptionKind == 'C' || s.OptionKind == 'P'));
}
}  // namespace

void AccumulateTradedNetValue(double value, std::string_view side, char instrumentKind) {
  platform::MutexGuard guard(HostLink().g_CalNVMutex, "g_CalNVMutex",
                             [](const platform::GuardFailure& f) { TradesBox(f.text, f.caption); });
  if (!guard) return;
  if (side == "B" || side == "b") SegmentValue(instrumentKind).fetch_add(value);
  else if (side == "S" || side == "s") SegmentValue(instrumentKind).fetch_sub(value);
}

double ExposureValue(const ScripMasterRecord& scrip, int32_t quantity, int32_t price) {
  const double strike = IsOption(scrip) ? scrip.StrikePrice : 0.0;
  // Currency option: strike 84, price 50, quantity 2 and multiplier 1000 give (84 - 0.50) x 2 x
  // 1000 = 167000. A multiplier of 0 or less counts as 1.
  if (scrip.Segment == 'X' && IsOption(scrip))
    return (strike - price / 100.0) * quantity * (scrip.LotMultiplier > 0 ? scrip.LotMultiplier : 1);
  return (strike - price) * double(quantity);
}

double TradeValueForNetValue(const TradeRecord& trade, const ScripMasterRecord& scrip) {
  if (trade.Side == 'S' && IsOption(scrip)) return ExposureValue(scrip, trade.Quantity, trade.Rate);
  // Converted before multiplying, so a large rate times quantity cannot overflow 32 bits.
  double value = double(trade.Rate) * trade.Quantity;
  if (scrip.Segment == 'X') value = value * scrip.LotMultiplier / 100.0;
  return value;
}

double TradedNetValueOf(char instrumentKind) { return SegmentValue(instrumentKind).load(); }
