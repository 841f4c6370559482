// The older host's trader limits administration, answered from the
// exchange's trader store: the administrators' limits password (22009) and
// its changes (22010, 22011), the limits download (22003 reply, 18-trader
// pages, the end 22004), the password reset (1135) and the log-on's password
// check. Run-time commands: "limits-password TRADER TEXT",
// "expire-limits-password TRADER", "traders N", "limits-count-off N".
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"
#include "testing/exchange/traders/trader_store.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderTraderLimitsService(std::shared_ptr<TraderStore> store);

// The page a download sends for traders [first, first + 18) of `traders`.
std::vector<uint8_t> LimitsDownloadPage(const std::vector<StoredTrader>& traders, size_t first);

}  // namespace testexchange
