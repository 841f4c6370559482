// The market watch window TOUCHLINE ("Touchline -- KDP"): created hidden at
// start-up with the touchline and scrip-detail tables, shown and hidden by
// the main window's message 1165; its rows are the active profile's scrip
// list (ProfileMasterState::scripLists) and its columns the saved column ids.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

extern const platform::DialogTemplate TOUCHLINE;

inline constexpr int kTouchlineList = 8036;
inline constexpr uint32_t kTouchlineClearBestRates = 1145;
inline constexpr uint32_t kTouchlineRebuild = 1167;
inline constexpr uint32_t kTouchlineRefill = 1207;
inline constexpr uint32_t kTouchlineColoursChanged = 1979;

// Makes the market tables (touchline, previous values, movers, scrip detail)
// for the scrip master, then the window, hidden, owned by `mainWindow`.
platform::Hwnd CreateTouchlineWindow(platform::Hwnd mainWindow);

intptr_t TouchlineDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// The caption of the shown profile: "Advance Touchline -- MW # 1 (Count :10)".
std::string TouchlineProfileCaption();

// Message 1207's refill: the active list's rows (a -1 slot skipped), the
// underlying marks, the caption.
void RefillTouchlineRows();

// "MARKET REPORT FRQUENCY" of the user file, repaired and written back; the
// period in seconds.
int32_t ReadMarketReportPeriod();

// The repaint period of timer 9401 from "MARKET UPDATE FREQUENCY".
uint32_t ReadMarketUpdateFrequency();
