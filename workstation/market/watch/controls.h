// The market watch window's small controls: the owner-drawn profile buttons
// MW # 1..3, the tool tips of its buttons and combos, and its trimmed system
// menu.
#pragma once

#include <string_view>

#include "platform/window/controls/common.h"
#include "platform/window/types.h"

inline constexpr int kProfileButtonCaptionLength = 13;

// One profile button (8037, 8038, 8039); the one of the profile showing looks pressed.
void DrawProfileButton(const platform::DrawItemStruct* item);
// A profile button's face: sunken in `pressedFill` when pressed, else raised
// in grey; the caption (at most 13 characters) centred; the focus rectangle.
void PaintProfileButton(const platform::DrawItemStruct* item, bool pressed, platform::ColorRef pressedFill);

// The tip text of a control id ("" for a control without one).
std::string_view TouchlineTooltipText(int controlId);
// A topmost tool tip on the control, its text by the control's id; the tip window.
platform::Hwnd AddTouchlineTooltip(platform::Hwnd control);

// Restore, Minimize, Maximize and the separator before Close removed.
void TrimTouchlineSystemMenu(platform::Hwnd window);
