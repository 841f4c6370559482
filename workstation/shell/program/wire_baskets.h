// Basket orders in the real workstation: the basket order stores, the marks
// that give basket orders and trades the kind 'B', and the seams the order,
// trade and notice paths call.
#pragma once

struct AllocateMemoryHooks;

// Called once from main, before the main window exists.
void WireBaskets(AllocateMemoryHooks& hooks);
