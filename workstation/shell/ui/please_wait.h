// The start-up please-wait box with its progress bar, its twin for the start
// of the risk monitoring screen, and the end of the auction download wait.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kPleaseWaitProgress = 9116;
inline constexpr int kPleaseWaitStageText = 9553;
inline constexpr int kAuctionDownloadText = 1042;
inline constexpr uint32_t kStartPendingOffersDownload = 1827;

extern const platform::DialogTemplate PLEASEWAIT;
extern const platform::DialogTemplate PLEASEWAITFORRM;

// Each makes its box (owner `mainWindow`), shows it on top and keeps its
// handle and its progress bar's in WorkstationUi(); 1, or 0 when it could not be made.
int CreatePleaseWaitBox(platform::Hwnd mainWindow);
int CreateRiskMonitorWaitBox(platform::Hwnd mainWindow);
intptr_t PleaseWaitDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// What the start-up does with the box: a stage text, and one step of the bar.
void SetPleaseWaitStage(std::string_view text);
void StepPleaseWait();
// Destroys the please-wait box if there is one.
void DestroyPleaseWaitBox();

// The risk monitor's part has ended or failed: toolbar back, box gone,
// buttons 9307, 1418, 1423 and 1424 unchecked and enabled.
void EndRiskMonitorWait();

// The step after the auction connection or an auction session change was
// accepted (the auction windows' part goes through WorkstationUi().auction).
void ContinueAuctionDownload();
