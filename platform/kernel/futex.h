// The kernel's wait-on-a-word calls, for the kernel layer's own waits: a
// word of memory shared by processes (`shared`) or private to this one.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/kernel/clock.h"

namespace platform {

// Sleeps while `*word` still reads `expected`, for at most `slice` of real
// time (none: until woken). 0 when woken (or woken for nothing), else the
// errno: EAGAIN when the word read otherwise, ETIMEDOUT, EINTR.
int FutexWait(const uint32_t* word, uint32_t expected, std::optional<Duration> slice, bool shared);
// Wakes at most `count` of the threads sleeping on `word`.
void FutexWake(const uint32_t* word, int count, bool shared);

}  // namespace platform
