// The older host's deeper market query (1110): the 436-byte reply with the
// request's key, five entries of the same sample book for every scrip (entry
// k: buy level 1000.00 - k rupees, 100 x (k+1); buy price point 5 paise
// below it, 10 + k; sell level 1000.10 + k rupees, 200 x (k+1); sell price
// point 5 paise above it, 20 + k), totals 15000 and 30000, the host's clock.
//
// Run-time commands: "deeper refuse TEXT" (the next query answered with the
// error flag and the text), "deeper hold" (the next query not answered).
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderDeeperMarketService();

}  // namespace testexchange
