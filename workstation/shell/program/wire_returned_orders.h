// The "Returned Orders" window of the real workstation (it replaces the
// frame's "RETURNEDORDERS" stand-in and takes the order table's returned
// list), the returned-order notices it applies, and the risk-reduction order
// messages of notice 1920 with their store of messages that wait for an order.
#pragma once

void WireReturnedOrders();
