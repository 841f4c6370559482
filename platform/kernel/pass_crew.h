// Helpers for the passes of a large job (a part of the master load each): a
// crew of threads the process keeps between passes, so a pass costs each
// helper a wake-up, not a thread's start and end.
//
// The calling thread runs the pass with them and waits only for the parts a
// helper has begun. On a machine whose cores are all taken a woken thread
// may wait milliseconds for one; a helper that has not run by the time the
// calling thread has taken every part costs the pass nothing, where a
// thread started for the pass had to be joined, and so run, first.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Runs work(0) .. work(parts - 1), each once: part 0 on the calling thread,
// and every part after it on whichever comes free first of the calling
// thread and up to `helpers` threads of the crew. Returns when every part
// has ended. `work` must not throw. A part may run a pass of its own.
void RunPassParts(std::size_t parts, const std::function<void(std::size_t)>& work, std::size_t helpers);

// A helper with nothing to do for this long ends; the next pass starts it again.
inline constexpr int kPassHelperIdleMilliseconds = 2000;

// How many helper threads the crew has now, idle ones included (for tests).
std::size_t PassCrewThreads();

}  // namespace platform
