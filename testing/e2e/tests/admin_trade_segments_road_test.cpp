// The admin trade view's download walks every segment that is on: with the
// equity, derivatives and currency segments logged on and the odd-lot market
// connected (the older host), administrator 200's "Admin Trade View" asks for
// 601, 602, 603 and 604 in turn. A trade seeded in the equity segment, one in
// the derivatives segment and an odd lot on the older host are all listed
// after "Download Successful.", with no "!DOWNLOAD ERROR!" box (the currency
// segment has no trades; it ends with a count of 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace admin_trade_segments_road {
namespace {

// Books three trades over the exchange's control channel, then drives the running workstation from
// outside and judges the result by what its view shows. The steps run in the
// AdminTradeSegmentsRoad role, whose name the TEST passes to RunRoad, expecting 0 back. Order
// matters: the trades go in once the session is ready and before the toolbar command, so that the
// rows come from the download and not from live notices. The list is read only after the reply
// line tells that the download has ended.
constexpr int kAdminTradesButton = 1418;
constexpr const char* kView = "Admin Trade View";
constexpr int kList = 2421, kReplyLine = 2424, kCountLine = 2414;
// Positions in a list row, counted from 0. kScripCell is the highest one read, so the length guard
// in the row check needs to test only that one.
constexpr size_t kTraderCell = 0, kScripCell = 3;

KDP_CHILD_ROLE(AdminTradeSegmentsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  // One string serves both ends: it goes to the exchange as --control and to every ask. The
  // namespace in it keeps runs with different namespaces apart.
  const std::string control = std::string("@as-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.exchangeArguments = {"--control", control};
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  const std::optional<orderroad::Pick> pick = orderroad::PickEquity(orderroad::StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const std::string equity = std::to_string(pick->equity.code);
  const testexchange::GeneratedMarket market = orderroad::StagedMarket(run);
  ROAD_CHECK(!market.derivativeContracts.empty(), run, "the staged market has no derivative contract");
  const std::string contract = std::to_string(market.derivativeContracts.front().code);
  // The derivative trade is one market lot; max keeps the quantity at 1 or more if the contract's
  // lot is 0.
  const std::string lot = std::to_string(std::max(1, market.derivativeContracts.front().marketLot));
  // The equity line gives its price through Rupees, while the odd-lot line passes the stored
  // reference price as a plain number, so the two are not interchangeable.
  for (const std::string& line : {"trade EQ 101 " + equity + " B 10 " + orderroad::Rupees(pick->reference.price) + " CL1 A1",
                                  "trade DER 101 " + contract + " S " + lot + " 12.5 CL2 A1",
                                  "zub odd-lot-trade 102 " + equity + " S 3 " + std::to_string(pick->reference.price) +
                                      " CL3"}) {
    const std::string answer = ask(line);
    ROAD_CHECK(answer.rfind("ok", 0) == 0, run, "the exchange did not take \"" + line + "\": " + answer);
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(driver.Command({"", "NARVWndClass", 0}, kAdminTradesButton), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kView, kReplyLine}, "Download Successful.", e2e::RoadWait()), run,
             "the download did not end: " + driver.Text({kView, kReplyLine}).value_or("?") + "\n" + run.Boxes() +
                 "\n" + run.KdpLog());
  std::string seen;
  ROAD_CHECK(orderroad::WaitForRows(driver, {kView, kList},
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      // Multisets keep duplicates: a trade listed twice gives a
                                      // count of 2 and fails the tests for 1. Together with the
                                      // total of three rows this leaves no room for a stray row.
                                      std::multiset<std::string> equityTraders, contractTraders;
                                      for (const testdriver::Row& r : rows) {
                                        // A short row is skipped here to avoid reading past its
                                        // end, but it still counts in rows.size().
                                        if (r.cells.size() <= kScripCell) continue;
                                        if (e2e::Trimmed(r.cells[kScripCell]) == equity) equityTraders.insert(e2e::Trimmed(r.cells[kTraderCell]));
                                        if (e2e::Trimmed(r.cells[kScripCell]) == contract) contractTraders.insert(e2e::Trimmed(r.cells[kTraderCell]));
                                      }
                                      return rows.size() == 3 && equityTraders.count("101") == 1 &&
                                             equityTraders.count("102") == 1 && contractTraders.count("101") == 1;
                                    },
                                    seen),
             run, "the view does not list the trades of the three segments:\n" + seen + "\n" + run.Boxes());
  // A text that cannot be read becomes "?", which fails the comparison instead of ending the road
  // without a message.
  ROAD_CHECK(e2e::Trimmed(driver.Text({kView, kCountLine}).value_or("?")) == "3", run,
             "the count line: " + driver.Text({kView, kCountLine}).value_or("?"));
  ROAD_CHECK(run.Boxes().find("!DOWNLOAD ERROR!") == std::string::npos, run, "a download box:\n" + run.Boxes());

  run.Stop();
  return 0;
}

TEST(AdminTradeSegmentsRoad, EverySegmentThatIsOnIsDownloadedInTurn) {
  EXPECT_EQ(e2e::RunRoad("AdminTradeSegmentsRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace admin_trade_segments_road
