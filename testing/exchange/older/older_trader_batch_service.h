// The older host's trader limit sets, answered from the exchange's trader
// store for an administrator of the member: the limits of a trader or of
// every trader (22001, stored, answered and told online to the trader's
// sessions), the suspension and activation (22018: the rights word's active
// bit, which refuses the trader's log-on and orders while clear) and the copy
// of one trader's limits to another (22014: trader, scrip and group limits;
// its status big-endian). Run-time command "refuse-limits TRADER CODE TEXT"
// (CODE 0 ends it): every later set naming the trader (0: every trader) is
// answered with CODE and TEXT.
#pragma once

#include <memory>

#include "testing/exchange/older/older_limit_sets.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderTraderBatchService(LimitSetContext context);

}  // namespace testexchange
