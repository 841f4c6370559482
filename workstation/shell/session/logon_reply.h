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
// The caption's session block appended to the main window's title.
void AppendSessionCaption();
std::string SessionCaptionBlock();
