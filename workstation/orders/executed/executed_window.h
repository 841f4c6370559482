// The fully executed orders window (ExecutedOrders, "Fully Executed
// Orders"): list view 2993 of the orders whose whole quantity traded and of
// the orders built from downloaded trades. The fills and list moves of the
// order table add and remove its rows (OrderListHooks); the window shows them
// coloured by side and kind, newest first, and saves them for the report
// printer from its system menu ("S&ave ..." 148, "Save &Currency ..." 9464).
//
// Rows live here as order indexes whether or not the window exists yet (a
// log-on download lists executed orders before the window is made).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kExecutedList = 2993;
inline constexpr uint32_t kExecutedSaveItem = 148;
inline constexpr uint32_t kExecutedSaveCurrencyItem = 9464;
inline constexpr int kExecutedToolbarButton = 1409;
inline constexpr std::string_view kExecutedPositionName = "ExecutedOrders";
inline constexpr int kExecutedSaveKind = 1;  // "Data Files(*.ORD)|*.ORD|"
inline constexpr int kExecutedSaveFolderMode = 2;  // the installation's "User" folder

extern const platform::DialogTemplate ExecutedOrders;

struct ExecutedOrdersState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  std::vector<int32_t> rows;  // order indexes in list order
  // What the window reaches outside itself; the program's defaults unless a test sets them.
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"ExecutedOrdersState::showBox"};
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"ExecutedOrdersState::chooseSaveFile"};  // empty: nothing to save
  NamedHook<void(int command, bool check)> checkToolbarButton{"ExecutedOrdersState::checkToolbarButton"};
  NamedHook<void(int command, bool enable)> enableToolbarButton{"ExecutedOrdersState::enableToolbarButton"};
};
ExecutedOrdersState& ExecutedBook();
void ResetExecutedBook();

// The order table's executed list hooks (find, insert, delete, sort) over the rows.
void InstallExecutedListHooks();
// Creates the window hidden, owned by the main window.
platform::Hwnd CreateExecutedOrdersWindow(platform::Hwnd mainWindow);
intptr_t ExecutedOrdersProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                            platform::LParam lParam);

// SaveExecutedOrders: currency 0 the non-currency orders, 1 the currency orders.
void SaveExecutedOrders(platform::Hwnd dialog, int currency);
