// The trades road with every real program: a trade the sample trader made
// before its log-on comes with the log-on's trade download; command 1418
// shows it in "Saudas" and the executed book holds the order the rebuild
// made of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace {

using namespace orderroad;

constexpr const char* kTrades = "Saudas";
constexpr int kTradesList = 2998;
constexpr int kTradesCommand = 1418;
constexpr const char* kExecuted = "Fully Executed Orders";
constexpr int kExecutedList = 2993;

// A trades list row of a buy with this quantity and rate.
bool IsBuyTrade(const testdriver::Row& row, const std::string& quantity, const std::string& rate) {
  const auto& c = row.cells;
  // The rate is right-aligned with a leading blank ("% 6.2f").
  return c.size() >= 10 && c[0] == "B" && c[1] == quantity && c[3].size() >= rate.size() &&
         c[3].compare(c[3].size() - rate.size(), rate.size(), rate) == 0 &&
         c[3].find_first_not_of(' ') == c[3].size() - rate.size();
}

KDP_CHILD_ROLE(TradesRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@tr-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control}, false), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const std::string seededQty = std::to_string(2 * lot);
  const std::string seededRate = Rupees(pick->reference.price - pick->reference.tick);
  const std::string seeded = ask("trade EQ 101 " + std::to_string(pick->equity.code) + " B " + seededQty + " " +
                                 seededRate + " " + kClientId + " A1");
  ROAD_CHECK(seeded.rfind("ok trade ", 0) == 0, run, "the exchange did not book the trade: " + seeded);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  const testdriver::Target password{"System Access", 153}, login{"System Access", 154};
  ROAD_CHECK(driver.WaitWindow(login, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.SetText(password, e2e::kSamplePassword), run, driver.Error());
  ROAD_CHECK(driver.Press(login), run, driver.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");

  // Command 1418 shows the downloaded trade.
  ROAD_CHECK(driver.Command(main, kTradesCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kTrades}, e2e::RoadWait()), run, driver.Error());
  std::string seen;
  ROAD_CHECK(WaitForRows(driver, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 1 && IsBuyTrade(rows[0], seededQty, seededRate);
                         },
                         seen),
             run, "the trades window does not show the downloaded trade:\n" + seen);
  ROAD_CHECK(WaitForRows(driver, {kExecuted, kExecutedList},
                         [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 1; }, seen),
             run, "the executed book does not hold the order the rebuild made:\n" + seen);

  return 0;
}

TEST(TradesRoad, ADownloadedTradeIsListedInSaudasAndAsAnExecutedOrder) {
  EXPECT_EQ(e2e::RunRoad("TradesRoad", RoadLimit()), 0);
}

}  // namespace
