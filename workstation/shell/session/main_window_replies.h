// The main window's share of the session: the link states Zelm reports, the
// log-on reply, the session-start messages, and the host replies and notices
// that have no window of their own (hawala rates, news headlines, index end,
// member reactivation, collateral, limits notices, auction and master
// messages, tickers).
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"

// True when `message` is one of them (its result is then in `result`). The
// main window's procedure calls it before its own handling; a message that is
// not handled here goes on to the main window's own code.
bool HandleMainWindowHostMessage(platform::Hwnd mainWindow, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam, platform::LResult& result);
