// The risk monitor's flags file "PROFILE\BGT<member>" (sections COUNTS,
// TRADER, GROUP, BRANCH) and its section "RM Settings" of the per-trader
// settings file "PROFILE\KDPPRO<member><trader>.ini".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"

struct RiskFileSettings {
  NamedHook<std::string()> flagsFile{"RiskFileSettings::flagsFile"};     // "<install>/PROFILE/BGT%04d"
  NamedHook<std::string()> settingsFile{"RiskFileSettings::settingsFile"};  // "<install>/PROFILE/KDPPRO%04d%03d.ini"
};
RiskFileSettings& RiskFiles();

// The names of the two files of a member and trader below an installation folder.
std::string RiskFlagsFileName(const std::string& installFolder, int32_t memberId);
std::string RiskSettingsFileName(const std::string& installFolder, int32_t memberId, int32_t traderId);

// The text of the flags file for the rows as they stand; names that cannot be
// an INI key are left out and named in `refused` (one per line).
std::string RiskFlagsText(std::string* refused = nullptr);

// 1 when read, 0 when the file is missing (no flag changes). Flags outside
// 0..2 read as 0; without a COUNTS section nothing is loaded.
int LoadRiskMonitorFlags();
// 1 when written, 0 after "%s\nFile Open Failed".
int SaveRiskMonitorFlags();
// RiskPercentDD, PLPercentDD and FlagOnTop of the window's state.
void SaveRiskMonitorSettings();
// Reads the three keys into the window's state (a value out of range reads as 0).
void LoadRiskMonitorSettings();
// Settings, flags, the level tables freed, timer 1 stopped.
void CloseRiskMonitorData();

// The close-down's timer stop and the boxes of this file (the window sets them).
struct RiskFlagsServices {
  NamedHook<void()> stopTimer{"RiskFlagsServices::stopTimer"};
  NamedHook<void(std::string_view text, std::string_view caption)> showBox{"RiskFlagsServices::showBox"};
};
RiskFlagsServices& RiskFlagsHooks();
