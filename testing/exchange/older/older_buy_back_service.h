// The older host's buy-back orders (2204): the 52-byte reply with the
// request's key, then the scrip's buy-back orders in download records of at
// most ten (unsolicited 2204) and the end (2205) with their total. Every scrip
// has the same sample orders: quantity 100 x n at 1000.00 + n paise, n = 1 ...
//
// Run-time commands: "buyback orders N" (0 to 1000 orders a query, 25 at
// first), "buyback refuse TEXT" (the next query refused with the text),
// "buyback total-off N" (the next end's total is N away from what was sent),
// "buyback no-end" (the next query's end is not sent).
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderBuyBackService();

}  // namespace testexchange
