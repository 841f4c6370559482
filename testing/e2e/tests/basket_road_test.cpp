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
// The log-on's basket order download (from the older host) comes first; after
// kdp closes and logs on again "Basket.Mas" holds "MYBKT1", "BktOrd." the
// day's records, the download brings the basket orders back and "MYBKT1" is
// listed again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/input.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace {

constexpr const char* kEntry = "Basket Entry";
constexpr int kBasketList = 2539, kMultiplier = 2532, kValue = 2533, kBuy = 2534, kQty = 2536, kProtection = 2537,
              kClientId = 2548, kAdd = 2541, kStatus = 2565;
constexpr const char* kProfile = "PROFILE YOUR BASKETS";
constexpr int kProfileBaskets = 2572, kSelectAll = 421, kAddScrips = 2574, kBasketName = 2579, kSaveBasket = 2577,
              kTotal = 1757, kReply = 909;
constexpr const char* kAnswers =
    "\"WARNING\" \"Client Code: *is not present in Short Client List.*\" -> YES\n"
    "\"Message\" \"Do you Want to Create a new Basket ?\" -> YES\n";

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

KDP_CHILD_ROLE(BasketRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path journal = orderroad::Journal(run);
  std::string why;
  // The trader's basket order of the day before this run: the older host lists its two scrip orders.
  ROAD_CHECK(orderroad::StartOrderRoad(run, kAnswers, why, {"--command", "zub basket-order 101 900 7001 1 7002 2"},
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
  ROAD_CHECK(driver.SetText({kEntry, kClientId}, "C001"), run, driver.Error());
  ROAD_CHECK(driver.Press({kEntry, kAdd}), run, driver.Error());
  const std::optional<std::string> first = orderroad::WaitForJournalLine(journal, 0);
  ROAD_CHECK(first.has_value(), run,
             "no scrip order reached the exchange: \"" + driver.Text({kEntry, kStatus}).value_or("?") + "\"\n" +
                 e2e::ReadText(journal.string()) + run.Boxes());
  ROAD_CHECK(orderroad::Has(*first, "price=none") && orderroad::Has(*first, "side=B"), run,
             "the first scrip order arrived as \"" + *first + "\"");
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
  run.Stop();
  return 0;
}

TEST(BasketRoad, BasketEntryPlacesTheScripOrdersOfASystemBasketOneAfterAnother) { EXPECT_EQ(RunRoad("BasketRoad"), 0); }

}  // namespace
