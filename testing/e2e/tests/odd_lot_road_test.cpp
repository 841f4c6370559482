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

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/support/child_process.h"

namespace odd_lot_road {
namespace {

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

KDP_CHILD_ROLE(OddLotGrabRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  // The grab's client is not on the (not yet loaded) short client list: go on.
  options.boxScript = "\"WARNING\" \"Client Code: *is not present in Short Client List.*\" -> YES\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string why;
  ROAD_CHECK(orderroad::GrabBuyOddLots(run, driver, why), run,
             why + "\n" + e2e::ReadText((run.Folder() / "zub.journal").string()));
  const std::string journal = e2e::ReadText((run.Folder() / "zub.journal").string());
  ROAD_CHECK(e2e::Contains(journal, "code 20015 ") && e2e::Contains(journal, "code 20500 "), run, "journal:\n" + journal);
  run.Stop();
  return 0;
}

TEST(OddLotGrabRoad, TheTraderGrabsThreeBuyOddLotsAndSeesTheRefreshedLists) { EXPECT_EQ(RunRoad("OddLotGrabRoad"), 0); }

}  // namespace
}  // namespace odd_lot_road
