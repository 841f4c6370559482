// The clock box: a small black box at the right end of the toolbar that shows
// the exchange time in yellow and advances it every second.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/shell/ui/ui_state.h"

// A popup without caption or controls, Arial 10, 41 x 11 dialog units, hidden.
extern const platform::DialogTemplate TIMEBOX;

inline constexpr uintptr_t kClockTimerId = 800;
inline constexpr uint32_t kClockTimerMs = 1000;
// Messages of the clock box.
inline constexpr uint32_t AM_CLOCK_ADVANCE = 1210;     // advance one second and paint
inline constexpr uint32_t AM_CLOCK_SHOW = 1211;        // show and paint
inline constexpr uint32_t AM_CLOCK_EXCHANGE = 1985;    // paint the last exchange time
inline constexpr platform::ColorRef kClockTextColour = platform::RGB(255, 255, 0);

// Creates the clock box (owner `mainWindow`), places it and brings it to the
// top; 0 when it could not be made.
platform::Hwnd CreateClockBox(platform::Hwnd mainWindow);
// The saved "TIMEBOX" rectangle, or the right end of the toolbar.
void PlaceClockBox();
intptr_t ClockBoxProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// Timer 800's procedure: sends the clock box 1210.
void ClockTimerProc(platform::Hwnd hwnd, uint32_t message, uintptr_t timerId, uint32_t time);

// One second on: seconds, then minutes, then hours; 24:00:00 is 00:00:00.
ClockTime AdvanceClockTime(ClockTime time);
// "%02d:%02d:%02d".
std::string FormatClockTime(int hours, int minutes, int seconds);
// What the exchange-time handling sets (the clock's own time, and the last
// exchange time painted on 1985). Hours at or above 24 are taken modulo 24.
void SetClockTime(int hours, int minutes, int seconds);
void SetLastExchangeTime(int hours, int minutes, int seconds);
