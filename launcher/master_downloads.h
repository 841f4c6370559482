// The master downloads of a run: one dispatcher (`DownloadByMode`) for the
// master lists, the workstation version files and the information files;
// the download lists filtered against "Master files" ("narvfile.dat") and
// worked through; the remote menus; the newest dated exchange masters; and
// each kind's run with its schedule.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/masterfiles/master_formats.h"

namespace launcher {

// 1 success, 0 failure. `local` starts with "\".
int DownloadByMode(int mode, const std::string& remote, const std::string& local, int entryIndex, int kind);
// Writes the lines of the list whose file in "Master files" is missing or of
// another size to newrels\narvfile.dat.
void FilterDownloadList(const std::filesystem::path& list);
// Fetches the files of newrels\narvfile.dat and puts them in place. False
// when a fetched file could not be placed, a temporary file could not be made
// (the rest of the list is left) or a full master failed (likewise); a file
// the host lacks is skipped.
bool GetNarvFiles(const std::filesystem::path& list, int kind);
// Loads a menu file into the next of the 20 menus.
void DisplayMenu(const std::filesystem::path& file);
// Kind 2 scrip, 3 detail: the newest dated master's path, or the folder
// alone (after one box) when there is none.
std::filesystem::path FindNewestExchangeMaster(int kind);
std::optional<masterfiles::MasterTrailerInfo> GetYEMRAVerAndRelNo();
std::optional<masterfiles::MasterTrailerInfo> GetSCRIPDETYEMRAVerAndRelNo();

// The incremental updates of the launcher (entry index of the last menu
// names the date file). 1 done, 0 failed.
int DownloadIncrScripMaster(int entryIndex, const std::string& remote);
int DownloadIncrDetailMaster(int entryIndex, const std::string& remote);
int DownloadIncrSeriesMaster(int entryIndex, const std::string& remote);

// Whether a kind is due in this run (the kinds table and the schedules).
bool IsKindDue(int kind);
// The schedule rule of the basket and SPR kinds: combo index and days since.
bool ScheduleDue(int schedule, int days);
// One kind's run: status, list, date, box on failure. True when it succeeded.
bool RunMasterKind(int kind);

// A member file: fetched through newrels and placed unexpanded; a program
// file needs its signature (CopyExpandFile, launcher_link.h).
bool FetchMemberFile(int mode, const std::string& remote, const std::filesystem::path& destination);

}  // namespace launcher
