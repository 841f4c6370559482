// The index ticker INDEXWIN as it stands until the index windows are built:
// a small window whose list 301 shows the flagship index and whose double
// click opens the index trend (IndexWindowOpenTrend). It shows and hides on
// AM_SHOW_HIDE and hides on close, as every stand-in does.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kIndexTickerList = 301;

extern const platform::DialogTemplate INDEXWIN;

platform::Hwnd CreateIndexTickerWindow(platform::Hwnd mainWindow);
intptr_t IndexTickerDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// Empties list 301 and adds its one item again (item data 0).
void RefreshIndexTickerList();
// The item's text: "MORVAL  value" of the kept index block.
std::string IndexTickerText();
