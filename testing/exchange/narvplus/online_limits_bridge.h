// The older host's limit sets reach the NARVPlus host: each function runs on
// the host's thread (NarvPlusHost::Run) against its engine.
#pragma once

#include "testing/exchange/narvplus/narvplus_host.h"
#include "testing/exchange/traders/online_limits.h"

namespace testexchange {

OnlineLimits OnlineLimitsOf(NarvPlusHost& host);

}  // namespace testexchange
