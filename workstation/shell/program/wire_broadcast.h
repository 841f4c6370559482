// The broadcast intake of the real workstation: the rings, their headers and
// semaphores and the slot-read block come from the shared objects the main
// window makes at start-up, the ring handlers of workstation/market/broadcast
// apply the records, and what the intake took is counted per ring in the
// inspection dump and, at the end, in the program's log. At log-on the
// broadcast type table, the first broadcast log (BROADCASTLOG 'Y'), the clock
// offset and the index block are set through the session's hooks, and a
// once-a-second sweep of rings 1 and 2 takes any record whose notice was lost.
#pragma once

#include <string>

struct BroadcastIntakeState;
struct HostLinkState;

// Ties the workstation's intake to the shared objects. Called once from main,
// before the main window exists.
void WireBroadcast();

// Fills the intake's pointers from the shared objects the state holds; a ring
// whose mapping, header or semaphore is missing stays unset. True when all
// three rings are attached.
bool AttachBroadcastRings(BroadcastIntakeState& intake, HostLinkState& link);

// "ring1=N ring2=N ring3=N": the records the intake has taken.
std::string BroadcastTallyText(const BroadcastIntakeState& intake);
