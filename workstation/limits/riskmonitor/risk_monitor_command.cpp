/*
 * Brings up the risk monitor in one or more runs of the same command, each going as far as the
 * data at hand allows. A run without a details window creates one, starts its download and leaves
 * the wait box open. A later run builds the tables, may start the administrator's trade download,
 * and then creates, fills and shows the monitor. Calls to the rest of the program go through
 * replaceable hooks.
 */
#include "workstation/limits/riskmonitor/risk_monitor_command.h"

#include <memory>

#include "ipc/private_messages.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/limits/riskmonitor/risk_monitor_window.h"
#include "workstation/limits/riskmonitor/risk_tables.h"

namespace {

constexpr platform::WParam kDownloadForRiskMonitor = 4;

// adminTradesPending and startAdminTradeDownload get no default. Set both together: the command
// tests only the first with Available() before it calls the second.
std::unique_ptr<RiskMonitorCommandServices> MakeServices() {
  auto made = std::make_unique<RiskMonitorCommandServices>();
  RiskMonitorCommandServices& v = *made;
  v.detailsWindow = [] { return platform::Hwnd{0}; };
  v.createDetailsWindow = [](platform::Hwnd) { return platform::Hwnd{0}; };
  v.limitsDownloaded = [] { return false; };
  v.riskMonitorWindow = [] { return RiskMonitorWindow().window; };
  v.createRiskMonitorWindow = [](platform::Hwnd main) {
    return CreateRiskMonitorWindow(main) ? RiskMonitorWindow().window : platform::Hwnd{0};
  };
  v.openWaitBox = [](platform::Hwnd) {};
  v.setWaitFlag = [](bool) {};
  v.checkButton = [](int, bool) {};
  v.endWait = [] {};
  v.fillMissingLastPrices = [] {};
  v.showBox = [](platform::Hwnd owner, const char* text, const char* caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  return made;
}

std::unique_ptr<RiskMonitorCommandServices>& ServicesPointer() {
  static std::unique_ptr<RiskMonitorCommandServices> services = MakeServices();
  return services;
}

}  // namespace

RiskMonitorCommandServices& RiskMonitorCommand() { return *ServicesPointer(); }
void ResetRiskMonitorCommand() { ServicesPointer() = MakeServices(); }

void RunRiskMonitorCommand(platform::Hwnd mainWindow) {
  RiskMonitorCommandServices& v = RiskMonitorCommand();
  v.openWaitBox(mainWindow);
  v.checkButton(kRiskMonitorToolbarButton, true);
  if (v.detailsWindow() == 0) {
    v.setWaitFlag(true);
    const platform::Hwnd details = v.createDetailsWindow(mainWindow);
    if (details == 0) {
      v.showBox(mainWindow, "Failed To Create Trade Limit Details Box ", "NARV ERROR", platform::MB_OK);
      v.setWaitFlag(false);
      v.endWait();
      return;
    }
    // The details window downloads every trader's limits and sends 9307 again.
    platform::SendMessage(details, ipc::AM_SHOW_HIDE, kDownloadForRiskMonitor, 0);
    platform::ShowWindow(details, platform::SW_HIDE);
    return;
  }
  if (!v.limitsDownloaded()) {
    v.showBox(mainWindow, "Please download Trades and Traders Limit.", "! RM Query Error !", platform::MB_OK);
    v.endWait();
    return;
  }
  platform::Hwnd monitor = v.riskMonitorWindow();
  if (monitor == 0) {
    RiskMonitorState& s = RiskMonitor();
    // Set only when the build succeeds, so a failed build is tried again by the next command,
    // while a run after the trade download skips it.
    if (!s.tablesBuilt) {
      s.tablesBuilt = BuildRiskMonitorTables();
      if (!s.tablesBuilt) {
        v.endWait();
        return;
      }
    }
    if (v.adminTradesPending.Available() && v.adminTradesPending()) {
      v.startAdminTradeDownload();
      // The wait is not ended here, because the command runs again when the download is done and
      // goes on from this point.
      return;
    }
    v.fillMissingLastPrices();
    monitor = v.createRiskMonitorWindow(mainWindow);
    if (monitor == 0) {
      v.endWait();
      return;
    }
    RefreshRiskMonitorList();
    platform::SendMessage(monitor, platform::WM_SYSCOMMAND, kRiskAutoSizeCommand, 0);
  }
  v.endWait();
  // AM_SHOW_TOGGLE would hide a visible monitor, so it is sent only to a hidden one, such as one
  // just created.
  if (platform::IsWindowVisible(monitor)) {
    platform::BringWindowToTop(monitor);
    v.checkButton(kRiskMonitorToolbarButton, true);
  } else {
    platform::SendMessage(monitor, ipc::AM_SHOW_TOGGLE, 0, 0);
  }
}
