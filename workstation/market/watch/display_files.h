// The market watch's files of the PROFILE folder: the list font
// ("TFont1.kdp", one 60-byte font record), the names of the three profiles
// ("TProfile1.kdp", three 40-byte fields) and the order the trader dragged
// the columns into ("Column.rsp", one line of "%d|" entries). Every file is
// optional; a missing or unusable one leaves the defaults.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/gdi.h"
#include "platform/window/types.h"

inline constexpr const char* kTouchlineFontFile = "TFont1.kdp";
inline constexpr const char* kProfileNamesFile = "TProfile1.kdp";
inline constexpr const char* kColumnOrderFile = "Column.rsp";
inline constexpr int kProfileNameField = 40;
inline constexpr int kProfileNameLength = 12;

struct TouchlineDisplayState {
  platform::LogFont choosing;  // the font dialog starts from it
  platform::LogFont inUse;
  platform::HFont font = 0;
  std::vector<int> columnOrder;  // list column shown at each position
  std::array<std::string, 3> buttonCaptions{"MW # 1", "MW # 2", "MW # 3"};
};
TouchlineDisplayState& TouchlineDisplay();
void ResetTouchlineDisplay();

// The list font from "TFont1.kdp", else the system font; given to the list.
void ReadTouchlineFont(platform::Hwnd window);
// Button captions and profile names (first 12 characters) from "TProfile1.kdp".
void ReadProfileNames(platform::Hwnd window);

// "TProfile1.kdp" from three names, each NUL padded to 40 bytes (a longer
// name cut to 39); false, logged, when it cannot be written whole.
bool SaveProfileNames(const std::array<std::string, 3>& names);
// The 120 bytes of that file.
std::string ProfileNamesBytes(const std::array<std::string, 3>& names);

// The system font dialog from the font being chosen; 1 on OK, 0 cancelled.
int ChooseTouchlineFont();
// The font in use given to the list, and the rows shown again in it.
void ApplyTouchlineFont();
// "TFont1.kdp" rewritten with the font in use.
void SaveTouchlineFont();
// The "&Font" button: choose, then apply and save on OK.
void OnTouchlineFontButton();

// "Column.rsp" from the column-order array (skipped when the file is absent
// and the column profile page asked for no order file).
void SaveColumnOrder();
// 1 when "Column.rsp" was read into the column-order array and is a
// permutation of the list's column positions, else 0 (the array untouched).
int ReadColumnOrder();
// The list's column order read and saved (the window's hide and destroy).
void StoreTouchlineColumnOrder();
// ReadColumnOrder, then the order set on the list; true when set.
bool RestoreTouchlineColumnOrder();
