// The older host's pending orders for an administrator (1311): the answer
// (12 bytes, the status at +4), the orders of the asked trader (-1: every
// trader) and scrip (-1: every scrip) in pages of twelve (unsolicited 1311,
// 1020 bytes, the count at +4) and the download's end (1520, the count at
// +4). The administrator's pending-order window asks one trader at a time.
//
// Run-time commands: "pending-order TRADER SCRIP B|S QTY RATE CLIENT" seeds
// an order (rate in hundredths); "pending-orders-short" makes the next end
// count one order more than sent; "pending-orders-refuse STATUS" refuses the
// next query.
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderPendingOrdersService();

}  // namespace testexchange
