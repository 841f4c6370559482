// The closing of the main window: the log-off question and request, the
// log-off reply with the host's forced log-off and segment disconnections
// (message 1128), and the destruction that ends the workstation.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kernel/message.h"

// The segment letter of the log-off request from the segment log-on flags
// (equity, equity derivatives, currency); 0 when none is logged on.
char LogoffSegmentLetter(const std::array<int32_t, 3>& segments);
// The 20-byte TraderLogoffRequest (transaction 1132).
std::array<uint8_t, 20> BuildTraderLogoffRequest(const char* password, char segment, uint16_t subTraderId);

// WM_CLOSE; wParam 2 closes without asking.
void CloseMainWindow(platform::Hwnd mainWindow, platform::WParam wParam);
// The close's last steps: the log-off request, then the main window goes.
// Runs from the close, or when the wait for a busy request slot is over.
void SendLogoffAndDestroy(platform::Hwnd mainWindow);
// Message 1128: wParam 1130 or 1174 with the reply, 1 with the notice.
platform::LResult HandleLogoffMessage(platform::Hwnd mainWindow, platform::WParam wParam, platform::LParam lParam);
// WM_DESTROY.
void DestroyMainWindow(platform::Hwnd mainWindow);

// Ends the companions: terminates the gateway (exit code 1) and posts
// WM_DESTROY to Zelm's and Kolvin's windows.
void EndCompanions();
