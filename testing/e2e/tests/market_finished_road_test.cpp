// The market finished road with every real program: the trader opens
// "Order Entry" on an equity, the test exchange's feed sends a margin list
// (2016) naming it, and the order entry's margin lines ("VAR / IM %" 2748,
// "ELM / EM %" 2749) show the broadcast's percentages as " 12.50" and
// "  5.00"; a second list changes them while the window stays open. The
// gateway's text log of the day holds its three start-up lines in order
// ("Opening Port -", "Port Opened -", "GAQ UP and RUNNING -").
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/exchange_clock.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using namespace orderroad;

constexpr int kFirstMargin = 2748, kSecondMargin = 2749;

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
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why), run, why);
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

TEST(MarketFinishedRoad, MarginListsShowInTheOrderEntryAndTheGatewayLogsItsStart) {
  EXPECT_EQ(e2e::RunRoad("MarketFinishedRoad", RoadLimit()), 0);
}

}  // namespace
