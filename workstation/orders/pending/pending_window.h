// The "Pending Orders" window (template PendingOrders): the book of the
// trader's open orders and the one window every order reply reaches. It is
// created hidden at start-up and lives until the program ends; message 1165
// and Esc show and hide it. Its list (2999) holds the order index of each
// row and asks for the cell texts when it draws them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

extern const platform::DialogTemplate PendingOrders;

// Creates the window hidden, owned by `mainWindow`, and makes it the order
// table's pending list; the handle (0 on failure).
platform::Hwnd CreatePendingOrdersWindow(platform::Hwnd mainWindow);
intptr_t PendingOrdersDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);

// The order table's list moves reach this window's list through these.
void InstallPendingListHooks();
// An order that became pending is listed when it passes the filter in force.
void AddPendingOrderIfMatching(int32_t orderIndex);
// The list sorted again by its column once the burst of inserts is over
// (the sort worker's AM_PENDSORT_REFRESH).
void PostPendingSortRefresh();

// The rows of the list (the order index of each), in list order.
int PendingRowCount();
int32_t GetPendingRowOrder(int row);
// The row of an order, -1 when it is not listed.
int FindPendingRow(int32_t orderIndex);

// The timer an add answered outside the pre-open session sets on the order
// entry window (timer 1, 60,000 ms): each tick sends that window message 1153
// with the timer's id, which kills the timer and beeps.
inline constexpr uintptr_t kOrderEntryAddTimer = 1;
inline constexpr uint32_t kOrderEntryAddTimerMs = 60'000;
inline constexpr uint32_t kOrderTimerMessage = 1153;
void OrderTimerProc(platform::Hwnd window, uint32_t message, uintptr_t timerId, uint32_t time);

// The "&o" box's tool tip (another control gets none); the tip window or 0.
inline constexpr std::string_view kPendingTypeCheckTip = "Press (Alt+o) to check/uncheck";
platform::Hwnd AddPendingTooltip(platform::Hwnd control);
