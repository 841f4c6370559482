// The trades ticker strip (template TRDTIC): a one-line window docked at the
// bottom left of the main window, directly above the ticker window; hidden
// until the first trade's ticker line, then the newest line in the right half
// and the one before it in the left half, each in its side's colour.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/message.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog_template.h"
#include "workstation/trades/window/trades_list.h"

inline constexpr int kTradeTickerList = 166;

extern const platform::DialogTemplate TRDTIC;

// Where the strip was placed: its left and top in the main window's client
// coordinates, the ticker window's width and the strip's height.
struct TradeTickerPlacementRecord {
  int32_t left = 0, top = 0, tickerWidth = 0, height = 0;
};
TradeTickerPlacementRecord& TradeTickerPlacement();

struct TradeTickerStripState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  const ProfileMasterState* profiles = nullptr;  // the colour table; defaults while none
  // The texts drawn since the last refresh, newest first, for readers off the window thread.
  std::mutex shownMutex;
  std::vector<std::string> shownTexts;
};
TradeTickerStripState& TradeTickerStrip();
void ResetTradeTickerStrip();

// Creates the strip above `tickerWindow` (hidden) and fills the placement.
platform::Hwnd CreateTradeTickerWindow(platform::Hwnd mainWindow, platform::Hwnd tickerWindow);
intptr_t TradeTickerDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// After a new ticker line (the booking has raised TradeTickerShownCount): shown and redrawn.
void RefreshTradeTickerStrip();
// What the strip shows now, newest line first; safe on any thread (the inspection dump reads it).
std::vector<std::string> TradeTickerShownTexts();

// What the item shows: the lines drawn, right half first.
struct TickerStripLine {
  std::string text;
  platform::ColorRef colour;
  platform::Rect rect;
};
std::vector<TickerStripLine> TradeTickerLines(const platform::Rect& item, const TradesColours& colours);
// Draws the strip's item; 1, or 0 without drawing while no line is shown.
int DrawTradeTickerItem(const platform::DrawItemStruct& item, int margin);
