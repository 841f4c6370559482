// LOADFILEDLG: the lines a limits file load refused, with the totals, made
// by the loading window before each load. One box serves the trader limits
// ("Trader Limits - Load File Errors") and the scrip-wise batch ("LOAD
// FILE"): each brings its form (template and control ids).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"

inline constexpr int kLoadErrorsList = 2540, kLoadErrorsTotal = 2541, kLoadErrorsCount = 2542;
inline constexpr int kLoadErrorsWarnings = 2543, kLoadErrorsSave = 2544;

// The trader limits form of the LOADFILEDLG template (the member limits keep
// their own).
extern const platform::DialogTemplate TRADER_LOADFILEDLG;

// A form of the box: its template and the ids of its error list, its three
// totals, its "Save" button (0: the button does nothing) and its "&OK".
struct LoadFileErrorsForm {
  const platform::DialogTemplate* dialog = nullptr;
  int list = 0, total = 0, errors = 0, warnings = 0, save = 0;
  int ok = 1;  // the "&OK" button (IDOK unless the form has its own)
  // The path "Save" writes to (empty: nothing is saved); unset, a text file of
  // the user's choice.
  std::function<std::string(platform::Hwnd box)> chooseSavePath{};
  // The window's own procedure (unset: LoadFileErrorsDlgProc); what it does
  // not handle it hands to LoadFileErrorsDlgProc.
  platform::DlgProc procedure = nullptr;
};
extern const LoadFileErrorsForm kTraderLoadFileErrorsForm;

// Makes the box (hidden, list empty); `onClose` runs when it closes ("&OK",
// the system close or Esc) and re-enables the owner's commands.
platform::Hwnd CreateLoadFileErrorsBox(platform::Hwnd owner, std::function<void()> onClose,
                                       const LoadFileErrorsForm& form = kTraderLoadFileErrorsForm);
platform::Hwnd LoadFileErrorsBox();
// The box's procedure: "&OK", the system close and Esc close it, "Save"
// writes the list, mouse activation brings it to the top.
intptr_t LoadFileErrorsDlgProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// Appends a refused line and shows the box.
void AddLoadFileError(const std::string& text);
// Closes the box as "&OK" does.
void CloseLoadFileErrorsBox();
void SetLoadFileTotals(int records, int errors, int warnings);
