// LIMITMONITOR, the "Risk Monitoring Window": twelve callback columns over
// the display rows, the view, utilisation and loss filters, flags, sorting
// by column, the two-second refresh, export, help and the jump to the
// trader's limits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

inline constexpr int kRiskViewCombo = 9295;
inline constexpr int kRiskFilterCombo = 9296;
inline constexpr int kLossFilterCombo = 9330;
inline constexpr int kRiskViewButton = 9297;
inline constexpr int kRiskFlagCombo = 9298;
inline constexpr int kRiskMarkButton = 9299;
inline constexpr int kRiskFlaggedOnTopBox = 9331;
inline constexpr int kRiskLevelButton = 9300;
inline constexpr int kRiskExportButton = 9304;
inline constexpr int kRiskHelpButton = 9340;
inline constexpr int kRiskList = 9309;
inline constexpr int kRiskHints[3] = {9341, 9342, 9343};
inline constexpr int kRiskExportCommand = 9305;
inline constexpr int kRiskAutoSizeCommand = 9332;
inline constexpr int kRiskMonitorToolbarButton = 9307;
inline constexpr uintptr_t kRiskRefreshTimer = 1;
inline constexpr uint32_t kRiskRefreshMs = 2000;
inline constexpr std::string_view kRiskMonitorPositionName = "LIMITMONITORING";
inline constexpr int kNoImage = 101;
// Posted by a successful table build, which may run on the trade thread.
inline constexpr uint32_t AM_RISK_START_TIMER = 0x8000 + 9307;

// What the window asks of the rest of the workstation.
struct RiskMonitorWindowServices {
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"RiskMonitorWindowServices::showBox"};
  NamedHook<void(int command, bool check)> checkToolbarButton{"RiskMonitorWindowServices::checkToolbarButton"};
  NamedHook<std::string(platform::Hwnd owner)> chooseExportFile{"RiskMonitorWindowServices::chooseExportFile"};  // empty when cancelled
  NamedHook<std::string()> installFolder{"RiskMonitorWindowServices::installFolder"};
};

// The trader limit details window as navigation sees it.
struct TraderLimitsDetailsView {
  NamedHook<platform::Hwnd()> window{"TraderLimitsDetailsView::window"};          // 0 when it does not exist
  // The details window's own: its tab (0 the trader limits tab) and its list.
  NamedHook<int()> currentTab{"TraderLimitsDetailsView::currentTab"};
  NamedHook<platform::Hwnd()> list{"TraderLimitsDetailsView::list"};
  NamedHook<bool()> showsSearchCopy{"TraderLimitsDetailsView::showsSearchCopy"};           // a filtered list
  NamedHook<bool()> tableExists{"TraderLimitsDetailsView::tableExists"};
  NamedHook<int32_t()> searchCount{"TraderLimitsDetailsView::searchCount"};
  NamedHook<int32_t(int32_t row)> searchTraderId{"TraderLimitsDetailsView::searchTraderId"};
  // The trader id of the search copy row the list item at a position refers to; -1 none.
  NamedHook<int32_t(int position)> listItemSearchTraderId{"TraderLimitsDetailsView::listItemSearchTraderId"};
};

struct RiskMonitorWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  uintptr_t images = 0;
  // Each display row's position in the list, kept after every sort, so a
  // redraw of one row finds it without a search.
  std::vector<int> positionOfDisplayRow;
  RiskMonitorWindowServices services;
  TraderLimitsDetailsView details;
};
RiskMonitorWindowState& RiskMonitorWindow();
void ResetRiskMonitorWindow();

extern const platform::DialogTemplate LIMITMONITOR;
// 1 created (hidden), 0 after "Risk Monitoring Dialog Creation Failed".
int CreateRiskMonitorWindow(platform::Hwnd mainWindow);
intptr_t RiskMonitorDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

void InsertRiskMonitorItem(int position);
int RedrawRiskMonitorItem(int displayRow);
void ClearSortArrows();
void RefreshRiskMonitorList();
// "Flagged On &Top" enabled while the current view's level has a flagged row.
void EnableFlaggedOnTop();
void UpdateRiskMonitorList();
void MarkRiskMonitorRows(int32_t flag);
int ExportRiskMonitorList(platform::Hwnd owner, int itemCount);
// 1 done or nothing to do, 0 after a refusal.
int NavigateToTraderLimits();
// Starts timer 1 of the window when it exists (a successful table build).
void StartRiskMonitorTimer();
