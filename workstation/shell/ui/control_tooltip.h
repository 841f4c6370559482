// A control's own tool tip: a topmost tip window that shows one text over the
// control (the control subclassed by the tip), in the window's colours.
#pragma once

#include <string_view>

#include "platform/window/types.h"

// The tip window, or 0 when it could not be made (or without a control).
platform::Hwnd AddControlTooltip(platform::Hwnd control, std::string_view text, platform::ColorRef background,
                                 platform::ColorRef foreground = platform::RGB(0, 0, 0));
