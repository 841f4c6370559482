// The collateral operator's road with every real program: trader 150 of
// member 1001, a log-on of user category 15, opens "Collateral Addition"
// (the older host's member master fills its lists), chooses member 1001,
// types 12.5 twice and sees it in words ("Twelve" rupees, "Fifty" paise);
// Submit: "Collateral Addition Successful". Save without the export folder's
// "EXPORT" is refused with its box; with it, the day's .cpd holds the
// addition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/support/child_process.h"

namespace collateral_road {
namespace {

constexpr const char* kWindow = "Collateral Addition";
constexpr int kCollateralCommand = 1444;
constexpr int kMemberList = 262, kAmount = 1446, kReAmount = 1452, kRupeeWords = 1453, kPaiseWords = 1454,
              kStatus = 1448, kSubmit = 1445, kSave = 1449;
constexpr int kFirstMember = 1;  // item 0 is "--Select--"
// The record line of the addition: serial, account, amount, member id.
constexpr const char* kRecordStart = "1     |SB0001001       |        12.50|          1001|";

// The day's report file, whatever the trading date ("COLLddmmyy.cpd").
std::filesystem::path ReportIn(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("COLL", 0) == 0 && e.path().extension() == ".cpd") return e.path();
  }
  return {};
}

KDP_CHILD_ROLE(CollateralRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "150";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 15)"), run, "the operator's session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kCollateralCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kWindow, kMemberList}, e2e::RoadWait()), run,
             "the collateral window did not open: " + driver.Error());
  ROAD_CHECK(driver.Choose({kWindow, kMemberList}, kFirstMember), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, 1451}, "KUDRIN MEMBER 1001", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.SetText({kWindow, kAmount}, "12.5") && driver.SetText({kWindow, kReAmount}, "12.5"), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kRupeeWords}, "Twelve", e2e::RoadWait()) &&
                 driver.WaitText({kWindow, kPaiseWords}, "Fifty", e2e::RoadWait()),
             run, "the amount in words: " + driver.Error());
  ROAD_CHECK(driver.Press({kWindow, kSubmit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kStatus}, "Collateral Addition Successful", e2e::RoadWait()), run,
             driver.Error() + "\n" + run.KdpLog());

  // The staged installation has no "Export/EXPORT": Save says so.
  const std::filesystem::path exportFolder = run.Staged().folder / "Export" / "EXPORT";
  ROAD_CHECK(driver.Press({kWindow, kSave}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Collateral Details - File Open Failed"); }, e2e::RoadWait()),
             run, "Save without the folder was not refused");
  std::filesystem::create_directories(exportFolder);
  ROAD_CHECK(driver.Press({kWindow, kSave}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Today's Collateral Addition Details Saved in "); },
                            e2e::RoadWait()),
             run, "Save did not announce the file");
  const std::filesystem::path report = ReportIn(exportFolder);
  const std::string text = report.empty() ? "" : e2e::ReadText(report);
  ROAD_CHECK(text.rfind("\t\t\t\t\tThe KUDRIN Stock Exchange Ltd.\n", 0) == 0 && e2e::Contains(text, std::string("\n") + kRecordStart),
             run, "the report " + report.string() + ":\n" + text);
  // The header's date is the trading day of the file's name ("COLLddmmyy.cpd"), its year in full.
  const std::string name = report.filename().string();
  const std::string day = name.size() >= 10 ? name.substr(4, 2) + "-" + name.substr(6, 2) + "-20" + name.substr(8, 2) : "";
  ROAD_CHECK(!day.empty() && e2e::Contains(text, "Cash Seg. : Date " + day + "\n"), run,
             "the report's date is not the trading day " + day + ":\n" + text);
  run.Stop();
  return 0;
}

TEST(CollateralRoad, TheOperatorAddsCollateralForAMemberAndSavesTheDaysReport) {
  EXPECT_EQ(e2e::RunRoad("CollateralRoad", std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) +
                                               std::chrono::seconds(20)),
            0);
}

}  // namespace
}  // namespace collateral_road
