// Messages the main window takes only from the suite itself.
//
// 1824 (reload the scrip master and restart), 2073 (copy the series and
// product masters from a folder named by an address in lParam) and 1186 (the
// member id every log-on must use) have no sender among the programs that
// reach the main window from outside: an address in a message from another
// process means nothing here, and any other program of the user could
// otherwise restart the workstation or fix its member id. They are accepted
// only while a sender of this process is inside SendFromSuite; the same
// numbers from anywhere else are dropped and logged.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"

bool IsSuiteOnlyMessage(uint32_t message);
// True while the current thread is inside SendFromSuite.
bool FromSuiteProcess();
// SendMessage for the suite's own senders of those messages.
platform::LResult SendFromSuite(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
