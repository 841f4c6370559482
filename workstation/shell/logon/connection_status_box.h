// The connection status box "Please Wait..." (template CONNECTIONSTATUS): the
// lines that tell the trader which gateway address and port Zelm is trying,
// newest on top; it closes itself once the link is reported connected.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kConnectionStatusList = 9125;

const platform::DialogTemplate& ConnectionStatusTemplate();

// Creates the box (modeless, owner Logon().mainWindow) and keeps the box and
// list handles in Logon(); always returns 1.
int CreateConnectionStatusBox();
intptr_t ConnectionStatusDlgProc(platform::Hwnd box, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
// One AM_CONNECTION_STATUS state that is not fatal: (1, 0), (31, n), (32, n),
// (301, 0), (401, 0). Closes the box when the connected flag is set. Does
// nothing while no box exists.
void ShowConnectionStatus(int32_t status, int32_t attempt);
// Adds a line at the top of the list (the retry text of a failed connection).
void AddConnectionStatusLine(std::string_view text);
