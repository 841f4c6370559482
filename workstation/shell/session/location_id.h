// The terminal's location id: 16 decimal digits kept in the user file
// ("PROFILE\KDP.INI", section "Login Settings", key "LOCID%04d%03d"), typed
// into the modal LOCATIONID box when the stored value is unusable. Kept as
// text so its leading zeros survive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kLocationIdEdit = 9517;
inline constexpr int kLocationIdOk = 375;
inline constexpr int kLocationIdClose = 9518;

const platform::DialogTemplate& LocationIdTemplate();
intptr_t LocationIdDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// "LOCID%04d%03d".
std::string LocationIdKey(int32_t memberId, int32_t traderId);
// Exactly 16 decimal digits, not "0".
bool IsUsableLocationId(std::string_view text);
// The value as 16 digits with leading zeros.
std::string FormatLocationId(int64_t id);
// Reads / writes the key for the held member and trader ids; the user file
// is "PROFILE\KDP.INI" of the installation folder.
std::string ReadStoredLocationId();
bool WriteStoredLocationId(std::string_view digits);
// Runs the box modally (through the session's box runner); 0 an id was taken, 1 closed.
intptr_t RunLocationIdBox(platform::Hwnd owner);
