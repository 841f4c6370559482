// yemra: the download program a user starts by hand, with the installation
// folder as its working folder. It fetches master, program and settlement
// files from the download hosts by the host's menu.
#include <string>

#include "common/hookreport/hook_report.h"
#include "platform/files/install_path.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/crash_report.h"
#include "platform/kernel/process_channel.h"
#include "platform/qt/display.h"
#include "platform/window/end_on_request.h"
#include "platform/window/messages.h"
#include "yemra/settlement/wire/wire_settlement.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/shell/yemra_windows.h"

int main(int argc, char** argv) {
  platform::InstallCrashReport("yemra", platform::ResolveInstallPath("LogFiles").path, 0);
  platform::EndThroughWindowOnRequest("YemraClass", platform::WM_CLOSE);
  platform::ProcessChannel::Instance().Start();
  ReportUnsetHooks("yemra");
  platform::DisplaySession display = platform::StartDisplay(argc, argv);
  yemra::WireSettlementActions();
  return yemra::WinMain();
}
