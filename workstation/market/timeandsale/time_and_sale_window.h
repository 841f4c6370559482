// The time and sale window TNSALES ("Time & Sale (Right Click)"): two scrip
// lists (8089 left, 8092 right) and the trade list 8086 of the current scrip,
// refreshed by timer 1234 at the frequency checked in its system menu.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"

inline constexpr int kTnsLeftList = 8089;
inline constexpr int kTnsRightList = 8092;
inline constexpr int kTnsTradeList = 8086;
inline constexpr uintptr_t kTnsTimerId = 1234;
inline constexpr uint32_t kTnsHigh = 8093, kTnsMedium = 8094, kTnsLow = 8095;
inline constexpr uint32_t kTnsSecondsFirst = 9029, kTnsHoursFirst = 9030;
inline constexpr uint32_t kTnsAbout = 9035, kTnsInsert = 9036, kTnsDelete = 9037, kTnsFont = 9034;
inline constexpr uint32_t kTnsColoursChanged = 2195;

extern const platform::DialogTemplate TNSALES;

struct TimeAndSaleWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd mainWindow = 0;
  int focus = 65535;      // 0 left list, 1 right list, 65535 trade list
  int timeFormat = 0;     // 0 SS:MM:HH, 1 HH:MM:SS
  uint32_t frequency = kTnsMedium;
  platform::LogFont font{};
  bool fontSet = false;
  platform::HFont fontHandle = 0;
  std::string typeAhead;
  // The colour row of the time and sale (scrip lists' background, up, down,
  // trade list background, up-tick, down-tick).
  platform::ColorRef colours[6] = {0xFFFFFF, 0x008000, 0x000080, 0xFFFFFF, 0x008000, 0x000080};
  // The Profile folder ("TNSScripFile", "TNSFontFile").
  std::string profileFolder;
  // The workstation around it: the market session (colours only in the
  // continuous session 3), toolbar button 8085 unchecked on close, and the
  // colour row reloaded on message 2195.
  NamedHook<int32_t()> sessionState{"TimeAndSaleWindowState::sessionState"};
  NamedHook<void()> uncheckToolbar{"TimeAndSaleWindowState::uncheckToolbar"};
  NamedHook<void()> loadColours{"TimeAndSaleWindowState::loadColours"};
};

TimeAndSaleWindowState& TimeAndSaleWindow();

platform::Hwnd CreateTimeAndSaleWindow(platform::Hwnd mainWindow);
intptr_t TimeAndSaleDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// The timer period of the checked frequency: 250, 500 or 1000 ms.
uint32_t TimeAndSaleTimerPeriod();
// Timer 1234: the new trades of the current scrip into the trade list.
void AppendNewTimeAndSaleTrades();
void FillTimeAndSaleTradeList();
// The text of a trade list cell (column 0 LTP, 1 LTQ, 2 time).
std::string TimeAndSaleCellText(int32_t scripIndex, int ringIndex, int column);
// "TNSFontFile" record with its face name bounded; false when absent or short.
bool ReadTimeAndSaleFont(const std::string& path, platform::LogFont& font);
