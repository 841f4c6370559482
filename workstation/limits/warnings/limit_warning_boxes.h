// The two gross limit warning boxes: WARNING for the gross buy limit and
// WARNINGSELL for the gross sell limit, both captioned "Warning!". The main
// window creates them hidden once; UpdateLimitCaptions sends them
// AM_LIMIT_WARNING (wParam 1 buy, 2 sell; lParam the NUL-terminated text) as
// the utilisation enters a new band. OK with "Do not show this message
// again" ticked silences that side for the rest of the run.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kBuyWarningText = 1816;
inline constexpr int kSellWarningText = 1815;
inline constexpr int kWarningSilenceBox = 1329;
inline constexpr platform::WParam kBuyWarningSide = 1;
inline constexpr platform::WParam kSellWarningSide = 2;

struct LimitWarningBoxes {
  platform::Hwnd buyBox = 0;   // 0 once destroyed
  platform::Hwnd sellBox = 0;
  int32_t buySilenced = 0;     // set from the check box when OK is pressed
  int32_t sellSilenced = 0;
};

LimitWarningBoxes& LimitWarnings();
void ResetLimitWarnings();

extern const platform::DialogTemplate WARNING;
extern const platform::DialogTemplate WARNINGSELL;

// Create the box hidden, owned by the main window, and keep its handle.
platform::Hwnd CreateBuyLimitWarningBox(platform::Hwnd mainWindow);
platform::Hwnd CreateSellLimitWarningBox(platform::Hwnd mainWindow);

// Sends the box of `side` its text the way UpdateLimitCaptions does.
void SendLimitWarning(platform::WParam side, const char* text);
