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
#include "platform/window/dialog_template.h"

inline constexpr int kAllIndexList = 302;

extern const platform::DialogTemplate ALLINDEXWIN;

// The change in whole points between a value and its reference, both in
// hundredths: 50 hundredths or more round up.
int32_t IndexChangePoints(int32_t value, int32_t reference);

// What a strip line of row r shows; empty texts and no arrow for a value of 0.
struct IndexStripLine {
  std::string name;    // " %s" followed by 27 blanks
  std::string value;   // "%5ld.%02d "
  std::string change;  // " %ld" followed by 11 blanks
  int arrow = 0;       // +1 MORVALUP, -1 MORVALDOWN, 0 none
};
IndexStripLine AllIndexStripLine(int32_t row);

platform::Hwnd CreateAllIndexWindow(platform::Hwnd mainWindow);
intptr_t AllIndexDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// 3026: shows the strip and lists rows 1 to count-1, the first selected.
void ShowAllIndexWindow();
// Repaints the strip's list (with erase).
void RepaintAllIndexStrip();
// The lines the strip lists, "name|value|arrow|change" each.
std::vector<std::string> AllIndexStripTexts();
