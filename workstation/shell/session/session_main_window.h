// The main window the session's messages and boxes go to.
#pragma once

#include "platform/kernel/message.h"

// The session's own main window, else the host link's.
platform::Hwnd SessionMainWindow();
