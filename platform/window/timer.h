// Timers: WM_TIMER for a window (or a callback) every interval, on the
// process's clock, so a test advances a ManualClock and the timers fire.
//
// As the system has it, a due timer is a generated message: it comes after
// posted messages and paint, a late timer fires once (ticks are not queued
// up), and the next one is due an interval after it was taken.
#pragma once

#include <cstdint>

#include "platform/window/types.h"

namespace platform {

using TimerProc = void (*)(Hwnd, uint32_t message, uintptr_t timerId, uint32_t time);

// With a window: the timer `id` of that window (setting it again restarts
// it); returns id, 0 on failure. Without a window: a new id is returned.
// `proc` non-null: DispatchMessage calls it instead of the window procedure.
uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t intervalMs, TimerProc proc);
bool KillTimer(Hwnd hwnd, uintptr_t id);
// Timers of the window (tests and inspection).
int TimerCount(Hwnd hwnd);

}  // namespace platform
