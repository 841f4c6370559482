// Start-up routines of the main window: the copies of the site file kept
// before it is rewritten, the alerts information put in scrip master order,
// the client type names, the busy request slot test and the repaint table.
// (The window-position file's path is set in window_positions.h.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

struct ScripMasterState;
struct ProfileMasterState;

// Copy the site file, line by line, to "NARV.OLD" / "Mnarv.ini" of the working
// folder; nothing happens when it cannot be opened.
void BackupSiteConfig();
void BackupSiteConfigForMulticast();
// Either copy from a named site file into a named copy (the two above use this).
bool CopySiteConfig(const std::filesystem::path& siteFile, const std::filesystem::path& copy);

// The alerts information store in scrip master order, a new row (alerts 0,
// counters 15) for every scrip the profile lacks; 1, or 0 when it failed.
int RealignAlertsInfo(const ScripMasterState& scrips, ProfileMasterState& profiles);
// Binary search of the store by scrip id; the row or -1.
int FindAlertsInfoById(const ProfileMasterState& profiles, std::string_view scripId);

// The client type table is a constant (workstation/market/client_types.h):
// there is nothing to fill; kept so the creation reads in its order.
void FillClientTypeTable();

// 1 when any request slot is busy ('B'), each read under request_semaphore.
int IsRequestPending();

// Every repaint table entry to scrip 0, window closed, mark '0'.
void ResetRepaintTable();
