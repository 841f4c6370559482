// The scrip details window with every real program and no feed, so no scrip
// is pictured by the broadcast: the window driver shows the market watch
// (1405), selects its first row and presses Enter; the exchange is asked one
// market picture and the large-font details window shows "Details -- ..."
// with the exchange's last traded price and five best-five rows. "&R" within
// the two seconds that follow sends nothing more; "&BuyBack" lists the older
// host's 25 sample orders; the classic view (system command 9613) becomes the
// current window and shows the same scrip. After two seconds "&R" asks again,
// and a picture the exchange holds ends after the bounded wait
// (KDP_WAIT_MARKET_PICTURE_MS) as "Query For Market Picture Failed".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace {

constexpr int kMarketWatchCommand = 1405;
constexpr int kTouchlineList = 8036;
constexpr int kBestFiveList = 341;
constexpr int kLastTradedPrice = 339;
constexpr int kRefreshButton = 347;
constexpr int kClassicView = 9613;
constexpr int kBuyBackButton = 2632;
constexpr int kBuyBackList = 2634;
constexpr const char* kReplyWaitMs = "3000";

// The visible details window's control `id` in a dump (the hidden ones may
// carry the same caption); nullptr without one. Id 0: the window itself.
const platform::InspectRecord* ShownDetails(const std::vector<platform::InspectRecord>& screen, int id = 0) {
  bool inside = false;
  for (const platform::InspectRecord& r : screen) {
    if (r.depth == 0) {
      inside = r.kind == "window" && r.Field("visible") == "1" && r.Field("text").rfind("Details -- ", 0) == 0;
      if (inside && id == 0) return &r;
    } else if (inside && r.kind == "window" && r.Field("id") == std::to_string(id)) {
      return &r;
    }
  }
  return nullptr;
}

KDP_CHILD_ROLE(ScripDetailsRoad) {
  setenv("KDP_WAIT_MARKET_PICTURE_MS", kReplyWaitMs, 1);
  const std::string control = std::string("@sd-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.exchangeArguments = {"--control", control};
  options.olderHost = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");

  testdriver::Driver driver(run.KdpPid());
  ROAD_CHECK(driver.Command(testdriver::Target("", "NARVWndClass", 0), kMarketWatchCommand), run, driver.Error());
  const size_t rows = std::min<size_t>(run.StagedEquities(), 10);
  const std::string caption = "Advance Touchline -- MW # 1 (Count :" + std::to_string(rows) + ")";
  const testdriver::Target list(caption, kTouchlineList);
  ROAD_CHECK(driver.WaitWindow(testdriver::Target(caption), e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == 0, run, "market pictures asked before Enter");

  // Enter on the first row: one picture asked, the details window shown with its figures.
  ROAD_CHECK(driver.SelectRow(list, 0) && driver.Key(list, platform::VK_RETURN), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::EquityPicturesAsked(ask("pictures")) == 1; }, e2e::RoadWait()), run,
             "Enter asked no picture: " + ask("pictures"));
  const testdriver::Target details("Details -- *");
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* ltp = ShownDetails(s, kLastTradedPrice);
    const platform::InspectRecord* best = ShownDetails(s, kBestFiveList);
    return ltp && ltp->Field("text").find('.') != std::string::npos && best && best->Field("items") == "5";
  }),
             run, "no details window with the exchange's last traded price and five best-five rows");

  // "&R" at once: within the two seconds nothing is sent, the window stays.
  ROAD_CHECK(driver.Press(testdriver::Target("Details -- *", kRefreshButton)), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(details, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == 1, run, "\"&R\" within 2 s asked again: " + ask("pictures"));

  // "&BuyBack": the older host's 25 sample orders listed in "Buy Back for <id>[<code>]".
  ROAD_CHECK(driver.Press(testdriver::Target("Details -- *", kBuyBackButton)), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    for (const platform::InspectRecord& r : s) {
      if (r.depth != 0 || r.Field("visible") != "1" || r.Field("text").rfind("Buy Back for ", 0) != 0) continue;
      const platform::InspectRecord* list = e2e::Control(s, r.Field("text"), kBuyBackList);
      return list && list->Field("items") == "25";
    }
    return false;
  }),
             run, "no buy-back window listing 25 orders");

  // The classic view becomes current and shows the same scrip.
  const std::string title = driver.Text(details).value_or("");
  ROAD_CHECK(driver.Command(details, kClassicView), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* w = ShownDetails(s);
    return w && w->Field("text") == title && ShownDetails(s, 1541) && !ShownDetails(s, 320);
  }),
             run, "the classic view did not show " + title);

  // Once the two seconds are over "&R" asks again; a picture the exchange
  // holds ends after the bounded wait as a failed query, "&R" enabled again.
  const testdriver::Target refresh("Details -- *", kRefreshButton);
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Press(refresh) && e2e::EquityPicturesAsked(ask("pictures")) >= 2; },
                            e2e::RoadWait()),
             run, "\"&R\" never asked again: " + ask("pictures"));
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == 2, run, "more than one picture asked: " + ask("pictures"));
  ROAD_CHECK(ask("picture EQ hold 1").rfind("ok", 0) == 0, run, "the exchange took no hold");
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Press(refresh) && e2e::EquityPicturesAsked(ask("pictures")) >= 3; },
                            e2e::RoadWait()),
             run, "the held picture was not asked: " + ask("pictures"));
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Query For Market Picture Failed") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the held picture did not end as a failure");
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled(refresh).value_or(false); }, e2e::RoadWait()), run,
             "\"&R\" stayed disabled after the failure");
  run.Stop();
  return 0;
}

TEST(ScripDetailsRoad, EnterOnAWatchRowShowsTheExchangesPicture) {
  EXPECT_EQ(e2e::RunRoad("ScripDetailsRoad",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) + std::chrono::seconds(30)),
            0);
}

}  // namespace
