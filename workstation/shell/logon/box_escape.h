// Escape on one of the log-on boxes: the focus goes to the next visible
// window beneath the box, then the box is asked to close.
#pragma once

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

inline void FocusNextVisibleAndClose(platform::Hwnd box) {
  platform::Hwnd next = platform::GetWindow(box, platform::GW_HWNDNEXT);
  while (next && !platform::IsWindowVisible(next)) next = platform::GetWindow(next, platform::GW_HWNDNEXT);
  platform::SetFocus(next);
  platform::SendMessage(box, platform::WM_CLOSE, 0, 0);
}
