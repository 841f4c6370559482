// Order answers of the test exchange as the trader meets them, with every
// real program, each road in its own namespace: an add the exchange refuses
// (its text in the order entry's status line, nothing in "Pending Orders"),
// a second add beyond the exchange's throttle, an add accepted under the
// risk check (215, which the gateway turns into -784), an add held for the
// exchange's check and listed once the check releases it, an immediate-or-
// cancel buy whose unfilled rest the exchange kills (the "IOC MESSAGE" box),
// a market buy whose rest rests as a limit order at its protection price
// (status 135, the gateway's 1530: the row shows the limit order and that
// rate), and orders resting at the exchange from an earlier session, which
// the log-on's download lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace pending_cases_road {
namespace {

using namespace orderroad;

constexpr int kRetention = 194;
constexpr int kRetentionIoc = 2;  // "EOTODY", "EOSESS", "IOC"
constexpr int kMarket = 3001;
const std::string kAnswers = std::string(kOrderQuestionAnswers) + "\"IOC MESSAGE\" -> OK\n";

// One road: the exchange with its control socket, the session, "Order
// Entry" on an ordinary equity, and the quantity and rate of a buy below the bid.
struct Road {
  e2e::RoadRun run{std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE")};
  std::string control = std::string("@pc-") + std::getenv("KDP_NAMESPACE");
  std::optional<Pick> pick;
  std::optional<testdriver::Driver> driver;
  std::string lot;
  std::string rate;

  std::string Ask(const std::string& line) { return testexchange::AskControlOrError(control, line); }
};

// The rows of the pending list once `check` holds for them.
bool WaitForPendingRows(testdriver::Driver& driver,
                        const std::function<bool(const std::vector<testdriver::Row>&)>& check, std::string& seen) {
  return WaitForRows(driver, {kPending, kPendingList}, check, seen);
}

// F4 and the pending list's rows once `check` holds for them.
bool ShowPending(testdriver::Driver& driver, const std::function<bool(const std::vector<testdriver::Row>&)>& check,
                 std::string& seen) {
  const testdriver::Target main("", "NARVWndClass", 0);
  return driver.Key(main, platform::VK_F4) && driver.WaitWindow({kPending}, e2e::RoadWait()) &&
         WaitForPendingRows(driver, check, seen);
}

// A buy row with this quantity, a rate holding `rate` and an Ord ID of the
// host ending in the order's type `type`.
bool IsBuyRow(const testdriver::Row& row, const std::string& quantity, const std::string& rate, char type) {
  const auto& r = row.cells;
  return r.size() >= 9 && r[0] == "B" && r[1] == quantity && TrimRight(r[5]).find(rate) != std::string::npos &&
         r[8].size() > 1 && r[8] != "0L" && r[8].back() == type;
}
// Empty once the road is ready, else why it is not. With `feed` the feed
// moves the market first and the scrip is chosen once its best rates show
// (a market order needs them).
std::string Prepare(Road& road, bool feed = false) {
  std::string why;
  if (!StartOrderRoad(road.run, kAnswers, why, {"--control", road.control})) return why;
  road.pick = PickEquity(StagedMarket(road.run));
  if (!road.pick) return "the staged market has no ordinary equity with a reference price";
  if (feed && !road.run.StartFeed({"--count", "1500"})) return road.run.Error();
  road.driver.emplace(road.run.KdpPid(), (road.run.Folder() / "inspect").string());
  if (!OpenOrderEntry(*road.driver)) return road.driver->Error();
  if (!ChooseScrip(*road.driver, road.pick->equity, feed)) {
    return "the typed scrip id did not choose " + road.pick->equity.name + (feed ? " with its best rates" : "");
  }
  road.lot = std::to_string(road.pick->equity.marketLot > 0 ? road.pick->equity.marketLot : 1);
  road.rate = Rupees(road.pick->reference.price - 3 * road.pick->reference.tick);
  return {};
}

// One order's road: what the exchange is told first, the order, the
// exchange's answer in its journal, and what the trader sees of it.
struct OrderCase {
  const char* command;         // to the exchange before the orders ("": none)
  const char* answer;          // the journal's answer to the order
  const char* status;          // in the order entry's status line ("": any answer, even an empty text)
  enum class Order { kLimitBelowBid, kIocBelowBid, kMarketProtected } order = Order::kLimitBelowBid;
  int acceptedBefore = 0;      // ordinary adds before it
  const char* then = "";       // to the exchange after the answer, answered "ok <thenAnswer>..."
  const char* thenAnswer = "";
  const char* box = "";        // a box of this caption tells of it, with `boxText`
  const char* boxText = "";
  enum class Listed { kNothing, kAtItsRate, kAtItsProtection } listed = Listed::kNothing;
};

int RunOrderCase(const OrderCase& c) {
  Road road;
  const bool market = c.order == OrderCase::Order::kMarketProtected;
  std::string why = Prepare(road, market);
  ROAD_CHECK(why.empty(), road.run, why);
  testdriver::Driver& driver = *road.driver;
  const BuyOrder limit{.quantity = road.lot, .rate = road.rate};
  if (*c.command) {
    const std::string told = road.Ask(c.command);
    ROAD_CHECK(told.rfind("ok", 0) == 0, road.run, std::string("the exchange did not take \"") + c.command + "\": " + told);
  }
  size_t line = 0;
  for (; line < size_t(c.acceptedBefore); ++line) {
    ROAD_CHECK(EnterBuy(driver, limit), road.run, driver.Error());
    const std::optional<std::string> seen = WaitForJournalLine(Journal(road.run), line);
    ROAD_CHECK(seen && seen->find("10101 status=0") != std::string::npos, road.run,
               "an earlier add was not accepted: " + seen.value_or("(no journal line)"));
    ROAD_CHECK(WaitForAnswer(driver), road.run, "an earlier add's answer is not shown" + Status(driver));
  }
  if (c.order == OrderCase::Order::kIocBelowBid) {
    ROAD_CHECK(driver.Choose({kOrderEntry, kRetention}, kRetentionIoc), road.run, driver.Error());
  }
  ROAD_CHECK(EnterBuy(driver, market ? BuyOrder{.quantity = road.lot, .protection = "2.50", .submit = kMarket} : limit),
             road.run, driver.Error());
  const std::optional<std::string> seen = WaitForJournalLine(Journal(road.run), line);
  ROAD_CHECK(seen && seen->find(c.answer) != std::string::npos, road.run,
             std::string("the exchange's answer is not \"") + c.answer + "\": " + seen.value_or("(no journal line)") +
                 Status(driver));
  if (*c.then) {
    const std::string told = road.Ask(c.then);
    ROAD_CHECK(told.rfind(std::string("ok ") + c.thenAnswer, 0) == 0, road.run, std::string(c.then) + ": " + told);
  }
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::string status = driver.Text({kOrderEntry, kStatus}).value_or("");
                   return (*c.status ? status.find(c.status) != std::string::npos : status != kPleaseWait) &&
                          driver.Enabled({kOrderEntry, kLimit}).value_or(false);
                 },
                 e2e::RoadWait()),
             road.run, std::string("the order entry does not show \"") + c.status + "\"" + Status(driver));
  if (*c.box) {
    ROAD_CHECK(e2e::WaitUntil(
                   [&] {
                     const std::string boxes = road.run.Boxes();
                     return boxes.find(std::string("caption=\"") + c.box + "\"") != std::string::npos &&
                            boxes.find(c.boxText) != std::string::npos;
                   },
                   e2e::RoadWait()),
               road.run, std::string("no \"") + c.box + "\" box says \"" + c.boxText + "\"");
  }
  // What is listed: nothing, or this one order, at its rate or, for the
  // rest of a market buy, as a limit order at its protection price (the
  // reference 2.50 % up, on the tick).
  const int64_t reference = road.pick->reference.price, tick = road.pick->reference.tick;
  const std::string rate = c.listed == OrderCase::Listed::kAtItsProtection
                               ? Rupees((reference + reference * 250 / 10000) / tick * tick)
                               : road.rate;
  const size_t rows = c.listed == OrderCase::Listed::kNothing ? 0 : 1;
  std::string listed;
  ROAD_CHECK(ShowPending(driver,
                         [&](const std::vector<testdriver::Row>& r) {
                           return r.size() == size_t(c.acceptedBefore) + rows &&
                                  (rows == 0 || std::any_of(r.begin(), r.end(), [&](const testdriver::Row& row) {
                                     return IsBuyRow(row, road.lot, rate, 'L');
                                   }));
                         },
                         listed),
             road.run, "the pending list is not as it should be (" + std::to_string(rows) + " of it at " + rate +
                           "):\n" + listed);
  return 0;
}

