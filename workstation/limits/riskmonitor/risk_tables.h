// The administrator's risk monitor tables: one row per trader (parallel to the
// trader limits table), one per branch-group, one per branch, the trader
// registry that finds a trader's rows by trader id, and the display rows of
// the risk monitor list.
//
// Two threads write the rows: the trade thread (UpdateRiskMonitorTrader and
// RecalculateRiskMonitorPercentages after each trade, or the build) while it
// holds MutexToNetPosData, and the main thread (window commands, the refresh
// timer, the trader limit details window). Every entry point here takes
// MutexToNetPosData itself (it is recursive for its owner, so the trade
// thread's own hold is fine) and never shows a box while holding it. The
// display rows are main-thread only: painting reads nothing else.
//
// The tables grow with the trader limits table, and the registry takes any
// trader id from 0 to 99999, so more than 1000 traders and ids of four and
// five digits are watched like the others.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/named_mutex.h"
#include "platform/window/types.h"

inline constexpr int kRiskTextSize = 30;
inline constexpr int32_t kRiskRegistrySize = 100000;  // trader ids 0..99999
inline constexpr const char* kNotAssigned = " Not Assigned";

// RiskFlag: 0 none, 1 low, 2 high.
inline constexpr int32_t kRiskFlagNone = 0;
inline constexpr int32_t kRiskFlagLow = 1;
inline constexpr int32_t kRiskFlagHigh = 2;

// The levels of the list (the view choice's texts).
enum RiskLevel : int32_t { kLevelBranch = 0, kLevelBranchGroup = 1, kLevelBranchGroupTrader = 2, kLevelTrader = 3 };
std::string_view RiskLevelName(int32_t level);

struct RiskTraderRow {
  char branch[kRiskTextSize] = {};
  char group[kRiskTextSize] = {};
  int32_t traderId = -1;
  double grossBuyValue = 0;
  double grossSellValue = 0;
  double netValue = 0;
  double profitLoss = 0;
  double grossBuyPercent = 0;
  double grossSellPercent = 0;
  double netValuePercent = 0;
  int32_t grossBuyLimit = 0;   // lakhs
  int32_t grossSellLimit = 0;
  int32_t netLimit = 0;
  double tolerableLoss = 0;
  int32_t groupRow = -1;
  int32_t limitsChanged = 0;
  int32_t flag = 0;
};

struct RiskBranchGroupRow {
  char branch[kRiskTextSize] = {};
  char group[kRiskTextSize] = {};
  double grossBuyValue = 0;
  double grossSellValue = 0;
  double netValue = 0;
  double profitLoss = 0;
  int64_t grossBuyLimit = 0;
  int64_t grossSellLimit = 0;
  int64_t netLimit = 0;
  double tolerableLoss = 0;
  double grossBuyPercent = 0;
  double grossSellPercent = 0;
  double netValuePercent = 0;
  int32_t branchRow = -1;
  int32_t flag = 0;
};

struct RiskBranchRow {
  char branch[kRiskTextSize] = {};
  double grossBuyValue = 0;
  double grossSellValue = 0;
  double netValue = 0;
  double profitLoss = 0;
  int64_t grossBuyLimit = 0;
  int64_t grossSellLimit = 0;
  int64_t netLimit = 0;
  double tolerableLoss = 0;
  double grossBuyPercent = 0;
  double grossSellPercent = 0;
  double netValuePercent = 0;
  int32_t flag = 0;
};

struct TraderRegistryEntry {
  int32_t traderId = -1;
  int32_t traderRow = -1;
  int32_t netPositionRow = -1;
};

struct RiskFigures {
  double grossBuyValue = 0;
  double grossSellValue = 0;
  double netValue = 0;
  double profitLoss = 0;
  double grossBuyPercent = 0;
  double grossSellPercent = 0;
  double netValuePercent = 0;
};

struct RiskDisplayRow {
  char branch[kRiskTextSize] = {};
  char group[kRiskTextSize] = {};
  int32_t traderId = -1;
  RiskFigures traderFigures;
  int32_t traderRow = -1;
  RiskFigures groupFigures;
  int32_t groupRow = -1;
  RiskFigures branchFigures;
  int32_t branchRow = -1;
  int32_t flag = 0;
  // The level row's tolerable loss, copied with the figures so that painting
  // and sorting never read the tables the trade thread writes.
  double tolerableLoss = 0;
};

// One trader's limits as the trader limits table holds them.
struct RiskLimitInput {
  int32_t traderId = -1;
  std::string branch;
  std::string group;
  int32_t grossBuyLimit = 0;  // lakhs, -1 no limit
  int32_t grossSellLimit = 0;
  int32_t netLimit = 0;
  double tolerableLoss = 0;
};

// What the tables read of the rest of the workstation.
struct RiskMonitorSources {
  NamedHook<bool()> limitsDownloaded{"RiskMonitorSources::limitsDownloaded"};        // the trader limits came since the log-on
  NamedHook<bool()> detailsWindowExists{"RiskMonitorSources::detailsWindowExists"};     // the trader limit details window
  NamedHook<int32_t()> limitCount{"RiskMonitorSources::limitCount"};           // the trader limits table's entries
  NamedHook<std::optional<RiskLimitInput>(int32_t index)> limitAt{"RiskMonitorSources::limitAt"};
  // The buy and sell value of a client-wise net position row; false when none.
  NamedHook<bool(int32_t row, double& buy, double& sell)> netPositionValues{"RiskMonitorSources::netPositionValues"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"RiskMonitorSources::showBox"};
  NamedHook<platform::Hwnd()> mainWindow{"RiskMonitorSources::mainWindow"};
  NamedHook<void()> buildSucceeded{"RiskMonitorSources::buildSucceeded"};          // starts the window's refresh timer when it exists
  NamedHook<bool()> isAdminTerminal{"RiskMonitorSources::isAdminTerminal"};         // trader id 0 or 200, user type 0
};

