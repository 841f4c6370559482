#include "workstation/admin/profiles/profiles_state.h"

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

ProfilesHooks& Profiles() {
  static ProfilesHooks hooks;
  return hooks;
}

bool& ProfileFileDialogOpen() {
  static bool open = false;
  return open;
}

void EnableProfilePageButtons(platform::Hwnd page, bool enable, int kind) {
  for (int id : {136, 137, 1805}) platform::EnableWindow(platform::GetDlgItem(page, id), enable);
  if (kind == 1)
    for (int id : {133, 134, 135}) platform::EnableWindow(platform::GetDlgItem(page, id), enable);
  if (kind == 2) platform::EnableWindow(platform::GetDlgItem(page, 1811), enable);
}

void EscapeProfileWindow(platform::Hwnd window) {
  platform::Hwnd next = platform::GetWindow(window, platform::GW_HWNDNEXT);
  while (next != 0 && !platform::IsWindowVisible(next)) next = platform::GetWindow(next, platform::GW_HWNDNEXT);
  if (next != 0) platform::SetFocus(next);
  platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
}
