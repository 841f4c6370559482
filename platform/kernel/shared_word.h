// A 32-bit word of memory shared by processes that one side waits on while
// the other moves it on, such as a ring's read position: the waiter sleeps
// in the kernel instead of polling, and the mover wakes it once it has moved.
#pragma once

#include <cstdint>

#include "platform/kernel/clock.h"

namespace platform {

// Returns once `*word` no longer reads `expected`, once WakeWordWaiters is
// called for it (even with the word unchanged), or once `limit` has passed
// on the process's clock. `word` must be 4-byte aligned; one that is not is
// waited for by a plain sleep of `limit`.
void WaitForWordChange(const uint32_t* word, uint32_t expected, Duration limit);
// What the word reads now, as the other process last stored it: the value a
// waiter passes to WaitForWordChange.
uint32_t ReadSharedWord(const uint32_t* word);
// Wakes every thread, of any process, in WaitForWordChange on `word`.
void WakeWordWaiters(const uint32_t* word);

}  // namespace platform
