#include "workstation/shell/program/wire_limits_batches.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/riskmonitor/risk_flags.h"
#include "workstation/limits/riskmonitor/risk_monitor_window.h"
#include "workstation/limits/riskmonitor/risk_tables.h"

namespace {

bool RiskTablesExist() {
  const RiskMonitorState& s = RiskMonitor();
  return s.tradersAllocated && s.registryAllocated;
}

void ApplyAllRiskMonitorLimits() {
  std::vector<int32_t> traders;
  {
    RiskTablesLock lock;
    const RiskMonitorState& s = RiskMonitor();
    for (int32_t i = 0; i < s.traderCount && size_t(i) < s.traders.size(); ++i)
      traders.push_back(s.traders[size_t(i)].traderId);
  }
  for (int32_t trader : traders) {
    ApplyRiskMonitorLimits(trader);
    RecalculateRiskMonitorPercentages(trader);
  }
}

// After a limits batch or a file submission: the changed traders take their
// new limits, or, while a build is pending, the tables are built anew.
void BringRiskMonitorUpToDate() {
  if (!RiskTablesExist()) return;
  if (RiskMonitor().buildPending == 0) {
    ApplyChangedRiskMonitorLimits();
    RefreshRiskMonitorList();
    return;
  }
  CloseRiskMonitorData();
  RiskMonitor().tablesBuilt = BuildRiskMonitorTables();
  if (!RiskMonitor().tablesBuilt) return;
  LoadRiskMonitorFlags();
  EnableFlaggedOnTop();
  ApplyAllRiskMonitorLimits();
  RefreshRiskMonitorList();
}

// After a complete download: the traders whose limits differ from their
// row of the downloaded table, matched by trader id (the download may list
// the traders in another order than the one the tables were built from).
void RiskMonitorLimitsDownloaded() {
  if (!RiskTablesExist()) return;
  const TraderLimitTables& t = TraderLimitTablesState();
  if (!t.allocated) return;
  std::unordered_map<int32_t, const TraderLimitRecord*> byTrader;
  for (int32_t i = 0; i < t.nextRow && size_t(i) < t.main.size(); ++i)
    byTrader.emplace(t.main[size_t(i)].traderId, &t.main[size_t(i)]);
  std::vector<int32_t> changed;
  {
    RiskTablesLock lock;
    const RiskMonitorState& s = RiskMonitor();
    for (int32_t i = 0; i < s.traderCount && size_t(i) < s.traders.size(); ++i) {
      const RiskTraderRow& r = s.traders[size_t(i)];
      const auto found = byTrader.find(r.traderId);
      if (found == byTrader.end()) continue;
      const TraderLimitRecord& m = *found->second;
      if (r.grossBuyLimit != m.grossBuy || r.grossSellLimit != m.grossSell || r.netLimit != m.netValue ||
          r.tolerableLoss != m.tolerableLoss)
        changed.push_back(r.traderId);
    }
  }
  for (int32_t trader : changed) {
    ApplyRiskMonitorLimits(trader);
    RecalculateRiskMonitorPercentages(trader);
  }
  RefreshRiskMonitorList();
}

}  // namespace

void WireLimitsBatches() {
  TraderAdminServices& s = TraderAdminServiceHooks();
  s.bringRiskMonitorUpToDate = BringRiskMonitorUpToDate;
  s.riskMonitorLimitsDownloaded = RiskMonitorLimitsDownloaded;
}
