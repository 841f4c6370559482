// The caution box of a capital utilisation band (CAPITAL708090,
// "Caution!!", position "CapitalAdequacy"): the alert text and "&Do not show
// this message again.".
#pragma once

#include <string>

#include "platform/window/dialog_template.h"

inline constexpr int kCautionDoNotShowBox = 1981;
inline constexpr int kCautionOkButton = 1982;
inline constexpr int kCautionText = 1983;

extern const platform::DialogTemplate CAPITAL708090;

// Runs the modal box without an owner; true when the box was closed with "Do not show" ticked.
bool RunCapitalCautionBox(const std::string& caption, const std::string& text);
