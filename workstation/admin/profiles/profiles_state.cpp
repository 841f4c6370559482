#include "workstation/admin/profiles/profiles_state.h"

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

ProfilesHooks& Profiles() {
  static ProfilesHooks hooks;
  return hooks;
}

bool& ProfileFileDialogOpen() {
  static bool open = false;
  return open;
}

void EscapeProfileWindow(platform::Hwnd window) {
  platform::Hwnd next = platform::GetWindow(window, platform::GW_HWNDNEXT);
  while (next != 0 && !platform::IsWindowVisible(next)) next = platform::GetWindow(next, platform::GW_HWNDNEXT);
  if (next != 0) platform::SetFocus(next);
  platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
}
