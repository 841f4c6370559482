// The main window's commands: the filter every WM_COMMAND passes first, the
// command map, the keyboard table KbdTable1, the toolbar's tool tips and the
// click on button 1406.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/message.h"
#include "platform/window/accelerator.h"

// The toolbar's 45 buttons in their order (position = image index).
const std::array<int, 45>& ToolbarCommands();
bool IsToolbarCommand(int command);

// 1 for the commands that may run before the session is ready, else 0.
int IsCommandAllowedBeforeReady(int command);

// KbdTable1: (flags, key, command), first match wins.
const std::vector<platform::Accel>& KbdTable1();

// The tool tip of a toolbar button in the present state; "" for none.
std::string ToolTipText(int button);

// WM_COMMAND with command id `command` (the low word of wParam).
void HandleMainCommand(platform::Hwnd mainWindow, int command);
// WM_NOTIFY: tool tips and the click on button 1406; the answer.
platform::LResult HandleMainNotify(platform::Hwnd mainWindow, platform::LParam lParam);

// Opens a child window: a visible one is shown again and brought to the
// foreground, a hidden one is sent AM_SHOW_HIDE with `wParam`.
void OpenChildWindow(std::string_view templateName, platform::WParam wParam);
// The log-on box opening of 101/1404 and 9112.
void OpenLogonBox(platform::Hwnd mainWindow, bool focusMemberId);
// Where the report web server's pages are opened: "http://", the report
// server's address and port, then the fixed path; shown for the user to copy.
void OpenReportPage(platform::Hwnd mainWindow, const std::string& pathAndQuery);

// On-line printing (1426): the first use asks for the slip format and the
// printer font; then the switch and its button toggle.
void ToggleOnlinePrinting(platform::Hwnd mainWindow);
// Toolbar helpers over the main window's toolbar (nothing without one).
bool MainToolbarEnabled(int command);
bool MainToolbarChecked(int command);
void MainToolbarCheck(int command, bool check);
void MainToolbarEnable(int command, bool enable);
void MainToolbarHide(int command, bool hide);
