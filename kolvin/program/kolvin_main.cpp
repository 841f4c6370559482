// Kolvin: the broadcast receiver, started by the workstation from its
// "Sub Systems" folder with the installation folder as its working folder.
#include <string>

#include "common/exchange_clock.h"
#include "common/hookreport/hook_report.h"
#include "ipc/window_names.h"
#include "kolvin/kolvin_logs.h"
#include "kolvin/kolvin_window.h"
#include "platform/files/install_path.h"
#include "platform/kernel/crash_report.h"
#include "platform/window/end_on_request.h"
#include "platform/window/messages.h"

int main() {
  platform::InstallCrashReport(
      "Kolvin", platform::ResolveInstallPath("LogFiles\\" + std::string(kolvin::kKolvinLogFolder)).path,
      ExchangeClockSettingsFromEnvironment().utcOffsetSeconds);
  // Asked to end: the shut-down the workstation asks for.
  platform::EndThroughWindowOnRequest(ipc::kKolvinClass, platform::WM_DESTROY);
  ReportUnsetHooks("Kolvin");
  return kolvin::KolvinMain();
}
