// The child windows the main window creates for the other subsystems, in one
// table: template name, caption and the system's creator name. Until a
// subsystem brings its own window, its creator makes a plain modeless window
// with the right template name and caption that shows and hides itself on
// AM_SHOW_HIDE, so every command, route and position already has its window.
// A subsystem that exists installs its own creator with SetChildWindowCreator.
//
// Handles are kept in Frame().children and registered with the host link's
// receivers under the template name, so replies and notices reach them.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/kernel/message.h"

struct ChildWindowEntry {
  std::string_view templateName;
  std::string_view caption;
  std::string_view creator;  // the system's creator that makes it
  bool visibleAtStart = false;
};

// Every window of the table.
const std::vector<ChildWindowEntry>& ChildWindowTable();
const ChildWindowEntry* FindChildWindow(std::string_view templateName);

// The hidden child windows of the main window's creation, in their order.
const std::vector<std::string_view>& CreationChildWindows();
// The windows docked in the main window after the please-wait box turns into
// the "Connecting.." box, in their order.
const std::vector<std::string_view>& DockedChildWindows();

using ChildWindowCreator = std::function<platform::Hwnd(platform::Hwnd mainWindow)>;
// Replaces the stand-in of one window by its subsystem's creator.
void SetChildWindowCreator(std::string_view templateName, ChildWindowCreator creator);
void ClearChildWindowCreators();
// The stand-in window of a table entry, for a creator that prepares what its
// subsystem's window would own and then shows the stand-in; 0 for a name not
// in the table.
platform::Hwnd CreateStandInWindow(std::string_view templateName, platform::Hwnd mainWindow);

// Creates the window once (an existing one is returned as it is) and keeps
// its handle; 0 when the name is not in the table or the creation failed.
platform::Hwnd CreateChildWindow(std::string_view templateName);
// Forgets a destroyed window's handle (the creators make it anew next time).
void ForgetChildWindow(std::string_view templateName);
// Destroys the window when it exists and forgets it.
void DestroyChildWindow(std::string_view templateName);

// The stand-in's procedure: AM_SHOW_HIDE shows a hidden window on top with
// the focus and hides a visible one; WM_CLOSE hides.
intptr_t PlaceholderDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
