// The "Order Entry" window (template OrderEntry): the trader's normal form for
// one new order. Created hidden with the other order windows at start-up, it
// lives all day and is shown and hidden by message 1165 (main window, toolbar
// button 1406 and F3, option chain, market watch) and by Esc. The field sets,
// selections and information lines are the field routines'
// (workstation/orders/fields); what the four submit buttons do is
// order_submission.h.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

extern const platform::DialogTemplate OrderEntry;

// Creates the order entry window hidden, owned by `mainWindow`, and makes the
// order table's remembered slot 0; the window's handle (0 on failure).
platform::Hwnd CreateOrderWindows(platform::Hwnd mainWindow);

intptr_t OrderEntryDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                           platform::LParam lParam);

// The system menu items of the two entry modes.
inline constexpr uint32_t kNormalOrderEntryItem = 9109;
inline constexpr uint32_t kFastOrderEntryItem = 9110;
