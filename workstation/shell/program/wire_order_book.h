// The order table of the real workstation: its first block is allocated with
// the other stores of the main window's creation (AllocateMemory).
#pragma once

struct AllocateMemoryHooks;

// Called once from main, before the main window exists.
void WireOrderBook(AllocateMemoryHooks& hooks);
