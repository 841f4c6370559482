// The pending orders window of the real workstation: it replaces the
// frame's stand-in and gets the order entry window's part of every answer.
#pragma once

void WirePendingOrders();
