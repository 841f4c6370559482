// RETAINSQRBOX: the small modal question whether the square-off facility is
// kept for the log-on session (the retain-square-off setting the position
// details windows read).
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kRetainSquareOffBox = 635;
inline constexpr int kRetainSquareOffOk = 636;

extern const platform::DialogTemplate RETAINSQRBOX;

intptr_t RetainSquareOffDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
// Runs the box modally over `owner`; 0 when it closed.
intptr_t AskRetainSquareOff(platform::Hwnd owner);
