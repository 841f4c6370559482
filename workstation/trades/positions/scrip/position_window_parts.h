// What the two scrip-wise position windows do alike: the message box and
// save-file defaults, the column set-up, the on-demand cell text, Escape
// (focus to the next visible window, then hide) and a checked save.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "workstation/trades/positions/scrip/position_cells.h"

using PositionBox = std::function<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)>;
PositionBox PlatformPositionBox();
// The save-file dialog of a kind, starting in the "User" folder; empty when cancelled.
std::string ChoosePositionSaveFile(platform::Hwnd owner, int kind);

// Grid lines, full-row selection, header drag and drop, then the columns; false when one could not be inserted.
bool SetUpPositionList(platform::Hwnd list, const PositionColumn* columns, int count);
// LVN_GETDISPINFO: the text of (item data, column) copied into the item, cut to its room.
void AnswerCellText(platform::LParam lParam, const std::function<std::string(int32_t row, int column)>& text);
// Escape on a visible window: the focus to the next visible window below it, then `hide`.
void FocusNextAndHide(platform::Hwnd dialog, const std::function<void()>& hide);
// Writes the whole file (replacing it only when every step succeeded) with the wait cursor, then
// "Net Position saved in file : <path>", or "<openFailure><path>" when it could not be written.
void SavePositionFile(platform::Hwnd dialog, const PositionBox& box, const std::string& path, const std::string& bytes,
                      std::string_view openFailure);
