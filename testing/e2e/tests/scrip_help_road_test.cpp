// The scrip help and deeper market road with every real program: Ctrl+F1
// (130) opens "Scrip Help" on a started session; a scrip code typed in its
// code list shows that scrip's fields; the older host's VaR rate download
// (pages of 60, 60 and 5 and an end of 125) changes "VAR / IM %" and
// "VAR EM %", and a second download whose end says 124 gives the mismatch
// box. Command 120 sends the deeper market query (1110): "Deeper Market
// View" lists ten sorted rows a side, price points on grey, the host's time
// and the totals; a refused query shows the host's text. Three headlines of
// the feed stand newest first in "News Headlines" (1420) below "ALL VRX
// NEWS"; a double click names a headline's page by its news id, and the
// first row the announcements page of the member and trader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/exchange_clock.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/generators/master_generator.h"
#include "testing/support/child_process.h"

namespace scrip_help_road {
namespace {

constexpr int kScripHelpCommand = 130, kDeeperMarketCommand = 120;
constexpr int kHelpCodeList = 178, kHelpLotEquity = 1911, kHelpGroup = 1908, kHelpStatus = 1909;
constexpr int kHelpVar = 1990, kHelpElm = 1991;
constexpr int kDepthList = 1346, kDepthStatus = 1345, kTotalBuy = 1349, kTotalSell = 1354, kRefresh = 1344;
constexpr int kNewsCommand = 1420, kHeadlineList = 453;
constexpr uint32_t kGrey = 0xE0E0E0, kWhite = 0xFFFFFF;
constexpr const char* kMismatch = "Mismatch in downloaded and received number of records in VAR Rate Download,";

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

KDP_CHILD_ROLE(ScripHelpRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  plan.equities = run.StagedEquities();
  plan.seed = run.StagedSeed();
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  ROAD_CHECK(market.equities.size() >= 2, run, "the staged market has too few equities");
  const testexchange::GeneratedEquity& equity = market.equities[1];
  const std::string control = std::string("@sh-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  e2e::RoadOptions options;
  options.olderHost = true;
  options.exchangeArguments = {"--control", control};
  setenv("KDP_REPORT_SERVER", "127.0.0.1", 1);  // the pages are named, never fetched
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target mainWindow{"", "NARVWndClass", 0};
  const testdriver::Target help{"Scrip Help"};
  ROAD_CHECK(driver.Command(mainWindow, kScripHelpCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(help, e2e::RoadWait()), run, "no scrip help: " + driver.Error());
  ROAD_CHECK(run.Boxes().find("VAR Rate not yet downloaded") == std::string::npos, run,
             "the started session was taken for no log-on:\n" + run.Boxes());

  // The code typed in the code list: that scrip's fields.
  ROAD_CHECK(driver.Type({"Scrip Help", kHelpCodeList}, std::to_string(equity.code)), run, driver.Error());
  ROAD_CHECK(driver.WaitText({"Scrip Help", kHelpLotEquity}, std::to_string(equity.marketLot), e2e::RoadWait()), run,
             "the typed scrip's lot is not shown: " + driver.Error());
  ROAD_CHECK(Trimmed(driver.Text({"Scrip Help", kHelpGroup}).value_or("?")) == Trimmed(equity.group), run,
             "group " + driver.Text({"Scrip Help", kHelpGroup}).value_or("?") + ", expected " + equity.group);
  ROAD_CHECK(driver.Text({"Scrip Help", kHelpStatus}).value_or("?") ==
                 (equity.status == '0' ? "Active" : equity.status == '1' ? "Suspended" : "Inactive"),
             run, "status " + driver.Text({"Scrip Help", kHelpStatus}).value_or("?"));

  // The VaR rate download: 60 + 60 + 5 entries and an end of 125.
  const std::string code = std::to_string(equity.code);
  ROAD_CHECK(ask("zub var " + code + " 1250 350 E 125 60 60 5").rfind("ok", 0) == 0, run, "no VaR download");
  ROAD_CHECK(driver.WaitText({"Scrip Help", kHelpVar}, " 12.50", e2e::RoadWait()), run,
             "\"VAR / IM %\" did not change: " + driver.Error());
  ROAD_CHECK(driver.Text({"Scrip Help", kHelpElm}).value_or("?") == " 3.50", run,
             "\"VAR EM %\" shows " + driver.Text({"Scrip Help", kHelpElm}).value_or("?"));
  ROAD_CHECK(run.Boxes().find(kMismatch) == std::string::npos, run, "a mismatch on a whole download:\n" + run.Boxes());
  // Another download whose end says 124: the mismatch box.
  ROAD_CHECK(ask("zub var " + code + " 1300 400 E 124 60 60 5").rfind("ok", 0) == 0, run, "no second VaR download");
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find(kMismatch) != std::string::npos; }, e2e::RoadWait()), run,
             "no mismatch box:\n" + run.Boxes());

