/*
 * Holds the state that the profile windows share, one set of hooks and one flag, and the steps
 * they have in common. ShowProfilePage disables the strip's buttons while a page is up, and
 * CloseProfilePage destroys the page and enables them again. In between, ChooseProfilePageFile
 * raises the flag around its open-file dialog, and CloseProfilePage refuses to act for as long as
 * the flag is set.
 */
#include "workstation/admin/profiles/profiles_state.h"

#include "workstation/admin/profiles/profiles_window.h"
#include "workstation/shell/ui/file_dialogs.h"

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/files/install_path.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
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

// Skips hidden windows in Z order; when the end is reached with none visible, the focus stays
// where it was.
void FocusNextVisibleWindow(platform::Hwnd window) {
  platform::Hwnd next = platform::GetWindow(window, platform::GW_HWNDNEXT);
  while (next != 0 && !platform::IsWindowVisible(next)) next = platform::GetWindow(next, platform::GW_HWNDNEXT);
  if (next != 0) platform::SetFocus(next);
}

void EscapeProfileWindow(platform::Hwnd window) {
  FocusNextVisibleWindow(window);
  // Posted rather than sent, so the caller's own message handler returns before the window starts
  // to close.
  platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
}

std::optional<std::string> ChooseProfilePageFile(platform::Hwnd page, std::string_view filterText,
                                                 std::string_view filterFailure) {
  FileDialogBlock block;
  FillOpenFileName(kLoadFileCommand, block);
  // The string must live until the dialog returns, because lpstrFilter only points into it. The
  // size test comes first so that size() - 2 cannot wrap on an empty filter. Example: "abc" with
  // two NULs has size 5 and its first NUL at 3, which is 5 - 2, so it is refused.
  const std::string filter = MakeDialogFilter(filterText);
  // A filter of one part only (no separator after its pattern) cannot be shown.
  if (filter.size() < 3 || filter.find('\0') == filter.size() - 2) {
    platform::MessageBox(page, filterFailure, "Error", platform::MB_OK);
    return std::nullopt;
  }
  const platform::ResolvedPath folder = platform::ResolveInstallPath("Profile");
  const std::string start = folder.ok() ? folder.path.string() : std::string();
  block.ofn.hwndOwner = page;
  block.ofn.lpstrFilter = filter.data();
  block.ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  // The modal dialog runs its own message loop, so a WM_CLOSE can reach a page during the call;
  // the flag has to be set before it and cleared on both outcomes.
  ProfileFileDialogOpen() = true;
  const bool chosen = platform::GetOpenFileName(&block.ofn);
  ProfileFileDialogOpen() = false;
  if (!chosen) {
    ShowFileDialogError(platform::CommDlgExtendedError());
    return std::nullopt;
  }
  return ChosenFileName(block);
}

void ShowProfilePage(platform::Hwnd page) {
  EnableProfilesButtons(false);
  if (page == 0) return;
  platform::ShowWindow(page, platform::SW_SHOW);
  platform::BringWindowToTop(page);
}

void CloseProfilePage(platform::Hwnd page) {
  if (ProfileFileDialogOpen()) {
    platform::MessageBox(page, kCloseUnderFileDialogText, "Error", platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  platform::DestroyWindow(page);
  EnableProfilesButtons(true);
  if (const platform::Hwnd profiles = ProfilesWindow(); profiles != 0 && platform::IsWindowVisible(profiles))
    platform::SetFocus(profiles);
}
