// What a limits set of the older host changes beyond the trader store: the
// NARVPlus hosts' limits of the trader, which answer its limits downloads and
// are told at once to its sessions (10050 trader limits, 10051 group limits,
// 10052 scrip limits). kdp-exchange fills it over its NARVPlus host; a
// function left empty changes nothing there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "testing/exchange/traders/trader_store.h"

namespace testexchange {

struct OnlineLimits {
  // The trader's limits (gross, net, default quantities, single-order
  // limits, rights) on every segment.
  std::function<void(const StoredTrader& trader)> traderLimits;
  // One scrip's buy and sell quantities (-1 none) in the segment whose book
  // knows it; `remove` takes the scrip's limit away, false when it had none.
  std::function<bool(int32_t member, int32_t trader, int32_t scrip, int32_t buy, int32_t sell, bool remove)> scripLimit;
  // One group's buy and sell values in lakhs (-1 none).
  std::function<void(int32_t member, int32_t trader, const std::string& group, int64_t buy, int64_t sell)> groupLimit;
  // The source's scrip and group limits become the target's.
  std::function<void(int32_t member, int32_t source, int32_t target)> copyLimits;
};

}  // namespace testexchange