// The figure of the flagged counts per level.
struct RiskFlaggedCounts {
  int32_t branch = 0;
  int32_t group = 0;
  int32_t trader = 0;
};

struct RiskMonitorState {
  std::vector<RiskTraderRow> traders;
  bool tradersAllocated = false;
  int32_t traderCount = 0;
  std::vector<TraderRegistryEntry> registry;
  bool registryAllocated = false;
  std::vector<RiskBranchGroupRow> groups;
  bool groupsAllocated = false;
  int32_t groupCount = 0;
  std::vector<RiskBranchRow> branches;
  bool branchesAllocated = false;
  int32_t branchCount = 0;
  std::vector<RiskDisplayRow> display;
  bool displayAllocated = false;

  int32_t buildPending = 0;            // set by every build, cleared by a successful one
  std::atomic<int32_t> tablesBuilt{0};  // the callers' shared flag (main and trade thread)
  RiskFlaggedCounts flagged;

  RiskMonitorSources sources;
  // MutexToNetPosData; tests give it a mutex of their own.
  DefaultingHook<platform::NamedMutex&()> netPosMutex;  // the state starts with the host link's
  // Tests refuse allocations by table name ("traders", "groups", ...).
  DefaultingHook<bool(std::string_view table)> refuseAllocation;  // empty: every allocation goes ahead
};

RiskMonitorState& RiskMonitor();
void ResetRiskMonitor();

// A scoped hold of MutexToNetPosData with the system's " Wait error" report
// (the report is kept until the hold ends, so no box is shown while held).
class RiskTablesLock {
 public:
  RiskTablesLock();
  ~RiskTablesLock();
  RiskTablesLock(const RiskTablesLock&) = delete;
  RiskTablesLock& operator=(const RiskTablesLock&) = delete;
  explicit operator bool() const { return guard_.Held(); }

 private:
  std::string failure_;
  platform::MutexGuard guard_;
};

// A box of the risk monitor: owned by the main window (or none), shown at
// once, or when the thread's hold of the tables' lock ends.
void RiskMonitorBox(std::string_view text, std::string_view caption, uint32_t type, bool mainWindowOwner = true);

// Copies a text into a fixed row text, cut to fit.
void SetRiskText(char (&target)[kRiskTextSize], std::string_view text);

// ---- The build and the updates ----
int BuildRiskMonitorTables();
// The message of a failed build result (1..5).
std::string_view RiskBuildResultText(int result);
void UpdateRiskMonitorTrader(int32_t traderId);
void ApplyRiskMonitorLimits(int32_t traderId);
void RecalculateRiskMonitorPercentages(int32_t traderId);

// The net position code's call after it added a trade to client-wise row
// `row` (client id "Trd Id-<trader>"): builds the tables while they are not
// marked built, else takes the trader id of any size and updates its rows.
void NoteClientNetPositionTrade(int32_t row, std::string_view clientId);
// Registry entry [trader] gets the client-wise row; then the update and the percentages.
void FollowRiskMonitorTrader(int32_t traderId, int32_t row);
// The traders whose limits the details window changed take their new limits.
void ApplyChangedRiskMonitorLimits();
// The number after the first "-" of a client id; nullopt when there is none
// or it is not a trader id (0..99999).
std::optional<int32_t> TraderIdOfClient(std::string_view clientId);

// ---- Allocators and frees ----
int AllocateRiskMonitorTraders(int32_t rows);
int AllocateTraderRegistry();
int AllocateRiskMonitorGroups(int32_t rows);
int AllocateRiskMonitorBranches(int32_t rows);
int AllocateRiskMonitorDisplay(int32_t level);
void ClearRiskMonitorTraders();
void ClearTraderRegistry();
void ClearRiskMonitorGroups();
void ClearRiskMonitorBranches();
void ClearRiskMonitorDisplay();
void FreeRiskMonitorTraders();
void FreeRiskMonitorTraderRegistry();
void FreeRiskMonitorGroups();
void FreeRiskMonitorBranches();
void FreeRiskMonitorDisplay();

// ---- Internal steps, open for tests ----
int BuildRiskMonitorLevels();
int CollectBranchGroups();
int CollectBranches();
void RollUpRiskMonitorLevels();
int CompareBranchGroupRows(const RiskBranchGroupRow& a, const RiskBranchGroupRow& b);
int CompareBranchRows(const RiskBranchRow& a, const RiskBranchRow& b);

// The tolerable-loss ratio: profit/loss over tolerable loss x 100, 0 without a tolerable loss.
double TolerableLossRatio(double profitLoss, double tolerableLoss);
// The figures block of a level row.
RiskFigures FiguresOf(const RiskTraderRow& row);
RiskFigures FiguresOf(const RiskBranchGroupRow& row);
RiskFigures FiguresOf(const RiskBranchRow& row);
