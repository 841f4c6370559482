// Where the focus goes when a modeless window steps aside.
#pragma once

#include "platform/kernel/message.h"

// The next visible window below `window` in z-order takes the focus (none
// when there is none).
void FocusNextVisibleWindow(platform::Hwnd window);
