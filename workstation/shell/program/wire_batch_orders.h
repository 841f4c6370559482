#pragma once

// Called once from main, before the main window exists: the "Batch Submission -
// Orders" window (BATLOAD) in place of its stand-in, its submission through the
// order path and the request slots, the pending book's batch replies, the
// session's start notice and the order windows' button switch.
void WireBatchOrders();
