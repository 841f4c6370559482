// "Trader Limits - Load File Errors" (LOADFILEDLG): the lines a limits file
// load refused, with the totals, made by the details window before each load.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/dialog_template.h"

inline constexpr int kLoadErrorsList = 2540, kLoadErrorsTotal = 2541, kLoadErrorsCount = 2542;
inline constexpr int kLoadErrorsWarnings = 2543, kLoadErrorsSave = 2544;

// The trader limits form of the LOADFILEDLG template (the member limits keep
// their own).
extern const platform::DialogTemplate TRADER_LOADFILEDLG;

// Makes the box (hidden, list empty); `onClose` runs when it closes ("&OK",
// the system close or Esc) and re-enables the owner's commands.
platform::Hwnd CreateLoadFileErrorsBox(platform::Hwnd owner, std::function<void()> onClose);
platform::Hwnd LoadFileErrorsBox();
// Appends a refused line and shows the box.
void AddLoadFileError(const std::string& text);
// Closes the box as "&OK" does.
void CloseLoadFileErrorsBox();
void SetLoadFileTotals(int records, int errors, int warnings);
