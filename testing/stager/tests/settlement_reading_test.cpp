// The settlement masters the stager writes, read by the workstation's own
// settlement master check: the day's values, or the failure it reports.
#include <gtest/gtest.h>

#include "testing/stager/tests/stager_test_support.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/session/settlement_master.h"

namespace {

using testexchange::SettlementScenario;

// Each scenario is staged in a fresh folder and then read by the workstation's check, comparing
// its return code, the values stored in the session and the box text. The stager's own prediction
// must match too, including zero for the scenarios that fail.
TEST(StageInstallation, SettlementMasterReadsWithTheWorkstationsCheck) {
  struct Case {
    SettlementScenario scenario;
    int result;
    int16_t number;
    int32_t year;
    const char* box;  // the text the check shows, or ""
  } cases[] = {
      {SettlementScenario::kToday, 0, 242, 2024, ""},
      {SettlementScenario::kOnlyInPrevious, 0, 242, 2024, ""},
      {SettlementScenario::kBlank, 0, 242, 2024, ""},  // the earlier file answers
      {SettlementScenario::kTodayMissing, 4, 0, 0,
       "Settlement No. for Today not found in Settlement Master File.\nSettlement No & Financial Year will be set to "
       "Zero"},
      {SettlementScenario::kBadNumber, 4, 0, 0,
       "Settlement No. for Today not found in Settlement Master File.\nSettlement No & Financial Year will be set to "
       "Zero"},
  };
  for (const Case& c : cases) {
    // Adds the scenario's numeric value to failure messages, since all cases share the same
    // checks.
    SCOPED_TRACE(static_cast<int>(c.scenario));
    stagertest::TempFolder folder;
    teststager::StageOptions o = stagertest::SmallInstallation(folder.Path());
    o.kdp = teststager::Companion::kMissing;
    o.settlement = c.scenario;
    const teststager::StagedInstallation s = teststager::StageInstallation(o);
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.settlementDay.number, c.number);

    // These states are shared by the whole process, so values from the previous case must be
    // cleared before this one fills in its folder, date and box handlers.
    ResetScripMaster();
    ResetHostLink();
    ResetSession();
    std::vector<std::string> boxes;
    ScripMasterState& masters = ScripMaster();
    masters.applicationFolder = folder.Path();
    masters.todayDay = 5;
    masters.todayMonth = 3;
    masters.todayYear = 2024;
    masters.showBox = [&](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes.emplace_back(text);
      return 1;
    };
    // Boxes can be raised through either state, so both handlers record into the same list and a
    // box from either route is counted.
    HostLink().services.showBox = [&](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes.emplace_back(text);
      return 1;
    };
    // The year is passed as years since 1900, so 124 is 2024, while the month is the plain 3 for
    // March.
    EXPECT_EQ(CheckSettlementMaster(124, 3, 5), c.result);
    EXPECT_EQ(Session().settlement.settlementNumber, c.number);
    EXPECT_EQ(Session().settlement.financialYear, c.year);
    if (*c.box) {
      // The count is asserted before the first entry is read, and it also catches a second,
      // unexpected box.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.box);
    } else {
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
  }
  // The installed handlers refer to the last case's list, which no longer exists here, so the
  // shared states are reset before another test uses them.
  ResetScripMaster();
  ResetHostLink();
  ResetSession();
}

}  // namespace
