// The order desk's steps as a trader meets them, with every real program, each
// road in its own namespace:
// - with "Order Entry Type" = "Fast" in the trader's settings, F1 opens the
//   fast order entry for a buy, and a limit rate off the tick is refused with
//   the tick's text before anything reaches the exchange;
// - an add the exchange refuses is written to the day's order log with the
//   order's scrip, quantity, side and client;
// - with the odd-lot market off (the exchange's log-on says so), a limit
//   order for a scrip of partition 0 is refused with "You are not Logged in to
//   OddLot Mkt." and never reaches the exchange;
// - a returned order re-submitted fills every field of the order entry: side,
//   quantity, rate, client and retention;
// - with the alerts profile asking for it, the delete of one row asks
//   "Confirm ?" ("Order Delete") before the cancellation goes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "platform/window/messages.h"
#include "protocol/order_log.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace orders_every_step_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;

constexpr int kFastScripCode = 9101;
constexpr int kFastQuantity = 9102;
constexpr int kFastRate = 9103;
constexpr int kFastSide = 9106;
constexpr int kFastStatus = 77;
constexpr const char* kConfirm = "Please Press Control Key to confirm";
constexpr const char* kReturned = "Returned Orders";
constexpr int kReturnedList = 8001;
constexpr int kResubmit = 212;
constexpr int kRetentionSession = 1;  // "EOTODY", "EOSESS", "IOC"
constexpr size_t kLogHeader = 28;
constexpr const char* kGroupWarning = "Warning";
constexpr int kPendingDelete = 189;
// The alerts profile's record: the scrip id first, the "Order Delete" confirmation (u32) at 80.
constexpr size_t kAlertsRecord = 114;
constexpr size_t kAlertsOrderDelete = 80;
constexpr int kGroupWarningYes = 9532;

std::string Trim(std::string text) {
  text = TrimRight(std::move(text));
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

std::string AnsweredOrder(const std::string& line) {
  const size_t at = line.rfind(" order=");
  return at == std::string::npos ? std::string() : line.substr(at + 7);
}

// The exchange's control socket of this road.
struct Control {
  std::string name = std::string("@oe-") + std::getenv("KDP_NAMESPACE");
  std::string Ask(const std::string& line) const { return testexchange::AskControlOrError(name, line); }
};

// The fast form's control texts, under the shown top-level window that holds
// its side button ("?" when none is shown): its caption changes with every key.
testdriver::Target Fast(int control) { return {"", "", control}; }
std::string FastText(testdriver::Driver& driver, int control) {
  const std::vector<testdriver::Window> windows = driver.Windows();
  for (size_t top = 0; top < windows.size(); ++top) {
    if (windows[top].depth != 0 || !windows[top].visible) continue;
    size_t end = top + 1;
    while (end < windows.size() && windows[end].depth > 0) ++end;
    const auto begin = windows.begin() + long(top) + 1, last = windows.begin() + long(end);
    if (std::none_of(begin, last, [](const testdriver::Window& w) { return w.id == kFastSide; })) continue;
    const auto found = std::find_if(begin, last, [&](const testdriver::Window& w) { return w.id == control; });
    if (found != last) return found->text;
  }
  return "?";
}

// Buys of `lots` lots each resting at the exchange below the bid; their host ids.
std::vector<std::string> RestBuys(e2e::RoadRun& run, testdriver::Driver& driver, const Pick& pick,
                                  const std::vector<int>& lots, const std::string& rate, std::string& why,
                                  int retention = -1) {
  std::vector<std::string> ids;
  const int32_t lot = pick.equity.marketLot > 0 ? pick.equity.marketLot : 1;
  const size_t before = JournalLines(Journal(run)).size();
  for (size_t i = 0; i < lots.size(); ++i) {
    if (!EnterBuy(driver, {.quantity = std::to_string(lots[i] * lot), .rate = rate, .retention = retention})) {
      why = driver.Error();
      return {};
    }
    const std::optional<std::string> line = WaitForJournalLine(Journal(run), before + i);
    if (!line || line->find("10101 status=0") == std::string::npos || AnsweredOrder(*line).empty()) {
      why = "a buy did not rest: " + line.value_or("(no journal line)") + Status(driver);
      return {};
    }
    ids.push_back(AnsweredOrder(*line));
    if (!WaitForAnswer(driver)) {
      why = "the answer did not reach the order entry" + Status(driver);
      return {};
    }
  }
  return ids;
}

KDP_CHILD_ROLE(OrdersFastSettingRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.exchangeArguments = {"--journal", Journal(run).string(), "--equities", "12", "--seed", "1"};
  options.boxScript = kOrderQuestionAnswers;
  // The order entry settings (the user file's) say "Fast" before kdp starts.
  options.beforeKdp = [&run] {
    const fs::path file = run.Staged().folder / "PROFILE" / "KDP.INI";
    if (!fs::exists(file)) {
      std::FILE* f = std::fopen(file.c_str(), "w");
      if (!f) return false;
      std::fputs("[FOE Settings]\nOrder Entry Type=Fast\n", f);
      return std::fclose(f) == 0;
    }
    return WriteIniValue("FOE Settings", "Order Entry Type", "Fast", file.c_str()) != 0;
  };
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);

  // F1, the order key of the fast mode: the fast form for a buy.
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   if (FastText(driver, kFastSide) == "Buy") return true;
                   driver.Key(main, platform::VK_F1);
                   return false;
                 },
                 e2e::RoadWait()),
             run, "F1 did not open the fast order entry for a buy: " + FastText(driver, kFastSide));
  // The scrip by its code; a rate one paisa off the scrip's tick.
  const int32_t tick = std::max(pick->equity.tickPaise, 1);
  ROAD_CHECK(tick > 1, run, "the scrip's tick is one paisa: every rate is on it");
  const std::string offTick = Rupees((pick->reference.price / tick) * tick + 1);
  ROAD_CHECK(driver.Type(Fast(kFastScripCode), std::to_string(pick->equity.code)), run, driver.Error());
  const std::string oneLot = std::to_string(pick->equity.marketLot > 0 ? pick->equity.marketLot : 1);
  ROAD_CHECK(e2e::WaitUntil([&] { return FastText(driver, kFastQuantity) == oneLot; }, e2e::RoadWait()), run,
             "the form did not take the scrip: quantity \"" + FastText(driver, kFastQuantity) + "\"");
  // Typed, not set: a set text is taken ahead of the code's keys still queued,
  // and each of those keys fills the form anew, its rate emptied.
  ROAD_CHECK(driver.Type(Fast(kFastRate), offTick), run, driver.Error());
  ROAD_CHECK(driver.Key(Fast(kFastRate), platform::VK_RETURN), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return FastText(driver, kFastStatus) == kConfirm; }, e2e::RoadWait()), run,
             "Enter did not ask for the confirmation: " + FastText(driver, kFastStatus));
  ROAD_CHECK(driver.Key(Fast(kFastSide), platform::VK_CONTROL), run, driver.Error());
  const std::string want = "Invalid Rate. Tick Size is " + std::to_string(tick);
  ROAD_CHECK(e2e::WaitUntil([&] { return FastText(driver, kFastStatus) == want; }, e2e::RoadWait()), run,
             "the form says \"" + FastText(driver, kFastStatus) + "\", not \"" + want + "\"");
  ROAD_CHECK(JournalLines(Journal(run)).empty(), run, "the refused order reached the exchange");
  return 0;
}

