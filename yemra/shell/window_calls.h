// The download thread changes MAINBOX and FAILBOX only through the window
// thread: OnWindowThread sends the work to the main window as a message and
// waits for it (the window thread runs it the next time it gets a message,
// also inside a modal loop). On the window thread, or before there is a
// window (tests of single pieces), the work runs at once.
#pragma once

#include <cstdint>
#include <functional>

namespace yemra {

// The private message that carries the work (lParam: the function).
inline constexpr uint32_t kRunOnWindowMessage = 0x0400 + 77;  // WM_USER + 77

void OnWindowThread(const std::function<void()>& work);

// True on the thread that owns the windows (or when there are none yet).
bool OnTheWindowThread();

}  // namespace yemra
