// The "Returned Orders" window (template ReturnedOrders): every order the
// exchange, the host or the workstation took out of the market without a
// fill. Created hidden at start-up, it lives all day; message 1165 and Esc
// show and hide it. Its procedure also receives the return notices
// (returned_notices.h). The list (8001) holds each row's order index and
// asks for the cell texts when it draws them; a filter rebuilds it and holds
// it until "Show &All".
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

extern const platform::DialogTemplate ReturnedOrders;

// Controls.
inline constexpr int kReturnedList = 8001;
inline constexpr int kReturnedResubmit = 212;
inline constexpr int kReturnedBatchResubmit = 9368;
inline constexpr int kReturnedReasonCheck = 9398;
inline constexpr int kReturnedReasonCombo = 9396;
inline constexpr int kReturnedTimeCheck = 9397;
inline constexpr int kReturnedFromTime = 9393;
inline constexpr int kReturnedToTime = 9394;
inline constexpr int kReturnedFilter = 9392;
inline constexpr int kReturnedShowAll = 9395;
inline constexpr int kReturnedStatus = 77;
inline constexpr int kReturnedReplyLabel = 9344;
// System menu items.
inline constexpr uint32_t kSaveRetOrdersItem = 1887;
inline constexpr uint32_t kSaveRetOrdersCsvItem = 9098;
inline constexpr uint32_t kSaveRetOrdersBatchItem = 9356;
inline constexpr uint32_t kSaveCurrencyRetOrdersItem = 9470;
inline constexpr uint32_t kSaveCurrencyRetOrdersCsvItem = 9471;
inline constexpr uint32_t kReturnedToolbarButton = 1408;

// Creates the window hidden, owned by `mainWindow`, and makes it the order
// table's returned list; the handle (0 on failure).
platform::Hwnd CreateReturnedOrdersWindow(platform::Hwnd mainWindow);
intptr_t ReturnedOrdersProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                            platform::LParam lParam);
// The order table's AddReturnedOrderItem reaches this window's rows through these.
void InstallReturnedListHooks();
