/*
 * Installs the answers to a missing or empty settings file, the enabling of the lock command and
 * the password change box. For a missing file the user is asked first; on Yes the file is made and
 * the settings window runs before the INI library gets its answer. The wiring only stores
 * functions, so the main window need not exist yet when it runs.
 */
#include "workstation/shell/program/wire_session.h"

#include <fstream>
#include <system_error>

#include "platform/files/install_path.h"
#include "workstation/admin/settings/configuration_settings_window.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/logon/password_change_box.h"
#include "workstation/shell/session/session_state.h"

namespace {

// The frame's folder may still be empty when a settings file is first asked for; the platform's
// installation folder then takes its place.
std::filesystem::path WorkingFolder() {
  const std::filesystem::path& folder = Frame().installFolder;
  return folder.empty() ? platform::InstallationFolder() : folder;
}

// What Yes asks for: the file is made (empty) where the library looks for it,
// then the configuration settings window runs modally to fill every setting.
bool MakeMissingFile(const char* path) {
  if (!path || !*path) return false;
  // Made where the library looks for it: in the folders as they are spelt on disk.
  const platform::ResolvedPath resolved = platform::ResolveInstallPath(path);
  std::ofstream made;
  // Append mode makes a file that is not there but keeps the content of one that is, which a plain
  // open for writing would empty.
  if (resolved.ok()) made.open(resolved.path, std::ios::app);
  if (!made) {
    FrameLog(std::string("cannot create ") + path + ": its settings take their defaults");
    return false;
  }
  made.close();
  FrameLog("made an empty " + resolved.path.string() + "; the configuration settings window fills it");
  // The settings window must work on the file just made, so its path replaces the siteFile
  // function before the dialog runs. The path is captured by value because the function outlives
  // this call.
  ConfigurationSettingsSeams().siteFile = [file = resolved.path.string()] { return file; };
  RunConfigurationSettingsDialog();
  return true;
}

}  // namespace

void EnableLockCommand(platform::Hwnd mainWindow) {
  // Passing false fetches the window's own copy of the system menu; true would reset it to the
  // default one and lose commands added to it.
  const platform::HMenu menu = platform::GetSystemMenu(mainWindow, false);
  if (menu != 0)
    platform::EnableMenuItem(menu, kLockWorkstationCommand, platform::MF_BYCOMMAND | platform::MF_ENABLED);
}

std::string IniFileMissingText(const std::filesystem::path& workingFolder) {
  return "NARV.ini not present, either copy your old narv.ini in path " + workingFolder.string() +
         " or create new one \nWould you like to create new NARV.ini";
}

IniFileHooks WorkstationIniFileHooks() {
  IniFileHooks hooks;
  hooks.fileMissing = [](const char* path) {
    const int answer = platform::MessageBox(0, IniFileMissingText(WorkingFolder()), "Narv.ini Error",
                                            platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_SYSTEMMODAL);
    // The file is made only after Yes, and the library is told true only when that also succeeded.
    return answer == platform::IDYES && MakeMissingFile(path);
  };
  hooks.emptyFile = [](const char*) {
    platform::MessageBox(Frame().mainWindow, "Error in INI file read operation", "ERROR", platform::MB_OK);
  };
  return hooks;
}

void WirePasswordChangeBox(FrameParts& parts) {
  SetChildWindowCreator("PASSWORDCHANGE", [](platform::Hwnd) {
    // The dialog's handle is taken from the log-on state after the creation call, as the frame's
    // table needs it as the creator's result.
    CreateChangePasswordDialog();
    return Logon().changePasswordBox;
  });
  Logon().hooks.createChangePasswordBox = [] { return CreateChildWindow("PASSWORDCHANGE"); };
  parts.passwordChangeMode = [] { return Logon().passwordChangeMode; };
}

void WireSession(FrameParts& parts, SessionHooks& hooks) {
  hooks.enableLockCommand = [] { EnableLockCommand(Frame().mainWindow); };
  SetIniFileHooks(WorkstationIniFileHooks());
  WirePasswordChangeBox(parts);
}
