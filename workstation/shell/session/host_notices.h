// Host replies and notices that have no window of their own and reach the
// main window: the hawala rates, the news headlines at log-on, the index
// download end, member reactivation and trader rights, and the collateral
// download of user category 15. Each handler first hands its message to the
// message screen, then works on it; a log-on download that fails halts the
// workstation.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"

// The choice several handlers end with: group-wise limits (category-0
// traders), 1995 (admin terminal) or 1944 (category 5).
void ContinueTheLogon();

void HandleHawalaReply(platform::WParam handedAs, const uint8_t* reply);  // 2076
void HandleHawalaPage(const uint8_t* page);                               // 2077
void HandleHawalaEnd(const uint8_t* notice);                              // 2078
void HandleNewsReply(platform::WParam handedAs, const uint8_t* reply);    // 2060
void HandleNewsPage(const uint8_t* page);                                 // 2061
void HandleNewsEnd(const uint8_t* notice);                                // 2062
void HandleIndexDownloadEnd(uint32_t message, platform::WParam handedAs, const uint8_t* notice);  // 2043, 2044
void HandleMemberReactivationPage(const uint8_t* page);                   // 2079
void HandleMemberReactivationEnd(const uint8_t* notice);                  // 2080
void HandleCollateralReply(platform::WParam handedAs, const uint8_t* reply);  // 2110
void HandleCollateralEnd(const uint8_t* notice);                          // 2109
void HandleScripMasterRedownload(platform::LParam replaced);              // 1824
void HandleSeriesProductCopy(const uint8_t* message);                     // 2073
