// The trades subsystem in the real workstation: its stores with the other
// master-sized stores, the trade thread's work on each TUQ entry, the paint
// records and hand-backs on the window thread, the rebuild at the end of the
// log-on downloads, and the fills in the order books.
#pragma once

struct AllocateMemoryHooks;

// Called once from main, before the main window exists.
void WireTrades(AllocateMemoryHooks& hooks);
