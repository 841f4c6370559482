// The workstation's three worker threads and their in-process queues: the
// collector empties USHMQ into TUQ (trade confirmations) and OUQ (everything
// else), the trade thread empties TUQ, the monitor thread hands each OUQ
// entry to the main window one at a time. PUQ carries paint records from the
// trade thread to the trades window.
#pragma once

#include <cstdint>

#include "workstation/shell/hostlink/host_link_state.h"

// The start inside the main window's creation: the three threads (each only
// when not yet started, below normal priority), then TUQ, OUQ and PUQ.
void StartUmsThreads();

int AllocateTuq();
int InitTuqEntries(uint32_t firstIndex);  // returns firstIndex + 999, the highest valid index
int AllocateOuq();
void InitOuq();
int AllocatePuq();
void InitPuq();
// Enlarges TUQ by 1,000 entries keeping its content; 1, or 0 after its box.
int GrowTuq();

// One AM_UMS_READY: empties the announced USHMQ entries and routes each.
void DrainUshmq(HostLinkState& state);
// One AM_TUQ_READY on the trade thread: empties the full TUQ entries from its
// read position, each under the TUQ semaphores, and hands each, with the
// semaphores given back, to hooks.applyTrade (the trades subsystem's booking).
void DrainTuq(HostLinkState& state);

// The shut-down: collector, trade and monitor threads in that order, each
// waited for at most 2,000 ms (KDP_WAIT_WORKER_STOP_MS, the monitor's
// KDP_WAIT_MONITOR_STOP_MS), then the queues and the queue objects. False
// when a thread still runs: it is logged and kept (a later call joins it),
// and nothing it uses is freed.
bool StopUmsThreads();
