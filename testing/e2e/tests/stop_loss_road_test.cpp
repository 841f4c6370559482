// The stop-loss road with every real program, as far as the test exchange
// holds stop-loss orders today: after "session ready" the toolbar's button
// 1416 shows the "Stoploss" window titled with the equity segment's limits;
// a buy with a trigger above the last price is submitted ("Please Wait..."),
// the host's acceptance lists it in the book with its order id and "P",
// the host holding it out of its book; the feed's last price reaching its
// trigger makes the host book it (order event 172): the gateway's trigger
// notice takes its row out of the book.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/driver/driver.h"
#include "testing/exchange/control_server.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace {

using namespace orderroad;

constexpr int kStopLossCommand = 1416;
// The caption starts with a blank, which a title pattern leaves aside.
constexpr const char* kStopLossTitle = "Stop Loss Order Entry EQX -  Buy Limit: [*";
constexpr int kSide = 9070, kScrip = 9071, kTotal = 9072, kRevealed = 9073, kTrigger = 9074, kLimit = 9075,
              kClient = 9076, kSubmit = 9080, kReply = 9081, kBook = 9085;

// The program's top-level windows, for a failure's message.
std::string TopWindows(testdriver::Driver& driver) {
  std::string text;
  for (const testdriver::Window& w : driver.Windows())
    if (w.depth == 0) text += "\n  \"" + w.text + "\"" + (w.visible ? " shown" : " hidden");
  return text;
}

KDP_CHILD_ROLE(StopLossRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@so-") + std::getenv("KDP_NAMESPACE");
  const std::string feedControl = std::string("@sf-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control, "--feed-control", feedControl}),
             run, why);
  ROAD_CHECK(run.StartFeed({"--control", feedControl}), run, run.Error());
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick, run, "the staged market has no equity to trade");

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(driver.Command(testdriver::Target("", "NARVWndClass", 0), kStopLossCommand), run, driver.Error());
  const testdriver::Target window(kStopLossTitle);
  ROAD_CHECK(driver.WaitWindow(window, e2e::RoadWait()), run,
             "no stop-loss window: " + driver.Error() + TopWindows(driver));

  // A buy triggered above the last price.
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const int64_t trigger = pick->reference.price + 5 * pick->reference.tick;
  const int64_t limit = trigger + 2 * pick->reference.tick;
  auto field = [&](int id, const std::string& text) { return driver.SetText(testdriver::Target(kStopLossTitle, id), text); };
  ROAD_CHECK(field(kSide, "B") && field(kScrip, std::to_string(pick->equity.code)) &&
                 field(kTotal, std::to_string(lot)) && field(kRevealed, std::to_string(lot)) &&
                 field(kTrigger, Rupees(trigger)) && field(kLimit, Rupees(limit)) && field(kClient, kClientId),
             run, driver.Error());
  ROAD_CHECK(driver.Press(testdriver::Target(kStopLossTitle, kSubmit)), run, driver.Error());
  const testdriver::Target reply(kStopLossTitle, kReply);
  // The book's rows as the program's dump shows them, under the caption it has now.
  std::string seen;
  auto book = [&] {
    const std::optional<testdriver::Window> w = driver.Find(window);
    const std::vector<std::vector<std::string>> rows =
        w ? e2e::ListRowCells(run.Screen(), w->text, kBook) : std::vector<std::vector<std::string>>{};
    seen.clear();
    for (const std::vector<std::string>& row : rows) {
      for (const std::string& cell : row) seen += cell + "|";
      seen += "\n";
    }
    return rows;
  };
  const bool listed = e2e::WaitUntil(
      [&] {
        const auto rows = book();
        return rows.size() == 1 && rows[0].size() == 11 && rows[0][9].size() > 1 && rows[0][9].back() == 'P';
      },
      e2e::RoadWait());
  ROAD_CHECK(listed, run, "the book shows:\n" + seen + "\nreply: " + driver.Text(reply).value_or("?"));

  // The feed's last price reaches the trigger: the host books the order.
  std::string priced;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   priced = ask("price " + std::to_string(pick->equity.code) + " " + Rupees(trigger));
                   return priced.rfind("ok", 0) == 0;
                 },
                 e2e::RoadWait()),
             run, "the feed did not take the price: " + priced);
  ROAD_CHECK(priced.find("; 1 stop-loss order(s) triggered") != std::string::npos, run,
             "the host triggered no stop-loss order: " + priced);
  // Its trigger notice takes the row out of the book.
  ROAD_CHECK(WaitForRows(driver, testdriver::Target(kStopLossTitle, kBook),
                         [](const std::vector<testdriver::Row>& rows) { return rows.empty(); }, seen),
             run, "the triggered order stays in the book:\n" + seen + driver.Error());
  run.Stop();
  return 0;
}

TEST(StopLossRoad, TheStoplossWindowListsAnAcceptedBuyUntilThePriceTriggersIt) {
  EXPECT_EQ(e2e::RunRoad("StopLossRoad", RoadLimit()), 0);
}

}  // namespace
