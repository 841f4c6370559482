// Trader limits from a file with every real program: administrator 200 opens
// "Trader Limit Details" through the limits password, exports the TRD file,
// turns to the "Load from file" tab and loads that file back through
// "&Load File"; every exported line loads, and "&Modify " refuses a gross buy
// limit above 200 lakh crores on the loaded row.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace trader_limits_file_road {
namespace {

constexpr int kTradeLimitsCommand = 1439, kShowAll = 324;
constexpr const char* kTradeLimits = "Trade Limits";
constexpr const char* kAccess = "Trade Limits Access";
constexpr int kPassword = 154, kOk = 1;
constexpr const char* kDetails = "Trader Limit Details";
constexpr int kList = 9327, kReply = 392, kExport = 9256, kTabs = 2504, kLoadFile = 2501, kModify = 2502;
constexpr int kGrossBuy = 366, kTrader = 328;

KDP_CHILD_ROLE(TraderLimitsFileRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path exportName = run.Folder() / "limits";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.boxScript = "save \"*\" -> \"" + exportName.string() + "\"\nopen \"Load File\" -> \"" +
                      exportName.string() + ".trd\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kTradeLimitsCommand) && driver.WaitWindow({kTradeLimits, kShowAll}, e2e::RoadWait()) &&
                 driver.Press({kTradeLimits, kShowAll}) && driver.WaitWindow({kAccess, kPassword}, e2e::RoadWait()) &&
                 driver.SetText({kAccess, kPassword}, e2e::kSamplePassword) && driver.Press({kAccess, kOk}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDetails, kReply}, "2 records downloaded successfully", e2e::RoadWait()), run,
             driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.Press({kDetails, kExport}), run, driver.Error());
  const std::string trd = exportName.string() + ".trd";
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(trd).find("\n101|") != std::string::npos; }, e2e::RoadWait()),
             run, "no TRD export");

  ROAD_CHECK(driver.Choose({kDetails, kTabs}, 1), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kDetails, kLoadFile}, e2e::RoadWait()) && driver.Press({kDetails, kLoadFile}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kDetails, kReply}, "2 Records loaded from file", e2e::RoadWait()), run,
             driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.SelectRow({kDetails, kList}, 0), run, driver.Error());
  // The click fills the panel from the row; the edit comes after it.
  ROAD_CHECK(e2e::WaitUntil([&] { return !driver.Text({kDetails, kTrader}).value_or("").empty(); }, e2e::RoadWait()),
             run, "the loaded row did not fill the panel");
  ROAD_CHECK(driver.SetText({kDetails, kGrossBuy}, "2000000001") && driver.Press({kDetails, kModify}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kDetails, kReply}, "Gross Buy Limit exceeds 200 Lakh Crores", e2e::RoadWait()), run,
             driver.Error());
  run.Stop();
  return 0;
}

TEST(TraderLimitsFileRoad, AnExportedFileLoadsBackIntoTheFileView) {
  EXPECT_EQ(e2e::RunRoad("TraderLimitsFileRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace trader_limits_file_road
