// The toolbar across the top of the main window: its 45 buttons in their
// order, and the routines that enable, disable and re-picture them by user
// category and order mode.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/controls/toolbar.h"

inline constexpr int kToolbarId = 1403;
inline constexpr int kToolbarHeight = 70;
inline constexpr int kToolbarButtonCount = 45;

struct ToolbarButtonEntry {
  int command;
  int bitmap;  // the program's bitmap resource number
};
// Position in this table is the button's image index.
extern const std::array<ToolbarButtonEntry, kToolbarButtonCount> kToolbarButtons;

// The windows SyncOrderToolbarButtons looks at, by the names the frame
// registers them under (RegisterReceiver) unless WorkstationUi().findWindow
// says otherwise.
inline constexpr std::string_view kToolbarLogonBoxName = "LOGONBOX";
inline constexpr std::string_view kToolbarTouchlineName = "TOUCHLINE";
inline constexpr std::string_view kToolbarOrderEntryName = "ORDERENTRY";
inline constexpr std::string_view kToolbarFastOrderEntryName = "FASTORDERENTRY";
inline constexpr int kFastOrderSideControl = 9106;

// Creates the toolbar as child 1403 of `mainWindow`, adds its 45 buttons (all
// enabled, check buttons but 1441) and shows it; 0 when it could not be made.
platform::Hwnd CreateToolbar(platform::Hwnd mainWindow);
// The IP-address control of the toolbar's style, screen-wide and 0 high; nothing uses it.
platform::Hwnd CreateAddressControl(platform::Hwnd mainWindow);
// The toolbar as made by CreateToolbar (an empty view before).
platform::Toolbar WorkstationToolbar();

// The buttons' states after a log-on, by user category and administrator terminal.
void SetToolbarForUserCategory();
// Every button disabled except 1404, 1428, 1441, 1443, 1444, 7225, 8026, 8030, 119, 9131, 9292.
void DisableAllToolbarButtons();
// Pictures and checks of 1404 to 1406 for order mode 0 (normal) or 1 (fast).
void SyncOrderToolbarButtons(int orderMode);

// Shorthands the windows use for their own button (do nothing without a toolbar).
void EnableToolbarButton(int command, bool enable);
void CheckToolbarButton(int command, bool check);
