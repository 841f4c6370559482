// The main window's side of getting a trader onto the exchange: the link
// states Zelm reports, the log-on reply, and the four session-start messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"

void HandleConnectionStatus(int32_t state, intptr_t code);
// Message 1126; answers 1.
intptr_t HandleLogonReply(platform::WParam handedAs, const uint8_t* reply);

// Session starts: 1151 (category-0 traders), 2085, 1944 (category 5), 2109 (category 15).
void StartSessionPersonalDownloadOver();
void StartSessionLastDownloadAnswered();
void StartSessionCategory5();
void StartSessionCollateral();
// Message 1995: the general download steps are over.
void GeneralDownloadsOver();

// " Pre-open / Order Entry " ... for 1 to 9, "  " otherwise.
const char* MarketStatusText(int32_t status);
// The main window's one title: "NARV - Version 68.00    Mem/Trader-[m/t]",
// the session text of `status` and " dd Mon yyyy    Sett.No : n".
std::string MarketStatusCaption(int32_t status);
// The title for the current market status set as the main window's caption
// ("GetWindowText Failed" when the caption cannot be read).
void UpdateMarketStatusCaption();
// The log-on's caption: the same title.
void AppendSessionCaption();
// The title from "    Mem/Trader-[" on.
std::string SessionCaptionBlock();
