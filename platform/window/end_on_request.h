// A program with a window, asked to end (SIGTERM, SIGINT), ends through its
// own shut-down: the request becomes `message` (WM_CLOSE, or WM_DESTROY for
// the companions the workstation ends that way) posted on the main thread to
// this process's top-level window of `className`. With no such window yet
// the message loop is told to quit. See platform/kernel/termination.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"

namespace platform {

// Call on the main thread (the one that runs the window's message loop).
bool EndThroughWindowOnRequest(std::string_view className, uint32_t message, WParam wParam = 0);

}  // namespace platform
