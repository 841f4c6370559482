// The dormant windows: windows no menu, toolbar or other window of this
// version opens. Each one's wiring adds it here once, before the main window
// is made, and from then on it is a child window like the others: an entry
// of the child window table under its template name, its creator, its handle
// registered with the host link's receivers, a place in the main window's
// dialog pre-translation and in the shut-down, and, when it has no opener of
// its own, an item of the "More &Windows" pop-up of the main window's system
// menu. Windows are kept in the order they were added.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/window/types.h"
#include "workstation/shell/frame/child_windows.h"

struct DormantWindow {
  ChildWindowEntry entry;             // template name, caption, the system's creator
  ChildWindowCreator create;          // makes the window (0: the table's stand-in)
  std::string_view moreWindowsItem;   // its "More &Windows" item; empty when it has an opener
};

// Adds a window (one already added under the name is replaced) and sets its
// creator with SetChildWindowCreator.
void AddDormantWindow(DormantWindow window);
const std::deque<DormantWindow>& DormantWindows();
const DormantWindow* FindDormantWindow(std::string_view templateName);
void ClearDormantWindows();

// The system-menu commands of the "More &Windows" items: outside the
// system's own numbers, one every 16 as system commands keep their low four
// bits; the n-th window with an item gets the n-th command.
inline constexpr uint32_t kMoreWindowsFirstCommand = 0x7A00;
inline constexpr uint32_t kMoreWindowsCommandStep = 0x10;
inline constexpr uint32_t kMoreWindowsLastCommand = 0x7EF0;
// The template name of a "More &Windows" command; empty for any other.
std::string_view MoreWindowsTarget(uint32_t command);
// Appends the pop-up to a menu when at least one window has an item; false
// when none has.
bool AppendMoreWindowsMenu(platform::HMenu menu);
// Creates the window of a "More &Windows" command when needed and shows it
// (AM_SHOW_HIDE on a hidden window); false for another command.
bool OpenMoreWindowsItem(uint32_t command);

// Each dormant window, in order, for the shut-down: destroys and forgets it.
void DestroyDormantWindows();
