// Timer 9531 of the order entry window (every 3,000 ms): parked trade
// confirmations whose orders are all known now are handed back to the trades
// window and removed from the UnprocessedTradeStore.
#pragma once

#include "platform/kernel/clock.h"

// How long one record's examination waits for MutexToUnProcessTrd; a failed
// wait ends this tick (the next one tries again).
inline constexpr platform::Duration kParkedTradeWait = platform::milliseconds(200);

void RetryParkedTrades();
