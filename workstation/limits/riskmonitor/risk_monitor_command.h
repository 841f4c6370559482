// The main window's risk monitor command (9307, toolbar button 9307): the
// please-wait box, the hidden download of every trader's limits in the trader
// limit details window, the tables, the administrator's trades, the last
// prices of open positions, and the window itself.
#pragma once

#include <functional>

#include "common/named_hook.h"
#include "platform/window/types.h"

struct RiskMonitorCommandServices {
  std::function<platform::Hwnd()> detailsWindow;  // the trader limit details window, 0 none
  std::function<platform::Hwnd(platform::Hwnd mainWindow)> createDetailsWindow;
  std::function<bool()> limitsDownloaded;
  std::function<platform::Hwnd()> riskMonitorWindow;
  std::function<platform::Hwnd(platform::Hwnd mainWindow)> createRiskMonitorWindow;
  std::function<void(platform::Hwnd mainWindow)> openWaitBox;  // "PLEASEWAITFORRM"
  std::function<void(bool waiting)> setWaitFlag;               // the risk-monitor-wait flag
  std::function<void(int command, bool check)> checkButton;
  std::function<void()> endWait;                               // EndRiskMonitorWait
  // The administrator's trade view: whether its trades still have to come,
  // and the start of their download (it sends 9307 again when done).
  NamedHook<bool()> adminTradesPending{"RiskMonitorCommandServices::adminTradesPending"};
  NamedHook<void()> startAdminTradeDownload{"RiskMonitorCommandServices::startAdminTradeDownload"};
  std::function<void()> fillMissingLastPrices;
  std::function<int(platform::Hwnd owner, const char* text, const char* caption, uint32_t type)> showBox;
};
RiskMonitorCommandServices& RiskMonitorCommand();
void ResetRiskMonitorCommand();

void RunRiskMonitorCommand(platform::Hwnd mainWindow);
