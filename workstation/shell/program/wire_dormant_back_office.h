// The back-office report windows' wiring (wire_dormant_back_office.cpp):
// WireDormantBackOffice, listed in dormant_windows.inc.
#pragma once

#include <cstdint>

#include "platform/window/types.h"

// The main window's 2004 (the backup auction numbers) into the auction
// report status list and the auction reports window's list.
void TakeBackupAuctionNumbers(platform::WParam wParam, const uint8_t* body);
