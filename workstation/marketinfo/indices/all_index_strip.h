// The all-indices strip ALLINDEXWIN: one line at a time of the index table's
// rows 1 to count-1 (the flagship, row 0, is the ticker's): name, current
// value, an arrow and the change in whole points against the row's close.
// Hidden until the start-of-day downloads end (3026), shown from then on.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/message.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog_template.h"
#include "workstation/marketinfo/index_strip_line.h"

inline constexpr int kAllIndexList = 302;

extern const platform::DialogTemplate ALLINDEXWIN;

// What the strip line of row r shows: its current value against its close.
IndexStripLine AllIndexStripLine(int32_t row);

// Row r's line (item data r) in green on black, its change up to x = 261.
void DrawAllIndexItem(const platform::DrawItemStruct& item, int margin);

// Creates the strip, places it right above the index ticker and hides it.
platform::Hwnd CreateAllIndexWindow(platform::Hwnd mainWindow);
intptr_t AllIndexDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// 3026: shows the strip and lists rows 1 to count-1, the first selected.
void ShowAllIndexWindow();
// Repaints the strip's list (with erase).
void RepaintAllIndexStrip();
// The lines the strip lists, "name|value|arrow|change" each.
std::vector<std::string> AllIndexStripTexts();