using Order = OrderCase::Order;
using Listed = OrderCase::Listed;
const OrderCase kRefused{.command = "refuse-order EQ add 1 16500 Security is suspended",
                         .answer = "10010 error=16500",
                         .status = "Security is suspended"};
const OrderCase kThrottled{.command = "throttle EQ 1 60000",
                           .answer = "10010 error=16388",
                           .status = "Throttle limit exceeded",
                           .acceptedBefore = 1};
const OrderCase kCheckAccepted{.command = "check-accept EQ",
                               .answer = "10101 status=215",
                               .status = "RRM order accepted successfully for check",
                               .listed = Listed::kAtItsRate};
const OrderCase kHeld{.command = "hold EQ 1",
                      .answer = "status=221",
                      .status = "",
                      .then = "release EQ",
                      .thenAnswer = "released 1 held order",
                      .listed = Listed::kAtItsRate};
const OrderCase kIocKilled{.command = "",
                           .answer = "10101 status=105",
                           .status = "",
                           .order = Order::kIocBelowBid,
                           .box = "IOC MESSAGE",
                           .boxText = "Fully Killed"};
const OrderCase kMarketRest{.command = "market-remainder EQ",
                            .answer = "10101 status=135",
                            .status = "",
                            .order = Order::kMarketProtected,
                            .listed = Listed::kAtItsProtection};

