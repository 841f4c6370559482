/*
 * Holds the launcher's one state object, built on first use, and resolves the launcher's paths
 * against it. A folder set in the state wins over InstallationFolder().
 */
#include "launcher/launcher_state.h"

#include "platform/files/install_path.h"

namespace launcher {

const MasterRow* RowOfKind(int kind) {
  for (const MasterRow& row : kMasterRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

LauncherState& Launcher() {
  static LauncherState state;
  return state;
}

void ResetLauncher() {
  LauncherState& s = Launcher();
  LauncherHooks hooks = std::move(s.hooks);
  if (s.log.is_open()) s.log.close();
  // Rebuilt in the same storage, so references from Launcher() still reach the state. The hooks
  // are moved out first because the destructor ends them too.
  s.~LauncherState();
  new (&s) LauncherState();
  s.hooks = std::move(hooks);
}

std::filesystem::path InstallPath(std::string_view relative) {
  const LauncherState& s = Launcher();
  const std::filesystem::path folder = s.installFolder.empty() ? platform::InstallationFolder() : s.installFolder;
  return platform::ResolveInstallPath(relative, platform::PathOrigin::kSystem, folder).path;
}

std::string UserSettingsFile() { return InstallPath(".\\Profile\\KDP.ini").string(); }
std::string SiteSettingsFile() { return InstallPath(".\\Narv.ini").string(); }

}  // namespace launcher
