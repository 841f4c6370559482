// The fast order entry in the real workstation: its window in place of the
// frame's stand-in, its settings at log-on, what it reads of the session;
// and the host's order notices and download pages to the pending orders window.
#pragma once

void WireFastOrders();
