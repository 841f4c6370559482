#pragma once

struct AllocateMemoryHooks;

// Called once from main, before the main window exists: the stop-loss table
// allocated with the other stores, the two stop-loss windows, the seams of
// the stop-loss replies, the mass cancellation and the limit captions.
void WireStopLoss(AllocateMemoryHooks& hooks);
