// The stop-loss road with every real program: after "session ready" the
// toolbar's button 1416 shows the "Stoploss" window titled with the equity
// segment's limits; a buy with a trigger above the last price ("Please
// Wait..." while the host answers), an SL-Market sell and a third order are
// submitted and listed in the book with their order ids and "P", the host
// holding them out of its book.
// The feed's last price reaching the buy's trigger makes the host book it
// (order event 172): its row leaves the book, the pending orders list its
// 'P' order and the trades window its fill. Apply "Delete" takes the sell
// back. kdp logs on again: the host's stop-loss download brings the third
// order back; the exchange's end of day moves it to "Returned Stop Loss
// Orders".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/exchange/control_server.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace stop_loss_road {
namespace {

using namespace orderroad;

constexpr int kStopLossCommand = 1416;
// The caption starts with a blank, which a title pattern leaves aside.
constexpr const char* kStopLossTitle = "Stop Loss Order Entry EQX -  Buy Limit: [*";
constexpr int kKind = 9069, kSide = 9070, kScrip = 9071, kTotal = 9072, kRevealed = 9073, kTrigger = 9074,
              kLimit = 9075, kClient = 9076, kProtection = 9077, kSubmit = 9080, kReply = 9081, kAction = 9083,
              kApply = 9084, kBook = 9085;
// The book's columns.
constexpr size_t kTotalCell = 3, kRevealedCell = 4, kLimitCell = 5, kTriggerCell = 6, kOrderIdCell = 9;
constexpr const char* kDeletedOne = "Selected : 1  Deleted : 1 //  ";
constexpr const char* kMarketLimit = "M ( 2.50 % )";
constexpr const char* kWaiting = "Please Wait...";
constexpr int kReturnedCommand = 1417;
constexpr const char* kReturnedTitle = "Returned Stop Loss Orders";
constexpr int kReturnedList = 8000;
constexpr int kPendingOrderIdCell = 8;
constexpr const char* kTrades = "Saudas";
constexpr int kTradesCommand = 1418, kTradesList = 2998, kTradeOrderIdCell = 6;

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
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control, "--feed-control", feedControl}),
             run, why);
  ROAD_CHECK(run.StartFeed({"--control", feedControl}), run, run.Error());
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick, run, "the staged market has no equity to trade");

  testdriver::Driver first(run.KdpPid(), (run.Folder() / "inspect").string());
  testdriver::Driver* driver = &first;
  const testdriver::Target main("", "NARVWndClass", 0);
  const testdriver::Target window(kStopLossTitle);
  auto openStopLoss = [&] {
    return WaitEnabled(*driver, main) && driver->Command(main, kStopLossCommand) &&
           driver->WaitWindow(window, e2e::RoadWait());
  };
  ROAD_CHECK(openStopLoss(), run, "no stop-loss window: " + driver->Error() + TopWindows(*driver));

  // The rows of a list as the program's dump shows them, under the caption
  // its window has now, each cell without its padding (rates are aligned);
  // `seen` keeps them for a failure's message.
  std::string seen;
  auto listRows = [&](const testdriver::Target& of, int id) {
    const std::optional<testdriver::Window> w = driver->Find(of);
    std::vector<std::vector<std::string>> rows =
        w ? e2e::ListRowCells(run.Screen(), w->text, id) : std::vector<std::vector<std::string>>{};
    seen.clear();
    for (std::vector<std::string>& row : rows) {
      for (std::string& cell : row) {
        cell.erase(0, cell.find_first_not_of(' '));
        cell = TrimRight(cell);
        seen += cell + "|";
      }
      seen += "\n";
    }
    return rows;
  };
  auto book = [&] { return listRows(window, kBook); };
  // The book's row of the order with this trigger rate (-1 when none).
  auto rowOf = [](const std::vector<std::vector<std::string>>& rows, const std::string& trigger) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].size() == 11 && rows[i][kTriggerCell] == trigger) return int(i);
    return -1;
  };
  const testdriver::Target reply(kStopLossTitle, kReply);

  // Three orders: a buy triggered above the last price whose limit rests
  // once it is booked, an SL-Market sell triggered below it, and a sell
  // further below that stays at the host.
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const int64_t last = pick->reference.price, tick = pick->reference.tick;
  struct StopLossOrder {
    const char* side;
    int kind;  // the "Type" box's row: 0 SL-Limit, 1 SL-Market
    int64_t trigger;
    int64_t limit;  // 0: none (SL-Market)
  };
  const StopLossOrder orders[] = {{"B", 0, last + 5 * tick, last - 3 * tick},
                                  {"S", 1, last - 5 * tick, 0},
                                  {"S", 0, last - 8 * tick, last - 9 * tick}};
  auto field = [&](int id, const std::string& text) {
    return driver->SetText(testdriver::Target(kStopLossTitle, id), text);
  };
  std::string orderIds[3];
  for (size_t n = 0; n < 3; ++n) {
    const StopLossOrder& o = orders[n];
    ROAD_CHECK(driver->Choose(testdriver::Target(kStopLossTitle, kKind), o.kind), run, driver->Error());
    ROAD_CHECK(e2e::WaitUntil([&] {
                 return driver->Enabled(testdriver::Target(kStopLossTitle, kLimit)).value_or(o.limit == 0) ==
                        (o.limit != 0);
               }, e2e::RoadWait()),
               run, "the limit rate's box does not follow the type: " + driver->Error());
    ROAD_CHECK(field(kSide, o.side) && field(kScrip, std::to_string(pick->equity.code)) &&
                   field(kTotal, std::to_string(lot)) && field(kRevealed, std::to_string(lot)) &&
                   field(kTrigger, Rupees(o.trigger)) && (o.limit == 0 || field(kLimit, Rupees(o.limit))) &&
                   (o.limit != 0 || field(kProtection, "2.50")) && field(kClient, kClientId),
               run, driver->Error());
    // The first answer is held at the host until the status line has said so.
    if (n == 0) ROAD_CHECK(ask("hold link EQ").starts_with("ok"), run, "the exchange did not hold its links");
    ROAD_CHECK(driver->Press(testdriver::Target(kStopLossTitle, kSubmit)), run, driver->Error());
    if (n == 0) {
      ROAD_CHECK(driver->WaitText(reply, kWaiting, e2e::RoadWait()), run,
                 "the status line reads \"" + driver->Text(reply).value_or("?") + "\" while the host answers");
      ROAD_CHECK(ask("release EQ").starts_with("ok"), run, "the exchange did not release its links");
    }
    const bool listed = e2e::WaitUntil(
        [&] {
          const auto rows = book();
          const int at = rowOf(rows, Rupees(o.trigger));
          if (rows.size() != n + 1 || at < 0) return false;
          const std::string& id = rows[size_t(at)][kOrderIdCell];
          if (id.size() < 2 || id.back() != 'P') return false;
          // An SL-Market order shows its market protection in place of a limit rate.
          const std::string& limit = rows[size_t(at)][kLimitCell];
          if (o.limit == 0 ? limit != kMarketLimit : limit != Rupees(o.limit)) return false;
          orderIds[n] = id.substr(0, id.size() - 1);
          return true;
        },
        e2e::RoadWait());
    ROAD_CHECK(listed, run,
               "order " + std::to_string(n + 1) + ": the book shows:\n" + seen + "\nreply: " +
                   driver->Text(reply).value_or("?"));
  }

  // The feed's last price reaches the buy's trigger: the host books it.
  std::string priced;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   priced = ask("price " + std::to_string(pick->equity.code) + " " + Rupees(orders[0].trigger));
                   return priced.rfind("ok", 0) == 0;
                 },
                 e2e::RoadWait()),
             run, "the feed did not take the price: " + priced);
  ROAD_CHECK(priced.find("; 1 stop-loss order(s) triggered") != std::string::npos, run,
             "the host triggered no stop-loss order: " + priced);
  // Its trigger notice takes the row out of the book ...
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const auto rows = book();
                   return rows.size() == 2 && rowOf(rows, Rupees(orders[0].trigger)) < 0;
                 },
                 e2e::RoadWait()),
             run, "the triggered order stays in the book:\n" + seen);
  // ... and the pending orders list its 'P' order (order id and kind),
  // resting at its limit.
  // (The trades window's kind is the host's order type of the trade.)
  auto listsOrder = [&](const std::vector<std::vector<std::string>>& rows, int cell, const std::string& id,
                        bool pending = true) {
    for (const std::vector<std::string>& r : rows) {
      if (int(r.size()) <= cell) continue;
      const std::string& text = r[size_t(cell)];
      if (pending ? text == id + "P" : text.size() == id.size() + 1 && text.rfind(id, 0) == 0) return true;
    }
    return false;
  };
  ROAD_CHECK(driver->Key(main, platform::VK_F4) && driver->WaitWindow({kPending}, e2e::RoadWait()), run,
             driver->Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return listsOrder(listRows({kPending}, kPendingList), kPendingOrderIdCell, orderIds[0]); },
                            e2e::RoadWait()),
             run, "the pending orders do not list the triggered order " + orderIds[0] + "P:\n" + seen);
  // The exchange trades it: the trades window shows its fill.
  const std::string filled = ask("fill " + orderIds[0]);
  ROAD_CHECK(filled.rfind("ok", 0) == 0, run, "the exchange did not fill the triggered order: " + filled);
  ROAD_CHECK(WaitEnabled(*driver, main) && driver->Command(main, kTradesCommand) &&
                 driver->WaitWindow({kTrades}, e2e::RoadWait()),
             run, driver->Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return listsOrder(listRows({kTrades}, kTradesList), kTradeOrderIdCell, orderIds[0], false); },
                            e2e::RoadWait()),
             run, "the trades window does not show the fill of " + orderIds[0] + ":\n" + seen);

  // Apply "Delete" on the SL-Market sell.
  ROAD_CHECK(openStopLoss(), run, "the stop-loss window did not come back: " + driver->Error());
  int second = -1;
  ROAD_CHECK(e2e::WaitUntil([&] { return (second = rowOf(book(), Rupees(orders[1].trigger))) >= 0; }, e2e::RoadWait()),
             run, "the SL-Market sell is not in the book:\n" + seen);
  ROAD_CHECK(driver->SelectRow(testdriver::Target(kStopLossTitle, kBook), second), run, driver->Error());
  ROAD_CHECK(driver->Choose(testdriver::Target(kStopLossTitle, kAction), 0), run, driver->Error());
  ROAD_CHECK(driver->Press(testdriver::Target(kStopLossTitle, kApply)), run, driver->Error());
  std::string answered;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   answered = driver->Text(reply).value_or("");
                   return answered.rfind(kDeletedOne, 0) == 0 && answered.size() > std::string(kDeletedOne).size();
                 },
                 e2e::RoadWait()),
             run, "the deletion's status reads \"" + answered + "\"");
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const auto rows = book();
                   return rows.size() == 1 && rowOf(rows, Rupees(orders[2].trigger)) == 0;
                 },
                 e2e::RoadWait()),
             run, "after the deletion the book shows:\n" + seen);

  // kdp logs on again: the host's stop-loss download brings the third order
  // back with its quantities and limit rate (the host's download carries no
  // trigger rate).
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver again(run.KdpPid(), (run.Folder() / "inspect").string());
  driver = &again;
  // The log-on box, when it asks, gets the sample password, once (a second
  // press would log on again).
  const testdriver::Target password{"System Access", 153}, login{"System Access", 154};
  bool pressed = false;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   if (run.KdpLog().find("session ready (user category 0)") != std::string::npos) return true;
                   if (!pressed && again.Visible(login).value_or(false) && again.SetText(password, e2e::kSamplePassword))
                     pressed = again.Press(login);
                   return false;
                 },
                 e2e::RoadWait()),
             run, "the second log-on did not become ready: " + again.Error());
  ROAD_CHECK(openStopLoss(), run, "no stop-loss window after the restart: " + driver->Error() + TopWindows(*driver));
  const std::string lotText = std::to_string(lot);
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const auto rows = book();
                   return rows.size() == 1 && rows[0].size() == 11 && rows[0][kOrderIdCell] == orderIds[2] + "P" &&
                          rows[0][kTotalCell] == lotText && rows[0][kRevealedCell] == lotText &&
                          rows[0][kLimitCell] == Rupees(orders[2].limit);
                 },
                 e2e::RoadWait()),
             run, "the download does not bring order " + orderIds[2] + " back:\n" + seen);

  // The exchange's end of day returns it: the book empties and "Returned
  // Stop Loss Orders" lists it.
  const std::string ended = ask("eod 1001 101 EQ");
  ROAD_CHECK(ended.rfind("ok", 0) == 0, run, "the exchange's end of day: " + ended);
  ROAD_CHECK(e2e::WaitUntil([&] { return book().empty(); }, e2e::RoadWait()), run,
             "the end of day leaves the book with:\n" + seen);
  ROAD_CHECK(WaitEnabled(*driver, main) && driver->Command(main, kReturnedCommand) &&
                 driver->WaitWindow({kReturnedTitle}, e2e::RoadWait()),
             run, "no returned stop-loss window: " + driver->Error() + TopWindows(*driver));
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const auto rows = listRows({kReturnedTitle}, kReturnedList);
                   return rows.size() == 1 && std::find(rows[0].begin(), rows[0].end(), orderIds[2] + "P") != rows[0].end();
                 },
                 e2e::RoadWait()),
             run, "\"Returned Stop Loss Orders\" does not list order " + orderIds[2] + ":\n" + seen);
  run.Stop();
  return 0;
}

TEST(StopLossRoad, OrdersAreHeldTriggeredDeletedDownloadedAndReturnedAtTheEndOfDay) {
  EXPECT_EQ(e2e::RunRoad("StopLossRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace stop_loss_road