KDP_CHILD_ROLE(RefusedAddRoad) { return RunOrderCase(kRefused); }
KDP_CHILD_ROLE(ThrottledAddRoad) { return RunOrderCase(kThrottled); }
KDP_CHILD_ROLE(CheckAcceptedAddRoad) { return RunOrderCase(kCheckAccepted); }
KDP_CHILD_ROLE(HeldAddRoad) { return RunOrderCase(kHeld); }
KDP_CHILD_ROLE(IocRemainderRoad) { return RunOrderCase(kIocKilled); }
KDP_CHILD_ROLE(MarketRemainderRoad) { return RunOrderCase(kMarketRest); }

KDP_CHILD_ROLE(DownloadRoad) {
  Road road;
  std::string why;
  ROAD_CHECK(StartOrderRoad(road.run, kAnswers, why, {"--control", road.control}, false), road.run, why);
  road.pick = PickEquity(StagedMarket(road.run));
  ROAD_CHECK(road.pick.has_value(), road.run, "the staged market has no ordinary equity with a reference price");
  // Orders of an earlier session rest at the exchange before the log-on.
  const int64_t tick = road.pick->reference.tick;
  const int32_t lot = road.pick->equity.marketLot > 0 ? road.pick->equity.marketLot : 1;
  constexpr int kOrders = 3;
  auto rate = [&](int i) { return Rupees(road.pick->reference.price - (3 + i) * tick); };
  for (int i = 0; i < kOrders; ++i) {
    const std::string rested = road.Ask("rest 1001 101 EQ " + std::to_string(road.pick->equity.code) + " B " +
                                        std::to_string((i + 1) * lot) + " " + rate(i) + " " + kClientId);
    ROAD_CHECK(rested.rfind("ok order ", 0) == 0, road.run, "the exchange did not rest an order: " + rested);
  }
  testdriver::Driver driver(road.run.KdpPid(), (road.run.Folder() / "inspect").string());
  ROAD_CHECK(e2e::LogOnThroughBox(road.run, driver, why), road.run, why);
  // The log-on's download has listed them, each with its quantity and rate.
  std::string seen;
  ROAD_CHECK(ShowPending(driver,
                         [&](const auto& rows) {
                           if (rows.size() != kOrders) return false;
                           for (int i = 0; i < kOrders; ++i) {
                             const std::string qty = std::to_string((i + 1) * lot);
                             if (std::none_of(rows.begin(), rows.end(), [&](const testdriver::Row& r) {
                                   return IsBuyRow(r, qty, rate(i), 'L');
                                 }))
                               return false;
                           }
                           return true;
                         },
                         seen),
             road.run, "the downloaded orders are not listed:\n" + seen);
  return 0;
}

TEST(PendingCasesRoad, ARefusedAddShowsTheExchangesTextAndListsNothing) {
  EXPECT_EQ(e2e::RunRoad("RefusedAddRoad", RoadLimit()), 0);
}

TEST(PendingCasesRoad, AnAddBeyondTheThrottleIsRefused) { EXPECT_EQ(e2e::RunRoad("ThrottledAddRoad", RoadLimit()), 0); }

TEST(PendingCasesRoad, AnAddAcceptedUnderTheRiskCheckIsListed) {
  EXPECT_EQ(e2e::RunRoad("CheckAcceptedAddRoad", RoadLimit()), 0);
}

TEST(PendingCasesRoad, AHeldAddIsListedOnceReleased) { EXPECT_EQ(e2e::RunRoad("HeldAddRoad", RoadLimit()), 0); }

TEST(PendingCasesRoad, TheKilledRestOfAnIocBuyIsToldAndNotListed) {
  EXPECT_EQ(e2e::RunRoad("IocRemainderRoad", RoadLimit()), 0);
}

TEST(PendingCasesRoad, AMarketBuysRestIsListedAsALimitOrderAtItsProtectionPrice) {
  EXPECT_EQ(e2e::RunRoad("MarketRemainderRoad", RoadLimit()), 0);
}

// The log-on chain waits for the segments' HFT notices, which follow the
// log-on reply, before its orders step (1092) for a segment in mode 2.
TEST(PendingCasesRoad, OrdersRestingAtLogOnAreDownloadedAndListed) {
  EXPECT_EQ(e2e::RunRoad("DownloadRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace pending_cases_road