KDP_CHILD_ROLE(OrdersRefusedLogRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const Control control;
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control.name}), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, pick->equity, false), run, "the scrip was not chosen");
  const std::string told = control.Ask("refuse-order EQ add 1 16500 Security is suspended");
  ROAD_CHECK(told.rfind("ok", 0) == 0, run, "the exchange did not take the refusal: " + told);
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const std::string quantity = std::to_string(2 * lot);
  ROAD_CHECK(EnterBuy(driver, {.quantity = quantity, .rate = Rupees(pick->reference.price - 3 * pick->reference.tick)}),
             run, driver.Error());
  const std::optional<std::string> line = WaitForJournalLine(Journal(run), 0);
  ROAD_CHECK(line && line->find("10010 error=16500") != std::string::npos, run,
             "the exchange did not refuse: " + line.value_or("(no journal line)"));
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   return driver.Text({kOrderEntry, kStatus}).value_or("").find("Security is suspended") !=
                          std::string::npos;
                 },
                 e2e::RoadWait()),
             run, "the refusal is not shown" + Status(driver));
  // The log is written as kdp closes.
  run.Stop();
  const std::string log = e2e::ReadText(run.Staged().folder / "LogFiles" / "OrdLog1001.101");
  ROAD_CHECK(log.size() == kLogHeader + sizeof(protocol::OrderLogEntry), run,
             "the order log holds " + std::to_string(log.size()) + " bytes, not one entry");
  protocol::OrderLogEntry entry;
  std::memcpy(&entry, log.data() + kLogHeader, sizeof entry);
  const std::string client(entry.clientId, strnlen(entry.clientId, sizeof entry.clientId));
  ROAD_CHECK(entry.eventCode == 4 && entry.scripCode == pick->equity.code && entry.quantity == 2 * lot &&
                 entry.side == 'B' && client == kClientId,
             run,
             "the refused add is logged as event " + std::to_string(entry.eventCode) + ", scrip " +
                 std::to_string(entry.scripCode) + ", quantity " + std::to_string(entry.quantity) + ", side '" +
                 std::string(1, entry.side ? entry.side : '0') + "', client \"" + client + "\"");
  return 0;
}

