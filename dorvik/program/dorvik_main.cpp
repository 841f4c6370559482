// dorvik32: the report printer a user starts by hand. It reads the files kdp
// exports and prints them as text reports to a named file or the printer.
#include <filesystem>
#include <string>

#include "common/named_hook.h"
#include "dorvik/pictures/toolbar_pictures.h"
#include "dorvik/shell/dorvik_shell.h"
#include "platform/files/install_path.h"
#include "platform/kernel/crash_report.h"
#include "platform/kernel/process_channel.h"
#include "platform/qt/display.h"
#include "platform/window/end_on_request.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"

int main(int argc, char** argv) {
  platform::InstallCrashReport("dorvik32", platform::ResolveInstallPath("LogFiles").path, 0);
  platform::EndThroughWindowOnRequest(dorvik::kMainClass, platform::WM_CLOSE);
  platform::ProcessChannel::Instance().Start();
  SetUnsetHookSink([](std::string_view line) { dorvik::DorvikLog(std::string(line)); });
  {
    // The toolbar pictures the build drew lie beside the program file.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::current_path(error) : self.parent_path();
    platform::SetResourceFolder((folder / std::string(dorvik::pictures::kFolderName)).string());
  }
  platform::DisplaySession display = platform::StartDisplay(argc, argv);
  return dorvik::WinMain();
}
