// The main window's risk monitor command (9307, toolbar button 9307): the
// please-wait box, the hidden download of every trader's limits in the trader
// limit details window, the tables, the administrator's trades, the last
// prices of open positions, and the window itself.
#pragma once

#include <functional>

#include "common/named_hook.h"
#include "platform/window/types.h"

struct RiskMonitorCommandServices {
  NamedHook<platform::Hwnd()> detailsWindow{"RiskMonitorCommandServices::detailsWindow"};  // the trader limit details window, 0 none
  NamedHook<platform::Hwnd(platform::Hwnd mainWindow)> createDetailsWindow{"RiskMonitorCommandServices::createDetailsWindow"};
  NamedHook<bool()> limitsDownloaded{"RiskMonitorCommandServices::limitsDownloaded"};
  NamedHook<platform::Hwnd()> riskMonitorWindow{"RiskMonitorCommandServices::riskMonitorWindow"};
  NamedHook<platform::Hwnd(platform::Hwnd mainWindow)> createRiskMonitorWindow{"RiskMonitorCommandServices::createRiskMonitorWindow"};
  NamedHook<void(platform::Hwnd mainWindow)> openWaitBox{"RiskMonitorCommandServices::openWaitBox"};  // "PLEASEWAITFORRM"
  NamedHook<void(bool waiting)> setWaitFlag{"RiskMonitorCommandServices::setWaitFlag"};               // the risk-monitor-wait flag
  NamedHook<void(int command, bool check)> checkButton{"RiskMonitorCommandServices::checkButton"};
  NamedHook<void()> endWait{"RiskMonitorCommandServices::endWait"};                               // EndRiskMonitorWait
  // The administrator's trade view: whether its trades still have to come,
  // and the start of their download (it sends 9307 again when done).
  NamedHook<bool()> adminTradesPending{"RiskMonitorCommandServices::adminTradesPending"};
  NamedHook<void()> startAdminTradeDownload{"RiskMonitorCommandServices::startAdminTradeDownload"};
  NamedHook<void()> fillMissingLastPrices{"RiskMonitorCommandServices::fillMissingLastPrices"};
  NamedHook<int(platform::Hwnd owner, const char* text, const char* caption, uint32_t type)> showBox{"RiskMonitorCommandServices::showBox"};
};
RiskMonitorCommandServices& RiskMonitorCommand();
void ResetRiskMonitorCommand();

void RunRiskMonitorCommand(platform::Hwnd mainWindow);