KDP_CHILD_ROLE(OrdersOddLotPartitionRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  std::string why;
  // The test exchange's log-on says the odd-lot market is not connected.
  const std::string answers = std::string(kOrderQuestionAnswers) + "\"! Warning !\" \"Connection to OddLot Mkt failed.*\" -> YES\n";
  ROAD_CHECK(StartOrderRoad(run, answers, why), run, why);
  // An active equity of partition 0 (a scrip of the odd-lot market), outside
  // the institutional range and the settlement groups that ask first.
  const testexchange::GeneratedMarket market = StagedMarket(run);
  const testexchange::GeneratedEquity* equity = nullptr;
  for (const testexchange::GeneratedEquity& e : market.equities) {
    if (e.partition != 0 || e.status != '0' || (e.code >= 600000 && e.code < 700000) || e.group.empty()) continue;
    equity = &e;
    break;
  }
  std::string zero;
  for (const testexchange::GeneratedEquity& e : market.equities)
    if (e.partition == 0) zero += " " + e.id + "/" + std::to_string(e.code) + "/" + e.status + "/" + e.group;
  ROAD_CHECK(equity != nullptr, run, "the staged market has no active equity of partition 0:" + zero);
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  // Its name line carries the scrip's ex marker after the name.
  auto chosen = [&] {
    return driver.Text({kOrderEntry, kScripName}).value_or("").rfind(equity->name, 0) == 0;
  };
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   if (chosen()) return true;
                   driver.Type({kOrderEntry, kEquityNameCombo}, equity->id);
                   return false;
                 },
                 e2e::RoadWait()),
             run,
             "the scrip " + equity->id + " (" + equity->name + ") was not chosen: the name line reads \"" +
                 driver.Text({kOrderEntry, kScripName}).value_or("?") + "\", the combo \"" +
                 driver.Text({kOrderEntry, kEquityNameCombo}).value_or("?") + "\"");
  const int32_t lot = equity->marketLot > 0 ? equity->marketLot : 1;
  ROAD_CHECK(EnterBuy(driver, {.quantity = std::to_string(lot), .rate = "10.00"}), run, driver.Error());
  // A settlement group's warning ("Warning", TGRPWAR) comes first: "&Yes".
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   if (driver.Find({kGroupWarning, kGroupWarningYes})) driver.Press({kGroupWarning, kGroupWarningYes});
                   return driver.Text({kOrderEntry, kStatus}).value_or("") == "You are not Logged in to OddLot Mkt.";
                 },
                 e2e::RoadWait()),
             run, "the limit order was not refused" + Status(driver));
  ROAD_CHECK(JournalLines(Journal(run)).empty(), run, "the refused order reached the exchange: " + e2e::ReadText(Journal(run)));
  return 0;
}

KDP_CHILD_ROLE(OrdersResubmitRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const Control control;
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control.name}), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, pick->equity, false), run, "the scrip was not chosen");
  const std::string rate = Rupees(pick->reference.price - 3 * pick->reference.tick);
  const std::vector<std::string> ids = RestBuys(run, driver, *pick, {2}, rate, why, kRetentionSession);
  ROAD_CHECK(ids.size() == 1, run, why);
  const std::string quantity = std::to_string(2 * (pick->equity.marketLot > 0 ? pick->equity.marketLot : 1));
  const std::string told = control.Ask("return " + ids[0] + " 103");
  ROAD_CHECK(told.rfind("ok returned", 0) == 0, run, "the exchange did not return it: " + told);
  ROAD_CHECK(driver.Key(main, platform::VK_F5), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kReturned}, e2e::RoadWait()), run, driver.Error());
  std::string seen;
  ROAD_CHECK(WaitForRows(driver, {kReturned, kReturnedList},
                         [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 1; }, seen),
             run, "the returned order is not listed:\n" + seen);
  // The accepted add cleared the client; "Re&Submit" fills it again with the rest.
  ROAD_CHECK(driver.SetText({kOrderEntry, kClient}, ""), run, driver.Error());
  ROAD_CHECK(driver.SelectRow({kReturned, kReturnedList}, 0), run, driver.Error());
  ROAD_CHECK(driver.Press({kReturned, kResubmit}), run, driver.Error());
  auto fields = [&] {
    return "quantity " + driver.Text({kOrderEntry, kQuantity}).value_or("?") + ", rate " +
           driver.Text({kOrderEntry, kRate}).value_or("?") + ", client " +
           driver.Text({kOrderEntry, kClient}).value_or("?") + ", retention " +
           driver.Text({kOrderEntry, kRetention}).value_or("?") + Status(driver);
  };
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   return driver.Text({kOrderEntry, kQuantity}) == std::optional<std::string>(quantity) &&
                          Trim(driver.Text({kOrderEntry, kRate}).value_or("")) == rate &&
                          Trim(driver.Text({kOrderEntry, kClient}).value_or("")) == kClientId &&
                          Trim(driver.Text({kOrderEntry, kRetention}).value_or("")) == "EOSESS";
                 },
                 e2e::RoadWait()),
             run, "\"Re&Submit\" did not fill every field: " + fields());
  // Sent as it stands: the exchange takes it with the same fields.
  ROAD_CHECK(driver.Press({kOrderEntry, kLimit}), run, driver.Error());
  const std::optional<std::string> again = WaitForJournalLine(Journal(run), 1);
  ROAD_CHECK(again && Has(*again, "add") && Has(*again, "side=B") && Has(*again, "qty=" + quantity) &&
                 Has(*again, "price=" + rate) && Has(*again, std::string("client=") + kClientId),
             run, "the order was not sent again as it was: " + again.value_or("(no journal line)") + Status(driver));
  return 0;
}

