// The workstation's main window `NARVWndClass`: its class, its creation (the
// whole workstation in a fixed order), its message map, its timers, the
// closing of windows by number and the modeless-dialog pre-translation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/types.h"
#include "platform/window/window_class.h"

inline constexpr int kProgramVersion = 68;
inline constexpr int kProgramRelease = 0;

// Timers of the main window.
inline constexpr uintptr_t kTickerTimer = 803;
inline constexpr uintptr_t kPositionRefreshTimer = 24014;
inline constexpr uintptr_t kMarketRepaintTimer = 9401;

// System menu items.
inline constexpr uint32_t kLockWorkstationCommand = 1765;
inline constexpr uint32_t kSaveWorkspaceCommand = 8090;

platform::Atom RegisterMainClass(platform::HInstance instance);
// "NARV - Version 68.00".
std::string MainWindowTitle();
// Creates the main window at (0, 0), 640 x 455; 0 when its creation failed.
platform::Hwnd CreateMainWindow(platform::HInstance instance);

platform::LResult MainWndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);

// The frame's own toolbar (45 check buttons, 1441 a push button) while the
// ui folder brings none.
platform::Hwnd CreateFrameToolbar(platform::Hwnd mainWindow);

// The creation sequence of WM_CREATE; false when it stopped early (the
// window is then not created).
bool CreateWorkstation(platform::Hwnd mainWindow);

// Message 1224: destroys windows by number.
void CloseWindowsByNumber(platform::LParam which);
// Timer 24014 and 9401.
void PositionRefreshTimer();
void RepaintChangedMarketData();

// 1 when one of the modeless dialogs took the message.
int PreTranslateDialogs(platform::Message& message);
