// The rings made ready for a new broadcast receiver.
#pragma once

#include "ipc/broadcast_intake.h"

// After the broadcast receiver died, before a new one attaches: a ring or
// header semaphore the dead writer held is given back, every slot is emptied
// and the positions start again at 0, where the new writer starts. The
// records still waiting are dropped (the new receiver sends the market
// afresh). Only on the main thread, between notices. The number of
// semaphores given back.
int ResetRingsForNewWriter(BroadcastIntakeState& state);
