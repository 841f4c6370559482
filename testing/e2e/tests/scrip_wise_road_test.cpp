// The scrip-wise and group-wise limits roads with the real kdp, Zelm, Kolvin
// and Gaqd against the test exchange and its older host. The sample trader
// opens "Trade Limits" -> "&Advanced" and sees his groups in "GroupWise
// Limits". Administrator 200 opens "Trader Limit Details", double-clicks the
// sample trader: "Scrip Limits TraderNo: 101 ->..." downloads his limits and
// groups; a scrip-wise limit is added (22006), a group's limits are set
// (22013) and the trader's limits are copied to "300,302-304" (22014 per
// target; the exchange's `traders 5` made 300-304).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace scrip_wise_road {
namespace {

// Control ids are scoped by the window title they are paired with in a Target, so an id only has
// meaning together with its caption constant.
constexpr int kTradeLimitsCommand = 1439, kAdvanced = 471, kShowAll = 324;
constexpr const char* kTradeLimits = "Trade Limits";
constexpr const char* kOwnView = "GroupWise Limits";
// The trailing * stands for the rest of the caption, which goes on after the arrow; the fixed part
// still ties every step to trader 101's window.
constexpr const char* kAdminView = "Scrip Limits TraderNo: 101 ->*";
constexpr const char* kAccess = "Trade Limits Access";
constexpr int kAccessPassword = 154, kAccessOk = 1;
constexpr const char* kDetails = "Trader Limit Details";
constexpr int kDetailsList = 9327;
constexpr int kList = 458, kCodeBox = 852, kBuy = 464, kSell = 467, kAdd = 853, kClose = 75;
constexpr int kCopyTargets = 2592, kCopy = 2593;
constexpr int kGroups = 2582, kGroupBuy = 2583, kGroupSell = 2584, kSetLimit = 2585, kRemainBuy = 2603, kStatus = 909;

// The limit covers the whole child process, not one step: four road waits, cut down to whole
// seconds, plus 20. With a road wait of 10 seconds that makes 60. A road that gains slow steps may
// need a larger factor.
int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 4) +
                                std::chrono::seconds(20));
}

// An unreadable list counts as 0, the same as an empty one. That suits polling, where a window
// that is not ready yet just means another try.
size_t Count(testdriver::Driver& driver, const testdriver::Target& list) {
  const auto rows = driver.Rows(list);
  return rows ? rows->size() : 0;
}

// Runs in a child process that RunRoad starts by this role's name; the 0 at the end is what the
// test below expects, so it must be reached only after every check.
KDP_CHILD_ROLE(OwnGroupLimitsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  ROAD_CHECK(run.Start({}), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kTradeLimitsCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kTradeLimits, kAdvanced}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press({kTradeLimits, kAdvanced}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kOwnView, kGroups}, e2e::RoadWait()), run, driver.Error() + "\n" + run.Boxes());
  // The group box can exist before its rows have arrived, so its filling is polled apart from the
  // wait for the window.
  ROAD_CHECK(e2e::WaitUntil([&] { return Count(driver, {kOwnView, kGroups}) > 0; }, e2e::RoadWait()), run,
             "no groups in the group box");
  // Both values are optional: a control that cannot be read and one that is still blank fail the
  // next check alike.
  const std::optional<std::string> buy = driver.Text({kOwnView, kGroupBuy});
  const std::optional<std::string> remaining = driver.Text({kOwnView, kRemainBuy});
  ROAD_CHECK(buy && !buy->empty() && remaining && !remaining->empty(), run,
             "the group's limit and remaining value are not shown\n" + driver.DumpText({kOwnView, 0}).value_or(""));
  // value_or(true) makes a failed query count as an enabled button, so the check passes only when
  // Add was really found and is disabled.
  ROAD_CHECK(!driver.Enabled({kOwnView, kAdd}).value_or(true), run, "a trader may not add scrip-wise limits");
  ROAD_CHECK(driver.Press({kOwnView, kClose}), run, driver.Error());
  run.Stop();
  return 0;
}

