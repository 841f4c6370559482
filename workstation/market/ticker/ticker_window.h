// The ticker strip TICKERWIN: a one-line child window docked at the bottom
// left of the main window, showing one line of its store every 10 seconds
// (main-window timer 803) in an owner-drawn, sorted drop-down list (control
// 300) whose items carry only an entry index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/market/ticker/ticker_store.h"

inline constexpr int kTickerListId = 300;
inline constexpr int kTickerItemHeight = 20;
inline constexpr uintptr_t kTickerTimerId = 803;

extern const platform::DialogTemplate TICKERWIN;

struct TickerState {
  TickerStore store;
  platform::Hwnd window = 0;
  platform::Hwnd mainWindow = 0;
  TickerMessageBlock block{};  // the block PostTickerMessage fills and hands over
};

TickerState& Ticker();
void ResetTicker();

// Creates TickerWin as a child of the main window, docked at its bottom left, shown.
platform::Hwnd CreateTickerWindow(platform::Hwnd mainWindow);
intptr_t TickerDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// Main-window message 1172: wParam the address of a TickerMessageBlock (the
// sender's; copied at once), lParam the message type. 1.
platform::LResult AddTickerMessage(platform::WParam wParam, platform::LParam lParam);
// Main-window timer 803: shows the next line; its first showing beeps.
void TickerTimerProc(platform::Hwnd hwnd, uint32_t message, uintptr_t timerId, uint32_t time);
// The line of a square-off order, as a plain ticker text.
void PostSquareOffOrderAlert(char side, uint8_t hour, uint8_t minute, uint8_t second, int32_t quantity, int32_t ratePaise,
                             int32_t scripCode, std::string_view windowName, std::string_view status,
                             std::string_view clientId);
// The text PostSquareOffOrderAlert hands on.
std::string FormatSquareOffLine(char side, uint8_t hour, uint8_t minute, uint8_t second, int32_t quantity,
                                int32_t ratePaise, int32_t scripCode, std::string_view status,
                                std::string_view clientId);
