// The message of the day: a text in section "MOTD" of the file "MOTD" of the
// profile folder, shown in a small modal box after log-on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kMessageOfTheDayText = 9122;
inline constexpr int kMessageOfTheDayOk = 9123;
inline constexpr size_t kMessageOfTheDayMax = 999;

extern const platform::DialogTemplate MSGOFTHEDAY;

// Kind 0 reads key "OEMessage", kind 1 "LOGONMessage"; a non-empty text is
// shown over the main window (kind 1 then brings the clock box to the top).
// Nothing is shown when the file is missing or the text empty.
void ShowMessageOfTheDay(int kind);
// The text that would be shown (empty when none), read from the installation
// folder or the one given.
std::string ReadMessageOfTheDay(int kind);
std::string ReadMessageOfTheDay(int kind, const std::filesystem::path& installationFolder);
intptr_t MessageOfTheDayDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
