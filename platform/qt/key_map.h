// Qt's keys as the system's virtual-key codes and key-message parameters.
#pragma once

#include <Qt>

#include <cstdint>

#include "platform/window/types.h"

class QKeyEvent;

namespace platform {

// The virtual key of a Qt key (keypad keys by `keypad`); 0 for none.
uint32_t VirtualKeyOf(int qtKey, bool keypad);

struct KeyMessage {
  uint32_t message = 0;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP
  WParam vk = 0;
  LParam lParam = 0;     // repeat count 1, scan code, extended, context, previous, transition bits
};

// The key message of a Qt key press or release; message 0 when it has no
// virtual key.
KeyMessage KeyMessageOf(const QKeyEvent& event);

}  // namespace platform
