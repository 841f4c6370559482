/*
 * Sleeps on and wakes a 32-bit word shared between processes, re-reading the word and the clock
 * before each futex sleep.
 */
#include "platform/kernel/shared_word.h"

#include <cerrno>
#include <climits>

#include "platform/kernel/futex.h"

namespace platform {

namespace {

bool Aligned(const uint32_t* word) { return reinterpret_cast<uintptr_t>(word) % alignof(uint32_t) == 0; }

}  // namespace

void WaitForWordChange(const uint32_t* word, uint32_t expected, Duration limit) {
  if (!Aligned(word)) {
    SleepFor(limit);
    return;
  }
  const TimePoint deadline = Now() + limit;
  while (ReadSharedWord(word) == expected && Now() < deadline) {
    // A nonzero result only goes back to the loop's tests, so a sleep that ended for another
    // reason does not end the wait early.
    const int e = FutexWait(word, expected, RealSlice(deadline), /*shared=*/true);
    // Woken: the mover said so, whatever the word reads now.
    if (e == 0) return;
  }
}

uint32_t ReadSharedWord(const uint32_t* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }

void WakeWordWaiters(const uint32_t* word) {
  if (Aligned(word)) FutexWake(word, INT_MAX, /*shared=*/true);
}

}  // namespace platform
