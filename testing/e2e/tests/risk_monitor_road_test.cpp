// The risk monitor with every real program: administrator 200 logs on and
// presses the risk monitor button; the please-wait box, the hidden download
// of every trader's limits and of the member's trades, then "Risk Monitoring
// Window - Trader View - All / All" lists the traders. A trade of the sample
// trader made on the exchange at run time reaches the administrator's
// session online and moves the trader's "GBuy (L)" and "% GBuy".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace {

constexpr int kRiskMonitorCommand = 9307;
constexpr const char* kMonitor = "Risk Monitoring Window - Trader View - All / All";
constexpr int kRiskList = 9309;
constexpr size_t kTraderCell = 3, kPercentGrossBuyCell = 8, kGrossBuyCell = 10;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const testdriver::Row* TraderRow(const std::vector<testdriver::Row>& rows, const std::string& trader) {
  for (const testdriver::Row& r : rows)
    if (r.cells.size() > kGrossBuyCell && Trimmed(r.cells[kTraderCell]) == trader) return &r;
  return nullptr;
}

KDP_CHILD_ROLE(RiskMonitorRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@rm-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.exchangeArguments = {"--control", control};
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  const std::string added = ask("zub traders 5");
  ROAD_CHECK(Has(added, "ok"), run, "exchange: " + added);
  const std::optional<orderroad::Pick> pick = orderroad::PickEquity(orderroad::StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kRiskMonitorCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kMonitor, kRiskList}, e2e::RoadWait()), run,
             "no risk monitor: " + driver.Error() + "\n" + run.Boxes() + "\n" + run.KdpLog());
  const testdriver::Target list{kMonitor, kRiskList};
  std::string seen, grossBefore, percentBefore;
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = TraderRow(rows, "101");
                                      if (!r || rows.size() < 6) return false;
                                      grossBefore = Trimmed(r->cells[kGrossBuyCell]);
                                      percentBefore = Trimmed(r->cells[kPercentGrossBuyCell]);
                                      return true;
                                    },
                                    seen),
             run, "the risk monitor does not list the traders:\n" + seen);

  const std::string traded = ask("admin-trade 101 EQ " + std::to_string(pick->equity.code) + " B 10000 750.00");
  ROAD_CHECK(traded.rfind("ok trade ", 0) == 0, run, "the exchange made no trade: " + traded);
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = TraderRow(rows, "101");
                                      return r && Trimmed(r->cells[kGrossBuyCell]) != grossBefore &&
                                             Trimmed(r->cells[kPercentGrossBuyCell]) != percentBefore;
                                    },
                                    seen),
             run, "the trade did not move trader 101's GBuy (was " + grossBefore + ", " + percentBefore + "):\n" + seen +
                      "\n" + run.KdpLog());
  run.Stop();
  return 0;
}

TEST(RiskMonitorRoad, TheAdministratorsMonitorListsTheTradersAndFollowsATrade) {
  EXPECT_EQ(e2e::RunRoad("RiskMonitorRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
