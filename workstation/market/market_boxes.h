// The one way the scrip master side shows a message box. The state carries the
// function, so a test sees every box (and answers it) without a window layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/kernel/message.h"

using MessageBoxFunction =
    std::function<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)>;

// The platform's message box, the state's default.
int ShowPlatformMessageBox(platform::Hwnd owner, std::string_view text, std::string_view caption,
                           uint32_t type);
