// The "Pending Orders" window (template PendingOrders): the book of the
// trader's open orders and the one window every order reply reaches. It is
// created hidden at start-up and lives until the program ends; message 1165
// and Esc show and hide it. Its list (2999) holds the order index of each
// row and asks for the cell texts when it draws them.
#pragma once

#include <cstdint>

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

// The rows of the list (the order index of each), in list order.
int PendingRowCount();
int32_t GetPendingRowOrder(int row);
// The row of an order, -1 when it is not listed.
int FindPendingRow(int32_t orderIndex);
