// The returned orders road with every real program: three buys rest at the
// test exchange; the exchange returns one (its delete broadcast 10112,
// which the gateway turns into the returned-order notice 1853): it leaves
// "Pending Orders" and is listed in "Returned Orders" with its "Reason Of
// Return"; the trader selects it and "Re&Submit" fills "Order Entry", whose
// Limit sends it again; a mass cancellation of the scrip (10122, sparing the
// order sent again) returns the other two, and the "MASSCANCEL" reason
// filter lists just them; the feed's session broadcast moving the market to
// Closing returns an end-of-session buy, which "END OF SESSION" lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace returned_orders_road {
namespace {

using namespace orderroad;

constexpr const char* kReturned = "Returned Orders";
constexpr int kReturnedList = 8001;
constexpr int kResubmit = 212;
constexpr int kReasonCheck = 9398;
constexpr int kReasonCombo = 9396;
constexpr int kFilter = 9392;
constexpr int kEndOfSessionFilter = 1;  // "-Select-", "END OF SESSION", "PCAS", "RRM", "SPOS", "OTHER", "MASSCANCEL"
constexpr int kMassCancelFilter = 6;
constexpr int kEndOfSessionRetention = 1;
constexpr int kReasonColumn = 11;
constexpr const char* kAdminDelete = "Admin Delete/Capital";  // the reason of notice 1853

std::string Trim(std::string text) {
  text = TrimRight(std::move(text));
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

// The host's order id in a journal line's answer.
std::string AnsweredOrder(const std::string& line) {
  const size_t at = line.rfind(" order=");
  return at == std::string::npos ? std::string() : line.substr(at + 7);
}

// The quantities of `rows` (their second cells), sorted.
std::vector<std::string> Quantities(const std::vector<testdriver::Row>& rows) {
  std::vector<std::string> q;
  for (const testdriver::Row& r : rows) q.push_back(r.cells.size() > 1 ? r.cells[1] : "");
  std::sort(q.begin(), q.end());
  return q;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

KDP_CHILD_ROLE(ReturnedOrdersRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@ro-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  std::string why;
  const std::string feedControl = std::string("@rf-") + std::getenv("KDP_NAMESPACE");
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control, "--feed-control", feedControl}),
             run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const testexchange::GeneratedEquity& equity = pick->equity;
  const int32_t lot = equity.marketLot > 0 ? equity.marketLot : 1;
  const std::string rate = Rupees(pick->reference.price - 3 * pick->reference.tick);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, equity, false), run,
             "the typed scrip id " + equity.id + " did not choose " + equity.name + ": the name line reads \"" +
                 driver.Text({kOrderEntry, kScripName}).value_or("?") + "\", the combo \"" +
                 driver.Text({kOrderEntry, kEquityNameCombo}).value_or("?") + "\"");

  // Three buys rest at the exchange: one, two and three lots.
  std::vector<std::string> ids, quantities;
  for (int i = 0; i < 3; ++i) {
    quantities.push_back(std::to_string((i + 1) * lot));
    ROAD_CHECK(EnterBuy(driver, {.quantity = quantities.back(), .rate = rate}), run, driver.Error());
    const std::optional<std::string> line = WaitForJournalLine(Journal(run), size_t(i));
    ROAD_CHECK(line && line->find("10101 status=0") != std::string::npos && !AnsweredOrder(*line).empty(), run,
               "buy " + std::to_string(i + 1) + " did not rest: " + line.value_or("(no journal line)") + Status(driver));
    ids.push_back(AnsweredOrder(*line));
    ROAD_CHECK(WaitForAnswer(driver), run, "the answer did not reach the order entry" + Status(driver));
  }
  ROAD_CHECK(driver.Key(main, platform::VK_F4), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kPending}, e2e::RoadWait()), run, driver.Error());
  std::string seen;
  auto pendingAre = [&](const std::vector<std::string>& want) {
    return WaitForRows(
        driver, {kPending, kPendingList},
        [&](const std::vector<testdriver::Row>& rows) { return Quantities(rows) == Sorted(want); }, seen);
  };
  ROAD_CHECK(pendingAre(quantities), run, "the three buys are not pending:\n" + seen);

  // The exchange returns the first: it leaves the pending list and is listed
  // as returned, with its reason.
  const std::string told = ask("return " + ids[0] + " 103");
  ROAD_CHECK(told.rfind("ok returned EQ order " + ids[0], 0) == 0, run, "the exchange did not return it: " + told);
  ROAD_CHECK(pendingAre({quantities[1], quantities[2]}), run, "the returned order is still pending:\n" + seen);
  ROAD_CHECK(driver.Key(main, platform::VK_F5), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kReturned}, e2e::RoadWait()), run, driver.Error());
  const testdriver::Target returnedList{kReturned, kReturnedList};
  ROAD_CHECK(WaitForRows(driver, returnedList,
                         [&](const std::vector<testdriver::Row>& rows) {
                           if (rows.size() != 1) return false;
                           const auto& c = rows.front().cells;
                           return c.size() > size_t(kReasonColumn) && Trim(c[0]) == "B" && c[1] == quantities[0] &&
                                  Trim(c[5]) == rate && c[8] == ids[0] + "L" && Trim(c[kReasonColumn]) == kAdminDelete;
                         },
                         seen),
             run, "\"Returned Orders\" does not list order " + ids[0] + " with \"" + kAdminDelete + "\":\n" + seen);

  // "Re&Submit" fills the order entry; Limit sends it again.
  ROAD_CHECK(driver.SelectRow(returnedList, 0), run, driver.Error());
  ROAD_CHECK(driver.Press({kReturned, kResubmit}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   return driver.Text({kOrderEntry, kQuantity}) == std::optional<std::string>(quantities[0]) &&
                          Trim(driver.Text({kOrderEntry, kRate}).value_or("")) == rate;
                 },
                 e2e::RoadWait()),
             run, "\"Re&Submit\" did not fill the order entry: quantity " +
                      driver.Text({kOrderEntry, kQuantity}).value_or("?") + " rate " +
                      driver.Text({kOrderEntry, kRate}).value_or("?") + Status(driver));
  ROAD_CHECK(driver.Press({kOrderEntry, kLimit}), run, driver.Error());
  const std::optional<std::string> again = WaitForJournalLine(Journal(run), 3);
  ROAD_CHECK(again && Has(*again, "add") && Has(*again, "qty=" + quantities[0]) && Has(*again, "price=" + rate) &&
                 again->find("10101 status=0") != std::string::npos,
             run, "the order was not sent again: " + again.value_or("(no journal line)") + Status(driver));
  const std::string resubmitted = AnsweredOrder(*again);
  ROAD_CHECK(pendingAre(quantities), run, "the order sent again is not pending:\n" + seen);

  // A mass cancellation of the scrip, sparing the order sent again, returns the other two.
  const std::string cancelled =
      ask("masscancel 1001 101 EQ " + std::to_string(equity.code) + " 1 " + resubmitted);
  ROAD_CHECK(cancelled.find(": 2 cancelled, 1 spared") != std::string::npos, run,
             "the exchange did not cancel the two: " + cancelled);
  ROAD_CHECK(pendingAre({quantities[0]}), run, "the mass cancellation left the pending list so:\n" + seen);
  ROAD_CHECK(WaitForRows(driver, returnedList,
                         [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 3; }, seen),
             run, "\"Returned Orders\" does not list the three returns:\n" + seen);
  // The "MASSCANCEL" reason filter lists just those two.
  ROAD_CHECK(driver.Press({kReturned, kReasonCheck}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kReturned, kReasonCombo}).value_or(false); }, e2e::RoadWait()),
             run, "the reason filter's combo was not enabled");
  ROAD_CHECK(driver.Choose({kReturned, kReasonCombo}, kMassCancelFilter), run, driver.Error());
  ROAD_CHECK(driver.Press({kReturned, kFilter}), run, driver.Error());
  ROAD_CHECK(WaitForRows(driver, returnedList,
                         [&](const std::vector<testdriver::Row>& rows) {
                           return Quantities(rows) == Sorted({quantities[1], quantities[2]});
                         },
                         seen),
             run, "the \"MASSCANCEL\" filter does not list the two cancelled orders:\n" + seen);

  // An end-of-session buy rests; the session broadcast of Closing (4) returns it.
  const std::string closingQty = std::to_string(4 * lot);
  ROAD_CHECK(EnterBuy(driver, {.quantity = closingQty, .rate = rate, .retention = kEndOfSessionRetention}), run,
             driver.Error());
  const std::optional<std::string> eosess = WaitForJournalLine(Journal(run), 4);
  ROAD_CHECK(eosess && Has(*eosess, "tif=7") && eosess->find("10101 status=0") != std::string::npos, run,
             "the end-of-session buy did not rest: " + eosess.value_or("(no journal line)") + Status(driver));
  ROAD_CHECK(pendingAre({quantities[0], closingQty}), run, "the end-of-session buy is not pending:\n" + seen);
  // The feed's sessions: continuous trading (3) first, then Closing.
  ROAD_CHECK(run.StartFeed({"--control", feedControl}), run, run.Error());
  std::string continuous;
  ROAD_CHECK(e2e::WaitUntil([&] { return (continuous = ask("session 3")).rfind("ok market session 3", 0) == 0; },
                            e2e::RoadWait()),
             run, "the feed did not send the continuous session: " + continuous);
  const std::string closing = ask("session 4");
  ROAD_CHECK(closing.rfind("ok market session 4", 0) == 0, run, "the feed did not move the session: " + closing);
  ROAD_CHECK(pendingAre({quantities[0]}), run, "the closing session left the pending list so:\n" + seen);
  ROAD_CHECK(driver.Choose({kReturned, kReasonCombo}, kEndOfSessionFilter), run, driver.Error());
  ROAD_CHECK(driver.Press({kReturned, kFilter}), run, driver.Error());
  ROAD_CHECK(WaitForRows(driver, returnedList,
                         [&](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 1 && rows[0].cells.size() > size_t(kReasonColumn) &&
                                  rows[0].cells[1] == closingQty && Trim(rows[0].cells[kReasonColumn]) == "End of Session";
                         },
                         seen),
             run, "the \"END OF SESSION\" filter does not list the end-of-session buy:\n" + seen);
  return 0;
}

TEST(ReturnedOrdersRoad, AReturnedOrderIsListedResubmittedAndAMassCancellationReturnsTheRest) {
  EXPECT_EQ(e2e::RunRoad("ReturnedOrdersRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace returned_orders_road
