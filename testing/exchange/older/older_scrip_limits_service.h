// The older host's scrip-wise and group-wise limit sets for an administrator
// of the member, kept where the exchange's "scrip-limit" and "group-limit"
// commands keep them and told online to the trader's sessions: 22006 (a
// scrip's buy and sell quantities added, updated or deleted; batches send
// one after another) and 22013 (a group's buy and sell values in lakhs).
#pragma once

#include <memory>

#include "testing/exchange/older/older_limit_sets.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderScripLimitsService(LimitSetContext context);

}  // namespace testexchange
