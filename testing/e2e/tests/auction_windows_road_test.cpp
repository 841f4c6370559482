// The auction windows' road with every real program: the test exchange with
// its auction host, the real kdp. The touchline's market combo picks
// "Auction": kdp connects to the auction (10018), downloads its scrip master
// (30 scrips in three pages) and lists them. "Offer Entry" (1432) carries the
// session's text in its caption; an add is accepted and stands in "Pending
// Auction Offers" (1433) with its offer id; a change is accepted; an add the
// host refuses shows the host's own text; a remove reads "Deleted".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace {

constexpr int kMarketWatchCommand = 1405, kMarketsCombo = 8103, kAuctionMarket = 1;
constexpr int kOfferEntryCommand = 1432, kPendingOffersCommand = 1433;
constexpr int kScripIdList = 1010, kQty = 1016, kRate = 1017, kClient = 1018, kAdd = 1019, kReply = 1201;
constexpr int kPendingList = 1022, kPendingQty = 1023, kChange = 1030, kRemove = 1027, kPendingReply = 1034;
constexpr const char* kOfferEntry = "Offer Entry : *";
constexpr const char* kPending = "Pending Auction Offers*";

std::string Rows(const std::optional<std::vector<testdriver::Row>>& rows) {
  if (!rows) return "no rows";
  std::string text = std::to_string(rows->size()) + " rows\n";
  for (const testdriver::Row& row : *rows) {
    for (const std::string& cell : row.cells) text += cell + "|";
    text += "\n";
  }
  return text;
}

KDP_CHILD_ROLE(AuctionWindowsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@au-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  e2e::RoadOptions options;
  options.auctionHost = true;
  options.derivatives = options.currency = false;
  options.boxScript = orderroad::kOrderQuestionAnswers;
  options.exchangeArguments = {"--control", control, "--map-journal", (run.Folder() / "map.journal").string()};
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target mainWindow("", "NARVWndClass", 0);
  const auto wait = e2e::RoadWait();

  // The touchline's market combo: "Auction" connects, downloads and lists the 30 auction scrips.
  ROAD_CHECK(driver.Command(mainWindow, kMarketWatchCommand) &&
                 driver.WaitWindow({"Advance Touchline -- MW # 1*", kMarketsCombo}, wait),
             run, "no market watch: " + driver.Error());
  ROAD_CHECK(driver.Choose({"Advance Touchline -- MW # 1*", kMarketsCombo}, kAuctionMarket), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({"Advance Touchline -- Auction (Count :30)"}, wait), run,
             "the auction scrips are not listed: " + driver.Error() + "\n" + run.Boxes());

  // Offer Entry with the session's text; an add is accepted.
  ROAD_CHECK(driver.Command(mainWindow, kOfferEntryCommand) && driver.WaitWindow({kOfferEntry, kAdd}, wait), run,
             "no offer entry: " + driver.Error() + "\n" + run.Boxes());
  const std::optional<std::string> caption = driver.Text({kOfferEntry});
  ROAD_CHECK(caption && caption->find("Offer Entry Session") != std::string::npos, run,
             "the caption has no session: " + caption.value_or(driver.Error()));
  auto add = [&](const std::string& qty, const std::string& rate) {
    return driver.Choose({kOfferEntry, kScripIdList}, 0) && driver.SetText({kOfferEntry, kQty}, qty) &&
           driver.SetText({kOfferEntry, kRate}, rate) && driver.SetText({kOfferEntry, kClient}, "CL01") &&
           e2e::WaitUntil([&] { return driver.Enabled({kOfferEntry, kAdd}).value_or(false); }, wait) &&
           driver.Press({kOfferEntry, kAdd});
  };
  ROAD_CHECK(add("100", "100.00") && driver.WaitText({kOfferEntry, kReply}, "Offer Accepted", wait), run,
             "the add was not accepted: " + driver.Error() + "\n" + run.Boxes());

  // It stands in the pending offers with the host's offer id.
  ROAD_CHECK(driver.Command(mainWindow, kPendingOffersCommand) && driver.WaitWindow({kPending, kPendingList}, wait), run,
             "no pending offers: " + driver.Error());
  std::optional<std::vector<testdriver::Row>> rows;
  auto listed = [&](size_t n) {
    return e2e::WaitUntil([&] {
      rows = driver.Rows({kPending, kPendingList});
      return rows && rows->size() == n;
    }, wait);
  };
  ROAD_CHECK(listed(1) && (*rows)[0].cells.size() == 8 && (*rows)[0].cells[0] == "AUC100" &&
                 (*rows)[0].cells[7] == "5001" && (*rows)[0].cells[2] == "100",
             run, "the offer is not listed:\n" + Rows(rows));

  // A change is accepted.
  ROAD_CHECK(driver.SelectRow({kPending, kPendingList}, 0) && driver.SetText({kPending, kPendingQty}, "200") &&
                 driver.Press({kPending, kChange}) && driver.WaitText({kPending, kPendingReply}, "Offer Modified", wait),
             run, "the change was not accepted: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(listed(1) && (*rows)[0].cells[2] == "200", run, "the change is not listed:\n" + Rows(rows));

  // An add the host refuses shows its text, and nothing more is listed.
  ROAD_CHECK(ask("map refuse-offer 16 Offer Rate Out Of Range").rfind("ok", 0) == 0, run, "no refusal scripted");
  ROAD_CHECK(add("50", "100.00") && driver.WaitText({kOfferEntry, kReply}, "Offer Rate Out Of Range", wait), run,
             "the refusal is not shown: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(listed(1), run, "the refused add is listed:\n" + Rows(rows));

  // A remove reads "Deleted" and empties the list.
  ROAD_CHECK(driver.SelectRow({kPending, kPendingList}, 0) && driver.Press({kPending, kRemove}) &&
                 driver.WaitText({kPending, kPendingReply}, "Deleted", wait),
             run, "the remove was not done: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(listed(0), run, "the removed offer is listed:\n" + Rows(rows));
  return 0;
}

TEST(AuctionWindowsRoad, OffersAreEnteredChangedRefusedAndRemoved) {
  EXPECT_EQ(e2e::RunRoad("AuctionWindowsRoad", orderroad::RoadLimit()), 0);
}

}  // namespace
