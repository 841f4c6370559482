// The older host's open interest download: after each trader's log-on, and
// again for a query 1149 (its 50-byte reply with the query's key first),
// the open interest of the market's derivative contracts in pages of 25
// (unsolicited 1149) and the end (1150) with their total. Contract k holds
// an open interest of 1000 x (k + 1), a value of 2.5 lakh per thousand and a
// change of a tenth.
//
// Run-time command: "openinterest total-off N" (the next end's total is N
// away from what was sent).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderOpenInterestService(std::vector<int32_t> contractCodes);

}  // namespace testexchange
