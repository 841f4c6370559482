// The window that takes the trade thread's paint records (AM_PUQ_READY,
// 25036) and the order books' hand-backs (AM_RETRY_PARKED_TRADE, 1131) on
// the window thread, until the trades window takes the two messages itself.
#pragma once

#include "platform/kernel/message.h"

// A hidden window owned by `owner`; 0 when it cannot be made.
platform::Hwnd CreateTradePaintReceiver(platform::Hwnd owner);
platform::LResult TradePaintReceiverProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);
