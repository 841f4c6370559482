// The launcher's settings: [Login Settings] and [Download Settings] of the
// per-user settings file ".\Profile\KDP.ini", read into the dialog at start,
// read back from it before a run and written after the run; and the days
// since each master kind was last fetched, on the exchange's calendar.
//
// The password never goes into the settings file: PASSWORD is written empty
// and the password travels to kdp in the one-time token of
// ipc/logon_handover.h (written by the sequence just before kdp starts).
#pragma once

#include <string>
#include <string_view>

#include "platform/window/types.h"

namespace launcher {

inline constexpr std::string_view kNeverDownloaded = "01/01/1900";

// Fills the dialog from the settings and keeps the current version, the
// seven dates and the two ids in the run state.
void ReadLauncherSettings(platform::Hwnd dialog);
// Trims the held ids' leading white space and reads the boxes and combos.
void ReadDialogChoices(platform::Hwnd dialog);
// After the run, before the workstation starts (command 1041 or 1042).
void WriteLoginSettings(int command);
// Whole days from the kind's last download to today, or -1 when the date
// cannot be taken (empty, before 1970, not a date). A future date is negative.
int DaysSinceDownload(int kind);
// The same for a date text, against today's exchange date (tests).
int DaysSinceDate(std::string_view date);
// Today's exchange date as "%02d/%02d/%04d".
std::string TodayText();
// Version texts: with the point before the last two digits (the version
// list), and with the point at length / 2 (static 1036).
std::string VersionListText(int version);
std::string CurrentVersionText(std::string_view digits);
// Sets a [Login Settings] key of the per-user settings file.
void WriteLoginKey(const char* key, const char* value);

}  // namespace launcher
