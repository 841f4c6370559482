// Messages the main window takes only from the suite itself.
//
// 1824 (reload the scrip master and restart), 2073 (copy the series and
// product masters from a folder named by an address in lParam) and 1186 (the
// member id every log-on must use) have no sender inside the workstation; any
// other program of the user could otherwise restart the workstation or fix its
// member id. They are accepted from the suite's other programs of this run
// (the channel hears only this user's processes of this namespace, and says
// which one sent a message) and, inside this process, from a sender within
// SendFromSuite. 2073 carries an address, which means nothing in another
// process, so it is taken from this process only. 2074 (open the Common
// Order Entry for a pair of sides) and WM_COPYDATA (the outside order
// program's result of a derivative order, carried as bytes) come from the
// suite's programs the same way. Everything else with those
// numbers is dropped and logged.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"

bool IsSuiteOnlyMessage(uint32_t message);
// True while the current thread is inside SendFromSuite.
bool FromSuiteProcess();
// Whether the main window may act on `message` from the sender of the message
// it is handling now (platform::CurrentMessageSender).
bool SuiteMessageAccepted(uint32_t message);
// SendMessage for the suite's own senders of those messages.
platform::LResult SendFromSuite(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