  // Command 120: the deeper market of the view's scrip.
  const testdriver::Target deeper{"Deeper Market View"};
  const testdriver::Target depth{"Deeper Market View", kDepthList};
  ROAD_CHECK(driver.Command(mainWindow, kDeeperMarketCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(deeper, e2e::RoadWait()), run, "no deeper market view: " + driver.Error());
  std::optional<std::vector<testdriver::Row>> rows;
  ROAD_CHECK(e2e::WaitUntil([&] { return (rows = driver.Rows(depth)) && rows->size() == 10; }, e2e::RoadWait()), run,
             "the depth list has no ten rows: " + driver.Error());
  ROAD_CHECK(driver.Text({"Deeper Market View", kDepthStatus}).value_or("").rfind("Last Updation Time:", 0) == 0, run,
             "status " + driver.Text({"Deeper Market View", kDepthStatus}).value_or("?"));
  ROAD_CHECK(driver.Text({"Deeper Market View", kTotalBuy}).value_or("") == "15000" &&
                 driver.Text({"Deeper Market View", kTotalSell}).value_or("") == "30000",
             run, "totals " + driver.Text({"Deeper Market View", kTotalBuy}).value_or("?") + " / " +
                      driver.Text({"Deeper Market View", kTotalSell}).value_or("?"));
  const std::vector<std::vector<std::string>> expected = {
      {"100", "1000.00", "1000.10", "200"}, {"10", "999.95", "1000.15", "20"}, {"300", "999.00", "1001.10", "600"},
      {"11", "998.95", "1001.15", "21"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const testdriver::Row& row = (*rows)[i];
    ROAD_CHECK(row.cells == expected[i], run, "row " + std::to_string(i) + " differs");
    const uint32_t back = i % 2 == 1 ? kGrey : kWhite;
    ROAD_CHECK(row.backColors.size() == 4 && row.backColors[0] == back && row.backColors[3] == back, run,
               "row " + std::to_string(i) + " is not shaded as its kind");
  }
  ROAD_CHECK(driver.Enabled({"Deeper Market View", kRefresh}).value_or(false), run, "\"&Refresh\" stays disabled");

  // A refused query: the host's text in the status line, the list emptied.
  ROAD_CHECK(ask("zub deeper refuse Scrip not traded today").rfind("ok", 0) == 0, run, "no refusal armed");
  ROAD_CHECK(driver.Press({"Deeper Market View", kRefresh}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({"Deeper Market View", kDepthStatus}, "Scrip not traded today", e2e::RoadWait()), run,
             "the refusal's text is not shown: " + driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return (rows = driver.Rows(depth)) && rows->empty(); }, e2e::RoadWait()), run,
             "the depth list was not emptied");

  // Three headlines of the feed, newest first below "ALL VRX NEWS".
  const std::filesystem::path script = run.Folder() / "news.feed";
  std::ofstream(script) << "news 1902 114 id=701 Board meeting on results\n"
                           "news 1902 114 id=702 Dividend declared\n"
                           "news 2004 114 id=703 Call auction notice\n";
  ROAD_CHECK(run.StartFeed({"--script", script.string()}), run, run.Error());
  ROAD_CHECK(run.WaitForFeedEnd(std::chrono::milliseconds(100)), run, "the feed did not end:\n" + run.FeedOutput());
  ROAD_CHECK(driver.Command(mainWindow, kNewsCommand), run, driver.Error());
  const testdriver::Target headlines{"News Headlines", kHeadlineList};
  ROAD_CHECK(driver.WaitWindow({"News Headlines"}, e2e::RoadWait()), run, "no news window: " + driver.Error());
  const std::vector<std::string> listed = {"ALL VRX NEWS", "Call auction notice", "Dividend declared",
                                           "Board meeting on results"};
  auto texts = [&] {
    std::vector<std::string> out;
    if ((rows = driver.Rows(headlines)))
      for (const testdriver::Row& row : *rows) out.push_back(row.cells.empty() ? "" : row.cells[0]);
    return out;
  };
  ROAD_CHECK(e2e::WaitUntil([&] { return texts() == listed; }, e2e::RoadWait()), run,
             "the headlines are not listed newest first: " + std::to_string(texts().size()) + " rows");
  ROAD_CHECK(driver.DoubleClickRow(headlines, 2), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find(":3000/kdpreports/exchangeAnn_news.aspx?id=702") !=
                                         std::string::npos; },
                            e2e::RoadWait()),
             run, "the headline's page was not named:\n" + run.Boxes());
  ROAD_CHECK(driver.DoubleClickRow(headlines, 0), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("/kdpreports/exchangeAnn.aspx?&memid=") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the announcements page was not named:\n" + run.Boxes());
  run.Stop();
  return 0;
}

TEST(ScripHelpRoad, VarRatesAndTheDeeperMarketReachTheirWindows) {
  EXPECT_EQ(e2e::RunRoad("ScripHelpRoad", std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) +
                                              std::chrono::seconds(30)),
            0);
}

}  // namespace
}  // namespace scrip_help_road
