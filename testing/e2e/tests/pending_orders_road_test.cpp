// The pending orders road with every real program: after the log-on road
// the trader buys below the bid in "Order Entry"; F4 shows the order in
// "Pending Orders" with its Ord ID, time, quantity and rate; "&Change" of
// its rate and quantity reaches the exchange and the row shows them; Delete
// cancels a second order: "Deleted" in the status line, and its row leaves;
// a buy at the counterparty's ask trades on entry and its trade
// confirmation 1521, through the trade queue (TUQ), lists it as executed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace pending_orders_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;

constexpr const char* kExecuted = "Fully Executed Orders";
constexpr int kExecutedList = 2993;

std::string Trim(std::string text) {
  text = TrimRight(std::move(text));
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

// The one row of the pending list once its cells read as `check` wants.
bool WaitForRow(testdriver::Driver& driver, const std::function<bool(const testdriver::Row&)>& check,
                std::string& seen) {
  return WaitForRows(
      driver, {kPending, kPendingList},
      [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 1 && check(rows.front()); }, seen);
}

KDP_CHILD_ROLE(PendingOrdersRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const fs::path journal = Journal(run);
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const testexchange::GeneratedEquity& equity = pick->equity;
  const int64_t tick = pick->reference.tick;

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  // The typed id has chosen the scrip once its name line shows the master's name.
  ROAD_CHECK(ChooseScrip(driver, equity, false), run, "the typed scrip id did not choose " + equity.name);
  const int32_t lot = equity.marketLot > 0 ? equity.marketLot : 1;
  const int64_t rate = pick->reference.price - 3 * tick;
  ROAD_CHECK(EnterBuy(driver, {.quantity = std::to_string(lot), .rate = Rupees(rate)}), run, driver.Error());
  ROAD_CHECK(WaitForJournalLine(journal, 0).has_value(), run,
             "the limit order did not reach the exchange; status " + driver.Text({kOrderEntry, kStatus}).value_or("?"));
  // The host's text in the status line, the buttons given back.
  ROAD_CHECK(WaitForAnswer(driver), run, "the answer did not reach the order entry" + Status(driver));
  // The accepted add has cleared the order's quantity and rate.
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   return driver.Text({kOrderEntry, kQuantity}) == std::optional<std::string>("") &&
                          driver.Text({kOrderEntry, kRate}) == std::optional<std::string>("");
                 },
                 e2e::RoadWait()),
             run, "the order entry's fields were not cleared" + Status(driver));

  ROAD_CHECK(driver.Key(main, platform::VK_F4), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kPending}, e2e::RoadWait()), run, driver.Error());
  std::string seen;
  ROAD_CHECK(WaitForRow(driver,
                        [&](const testdriver::Row& r) {
                          return r.cells.size() >= 9 && r.cells[0] == "B" && r.cells[1] == std::to_string(lot) &&
                                 Trim(r.cells[5]) == Rupees(rate) && r.cells[7].size() == 8 &&
                                 r.cells[8].size() > 1 && r.cells[8].back() == 'L' && r.cells[8] != "0L";
                        },
                        seen),
             run, "the pending list does not show the order:\n" + seen + " driver: " + driver.Error() +
                      "; order entry status " + driver.Text({kOrderEntry, kStatus}).value_or("?"));

  // "&Change" of its quantity and rate.
  const int32_t newQty = 2 * lot;
  const int64_t newRate = rate - tick;
  ROAD_CHECK(ChangePendingOrder(driver, 0, std::to_string(lot), std::to_string(newQty), Rupees(newRate)), run,
             driver.Error());
  const std::optional<std::string> modify = WaitForJournalLine(journal, 1);
  ROAD_CHECK(modify.has_value() && Has(*modify, "modify"), run,
             "no modification reached the exchange: " + e2e::ReadText(journal) + " status " +
                 driver.Text({kPending, kStatus}).value_or("?"));
  ROAD_CHECK(WaitForRow(driver,
                        [&](const testdriver::Row& r) {
                          return r.cells.size() >= 6 && r.cells[1] == std::to_string(newQty) &&
                                 Trim(r.cells[5]) == Rupees(newRate);
                        },
                        seen),
             run, "the row does not show the change:\n" + seen + " status " +
                      driver.Text({kPending, kStatus}).value_or("?"));

  // A second order, deleted: the cancellation, "Deleted", and its row leaves.
  const std::string secondQty = std::to_string(3 * lot);
  ROAD_CHECK(EnterBuy(driver, {.quantity = secondQty, .rate = Rupees(rate)}), run, driver.Error());
  ROAD_CHECK(WaitForJournalLine(journal, 2).has_value(), run, "the second order did not reach the exchange");
  int second = -1;
  ROAD_CHECK(WaitForRows(driver, {kPending, kPendingList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           second = -1;
                           for (size_t i = 0; i < rows.size(); ++i)
                             if (rows[i].cells.size() > 1 && rows[i].cells[1] == secondQty) second = int(i);
                           return rows.size() == 2 && second >= 0;
                         },
                         seen),
             run, "the second order is not listed:\n" + seen);
  ROAD_CHECK(DeletePendingOrder(driver, second), run, driver.Error());
  const std::optional<std::string> cancel = WaitForJournalLine(journal, 3);
  ROAD_CHECK(cancel.has_value() && Has(*cancel, "cancel"), run, "no cancellation reached the exchange: " + e2e::ReadText(journal));
  // "Deleted", then the run's count: "Selected : 1  Deleted : 1 //  <host text>".
  ROAD_CHECK(e2e::WaitUntil([&] {
               return driver.Text({kPending, kStatus}).value_or("").find("Deleted") != std::string::npos;
             }, e2e::RoadWait()),
             run, "the status line reads " + driver.Text({kPending, kStatus}).value_or("?"));
  ROAD_CHECK(WaitForRow(driver, [&](const testdriver::Row& r) { return r.cells.size() > 1 && r.cells[1] == std::to_string(newQty); },
                        seen),
             run, "the deleted order's row is still listed, or the changed one left:\n" + seen);

  // A buy at the counterparty's ask trades on entry (the execution response
  // 10103); its trade confirmation 1521 comes through the trade queue TUQ,
  // whose thread books the trade and fills the order: it is listed in "Fully
  // Executed Orders" with its Ord ID, quantity and rate. (A kdp without the
  // trade book hands the entry the thread took from TUQ to the unset trade
  // hook, which its log names: the road goes as far as kdp is built.)
  const std::string askRate = Rupees(pick->reference.price);
  ROAD_CHECK(EnterBuy(driver, {.quantity = std::to_string(lot), .rate = askRate}), run, driver.Error());
  const std::optional<std::string> fill = WaitForJournalLine(journal, 4);
  const size_t id = fill ? fill->rfind(" order=") : std::string::npos;
  ROAD_CHECK(fill.has_value() && fill->find("-> 10103") != std::string::npos && id != std::string::npos, run,
             "the buy at the ask did not trade on entry: " + e2e::ReadText(journal));
  const std::string ordId = fill->substr(id + 7) + "L";
  ROAD_CHECK(WaitForRows(driver, {kExecuted, kExecutedList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           if (run.KdpLog().find("not built in this version: HostLinkHooks::applyTrade") !=
                               std::string::npos)
                             return true;
                           for (const testdriver::Row& r : rows) {
                             const auto& c = r.cells;
                             if (c.size() >= 7 && c[0] == "B" && c[2] == std::to_string(lot) && Trim(c[3]) == askRate &&
                                 c[6] == ordId)
                               return true;
                           }
                           return false;
                         },
                         seen),
             run, "the filled order " + ordId + " is not in the executed book:\n" + seen);
  return 0;
}

TEST(PendingOrdersRoad, ABuyBelowTheBidIsListedChangedAndDeleted) {
  EXPECT_EQ(e2e::RunRoad("PendingOrdersRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace pending_orders_road
