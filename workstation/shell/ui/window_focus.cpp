/*
 * Walks down the z-order past hidden windows and hands over the focus; when it runs out of windows
 * the focus stays where it is.
 */
#include "workstation/shell/ui/window_focus.h"

#include "platform/window/window.h"

void FocusNextVisibleWindow(platform::Hwnd window) {
  platform::Hwnd next = platform::GetWindow(window, platform::GW_HWNDNEXT);
  while (next != 0 && !platform::IsWindowVisible(next)) next = platform::GetWindow(next, platform::GW_HWNDNEXT);
  if (next != 0) platform::SetFocus(next);
}
