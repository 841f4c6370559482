// The basket road as far as it is built: the real kdp, Zelm, Kolvin and Gaqd
// against the test exchange. After "session ready" F11 opens "Basket Entry":
// the system baskets of the staged "sysbas.Mas" are loaded, the first one
// ("FLAGSHIP", multiplier 1) is shown with one unit and the trader's default
// protection, and Add without a side is refused before anything is built.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/window/input.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace {

constexpr const char* kEntry = "Basket Entry";
constexpr int kBasketList = 2539, kMultiplier = 2532, kQty = 2536, kProtection = 2537, kAdd = 2541, kStatus = 2565;

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

KDP_CHILD_ROLE(BasketRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Key(main, platform::VK_F11), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kEntry, kBasketList}, e2e::RoadWait()), run, driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kEntry, kMultiplier}, "1", e2e::RoadWait()), run,
             "no basket shown: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kEntry, kQty}, "1.00", e2e::RoadWait()), run, driver.Error());
  const std::string protection = driver.Text({kEntry, kProtection}).value_or("");
  ROAD_CHECK(!protection.empty(), run, "no default protection");

  ROAD_CHECK(driver.Press({kEntry, kAdd}), run, driver.Error());
  const bool refused = e2e::WaitUntil([&] {
    const std::string status = driver.Text({kEntry, kStatus}).value_or("");
    return status == "Please specify Buy or Sell" || status == "Basket Order Entry  - not allowed";
  }, e2e::RoadWait());
  ROAD_CHECK(refused, run, "Add was not refused: \"" + driver.Text({kEntry, kStatus}).value_or("?") + "\"");
  run.Stop();
  return 0;
}

TEST(BasketRoad, BasketEntryShowsTheSystemBasketsAndRefusesAnIncompleteEntry) { EXPECT_EQ(RunRoad("BasketRoad"), 0); }

}  // namespace
