// The order-under-process prompt (template ORDERUNDERPROCESSMSG, "Message"):
// one order of the queue at a time, "&Retry" or "&Cancel". It is owned by
// the pending orders window, created hidden right after it, and keeps its
// place under the window name "OUP".
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kOupRetryButton = 9404;
inline constexpr int kOupCancelButton = 9405;
inline constexpr int kOupOrderLine = 9406;
inline constexpr int kOupPromptText = 9407;

extern const platform::DialogTemplate OrderUnderProcessMsg;

// Creates the prompt hidden and makes it the queue's prompt; 0 after the box
// "Order Under Process Dialog Creation Failed".
platform::Hwnd CreateOrderUnderProcessWindow(platform::Hwnd pendingWindow);
intptr_t OrderUnderProcessDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
// The prompt's handle (0 when none was created).
platform::Hwnd OrderUnderProcessWindow();
// The queue's prompt for an entry (mode 'U': the order under modification);
// nothing while there is no prompt window.
void ShowOupPrompt(int entry);

// "BUY ORDER: 1234 for ABC && C1": the side, exchange order id, scrip id and client id.
std::string OupOrderLine(char side, int64_t exchangeOrderId, std::string_view scripId, std::string_view clientId);
