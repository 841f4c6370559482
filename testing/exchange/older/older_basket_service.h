// The older host's basket orders: the day's basket orders a trader asks
// for at log-on (1174: the answer with the request's key, the pages of up to
// four scrip orders as unsolicited 1174, then the end 1520 with their count)
// and the deletion of a whole basket order (1179: the reply, then one
// unsolicited 1179 per scrip order of it, error 0 "Order Cancelled", the
// open ones closed; an unknown basket order id is refused with error 1 and
// "Basket Order Not Found").
//
// The day's basket orders come from the run-time command
// "basket-order TRADER BASKET_ORDER_ID ORDER_ID SCRIP [SCRIP_ORDER_ID SCRIP ...]"
// (one basket order of a trader, its scrip orders open).
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderBasketService();

}  // namespace testexchange
