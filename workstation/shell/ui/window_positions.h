// Each window's rectangle kept from one run to the next in the
// window-position file "\Profile\WndPos.ini": section the window's name, key
// `WNDPOSITION`, value "left,top,width,height" ("-5555" when there is none).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/types.h"

inline constexpr std::string_view kWndPositionKey = "WNDPOSITION";
inline constexpr std::string_view kNoWndPosition = "-5555";

// The path of the window-position file below the working folder (the
// installation folder unless given); the file is created empty when missing,
// and the path stays empty when it can be neither opened nor created.
void SetWndPosPath();
void SetWndPosPath(const std::filesystem::path& workingFolder);
const std::string& WndPosPath();

// 1 when the window was placed (or there is no position file), 0 when it has
// no valid entry or the window cannot be read (it keeps its template place).
int RestoreWindowPosition(std::string_view windowName, platform::Hwnd hwnd);
// 1 when written (or there is no position file), 0 when the window's
// rectangle cannot be read or the file cannot be written.
int SaveWindowPosition(std::string_view windowName, platform::Hwnd hwnd);

// A stored value as left, top, width, height; none when it is "-5555", holds
// a character other than blank, "-" and digits, has fewer than four numbers
// or a number still -5555.
std::optional<platform::Rect> ParseWndPosition(std::string_view value);
// The fixed and minimum sizes of some windows applied to a width and height.
void ApplyWindowSizeRules(std::string_view windowName, int& width, int& height);
