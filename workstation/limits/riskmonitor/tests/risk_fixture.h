// The risk monitor over a trader limits table built in code: each trader's
// branch, group and limits, client-wise net position rows of buy and sell
// values, a temporary PROFILE folder and a transcript of the boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/named_mutex.h"
#include "workstation/limits/riskmonitor/admin_client_pnl.h"
#include "workstation/limits/riskmonitor/risk_flags.h"
#include "workstation/limits/riskmonitor/risk_tables.h"
#include "workstation/limits/riskmonitor/risk_views.h"

namespace risktest {

// Gives each risk monitor test a fresh module state whose data sources read from plain containers
// in the fixture. A test lists its traders with Trader, calls Build to make the tables, then
// reports trades with Trade and reads the results through TraderRow, GroupRow and BranchRow. Those
// lookups rely on the built tables, so Build must come first. Message boxes are not shown but
// gathered in boxes_ as "caption: text".
inline constexpr double kLakh = 100000.0;

class RiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRiskMonitor();
    ResetAdminPnl();
    RiskView() = RiskViewState{};
    mutex_ = platform::NamedMutex::Create("MutexToNetPosData-risktest");
    RiskMonitorState& s = RiskMonitor();
    s.netPosMutex = [this]() -> platform::NamedMutex& { return mutex_; };
    RiskMonitorSources& v = s.sources;
    v.limitsDownloaded = [this] { return downloaded_; };
    v.detailsWindowExists = [] { return true; };
    v.limitCount = [this] { return int32_t(limits_.size()); };
    // The sign is tested before the cast to size_t, and an index outside the list gives an empty
    // optional.
    v.limitAt = [this](int32_t i) {
      return i >= 0 && size_t(i) < limits_.size() ? std::optional<RiskLimitInput>(limits_[size_t(i)])
                                                  : std::optional<RiskLimitInput>();
    };
    // A row without trades returns false and leaves buy and sell untouched.
    v.netPositionValues = [this](int32_t row, double& buy, double& sell) {
      const auto found = positions_.find(row);
      if (found == positions_.end()) return false;
      buy = found->second.first;
      sell = found->second.second;
      return true;
    };
    v.showBox = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    v.mainWindow = [] { return platform::Hwnd{0}; };
    v.buildSucceeded = [] {};
    v.isAdminTerminal = [] { return true; };
    // The process id and the test name keep test processes that run side by side out of each
    // other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("risktest-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_ / "PROFILE");
    RiskFiles().flagsFile = [this] { return (folder_ / "PROFILE" / "BGT1001").string(); };
    RiskFiles().settingsFile = [this] { return (folder_ / "PROFILE" / "KDPPRO1001200.ini").string(); };
    RiskFlagsHooks().showBox = [this](std::string_view text, std::string_view caption) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
    };
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    ResetRiskMonitor();
    ResetAdminPnl();
  }

  // The buy, sell and net limits are in lakhs, while Trade takes rupees: 150000 bought against a
  // limit of 10 is 15 percent.
  void Trader(int32_t id, std::string branch, std::string group, int32_t buy = 10, int32_t sell = 10,
              int32_t net = 5, double tolerable = 0) {
    limits_.push_back(RiskLimitInput{id, std::move(branch), std::move(group), buy, sell, net, tolerable});
  }
  // The result is also stored in tablesBuilt, so a failed build leaves 0 there as well.
  int Build() { return RiskMonitor().tablesBuilt = BuildRiskMonitorTables(); }
  // The trader's day so far in its client-wise row `row`.
  void Trade(int32_t trader, int32_t row, double buy, double sell) {
    // The figures replace the row's totals and do not add to them. They must be in place before
    // the notice, which carries only the row number and the client name.
    positions_[row] = {buy, sell};
    NoteClientNetPositionTrade(row, "Trd Id-" + std::to_string(trader));
  }
  // The registry is indexed by trader id and holds the row number, so the id must be one that the
  // last build took in.
  const RiskTraderRow& TraderRow(int32_t id) {
    const RiskMonitorState& s = RiskMonitor();
    return s.traders[size_t(s.registry[size_t(id)].traderRow)];
  }
  const RiskBranchGroupRow& GroupRow(int32_t id) { return RiskMonitor().groups[size_t(TraderRow(id).groupRow)]; }
  const RiskBranchRow& BranchRow(int32_t id) { return RiskMonitor().branches[size_t(GroupRow(id).branchRow)]; }

  platform::NamedMutex mutex_;
  bool downloaded_ = true;
  std::vector<RiskLimitInput> limits_;
  std::map<int32_t, std::pair<double, double>> positions_;
  std::vector<std::string> boxes_;
  std::filesystem::path folder_;
};

}  // namespace risktest
