// The start of the auction: the connection (10018), the auction scrip master
// download (10011) and its wait window "AUCTION DOWNLOAD", the main window's
// auction messages, the session captions and the reset of the auction market.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "workstation/auctions/windows/auction_windows_state.h"

inline constexpr uint32_t kPrepareAuctionMessage = 1628;
inline constexpr uint32_t kQueryPendingOffersMessage = 1638;

// 1 when the auction is (or is being made) available to the caller, 0 when it cannot start now.
int StartOfAuction();
int StartOfAuctionFor(AuctionTarget target);
int SendAuctionConnectQuery();
// 1 sent (or nothing to send), -1 no free request slot.
int SendAuctionScripMasterQuery();
void SetAuctionReadyFlag();
// The window the caller of the start wants, shown (when hidden).
void ShowAuctionTarget();
platform::Hwnd CreateAuctionDownloadWindow();
void DestroyAuctionDownloadWindow();
void SetAuctionDownloadText(const char* text);
// The main window's auction messages (2278, 2279, 1828, 1829, 1830, 1826, 1827, 1624, 2004).
void HandleAuctionMessage(uint32_t message, platform::WParam wParam, const uint8_t* body);
// After the backup auction numbers' answer (2004) was taken into the auction
// number list (`taken`) or refused or failed: the wait window goes and both
// download marks are cleared; taken, the auction market is connected again
// when the touchline's auction view asked for it (the acknowledgement and the
// touchline given back once that answers 1); refused or failed, the
// acknowledgement and the touchline given back.
void BackupAuctionNumbersOver(bool taken);
// The session's text on the auction windows' captions.
void ShowAuctionSessionStatus(uint16_t code);
// Empties the auction windows, frees the auction stores and returns to not ready.
void ResetAuctionMarket();
