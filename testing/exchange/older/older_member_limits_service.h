// The older host's member limits: the clearing member's capital information
// (1922 with its pages and the end 1923) over the trading members it clears,
// and the trading member's limit set (25001 with its reply and notice).
// The collateral operator's member master, additions and day's records
// (1397, 1099, 1100: older_collateral_answers.h).
// Run-time command: "cm-member CODE LIMIT USED" adds or changes a trading
// member (paise).
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderMemberLimitsService();

}  // namespace testexchange
