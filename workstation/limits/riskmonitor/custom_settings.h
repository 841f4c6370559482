// "Custom Settings for Risk Monitor" (CUSTOMSETTINGS): the three colour
// thresholds of the risk monitor's cells, kept as keys Cust.Threshold 1-3 of
// section "RM Settings" ("80", "90", "100" by default).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

inline constexpr int kThresholdEdits[3] = {9326, 9328, 9329};
inline constexpr int kSwatchEdits[3] = {9333, 9324, 9325};
inline constexpr int kModifyButton = 9321;
inline constexpr int kCloseButton = 9322;
inline constexpr std::string_view kCustomSettingsPositionName = "RMCUSTSETTING";

enum class ThresholdText { kValid, kBlank, kIllegal };
// Blank at both ends removed first.
ThresholdText CheckThresholdText(std::string_view text, std::string* trimmed = nullptr);

struct ThresholdCheck {
  bool valid = true;
  int fault = -1;        // 0..2: the edit at fault
  std::string message;   // caption "Error", exclamation icon
  bool beep = false;
  std::array<std::string, 3> texts;  // the validated texts
};
// "&Apply"'s validation, stopping at the first fault.
ThresholdCheck ValidateCustomThresholds(const std::array<std::string, 3>& typed);

struct CustomThresholds {
  std::array<std::string, 3> savedTexts;
  std::array<int32_t, 3> values = {80, 90, 100};
};
// Reads the keys, replaces blank, illegal or disordered ones by the defaults,
// writes them back and hands the numbers to the risk monitor's colouring.
CustomThresholds LoadCustomThresholds();

extern const platform::DialogTemplate CUSTOMSETTINGS;
platform::Hwnd CreateCustomSettingsWindow(platform::Hwnd owner);
platform::Hwnd CustomSettingsWindow();
// Leaves editing as "&Cancel" does.
void ResetCustomSettingsView();
intptr_t CustomSettingsProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
