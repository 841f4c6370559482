// The orders of the real workstation: the "Order Entry" window in place of its
// stand-in, with what it reads of the market watch and the log-on settings,
// and what the market watch hands it (a clicked scrip, a new best-rate line).
#pragma once

struct FrameParts;

// Called once from main, before the main window exists.
void WireOrders(FrameParts& parts);
