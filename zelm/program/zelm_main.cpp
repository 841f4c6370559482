// Zelm, the communication process, started by the workstation from its
// "Sub Systems" folder with no command line.
#include "common/exchange_clock.h"
#include "common/hookreport/hook_report.h"
#include "ipc/window_names.h"
#include "platform/files/install_path.h"
#include "platform/kernel/crash_report.h"
#include "platform/window/end_on_request.h"
#include "platform/window/messages.h"
#include "zelm/window/zelm_window.h"

int main() {
  platform::InstallCrashReport("Zelm", platform::ResolveInstallPath("LogFiles\\Zelm32").path,
                               ExchangeClockSettingsFromEnvironment().utcOffsetSeconds);
  // Asked to end: the shut-down the workstation asks for.
  platform::EndThroughWindowOnRequest(ipc::kZelmClass, platform::WM_DESTROY);
  ReportUnsetHooks("Zelm");
  return zelm::ZelmMain();
}
