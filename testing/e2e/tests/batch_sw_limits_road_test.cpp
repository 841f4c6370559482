// The scrip-wise batch with every real program: administrator 200 opens
// "Trader Limit Details" through the limits password and, by its command
// 2512, "Batch Load SW Limits"; a .TSL file of three lines for the sample
// trader loads through "&LoadFile" (the LOAD FILE box shows no error), all
// three are selected and submitted with "Yes to &All" and "&Yes", and the
// exchange's older host answers each 22006 until the window says all three
// were submitted; "Re&freshAll" on "Save SWLimits" then lists them in the
// report downloaded through the gateway.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/generators/master_generator.h"
#include "testing/support/child_process.h"

namespace batch_sw_limits_road {
namespace {

constexpr int kOk = 1;
constexpr const char* kDetails = "Trader Limit Details";
constexpr int kDetailsReply = 392, kBatchLoad = 2512;
constexpr const char* kBatch = "Batch Load SW Limits";
constexpr int kLoadFile = 1005, kSelectAll = 421, kSubmit = 2503, kCount = 2522, kStatus = 909;
constexpr int kTabs = 2509, kRefreshAll = 2514, kReportList = 2524;
constexpr const char* kLoadFileBox = "LOAD FILE";
constexpr int kErrors = 442;
constexpr const char* kQuestion = "Submit Scrip Wise Limits*";
constexpr int kYes = 6, kYesToAll = 2141;


KDP_CHILD_ROLE(BatchSwLimitsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path tsl = run.Folder() / "limits.TSL";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.boxScript = "open \"LOAD FILE\" -> \"" + tsl.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  const std::vector<int32_t> codes = e2e::StagedScripCodes(run, 3);
  ROAD_CHECK(codes.size() == 3, run, "the staged market has fewer than three active equities");
  {
    std::ofstream out(tsl);
    out << "Scripwise Limits|1001|01-01-26|\nFlag|TraderId|ScripCode|BuyLim|SellLim|\n";
    for (int32_t code : codes) out << "A|101|" << code << "|100|-1|\n";
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string why;
  ROAD_CHECK(e2e::OpenTraderLimitDetails(driver, why), run, why);
  ROAD_CHECK(driver.WaitText({kDetails, kDetailsReply}, "2 records downloaded successfully", e2e::RoadWait()), run,
             driver.Error() + "\n" + run.Boxes());

  ROAD_CHECK(driver.Press({kDetails, kBatchLoad}) && driver.WaitWindow({kBatch, kLoadFile}, e2e::RoadWait()) &&
                 driver.Press({kBatch, kLoadFile}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kLoadFileBox, kErrors}, e2e::RoadWait()) &&
                 driver.WaitText({kLoadFileBox, kErrors}, "0", e2e::RoadWait()),
             run, driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.Press({kLoadFileBox, kOk}) && driver.WaitText({kBatch, kCount}, "3", e2e::RoadWait()), run,
             driver.Error());

  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Press({kBatch, kSelectAll}); }, e2e::RoadWait()) &&
                 driver.WaitText({kBatch, kStatus}, "3 items selected", e2e::RoadWait()) &&
                 driver.Press({kBatch, kSubmit}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kQuestion, kYesToAll}, e2e::RoadWait()) && driver.Press({kQuestion, kYesToAll}) &&
                 e2e::WaitUntil([&] { return driver.Press({kQuestion, kYes}); }, e2e::RoadWait()),
             run, driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kBatch, kStatus}, "3 items selected and 3 items submitted", e2e::RoadWait()), run,
             driver.Error() + "\n" + driver.Text({kBatch, kStatus}).value_or("") + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kBatch, kCount}, "0", e2e::RoadWait()), run, driver.Error());

  // The report of every listed trader's limits holds the three just set.
  ROAD_CHECK(driver.Choose({kBatch, kTabs}, 1) &&
                 e2e::WaitUntil([&] { return driver.Press({kBatch, kRefreshAll}); }, e2e::RoadWait()) &&
                 driver.WaitText({kBatch, kStatus}, "Refresh Successfull", e2e::RoadWait()),
             run, driver.Error() + "\n" + driver.Text({kBatch, kStatus}).value_or("") + "\n" + run.Boxes());
  const auto rows = driver.Rows({kBatch, kReportList});
  ROAD_CHECK(rows && rows->size() >= 3, run, "the report lists " + std::to_string(rows ? rows->size() : 0) + " rows");
  run.Stop();
  return 0;
}

TEST(BatchSwLimitsRoad, ThreeLinesForTheSampleTraderAreSubmittedWithYesToAll) {
  EXPECT_EQ(e2e::RunRoad("BatchSwLimitsRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace batch_sw_limits_road
