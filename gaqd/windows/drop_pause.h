// The pause after a workstation drop, on a one-shot timer of the window
// thread: the gateway goes on painting and answering its windows while the
// older host's notice goes out, and the drop is finished when the timer fires.
#pragma once

#include <chrono>
#include <functional>

// Runs `then` once, `pause` from now, from the thread's message loop. When no
// timer can be had it runs at once.
void RunAfterPause(std::chrono::milliseconds pause, std::function<void()> then);

// The gateway's drop pause as the program sets it: "GAQD_DROP_PAUSE" (100 ms).
std::function<void(std::function<void()>)> TimedDropPause();
