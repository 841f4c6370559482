// Gaqd: the broker messaging gateway. It runs only when its command line
// begins with the start word the workstation passes (protocol/start_word.h).
#include <string>

#include "common/exchange_clock.h"
#include "common/hookreport/hook_report.h"
#include "protocol/start_word.h"
#include "gaqd/windows/gaqd_app.h"
#include "platform/files/install_path.h"
#include "platform/kernel/crash_report.h"
#include "platform/qt/display.h"
#include "platform/window/end_on_request.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  if (!CommandLineBeginsWithStartWord(commandLine, GatewayStartWord())) return 1;

  platform::InstallCrashReport("Gaqd", platform::ResolveInstallPath("LogFiles\\GaqLog").path,
                               ExchangeClockSettingsFromEnvironment().utcOffsetSeconds);
  // Asked to end: closed as its window's own close does.
  platform::EndThroughWindowOnRequest(kGaqdMainWindowClass, platform::WM_CLOSE);
  ReportUnsetHooks("Gaqd");
  platform::DisplaySession display = platform::StartDisplay(argc, argv);
  MyApp app;
  switch (app.InitInstance()) {
    case MyApp::Start::kEndProcess:
      return 0;
    case MyApp::Start::kEnd:
      return app.ExitInstance();
    case MyApp::Start::kRun:
      break;
  }
  const int code = platform::RunMessageLoop([&app](platform::Message& m) { return app.PreTranslateMessage(m); });
  app.ExitInstance();
  return code;
}
