// The receiver's one window: class `GenWinUdpClass` (public, so the
// workstation finds it), titled "Kolvin32", shown minimised, with the menu
// `MainWinUdpMenu` ("&Option1" / "&Connect" = 500). Its procedure
// `KolvinWndProc` runs the whole program on the main thread: settings and
// logs at creation, the version check, the start of the link, every socket
// notice and the shut-down.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"

namespace kolvin {

inline constexpr uint32_t kConnectCommand = 500;

platform::LResult KolvinWndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);

// Registers the class and its menu, creates the window and shows it
// minimised; 0 when it cannot.
platform::Hwnd CreateKolvinWindow();

// WinMain: the window and the message loop; the exit code is WM_QUIT's.
int KolvinMain();

}  // namespace kolvin
