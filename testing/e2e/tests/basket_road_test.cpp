// The basket road as far as it is built: the real kdp, Zelm, Kolvin and Gaqd
// against the test exchange. After "session ready" F10 loads the system
// baskets through Basket Entry and shows "PROFILE YOUR BASKETS": all scrips
// of the first basket are profiled and saved as "MYBKT1". F11 opens "Basket Entry",
// "MYBKT1" listed:
// the system baskets of the staged "sysbas.Mas" are loaded, the first one
// ("FLAGSHIP", multiplier 1) is shown with one unit and the trader's default
// protection, and Add without a side is refused before anything is built.
// With the moving market (rates and the flagship index) a buy of enough units
// to pass 50,000 rupees, protection 2.50 and a client is added: the exchange's
// journal shows the basket's protected market orders, the second one after
// the first one's answer, and the older host's notices reach Basket Entry.
// The exchange holds its first answer until kdp has logged the older host's
// notice that came before it: the notice waits for the answer and the basket
// goes on. The log-on's basket order download (from the older host) comes
// first; after kdp closes and logs on again "Basket.Mas" holds "MYBKT1",
// "BktOrd." the day's records, the download brings the basket orders back,
// every filled scrip order shows its kind 'B' in "Fully Executed Orders" and
// in the trades window, "MYBKT1" is listed again, and the panel's Refresh and
// Save write the basket order's ".BKT" file, line for line the fills of the
// exchange's journal. Last the older host's basket master download replaces
// the system baskets and keeps the user baskets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/window/input.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace basket_road {
namespace {

constexpr const char* kEntry = "Basket Entry";
constexpr int kBasketList = 2539, kMultiplier = 2532, kValue = 2533, kBuy = 2534, kQty = 2536, kProtection = 2537,
              kClientId = 2548, kAdd = 2541, kStatus = 2565;
constexpr const char* kProfile = "PROFILE YOUR BASKETS";
constexpr int kProfileBaskets = 2572, kProfileScrips = 2580, kSelectAll = 421, kAddScrips = 2574, kBasketName = 2579, kSaveBasket = 2577,
              kTotal = 1757, kReply = 909;
constexpr const char* kAnswers =
    "\"WARNING\" \"Client Code: *is not present in Short Client List.*\" -> YES\n"
    "\"Message\" \"Do you Want to Create a new Basket ?\" -> YES\n";

constexpr int kPanelOrderIds = 2542, kPanelRefresh = 2547, kPanelSave = 2607, kPanelOrderList = 2546;
constexpr const char* kExecuted = "Fully Executed Orders";
constexpr int kExecutedList = 2993, kExecutedOrderIdCell = 6;
constexpr const char* kTrades = "Saudas";
constexpr int kTradesList = 2998, kTradesCommand = 1418, kTradeOrderIdCell = 6;
constexpr const char* kClient = "C001";

// The scrip orders of the basket as the exchange's journal has them: order id
// -> the scrip and what it traded on entry, in the order they came.
struct ScripOrder {
  std::string orderId, scrip;
  long filled = 0;
};
std::vector<ScripOrder> BasketOrdersOf(const std::filesystem::path& journal) {
  std::vector<ScripOrder> orders;
  auto value = [](const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
  };
  for (const std::string& line : orderroad::JournalLines(journal)) {
    if (!orderroad::Has(line, "price=none")) continue;
    const size_t answer = line.find(" -> ");
    if (answer == std::string::npos) continue;
    orders.push_back({value(line.substr(answer), "order"), value(line, "scrip"),
                      std::atol(value(line.substr(answer), "filled").c_str())});
  }
  return orders;
}

bool ListsText(const std::vector<testdriver::Row>& rows, const std::string& text) {
  for (const testdriver::Row& row : rows)
    for (const std::string& cell : row.cells)
      if (cell.find(text) != std::string::npos) return true;
  return false;
}

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

KDP_CHILD_ROLE(BasketRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path journal = orderroad::Journal(run);
  const std::string control = std::string("@bk-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  const std::filesystem::path bktFile = run.Folder() / "basket.BKT";
  const std::string answers = std::string(kAnswers) + "save \"*\" -> \"" + bktFile.string() + "\"\n";
  std::string why;
  // The trader's basket order of the day before this run: the older host lists its two scrip orders
  // (after this run's basket orders, from 5001: it lists them by basket order id).
  ROAD_CHECK(orderroad::StartOrderRoad(run, answers, why,
                                       {"--command", "zub basket-order 101 9000 7001 1 7002 2", "--control", control},
                                       true, {}, true),
             run, why);
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  // The basket order download came first at log-on and Basket Entry took both records.
  ROAD_CHECK(driver.WaitText({"Logon Details", 551}, "2", e2e::RoadWait()), run,
             "the basket order download shows \"" + driver.Text({"Logon Details", 551}).value_or("?") + "\"");
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Key(main, platform::VK_F10), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kProfile, kProfileBaskets}, e2e::RoadWait()), run,
             "no basket profile: " + driver.Error() + "\n" + run.Boxes());
  // The first basket's scrips are listed once the profile has loaded the baskets.
  ROAD_CHECK(e2e::WaitUntil([&] { return !driver.Rows({kProfile, kProfileScrips}).value_or(std::vector<testdriver::Row>{}).empty(); },
                            e2e::RoadWait()),
             run, "the profile lists no scrip of the first basket");
  ROAD_CHECK(driver.Press({kProfile, kSelectAll}) && driver.Press({kProfile, kAddScrips}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kProfile, kTotal}, "100.00", e2e::RoadWait()), run,
             "no scrip profiled: \"" + driver.Text({kProfile, kReply}).value_or("?") + "\"");
  ROAD_CHECK(driver.SetText({kProfile, kBasketName}, "MYBKT1") && driver.Press({kProfile, kSaveBasket}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kProfile, kReply}, "a new basket created successfully", e2e::RoadWait()), run,
             "not saved: \"" + driver.Text({kProfile, kReply}).value_or("?") + "\"\n" + run.Boxes());
  ROAD_CHECK(driver.Key(main, platform::VK_F11), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kEntry, kBasketList}, e2e::RoadWait()), run, driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kEntry, kMultiplier}, "1", e2e::RoadWait()), run,
             "no basket shown: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kEntry, kQty}, "1.00", e2e::RoadWait()), run, driver.Error());
  // The profiled basket stands in Basket Entry's list beside the system baskets.
  const bool listed = e2e::WaitUntil([&] {
    for (const testdriver::Row& row : driver.Rows({kEntry, kBasketList}).value_or(std::vector<testdriver::Row>{}))
      for (const std::string& cell : row.cells)
        if (cell.find("MYBKT1") != std::string::npos) return true;
    return false;
  }, e2e::RoadWait());
  ROAD_CHECK(listed, run, "\"MYBKT1\" is not in Basket Entry's list: " + driver.Error());
  const std::string protection = driver.Text({kEntry, kProtection}).value_or("");
  ROAD_CHECK(!protection.empty(), run, "no default protection");

  ROAD_CHECK(driver.Press({kEntry, kAdd}), run, driver.Error());
  const bool refused = e2e::WaitUntil([&] {
    const std::string status = driver.Text({kEntry, kStatus}).value_or("");
    return status == "Please specify Buy or Sell" || status == "Basket Order Entry  - not allowed";
  }, e2e::RoadWait());
  ROAD_CHECK(refused, run, "Add was not refused: \"" + driver.Text({kEntry, kStatus}).value_or("?") + "\"");

  // The market and the flagship index: the feed.
  // The moving market: the scrips' rates and the flagship index.
  const std::filesystem::path script = run.Folder() / "basket.feed";
  std::ofstream(script) << "market 1500\n";
  ROAD_CHECK(run.StartFeed({"--script", script.string()}), run, run.Error());
  ROAD_CHECK(run.WaitForFeedEnd(std::chrono::seconds(5)), run, "the feed did not end: " + run.FeedOutput());
  const bool valued = e2e::WaitUntil([&] {
    // Another basket and back: the first one shows its value anew.
    driver.Choose({kEntry, kBasketList}, 1);
    driver.Choose({kEntry, kBasketList}, 0);
    const std::string value = driver.Text({kEntry, kValue}).value_or("0.00");
    return !value.empty() && value != "0.00";
  }, e2e::RoadWait());
  ROAD_CHECK(valued, run, "the basket has no value (\"" + driver.Text({kEntry, kValue}).value_or("?") + "\", multiplier \"" +
                              driver.Text({kEntry, kMultiplier}).value_or("?") + "\"): the flagship index did not come\n" +
                              run.FeedOutput());
  ROAD_CHECK(driver.Press({kEntry, kBuy}), run, driver.Error());
  // Enough units to pass 50,000 rupees; leaving Basket Qty shows their value.
  const double unit = std::atof(driver.Text({kEntry, kValue}).value_or("0").c_str());
  const int units = int(50000 / unit) + 1;
  ROAD_CHECK(driver.Click({kEntry, kQty}) && driver.SetText({kEntry, kQty}, std::to_string(units)), run, driver.Error());
  ROAD_CHECK(driver.Click({kEntry, kProtection}) && driver.SetText({kEntry, kProtection}, "2.50"), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return std::atof(driver.Text({kEntry, kValue}).value_or("0").c_str()) >= 50000; },
                            e2e::RoadWait()),
             run, std::to_string(units) + " units show " + driver.Text({kEntry, kValue}).value_or("?"));
  ROAD_CHECK(driver.SetText({kEntry, kClientId}, kClient), run, driver.Error());
  // The first answer stays at the exchange while the older host's notice of it goes.
  ROAD_CHECK(ask("hold link EQ").rfind("ok", 0) == 0, run, "the exchange did not hold its links");
  ROAD_CHECK(driver.Press({kEntry, kAdd}), run, driver.Error());
  const std::optional<std::string> first = orderroad::WaitForJournalLine(journal, 0);
  ROAD_CHECK(first.has_value(), run,
             "no scrip order reached the exchange: \"" + driver.Text({kEntry, kStatus}).value_or("?") + "\"\n" +
                 e2e::ReadText(journal.string()) + run.Boxes());
  ROAD_CHECK(orderroad::Has(*first, "price=none") && orderroad::Has(*first, "side=B"), run,
             "the first scrip order arrived as \"" + *first + "\"");
  ROAD_CHECK(run.WaitForLog("held until its order's answer"), run,
             "kdp did not hold the notice that came before its answer\n" +
                 e2e::ReadText((run.Folder() / "zub.journal").string()));
  ROAD_CHECK(ask("release EQ").rfind("ok", 0) == 0, run, "the exchange did not release its links");
  // The next scrip order follows the first one's answer.
  const std::optional<std::string> second = orderroad::WaitForJournalLine(journal, 1);
  ROAD_CHECK(second.has_value(), run, "the basket's second order did not follow: \"" +
                                          driver.Text({kEntry, kStatus}).value_or("?") + "\"\n" +
                                          e2e::ReadText(journal.string()));
  // The older host's notice of each scrip order reaches Basket Entry.
  const bool noticed = e2e::WaitUntil([&] {
    return driver.Text({kEntry, kStatus}).value_or("").find("Order Accepted") != std::string::npos;
  }, e2e::RoadWait());
  ROAD_CHECK(noticed, run, "no basket order notice shown: \"" + driver.Text({kEntry, kStatus}).value_or("?") + "\"\n" +
                               e2e::ReadText((run.Folder() / "zub.journal").string()));
  // The basket ends with its last answer (Basket Qty back to "1.00"), and a notice follows each order.
  ROAD_CHECK(driver.WaitText({kEntry, kQty}, "1.00", e2e::RoadWait()), run,
             "the basket did not end: \"" + driver.Text({kEntry, kStatus}).value_or("?") + "\"\n" +
                 e2e::ReadText(journal.string()));
  const std::vector<ScripOrder> sent = BasketOrdersOf(journal);
  const bool allNoticed = e2e::WaitUntil([&] {
    const std::string zub = e2e::ReadText((run.Folder() / "zub.journal").string());
    size_t pushed = 0;
    for (size_t at = zub.find("pushed code 1175"); at != std::string::npos; at = zub.find("pushed code 1175", at + 1))
      ++pushed;
    return pushed >= sent.size();
  }, e2e::RoadWait());
  ROAD_CHECK(allNoticed, run, "the older host did not notice every scrip order");
  // What kdp shows of them: the last notice's text, after a short while to take it.
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Text({kEntry, kStatus}).value_or("").find("Order") != std::string::npos; },
                            e2e::RoadWait()),
             run, "no notice shown");

  // kdp closes and logs on again: "Basket.Mas" kept the profiled basket and
  // "BktOrd." the day's records; the download brings the basket orders back
  // (the sample basket's and this one's) and "MYBKT1" is listed again.
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver again(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(e2e::LogOnThroughBox(run, again, why), run, why);
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the second session did not become ready");
  const std::filesystem::path install = run.Folder() / "install";
  ROAD_CHECK(e2e::ReadText((install / "Master files" / "Basket.Mas").string()).find("MYBKT1") != std::string::npos, run,
             "\"Basket.Mas\" lacks MYBKT1");
  std::error_code ec;
  const auto logSize = std::filesystem::file_size(install / "LogFiles" / "BktOrd.101", ec);
  ROAD_CHECK(!ec && logSize > 32, run, "\"BktOrd.101\" holds no record (" + std::to_string(ec ? 0 : logSize) + " bytes)");
  const bool downloaded = e2e::WaitUntil([&] {
    return std::atoi(again.Text({"Logon Details", 551}).value_or("0").c_str()) > 2;
  }, e2e::RoadWait());
  ROAD_CHECK(downloaded, run, "the second download shows \"" + again.Text({"Logon Details", 551}).value_or("?") + "\"");
  ROAD_CHECK(again.Key(main, platform::VK_F11), run, again.Error());
  ROAD_CHECK(again.WaitWindow({kEntry, kBasketList}, e2e::RoadWait()), run, again.Error() + "\n" + run.Boxes());
  const bool listedAgain = e2e::WaitUntil([&] {
    for (const testdriver::Row& row : again.Rows({kEntry, kBasketList}).value_or(std::vector<testdriver::Row>{}))
      for (const std::string& cell : row.cells)
        if (cell.find("MYBKT1") != std::string::npos) return true;
    return false;
  }, e2e::RoadWait());
  ROAD_CHECK(listedAgain, run, "\"MYBKT1\" is not listed after the restart: " + again.Error());

  // The filled scrip orders were made again from the day's trades: each carries the basket kind 'B'.
  std::vector<ScripOrder> filled;
  for (const ScripOrder& o : sent)
    if (o.filled > 0) filled.push_back(o);
  ROAD_CHECK(!filled.empty(), run, "no scrip order of the basket traded:\n" + e2e::ReadText(journal.string()));
  // The panel (shown by no code: its commands go to the window) chooses the
  // first basket order listed, this run's (the older host lists the day's by
  // id: 5001 before the sample's 9000); Refresh and Save write its ".BKT" file.
  ROAD_CHECK(e2e::WaitUntil([&] { return !again.Rows({kEntry, kPanelOrderIds}).value_or(std::vector<testdriver::Row>{}).empty(); },
                            e2e::RoadWait()),
             run, "the panel lists no basket order");
  ROAD_CHECK(again.Command({kEntry}, kPanelRefresh), run, again.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return again.Rows({kEntry, kPanelOrderList}).value_or(std::vector<testdriver::Row>{}).size() >= filled.size(); },
                            e2e::RoadWait()),
             run, "Refresh listed no scrip order: \"" + again.Text({kEntry, kStatus}).value_or("?") + "\"");
  ROAD_CHECK(again.Command({kEntry}, kPanelSave), run, again.Error());
  ROAD_CHECK(again.WaitText({kEntry, kStatus}, "Basket saved in file:" + bktFile.string(), e2e::RoadWait()), run,
             "not saved: \"" + again.Text({kEntry, kStatus}).value_or("?") + "\"\n" + run.Boxes());
  std::string golden;
  for (const ScripOrder& o : filled)
    golden += "B|" + std::to_string(o.filled) + "|" + std::to_string(o.filled) + "|" + o.scrip + "|0|" + kClient +
              "|EOTODY|CLIENT|G|\n";
  ROAD_CHECK(e2e::ReadText(bktFile.string()) == golden, run,
             "the \".BKT\" file reads:\n" + e2e::ReadText(bktFile.string()) + "instead of:\n" + golden);

  std::string seen;
  auto allMarked = [&](size_t cell) {
    return [&, cell](const std::vector<testdriver::Row>& rows) {
      for (const ScripOrder& o : filled) {
        bool found = false;
        for (const testdriver::Row& row : rows) found = found || (row.cells.size() > cell && row.cells[cell] == o.orderId + "B");
        if (!found) return false;
      }
      return true;
    };
  };
  ROAD_CHECK(orderroad::WaitForRows(again, {kExecuted, kExecutedList}, allMarked(kExecutedOrderIdCell), seen), run,
             "\"Fully Executed Orders\" lacks a basket order with its 'B':\n" + seen);
  ROAD_CHECK(again.Command(main, kTradesCommand) && again.WaitWindow({kTrades}, e2e::RoadWait()), run, again.Error());
  ROAD_CHECK(orderroad::WaitForRows(again, {kTrades, kTradesList}, allMarked(kTradeOrderIdCell), seen), run,
             "the trades window lacks a basket trade with its 'B':\n" + seen);

  // The older host's basket master download replaces the system baskets and keeps "MYBKT1".
  ROAD_CHECK(ask("zub basket-master").rfind("ok", 0) == 0, run, "the older host did not send its basket master");
  std::vector<testdriver::Row> baskets;
  const bool replaced = e2e::WaitUntil([&] {
    baskets = again.Rows({kEntry, kBasketList}).value_or(std::vector<testdriver::Row>{});
    return ListsText(baskets, "HOSTBKT") && ListsText(baskets, "MYBKT1") && !ListsText(baskets, "FLAGSHIP");
  }, e2e::RoadWait());
  std::string names;
  for (const testdriver::Row& row : baskets) names += (row.cells.empty() ? "" : row.cells[0]) + "\n";
  ROAD_CHECK(replaced, run, "the basket master download left the list:\n" + names);
  ROAD_CHECK(run.Boxes().find("Mismatch in no of downloaded records") == std::string::npos, run,
             "the download's count did not match:\n" + run.Boxes());
  run.Stop();
  return 0;
}

TEST(BasketRoad, BasketEntryPlacesTheScripOrdersOfASystemBasketOneAfterAnother) { EXPECT_EQ(RunRoad("BasketRoad"), 0); }

}  // namespace
}  // namespace basket_road
