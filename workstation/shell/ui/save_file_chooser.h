// The save-file dialog behind every window's "Save" command: the kind names
// the file-type filter, the default extension and the starting folder; the
// chosen full path comes back, or the empty text when nothing is to be saved
// (cancelled, no string for the kind, or a path longer than 255 characters,
// which is refused rather than cut). Writing the file is the caller's business.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/types.h"

struct SaveFileKind {
  int kind;
  uint32_t stringId;
  std::string_view filter;        // name | pattern |
  std::string_view failureText;   // shown when the string cannot be had
  int folder;                     // 0 by mode, 1 the installation folder, 2 none
};

// The kind's row, or none for a kind without one (8, 25, outside 0-33).
const SaveFileKind* FindSaveFileKind(int kind);
// The three characters before the last character of the first filter name.
std::string SaveFileDefaultExtension(std::string_view filter);
// The starting folder of a kind and mode; empty for none.
std::string SaveFileStartFolder(int kind, int mode);
// The load (433) or save (436) dialog of filter `filter`, from the User
// folder: the chosen path, or empty after the dialog's error handling when it
// was cancelled or failed.
std::string ChooseUserFolderFile(platform::Hwnd owner, int command, int filter);
// Kind 33's proposed name "RM_ddmmyy_hhmmss".
std::string RiskMonitorSaveName(int day, int month, int year, int hour, int minute, int second);

// Start-up: the folder texts of modes 1 "Export", 2 "User" and 3 "Profile"
// are built under the installation folder (in the spelling the disk has)
// and the folders made when missing.
void SetSaveFileInstallFolder(const std::filesystem::path& folder);
// Kind 33's trading date (day, month, four-digit year).
void SetSaveFileTradingDate(int day, int month, int year);

inline constexpr size_t kSaveFilePathMax = 255;

// `path` is emptied first and receives the chosen full path (at most 255 characters).
void ChooseSaveFile(platform::Hwnd owner, int kind, std::string& path, int mode);
