// The back-office report windows' wiring (wire_back_office.cpp).
#pragma once

#include <cstdint>

#include "platform/window/types.h"

void WireBackOffice();
// The openers: "Auction &Reports", "Break&up Data" (command 1429), "News &Headlines".
void OpenAuctionReports();
void OpenBreakup();
void OpenNewsHeadlineWindow();
// The main window's 2004 (the backup auction numbers) into the auction reports window's list.
void TakeBackupAuctionNumbers(platform::WParam wParam, const uint8_t* body);
