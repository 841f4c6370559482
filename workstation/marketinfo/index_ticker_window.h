// The index ticker IndexWin: a one-line strip at the main window's lower
// right corner showing the flagship index (row 0 of the index table): its
// name, its latest value from the kept index block and, once the trend has
// started, an arrow and the change in whole points against the trend's
// reference. A double click on its list 301, once the broadcast link has
// started, opens the flagship index trend. Visible from start-up, never
// hidden; the list is disabled until the link starts.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/marketinfo/index_strip_line.h"

inline constexpr int kIndexTickerList = 301;

extern const platform::DialogTemplate IndexWin;

struct IndexTickerState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  bool MarketLinkStarted = false;  // the broadcast link runs: double clicks count
  // Creates the INDEX window when it does not exist (the double click's first step).
  NamedHook<void()> createIndexWindow{"IndexTickerState::createIndexWindow"};
};

IndexTickerState& IndexTicker();
void ResetIndexTicker();

// Creates the ticker visible and places it at the main window's lower right corner.
platform::Hwnd CreateIndexTickerWindow(platform::Hwnd mainWindow);
intptr_t IndexTickerDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// Enables list 301 and marks the link started (or neither).
void EnableIndexTicker(bool enable);
// Empties list 301 and adds its one item again (item data 0), which repaints it.
void RefreshIndexTickerList();
// The ticker's line: row 0's display name, the flagship value, and the arrow
// and change against the trend's reference once the trend has started.
IndexStripLine IndexTickerLine();
// The flagship's line in yellow on black, its change up to x = 325.
void DrawIndexTickerItem(const platform::DrawItemStruct& item, int margin);
// The line as a dump shows it ("name|value|arrow|change").
std::string IndexTickerText();
