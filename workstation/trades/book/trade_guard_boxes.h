// The boxes the trade handling shows when one of its locks or semaphores
// fails: the failure's text and caption, in a box of its own or in one owned
// by the main window.
#pragma once

#include "platform/kernel/kernel_error.h"

void TradesGuardBox(const platform::GuardFailure& f);
void TradesMainWindowGuardBox(const platform::GuardFailure& f);
