// The trades road with every real program: a trade the sample trader made
// before its log-on comes with the log-on's trade download; command 1418
// shows it in "Saudas" and the executed book holds the order the rebuild
// made of it. (An order the exchange returned before the log-on comes with
// the returned-order download: "Returned Orders" lists it.) Then a limit buy at the reference price fills on entry: the
// new trade is the list's top row, the count 535 reads "2", the order is
// executed (not pending) and the trades ticker strip shows its line. Last,
// with the exchange's answers delayed, a fill comes before its order is
// known: parked, then painted once when the order is. And with the
// exchange's fill notices on (ExecType 5) the gateway's second copy of a fill
// leaves it one plain trade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/inspect.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace trades_road {
namespace {

using namespace orderroad;

constexpr const char* kTrades = "Saudas";
constexpr int kTradesList = 2998;
constexpr int kTradesCommand = 1418;
constexpr int kTradesCount = 535;
constexpr const char* kReturned = "Returned Orders";
constexpr int kReturnedList = 8001;
constexpr const char* kExecuted = "Fully Executed Orders";
constexpr int kExecutedList = 2993;
constexpr int kOrderIdCell = 6;      // the trades list's "Ord ID" (order id and kind)
constexpr int kTradeNumberCell = 7;
constexpr int kExecutedOrderIdCell = 6;
constexpr int kPendingOrderIdCell = 8;
constexpr uint32_t kSpreadBackground = 0x5F5F5F;  // a spread trade's row before a colour profile

// A trades list row of a buy with this quantity and rate.
bool IsBuyTrade(const testdriver::Row& row, const std::string& quantity, const std::string& rate) {
  const auto& c = row.cells;
  // The rate is right-aligned with a leading blank ("% 6.2f").
  return c.size() >= 10 && c[0] == "B" && c[1] == quantity && c[3].size() >= rate.size() &&
         c[3].compare(c[3].size() - rate.size(), rate.size(), rate) == 0 &&
         c[3].find_first_not_of(' ') == c[3].size() - rate.size();
}

// The lines the trades ticker strip draws, newest first, from kdp's dump.
std::vector<std::string> TickerStripTexts(testdriver::Driver& driver) {
  std::vector<std::string> texts;
  bool inStrip = false;
  for (const platform::InspectRecord& r : platform::ParseInspectDump(driver.DumpText().value_or(""))) {
    if (r.kind == "section") inStrip = r.Field("name") == "trades ticker strip";
    else if (inStrip && r.kind == "item") texts.push_back(r.Field("text"));
  }
  return texts;
}

// The order id the journal's line `index` names ("... order=ID"), with the kind
// letter the lists show after it, when the buy traded on entry: its first
// answer is the execution response, or the trade broadcast when the answer
// waits. Empty when the line does not come or is no fill.
std::string FilledOrderId(const std::filesystem::path& journal, size_t index) {
  const std::optional<std::string> line = WaitForJournalLine(journal, index);
  const size_t at = line ? line->rfind(" order=") : std::string::npos;
  if (!line || at == std::string::npos ||
      (line->find("-> 10103") == std::string::npos && line->find("-> 10500") == std::string::npos))
    return {};
  return line->substr(at + 7) + "L";
}

size_t CountCells(const std::vector<testdriver::Row>& rows, size_t cell, const std::string& text) {
  return size_t(std::count_if(rows.begin(), rows.end(),
                              [&](const testdriver::Row& r) { return r.cells.size() > cell && r.cells[cell] == text; }));
}

KDP_CHILD_ROLE(TradesRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@tr-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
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
  const std::string returnedQty = std::to_string(3 * lot);
  const std::string rested = ask("rest 1001 101 EQ " + std::to_string(pick->equity.code) + " B " + returnedQty + " " +
                                 Rupees(pick->reference.price - 3 * pick->reference.tick) + " " + kClientId);
  ROAD_CHECK(rested.rfind("ok order ", 0) == 0, run, "the exchange did not rest the order: " + rested);
  const std::string restedId = rested.substr(9, rested.find(' ', 9) - 9);
  const std::string taken = ask("return " + restedId + " 103");
  ROAD_CHECK(taken.rfind("ok ", 0) == 0, run, "the exchange did not return the order: " + taken);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  ROAD_CHECK(e2e::LogOnThroughBox(run, driver, why), run, why);

  // The returned-order download lists the order returned before the log-on.
  std::string seen;
  ROAD_CHECK(driver.Key(main, platform::VK_F5), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kReturned}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(WaitForRows(driver, {kReturned, kReturnedList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 1 && rows[0].cells.size() > 1 && rows[0].cells[1] == returnedQty;
                         },
                         seen),
             run, "\"Returned Orders\" does not list the order returned before the log-on:\n" + seen);

  // Command 1418 shows the downloaded trade.
  ROAD_CHECK(driver.Command(main, kTradesCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kTrades}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(WaitForRows(driver, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 1 && IsBuyTrade(rows[0], seededQty, seededRate);
                         },
                         seen),
             run, "the trades window does not show the downloaded trade:\n" + seen);
  ROAD_CHECK(WaitForRows(driver, {kExecuted, kExecutedList},
                         [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 1; }, seen),
             run, "the executed book does not hold the order the rebuild made:\n" + seen);

  // A limit buy at the reference price (the counterparty's ask) fills on entry.
  const std::filesystem::path journal = Journal(run);
  const std::string lotQty = std::to_string(lot);
  const std::string askRate = Rupees(pick->reference.price);
  // The order id of the buy, the journal's line `index`, once the order
  // entry has its answer; empty when it did not fill.
  auto BuyAtTheAsk = [&](size_t index) {
    if (!EnterBuy(driver, {.quantity = lotQty, .rate = askRate})) return std::string();
    std::string id = FilledOrderId(journal, index);
    return WaitForAnswer(driver) ? id : std::string();
  };
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, pick->equity, false), run, "the typed scrip id did not choose " + pick->equity.name);
  const std::string filled = BuyAtTheAsk(0);
  ROAD_CHECK(!filled.empty(), run, "the buy at the ask did not trade on entry: " + e2e::ReadText(journal) +
                                       " driver: " + driver.Error());
  std::string newTrade;
  ROAD_CHECK(WaitForRows(driver, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           if (rows.size() != 2 || !IsBuyTrade(rows[0], lotQty, askRate) ||
                               rows[0].cells[kOrderIdCell] != filled)
                             return false;
                           newTrade = rows[0].cells[kTradeNumberCell];
                           return true;
                         },
                         seen),
             run, "the trades window's top row is not the fill of " + filled + ":\n" + seen);
  ROAD_CHECK(driver.WaitText({kTrades, kTradesCount}, "2", e2e::RoadWait()), run, driver.Error());
  // The executed list holds `total` orders, `order` once.
  auto executedOnce = [&](const std::string& order, size_t total) {
    return WaitForRows(
        driver, {kExecuted, kExecutedList},
        [&](const std::vector<testdriver::Row>& rows) {
          return rows.size() == total && CountCells(rows, kExecutedOrderIdCell, order) == 1;
        },
        seen);
  };
  ROAD_CHECK(executedOnce(filled, 2), run, "the filled order " + filled + " is not listed once as executed:\n" + seen);
  ROAD_CHECK(driver.Key(main, platform::VK_F4), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kPending}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(WaitForRows(driver, {kPending, kPendingList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           return CountCells(rows, kPendingOrderIdCell, filled) == 0;
                         },
                         seen),
             run, "the filled order is still pending:\n" + seen);
  std::vector<std::string> strip;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   strip = TickerStripTexts(driver);
                   return !strip.empty() && strip[0].find(lotQty) != std::string::npos;
                 },
                 e2e::RoadWait()),
             run, "the trades ticker strip does not show the fill's line: " +
                      (strip.empty() ? std::string("(no line)") : strip[0]));

  // The next answer waits a while after its trade's broadcast: the fill is
  // parked until the order is known, then painted once.
  ROAD_CHECK(ask("delay-answer EQ 1 1500") == "ok answers delayed", run, "the exchange did not delay the answer");
  const std::string late = BuyAtTheAsk(1);
  ROAD_CHECK(!late.empty() && late != filled, run,
             "the second buy did not trade on entry: " + e2e::ReadText(journal) + Status(driver));
  ROAD_CHECK(run.WaitForLog("trade confirmation parked until its order is known: scrip code " +
                             std::to_string(pick->equity.code)) &&
                 run.KdpLog().find("order id " + late.substr(0, late.size() - 1)) != std::string::npos,
             run, "the fill that came before its order's answer was not parked");
  ROAD_CHECK(WaitForRows(driver, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 3 && rows[0].cells[kOrderIdCell] == late &&
                                  rows[0].cells[kTradeNumberCell] != newTrade &&
                                  CountCells(rows, kOrderIdCell, late) == 1;
                         },
                         seen),
             run, "the parked fill of " + late + " is not shown once at the top:\n" + seen);
  ROAD_CHECK(driver.WaitText({kTrades, kTradesCount}, "3", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(executedOnce(late, 3), run, "the parked fill's order " + late + " is not listed once as executed:\n" + seen);

  // With the execution response's trade notices on, the gateway gives each
  // fill twice (notice and broadcast): one trade, drawn as a plain trade
  // (counted in positions). A last fill without notices comes after the
  // second copy, so its row proves the copy was taken and not listed.
  ROAD_CHECK(ask("fill-notices EQ on") == "ok fill notices on", run, "the exchange did not switch fill notices on");
  const std::string noticed = BuyAtTheAsk(2);
  ROAD_CHECK(!noticed.empty(), run, "the third buy did not trade on entry: " + e2e::ReadText(journal));
  ROAD_CHECK(ask("fill-notices EQ off") == "ok fill notices off", run, "the exchange did not switch fill notices off");
  const std::string last = BuyAtTheAsk(3);
  ROAD_CHECK(!last.empty(), run, "the fourth buy did not trade on entry: " + e2e::ReadText(journal));
  ROAD_CHECK(WaitForRows(driver, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           // Two fills within one second may be listed in either order.
                           if (rows.size() != 5 || CountCells(rows, kOrderIdCell, last) != 1 ||
                               CountCells(rows, kOrderIdCell, noticed) != 1)
                             return false;
                           for (const testdriver::Row& row : rows) {
                             if (row.cells[kOrderIdCell] == noticed)
                               return !row.backColors.empty() && row.backColors[0] != kSpreadBackground;
                           }
                           return false;
                         },
                         seen),
             run, "the noticed fill of " + noticed + " is not one plain trade:\n" + seen);
  ROAD_CHECK(driver.WaitText({kTrades, kTradesCount}, "5", e2e::RoadWait()), run, driver.Error());
  return 0;
}

TEST(TradesRoad, DownloadedLiveParkedAndNoticedFillsAreEachOneTrade) {
  EXPECT_EQ(e2e::RunRoad("TradesRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace trades_road
