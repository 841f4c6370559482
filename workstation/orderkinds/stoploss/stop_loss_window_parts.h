// What the stop-loss window's files share: its handle, its beeps and its
// waiting text.
#pragma once

#include <string_view>

#include "platform/kernel/message.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"

inline constexpr std::string_view kStopLossPleaseWait = "Please Wait...";

inline platform::Hwnd StopLossWindow() { return StopLossBook().window; }
inline void StopLossBeep(int times = 1) { StopLossBook().hooks.beep(times); }
