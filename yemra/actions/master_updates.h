// yemra's runs of the shared incremental master update (common/masterfiles):
// the master in the working folder, the work in "newrels", the date file
// named by the current entry's remote name and stored under the local name
// of entry `entryIndex` of the menu shown; its texts in boxes owned by the
// main window.
#pragma once

#include <filesystem>
#include <string>

#include "common/masterfiles/master_formats.h"

namespace yemra {

// True when the master is current or was brought forward.
bool RunMasterUpdate(masterfiles::MasterKind kind, int entryIndex);

// The update, and when it fails the whole master ("SCRIPMAS", "SCRMAS2",
// "SERIES") fetched with progress and expanded into the working folder;
// then the master is recorded in list 1008. False, with `FailureText`,
// when the whole master could not be fetched.
bool UpdateOrFetchMaster(masterfiles::MasterKind kind, int entryIndex);

// The working folder's file of that name, whatever case it has on disk.
std::filesystem::path InWorkingFolder(const std::string& name);

// A box owned by the main window, shown by the window thread.
int ShowBox(const std::string& text, const std::string& caption, uint32_t type);

}  // namespace yemra
