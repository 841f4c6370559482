// Two workstations on one exchange: the first run starts the test exchange
// and the sample trader's kdp, the second stages its own folder for that
// exchange and logs the administrator on from its own namespace. Each runs
// its own Zelm, Kolvin and Gaqd; both sessions become ready and each main
// window names its own user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace two_stations_road {
namespace {

namespace fs = std::filesystem;

KDP_CHILD_ROLE(TwoStationsOnOneExchangeRoad) {
  const fs::path folder = std::getenv("E2E_FOLDER");
  const std::string ns = std::getenv("KDP_NAMESPACE");
  e2e::RoadRun trader(folder / "trader", ns + "-t");
  e2e::RoadOptions traderOptions;
  ROAD_CHECK(trader.Start(traderOptions), trader, trader.Error());
  ROAD_CHECK(trader.WaitForLog("session ready (user category 0)"), trader, "the trader's session did not become ready");

  e2e::RoadRun admin(folder / "admin", ns + "-a");
  e2e::RoadOptions adminOptions;
  adminOptions.joinExchange = trader.Folder() / "ports";
  adminOptions.feedPorts = trader.Staged().feedPorts;
  adminOptions.traderId = "200";
  ROAD_CHECK(admin.Start(adminOptions), admin, admin.Error());
  ROAD_CHECK(admin.WaitForLog("session ready"), admin, "the administrator's session did not become ready");

  std::string traderCaption, adminCaption;
  ROAD_CHECK(trader.WaitForScreen([&](const auto& s) {
    traderCaption = e2e::MainCaption(s);
    return traderCaption.find("Mem/Trader-[1001/101]") != std::string::npos;
  }),
             trader, "the trader's main window: " + traderCaption);
  ROAD_CHECK(admin.WaitForScreen([&](const auto& s) {
    adminCaption = e2e::MainCaption(s);
    return adminCaption.find("Mem/Trader-[1001/200]") != std::string::npos;
  }),
             admin, "the administrator's main window: " + adminCaption);
  // The administrator's run started no exchange: ending it leaves the trader's session up.
  admin.Stop();
  ROAD_CHECK(trader.KdpRunning(), trader, "the trader's kdp ended with the administrator's run");
  return 0;
}

TEST(TwoStationsRoad, TwoWorkstationsShareOneExchange) {
  EXPECT_EQ(e2e::RunRoad("TwoStationsOnOneExchangeRoad",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) + std::chrono::seconds(30)),
            0);
}

}  // namespace
}  // namespace two_stations_road
