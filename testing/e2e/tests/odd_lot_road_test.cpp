// The odd-lot grab road: the real kdp, Zelm, Kolvin and Gaqd against the test
// exchange's older host. The trader opens "Grab Odd Lots" with Ctrl+F7,
// refreshes the first scrip (the older host's sample book: three buy and two
// sell odd lots), selects the three buy odd lots, presses "Grab Bu&y" and the
// grab is accepted; the window refreshes itself and the grabbed odd lots are
// gone from the buy list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/window/input.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace {

constexpr const char* kDetails = "Logon Details";
constexpr int kDetailsStatus = 163;
constexpr const char* kGrab = "Grab Odd Lots*";  // the caption goes on with the limits
constexpr int kRefresh = 1048, kBuyList = 1049, kSellList = 1052, kBuyOrders = 164, kClientId = 1053,
              kGrabBuy = 1067, kStatus = 1055;

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Waits until the list shows `rows` rows; false at the road's wait.
bool WaitRows(testdriver::Driver& driver, const testdriver::Target& list, size_t rows) {
  return e2e::WaitUntil([&] {
    const auto now = driver.Rows(list);
    return now && now->size() == rows;
  }, e2e::RoadWait());
}

KDP_CHILD_ROLE(OddLotGrabRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  // The grab's client is not on the (not yet loaded) short client list: go on.
  options.boxScript = "\"WARNING\" \"Client Code: *is not present in Short Client List.*\" -> YES\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    return e2e::ControlText(s, kDetails, kDetailsStatus) == "Personal download Over.";
  }),
             run, "the downloads did not end");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Key(main, platform::VK_F7, platform::kControl), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kGrab, kRefresh}, e2e::RoadWait()), run, driver.Error() + "\n" + run.Boxes());

  ROAD_CHECK(driver.Press({kGrab, kRefresh}), run, driver.Error());
  ROAD_CHECK(WaitRows(driver, {kGrab, kBuyList}, 3) && WaitRows(driver, {kGrab, kSellList}, 2), run,
             "the refreshed books are not listed: status \"" + driver.Text({kGrab, kStatus}).value_or("?") + "\", " +
                 std::to_string(driver.Rows({kGrab, kBuyList}).value_or(std::vector<testdriver::Row>{}).size()) +
                 " buy rows (" + driver.Error() + ")\n" + e2e::ReadText((run.Folder() / "zub.journal").string()) +
                 run.Boxes());
  for (int row = 0; row < 3; ++row) ROAD_CHECK(driver.SelectRow({kGrab, kBuyList}, row), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kGrab, kBuyOrders}, "3", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.SetText({kGrab, kClientId}, "C001"), run, driver.Error());
  ROAD_CHECK(driver.Press({kGrab, kGrabBuy}), run, driver.Error());
  // "Buy Grab successful.Refreshing. Please wait..." stands until the
  // refresh's answers come; the log line says it was written.
  ROAD_CHECK(run.WaitForLog("buy grab of 3 odd lots accepted: refreshing"), run, "the grab was not accepted\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kGrab, kStatus}, "No Odd Lot Buy Orders Available", e2e::RoadWait()), run,
             driver.Error());
  ROAD_CHECK(WaitRows(driver, {kGrab, kBuyList}, 0) && WaitRows(driver, {kGrab, kSellList}, 2), run,
             "the lists were not refreshed");
  const std::string journal = e2e::ReadText((run.Folder() / "zub.journal").string());
  ROAD_CHECK(Has(journal, "code 20015 ") && Has(journal, "code 20500 "), run, "journal:\n" + journal);
  run.Stop();
  return 0;
}

TEST(OddLotGrabRoad, TheTraderGrabsThreeBuyOddLotsAndSeesTheRefreshedLists) { EXPECT_EQ(RunRoad("OddLotGrabRoad"), 0); }

}  // namespace
