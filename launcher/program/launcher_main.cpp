// KDP Launcher: the program a trader starts first. Its working folder is the
// installation folder; it fetches what the server offers, writes the log-on
// settings, starts kdp and ends.
#include <filesystem>
#include <string>

#include "common/exchange_clock.h"
#include "common/hookreport/hook_report.h"
#include "launcher/launcher_dialog.h"
#include "launcher/launcher_link.h"
#include "launcher/launcher_state.h"
#include "platform/files/install_path.h"
#include "platform/kernel/crash_report.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_channel.h"
#include "platform/qt/display.h"
#include "platform/window/end_on_request.h"
#include "platform/window/messages.h"

namespace {

// kdp gets its one argument as an argument list; it is not waited on.
bool StartWorkstation(const std::filesystem::path& installFolder, const std::string& file) {
  platform::StartOptions options;
  options.installFolder = installFolder;
  platform::StartResult result = platform::StartProgram(file, {"./Narv.ini"}, options);
  return result.Started();
}

}  // namespace

int main(int argc, char** argv) {
  platform::InstallCrashReport("KDP Launcher", platform::ResolveInstallPath("LogFiles\\Launcher").path,
                               ExchangeClockSettingsFromEnvironment().utcOffsetSeconds);
  platform::EndThroughWindowOnRequest("KDP Launcher", platform::WM_DESTROY);
  ReportUnsetHooks("KDP Launcher");
  platform::ProcessChannel::Instance().Start();
  platform::DisplaySession display = platform::StartDisplay(argc, argv);
  launcher::LauncherHooks& hooks = launcher::Launcher().hooks;
  hooks.connect = launcher::ConnectFtpHost;
  hooks.startWorkstation = StartWorkstation;
  return launcher::WinMain();
}