KDP_CHILD_ROLE(AdministratorScripLimitsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  // The same name goes to the exchange as its --control argument and to AskControlOrError below,
  // so the two must stay identical. The namespace keeps runs with different namespaces apart.
  // KDP_NAMESPACE must be set, since a null pointer cannot be appended to a string.
  const std::string control = std::string("@sw-") + std::getenv("KDP_NAMESPACE");
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.exchangeArguments = {"--control", control};
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  // The traders are added before the details window is opened, so that its download already
  // includes 300 to 304; the wait for 304 and the copy targets further down depend on them.
  const std::string added = testexchange::AskControlOrError(control, "zub traders 5");
  ROAD_CHECK(added.find("ok") != std::string::npos, run, "exchange: " + added);
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  // The chain stops at the first step that fails, so each control is touched only once its window
  // is there, and driver.Error() tells of that step.
  ROAD_CHECK(driver.Command(main, kTradeLimitsCommand) && driver.WaitWindow({kTradeLimits, kShowAll}, e2e::RoadWait()) &&
                 driver.Press({kTradeLimits, kShowAll}) && driver.WaitWindow({kAccess, kAccessPassword}, e2e::RoadWait()) &&
                 driver.SetText({kAccess, kAccessPassword}, e2e::kSamplePassword) && driver.Press({kAccess, kAccessOk}),
             run, driver.Error());
  int traderRow = -1;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   // The whole download: the sample trader and the last of the five added.
                   const auto rows = driver.Rows({kDetails, kDetailsList});
                   // Starts false on every poll, so 304 has to be in the rows read this time;
                   // traderRow lives outside the lambda because the double-click needs it
                   // afterwards.
                   bool last = false;
                   for (size_t i = 0; rows && i < rows->size(); ++i) {
                     // Cells come in display order: branch, group, trader id, ...
                     const std::vector<std::string>& cells = (*rows)[i].cells;
                     // Guards the reads of cells[2] against rows with fewer than three cells.
                     if (cells.size() < 3) continue;
                     // Keeps the index the driver reports for the row, not the loop counter,
                     // because DoubleClickRow is given this value.
                     if (cells[2] == "101") traderRow = (*rows)[i].index;
                     last = last || cells[2] == "304";
                   }
                   // Asking for both traders keeps the road from going on with a half-filled list
                   // that happens to show 101 already.
                   return traderRow >= 0 && last;
                 },
                 e2e::RoadWait()),
             run, "the sample trader is not listed\n" + driver.DumpText({kDetails, 0}).value_or(driver.Error()));
  ROAD_CHECK(driver.DoubleClickRow({kDetails, kDetailsList}, traderRow), run, driver.Error());
  // The trader's limits, then his groups: the group box fills and Close comes back.
  ROAD_CHECK(driver.WaitWindow({kAdminView, kGroups}, e2e::RoadWait()), run,
             driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(e2e::WaitUntil([&] { return Count(driver, {kAdminView, kGroups}) > 0; }, e2e::RoadWait()), run,
             "no groups downloaded; the status line says \"" + driver.Text({kAdminView, kStatus}).value_or("?") + "\"\n" +
                 run.Boxes());
  ROAD_CHECK(driver.WaitWindow({kAdminView, kClose}, e2e::RoadWait()), run, driver.Error());
  // Taken only after the groups are in and Close is back, so that limits from the download belong
  // to the baseline and are not mistaken for the one added below.
  const size_t before = Count(driver, {kAdminView, kList});

  // A scrip-wise limit for the first scrip of the master.
  ROAD_CHECK(driver.Choose({kAdminView, kCodeBox}, 0), run, driver.Error());
  ROAD_CHECK(driver.SetText({kAdminView, kBuy}, "100") && driver.SetText({kAdminView, kSell}, "-1"), run,
             driver.Error());
  ROAD_CHECK(driver.Press({kAdminView, kAdd}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kAdminView, kStatus}, "Scripwise Limit Set", e2e::RoadWait()), run, driver.Error());
  // The status text and the list are checked separately, as one may change before the other. The
  // count must match exactly: with 3 limits before, the list must reach 4, and a limit listed
  // twice would give 5 and fail.
  ROAD_CHECK(e2e::WaitUntil([&] { return Count(driver, {kAdminView, kList}) == before + 1; }, e2e::RoadWait()), run,
             "the added limit is not listed");

  // The shown group's limits.
  ROAD_CHECK(driver.WaitWindow({kAdminView, kClose}, e2e::RoadWait()), run, driver.Error());
  // These are the group's own boxes, separate from the kBuy and kSell boxes used for the
  // scrip-wise limit, and kSetLimit applies them instead of kAdd.
  ROAD_CHECK(driver.SetText({kAdminView, kGroupBuy}, "5") && driver.SetText({kAdminView, kGroupSell}, "-1"), run,
             driver.Error());
  ROAD_CHECK(driver.Press({kAdminView, kSetLimit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kAdminView, kStatus}, "Apply Successful", e2e::RoadWait()), run, driver.Error());

  // The trader's limits copied to the listed traders of a range: one 22014 each.
  ROAD_CHECK(driver.WaitWindow({kAdminView, kCopy}, e2e::RoadWait()), run, driver.Error());
  // The text mixes a single number with a range: 300, 302, 303 and 304, four targets in all,
  // leaving out 301. Each of them must be among the traders added at the start.
  ROAD_CHECK(driver.SetText({kAdminView, kCopyTargets}, "300,302-304") && driver.Press({kAdminView, kCopy}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kAdminView, kStatus}, "Set same limits for all given traders - successful ",
                             e2e::RoadWait()),
             run, driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.Press({kAdminView, kClose}), run, driver.Error());
  run.Stop();
  return 0;
}

// The string must match the KDP_CHILD_ROLE name exactly, since it is the only link between the
// test and its road.
TEST(ScripWiseRoad, TheTraderSeesHisGroupLimits) { EXPECT_EQ(RunRoad("OwnGroupLimitsRoad"), 0); }

TEST(ScripWiseRoad, TheAdministratorAddsAScripLimitAndSetsAGroupLimit) {
  EXPECT_EQ(RunRoad("AdministratorScripLimitsRoad"), 0);
}

}  // namespace
}  // namespace scrip_wise_road
