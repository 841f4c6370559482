// The deliveries view with every real program and the older host: trader
// 000 of member 1001 logs on with user category 5, for which toolbar button
// 2221 ("SD Trades") is on. A settlement number with a letter is refused
// without a query; the host's refusal shows its text; then "&View
// Deliveries" of every settlement and scrip lists the three records the
// older host holds, "S&ort by Sett No" orders them by settlement and scrip
// code, and "&Save" writes them in that order as '|' lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace admin_deliveries_road {
namespace {

namespace fs = std::filesystem;

constexpr int kDeliveriesCommand = 2221;
constexpr const char* kView = "   Deliveries Details View";
constexpr int kSettlement = 2244, kViewButton = 2243, kSort = 2313, kSave = 501, kCount = 2226;
constexpr int kList = 2229, kStatus = 77;

KDP_CHILD_ROLE(AdminDeliveriesRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@dv-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  const fs::path saved = run.Folder() / "deliveries.txt";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "000";
  options.exchangeArguments = {"--control", control};
  options.boxScript = "save \"*\" -> \"" + saved.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 5)"), run,
             "the deliveries user's session did not become ready\n" + run.Boxes() + "\n" + run.KdpLog());
  const std::optional<orderroad::Pick> pick = orderroad::PickEquity(orderroad::StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const int32_t code = pick->equity.code;
  const std::string first = std::to_string(code), second = std::to_string(code + 1);
  // Seeded out of order: settlement 12 comes before 11, scrip code+1 before code.
  for (const std::string& line : {"zub delivery " + first + " 12 40 CLD1", "zub delivery " + second + " 11 25 CLD2",
                                  "zub delivery " + first + " 11 10 CLD3"}) {
    const std::string answer = ask(line);
    ROAD_CHECK(answer.rfind("ok", 0) == 0, run, "the older host did not take \"" + line + "\": " + answer);
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Command(main, kDeliveriesCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kView, kViewButton}, e2e::RoadWait()), run,
             "no deliveries view: " + driver.Error() + "\n" + run.Boxes());

  // A letter in the settlement number: no query.
  ROAD_CHECK(driver.SetText({kView, kSettlement}, "1a") && driver.Press({kView, kViewButton}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kView, kStatus}, "Invalid Settlement No", e2e::RoadWait()), run,
             "the settlement check: " + driver.Text({kView, kStatus}).value_or("?"));
  // The host refuses the next query: its text, the edits emptied.
  ROAD_CHECK(ask("zub deliveries-refuse 7 No Deliveries Today").rfind("ok", 0) == 0, run, "no refusal scripted");
  ROAD_CHECK(driver.SetText({kView, kSettlement}, "") && driver.Press({kView, kViewButton}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kView, kStatus}, "No Deliveries Today", e2e::RoadWait()), run,
             "the refusal: " + driver.Text({kView, kStatus}).value_or("?") + "\n" + run.KdpLog());

  ROAD_CHECK(driver.WaitWindow({kView, kViewButton}, e2e::RoadWait()) && driver.Press({kView, kViewButton}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kView, kStatus}, "Download Successful.", e2e::RoadWait()), run,
             "the download: " + driver.Text({kView, kStatus}).value_or("?") + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kView, kCount}, "3", e2e::RoadWait()), run,
             "the record count: " + driver.Text({kView, kCount}).value_or("?"));
  std::string seen;
  ROAD_CHECK(orderroad::WaitForRows(driver, {kView, kList},
                                    [](const std::vector<testdriver::Row>& rows) { return rows.size() == 3; }, seen),
             run, "the view does not list the three records:\n" + seen);

  ROAD_CHECK(driver.Press({kView, kSort}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kView, kSave}, e2e::RoadWait()) && driver.Press({kView, kSave}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kView, kStatus}, "3 Record(s) stored in file " + saved.string(), e2e::RoadWait()), run,
             "the save: " + driver.Text({kView, kStatus}).value_or("?") + "\n" + run.Boxes());
  // Settlement, scrip code, quantity, extra number 2, client id, time.
  std::istringstream lines(e2e::ReadText(saved));
  const std::vector<std::string> expected = {"11|" + first + "|10|0|CLD3|", "11|" + second + "|25|0|CLD2|",
                                             "12|" + first + "|40|0|CLD1|"};
  std::string line;
  for (const std::string& start : expected) {
    ROAD_CHECK(std::getline(lines, line) && line.rfind(start, 0) == 0 && line.back() == '|', run,
               "the saved file:\n" + e2e::ReadText(saved));
  }
  ROAD_CHECK(!std::getline(lines, line), run, "the saved file has more lines:\n" + e2e::ReadText(saved));
  ROAD_CHECK(e2e::Trimmed(driver.Text({kView, kCount}).value_or("?")) == "3", run, "the count after the save");

  run.Stop();
  return 0;
}

TEST(AdminDeliveriesRoad, TheCategoryFiveTraderViewsSortsAndSavesTheDeliveries) {
  EXPECT_EQ(e2e::RunRoad("AdminDeliveriesRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace admin_deliveries_road
