/*
 * Keeps the dormant windows in one ordered list and turns that order into system-menu command
 * numbers. AppendMoreWindowsMenu and MoreWindowsTarget each walk the list from the start and count
 * alike, so no window stores its number. The list must therefore keep its items between the
 * building of the menu and the handling of a command by OpenMoreWindowsItem.
 */
#include "workstation/shell/frame/dormant_windows.h"

#include "ipc/private_messages.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/shell/frame/frame_state.h"

namespace {

// A deque: the child window table hands out pointers to its entries.
std::deque<DormantWindow>& Windows() {
  static std::deque<DormantWindow> windows;
  return windows;
}

}  // namespace

void AddDormantWindow(DormantWindow window) {
  std::deque<DormantWindow>& windows = Windows();
  // Done before the moves below, while window still holds its name and creator.
  SetChildWindowCreator(window.entry.templateName, window.create);
  for (DormantWindow& known : windows) {
    if (known.entry.templateName == window.entry.templateName) {
      // Assigning in place keeps the entry's address and its place in the order, so pointers
      // already handed out stay good.
      known = std::move(window);
      return;
    }
  }
  windows.push_back(std::move(window));
}

const std::deque<DormantWindow>& DormantWindows() { return Windows(); }

const DormantWindow* FindDormantWindow(std::string_view templateName) {
  for (const DormantWindow& window : Windows())
    if (window.entry.templateName == templateName) return &window;
  return nullptr;
}

void ClearDormantWindows() { Windows().clear(); }

std::string_view MoreWindowsTarget(uint32_t command) {
  uint32_t next = kMoreWindowsFirstCommand;
  for (const DormantWindow& window : Windows()) {
    // Windows without an item use up no number: with items on the first and third of three
    // windows, those get 0x7A00 and 0x7A10.
    if (window.moreWindowsItem.empty()) continue;
    if (next > kMoreWindowsLastCommand) break;
    if (command == next) return window.entry.templateName;
    next += kMoreWindowsCommandStep;
  }
  return {};
}

bool AppendMoreWindowsMenu(platform::HMenu menu) {
  platform::HMenu popup = 0;
  uint32_t next = kMoreWindowsFirstCommand;
  for (const DormantWindow& window : Windows()) {
    if (window.moreWindowsItem.empty()) continue;
    if (next > kMoreWindowsLastCommand) {
      FrameLog("More Windows: no command left for " + std::string(window.entry.templateName));
      break;
    }
    if (popup == 0) popup = platform::CreatePopupMenu();
    if (popup == 0) return false;
    platform::AppendMenu(popup, platform::MF_STRING, next, window.moreWindowsItem);
    next += kMoreWindowsCommandStep;
  }
  if (popup == 0) return false;
  platform::AppendMenu(menu, platform::MF_POPUP, popup, "More &Windows");
  return true;
}

bool OpenMoreWindowsItem(uint32_t command) {
  const std::string_view name = MoreWindowsTarget(command);
  if (name.empty()) return false;
  const platform::Hwnd hwnd = CreateChildWindow(name);
  if (hwnd != 0 && !platform::IsWindowVisible(hwnd)) platform::SendMessage(hwnd, ipc::AM_SHOW_HIDE, 0, 0);
  // True means the command belonged to an item, even when no window could be made.
  return true;
}

void DestroyDormantWindows() {
  // The list itself stays; ClearDormantWindows empties it.
  for (const DormantWindow& window : Windows()) DestroyChildWindow(window.entry.templateName);
}
