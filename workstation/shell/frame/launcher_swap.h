// The delivered launcher swapped in at log-off: "Sub Systems\KDP LauncherNew"
// replaces "Sub Systems\KDP Launcher" only when its signature ("KDP
// LauncherNew.SIG" beside it, placed there by the launcher that fetched it)
// checks against the installation's release key: it is placed through the
// same verifier the launcher and yemra place their programs by, its bytes as
// they are (the launcher expanded them once). An unverified file stays where
// it is.
#pragma once

#include <filesystem>
#include <string>

enum class LauncherSwap {
  kNone,        // no new launcher waits
  kReplaced,    // the new launcher is in place, executable
  kUnverified,  // its signature is missing or wrong: nothing replaced
  kFailed,      // verified, but the files could not be moved
};

LauncherSwap ReplaceDeliveredLauncher(const std::filesystem::path& installFolder, std::string* detail = nullptr);