KDP_CHILD_ROLE(OrdersAlertsDeleteRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  std::string why;
  std::optional<Pick> pick;
  // The scrip's alerts record asks before one of its orders is deleted.
  auto askBeforeDelete = [&run, &pick] {
    pick = PickEquity(StagedMarket(run));
    if (!pick) return false;
    const fs::path file = run.Staged().folder / "PROFILE" / "default.apr";
    std::string bytes = e2e::ReadText(file);
    for (size_t at = 0; at + kAlertsRecord <= bytes.size(); at += kAlertsRecord) {
      if (std::strncmp(bytes.data() + at, pick->equity.id.c_str(), pick->equity.id.size() + 1) != 0) continue;
      const uint32_t ask = 1;
      std::memcpy(bytes.data() + at + kAlertsOrderDelete, &ask, sizeof ask);
      std::FILE* f = std::fopen(file.c_str(), "wb");
      if (!f) return false;
      const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
      return std::fclose(f) == 0 && written;
    }
    return false;
  };
  const std::string answers = std::string(kOrderQuestionAnswers) + "\"Order Delete\" \"Confirm ?\" -> YES\n";
  ROAD_CHECK(StartOrderRoad(run, answers, why, {}, true, askBeforeDelete), run, why);
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, pick->equity, false), run, "the scrip was not chosen");
  const std::string rate = Rupees(pick->reference.price - 3 * pick->reference.tick);
  const std::vector<std::string> ids = RestBuys(run, driver, *pick, {1}, rate, why);
  ROAD_CHECK(ids.size() == 1, run, why);
  ROAD_CHECK(driver.Key(main, platform::VK_F4), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kPending}, e2e::RoadWait()), run, driver.Error());
  std::string seen;
  ROAD_CHECK(WaitForRows(driver, {kPending, kPendingList},
                         [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 1; }, seen),
             run, "the order is not listed:\n" + seen);
  ROAD_CHECK(driver.SelectRow({kPending, kPendingList}, 0), run, driver.Error());
  ROAD_CHECK(driver.Press({kPending, kPendingDelete}), run, driver.Error());
  const std::optional<std::string> cancel = WaitForJournalLine(Journal(run), 1);
  ROAD_CHECK(cancel && Has(*cancel, "cancel") && Has(*cancel, "order=" + ids[0]), run,
             "the answered question did not cancel the order: " + cancel.value_or("(no journal line)"));
  const std::string boxes = run.Boxes();
  ROAD_CHECK(boxes.find("Order Delete") != std::string::npos && boxes.find("Confirm ?") != std::string::npos, run,
             "the delete did not ask first; the boxes:\n" + boxes);
  return 0;
}

TEST(OrdersEveryStepRoad, TheFastSettingOpensTheFastFormAndAnOffTickRateIsRefused) {
  EXPECT_EQ(e2e::RunRoad("OrdersFastSettingRoad", RoadLimit()), 0);
}

TEST(OrdersEveryStepRoad, ARefusedAddIsLoggedWithItsOrder) {
  EXPECT_EQ(e2e::RunRoad("OrdersRefusedLogRoad", RoadLimit()), 0);
}

TEST(OrdersEveryStepRoad, AnOddLotScripIsRefusedWhileTheOddLotMarketIsOff) {
  EXPECT_EQ(e2e::RunRoad("OrdersOddLotPartitionRoad", RoadLimit()), 0);
}

TEST(OrdersEveryStepRoad, AReturnedOrderResubmittedFillsEveryField) {
  EXPECT_EQ(e2e::RunRoad("OrdersResubmitRoad", RoadLimit()), 0);
}

TEST(OrdersEveryStepRoad, TheAlertsProfileMakesTheSingleDeleteAskFirst) {
  EXPECT_EQ(e2e::RunRoad("OrdersAlertsDeleteRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace orders_every_step_road
