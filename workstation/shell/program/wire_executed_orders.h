// The fully executed orders window of the real workstation (it replaces the
// frame's "EXECUTEDORDERS" stand-in and takes the order table's executed
// list) and the host's mass cancellation, which the returned orders window
// runs on message 2277.
#pragma once

void WireExecutedOrders();
