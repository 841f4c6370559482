// The curtain: a blank, disabled popup over the whole screen that carries the
// workstation lock box while the workstation is locked.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

extern const platform::DialogTemplate CURTAIN;

// Covers the screen, comes to the foreground and runs the lock box modally;
// its initialisation returns when the lock box has ended.
intptr_t CurtainDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam);
