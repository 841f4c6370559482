// The market finished road with every real program: the trader opens
// "Order Entry" on an equity, the test exchange's feed sends a margin list
// (2016) naming it, and the order entry's margin lines ("VAR / IM %" 2748,
// "ELM / EM %" 2749) show the broadcast's percentages as " 12.50" and
// " 5.00"; a second list changes them while the window stays open. A buy
// rests and the exchange takes it out as a returned PCAS order (10117 with
// 237, the gateway's 3233 with return code 31); the feed's PCAS session
// (2002, code 1, 'S') then brings up the modeless "Alert" box with its text,
// and the market watch opened under it keeps moving with the feed. The
// gateway's text log of the day holds its three start-up lines in order
// ("Opening Port -", "Port Opened -", "GAQ UP and RUNNING -").
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>
#include <string>

#include "common/exchange_clock.h"
#include "testing/driver/driver.h"
#include "testing/exchange/control_server.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace market_finished_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;

constexpr int kFirstMargin = 2748, kSecondMargin = 2749;
constexpr int kMarketWatchCommand = 1405;
constexpr int kTouchlineList = 8036;
constexpr const char* kAlert = "Alert";
constexpr int kAlertText = 9403;
constexpr const char* kReturnedPcasText = "You may resubmit Returned  PCAS order/s from Return Order Window";

// The journal's host order id of an answered add ("... order=N").
std::string AnsweredOrder(const std::string& line) {
  const size_t at = line.rfind(" order=");
  return at == std::string::npos ? std::string() : line.substr(at + 7);
}

// The market watch rows of a fresh dump as one text.
std::string RowsText(e2e::RoadRun& run, const std::string& window) {
  std::string text;
  for (const std::vector<std::string>& row : e2e::ListRowCells(run.Screen(), window, kTouchlineList)) {
    for (const std::string& cell : row) text += cell + "|";
    text += "\n";
  }
  return text;
}

// A feed script of one margin list for `code`, written beside the run.
fs::path MarginScript(const e2e::RoadRun& run, const std::string& name, int32_t code, int first, int second) {
  const fs::path path = run.Folder() / name;
  std::ofstream(path) << "margins 2016 " << code << " E " << first << ' ' << second << '\n';
  return path;
}

// Every text log of the gateway ("SockClose/SockClose_*.txt") read together.
std::string GatewayTextLogs(const fs::path& installation) {
  std::string text;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(installation / "SockClose", ec))
    text += e2e::ReadText(entry.path());
  return text;
}

KDP_CHILD_ROLE(MarketFinishedRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@mf-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control}), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick, run, "the staged market has no equity to trade");

  testdriver::Driver driver(run.KdpPid());
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, pick->equity, false), run, "the order entry does not show " + pick->equity.id);

  // A margin list naming the shown scrip: both lines show its percentages.
  const testdriver::Target first(kOrderEntry, kFirstMargin), second(kOrderEntry, kSecondMargin);
  auto shows = [&](const std::string& a, const std::string& b) {
    return e2e::WaitUntil([&] { return driver.Text(first) == a && driver.Text(second) == b; }, e2e::RoadWait());
  };
  auto lines = [&] { return "\"" + driver.Text(first).value_or("?") + "\" \"" + driver.Text(second).value_or("?") + "\""; };
  ROAD_CHECK(run.StartFeed({"--script", MarginScript(run, "margins.feed", pick->equity.code, 1250, 500).string()}), run,
             run.Error());
  ROAD_CHECK(run.WaitForFeedEnd(std::chrono::seconds(2)), run, "the feed did not end by itself: " + run.FeedOutput());
  ROAD_CHECK(shows(" 12.50", " 5.00"), run, "the margin lines read " + lines());

  // The next list changes them in the open window.
  ROAD_CHECK(run.StartFeed({"--script", MarginScript(run, "margins2.feed", pick->equity.code, 975, 1000).string()}),
             run, run.Error());
  ROAD_CHECK(run.WaitForFeedEnd(std::chrono::seconds(2)), run, "the feed did not end by itself: " + run.FeedOutput());
  ROAD_CHECK(shows(" 9.75", " 10.00"), run, "the margin lines read " + lines() + " after the second list");

  // A resting buy the exchange returns as a PCAS order.
  const std::string rate = Rupees(pick->reference.price - 3 * pick->reference.tick);
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  ROAD_CHECK(EnterBuy(driver, {.quantity = std::to_string(lot), .rate = rate}), run, driver.Error());
  const std::optional<std::string> line = WaitForJournalLine(Journal(run), 0);
  ROAD_CHECK(line && line->find("10101 status=0") != std::string::npos && !AnsweredOrder(*line).empty(), run,
             "the buy did not rest: " + line.value_or("(no journal line)") + Status(driver));
  ROAD_CHECK(WaitForAnswer(driver), run, "the answer did not reach the order entry" + Status(driver));
  const std::string id = AnsweredOrder(*line);
  const std::string told = ask("change " + id + " 237");
  ROAD_CHECK(told.rfind("ok", 0) == 0, run, "the exchange did not return the order: " + told);

  // The market watch is open when the PCAS session's notice comes.
  ROAD_CHECK(driver.Command(testdriver::Target("", "NARVWndClass", 0), kMarketWatchCommand), run, driver.Error());
  const size_t rows = std::min<size_t>(run.StagedEquities(), 10);
  const std::string watch = "Advance Touchline -- MW # 1 (Count :" + std::to_string(rows) + ")";
  const testdriver::Target list(watch, kTouchlineList);
  ROAD_CHECK(driver.WaitWindow(list, e2e::RoadWait()), run, driver.Error());
  const fs::path notice = run.Folder() / "notice.feed";
  std::ofstream(notice) << "session 2002 1 1 S @4\nmarket 600\n";
  const std::string before = RowsText(run, watch);
  ROAD_CHECK(run.StartFeed({"--script", notice.string()}), run, run.Error());
  const testdriver::Target alertText(kAlert, kAlertText);
  ROAD_CHECK(driver.WaitWindow(alertText, e2e::RoadWait()), run, "no \"Alert\" box: " + driver.Error());
  const std::string shown = driver.Text(alertText).value_or("");
  ROAD_CHECK(shown == kReturnedPcasText, run, "the \"Alert\" box reads \"" + shown + "\"");
  std::string later;
  ROAD_CHECK(e2e::WaitUntil([&] { return (later = RowsText(run, watch)) != before && !later.empty(); },
                            e2e::RoadWait()),
             run, "the market watch did not move under the box:\n" + later);
  ROAD_CHECK(driver.WaitWindow(alertText, std::chrono::milliseconds(0)), run, "the box went away by itself");
  ROAD_CHECK(run.WaitForFeedEnd(std::chrono::seconds(5)), run, "the feed did not end by itself: " + run.FeedOutput());

  // The gateway's start-up lines, in the order they happened.
  const std::string text = GatewayTextLogs(run.Staged().folder);
  const size_t opening = text.find("Opening Port - "), opened = text.find("Port Opened - "),
               running = text.find("GAQ UP and RUNNING - ");
  ROAD_CHECK(opening != std::string::npos && opened != std::string::npos && running != std::string::npos &&
                 opening < opened && opened < running,
             run, "the gateway's text log lacks its start-up lines:\n" + text.substr(0, 2000));
  run.Stop();
  return 0;
}

TEST(MarketFinishedRoad, MarginsShowTheSessionBoxLeavesTheMarketMovingAndTheGatewayLogsItsStart) {
  EXPECT_EQ(e2e::RunRoad("MarketFinishedRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace market_finished_road
