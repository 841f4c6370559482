// The older host's odd-lot order adds (20001 buy, 20002 sell, the 64-byte
// order request): each accepted add is answered with a new exchange order id,
// the request's order index echoed and "Odd Lot Order Accepted"; a quantity
// or rate of 0 or less is answered with an error and its text. Refused by the
// host before log-on and for a request shorter than its layout.
// Run-time commands: "oddlot-order refuse" (the next add answered as rejected)
// and "oddlot-order silent" (the next add not answered at all).
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderOddLotOrderService();

// The 64-byte order adds 1011, 1031 (limit) and 1024, 1044 (market) of the
// Common Order Entry and lending and borrowing windows, answered the same way
// ("Order Accepted"); each add's scrip, quantity, rate and client go to the
// host's journal as "order CODE scrip S qty Q revealed R rate P client C ...".
// Commands "short-order refuse|silent".
std::unique_ptr<OlderHostService> MakeOlderShortOrderService();

}  // namespace testexchange
