// The auction windows' road with every real program: the test exchange with
// its auction host, the real kdp. The touchline's market combo picks
// "Auction": kdp connects to the auction (10018), downloads its scrip master
// (30 scrips in three pages) and lists them. "Offer Entry" (1432) carries the
// session's text in its caption; an add is accepted and stands in "Pending
// Auction Offers" (1433) with its offer id; a change is accepted; an add the
// host refuses shows the host's own text; a remove reads "Deleted". Two
// partial fills of a new offer: the trade view (9033) lists both trades and
// "Exe.Qty" shows their sum. "Auction Batch Offer Entry" (1434) loads a
// three-line offers file with one bad line ("OFFER - LOAD FILE ERRORS" counts
// it) and submits the two good ones. The offer entry's Refresh shows the
// host's market picture in "Auc Det"; kdp-feed's auction pictures (4141, 2017)
// then move it without another query. The feed's auction session change
// (10901, 2003) reaches the captions; an add answered 536 asks to join the new
// session, and the yes downloads the auction afresh with the trader's standing
// offers in two pages. A dropped auction link resets the windows and kdp
// connects again by itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace auction_windows_road {
namespace {

constexpr int kMarketWatchCommand = 1405, kMarketsCombo = 8103, kAuctionMarket = 1;
constexpr int kOfferEntryCommand = 1432, kPendingOffersCommand = 1433;
constexpr int kScripIdList = 1010, kQty = 1016, kRate = 1017, kClient = 1018, kAdd = 1019, kReply = 1201;
constexpr int kPendingList = 1022, kPendingQty = 1023, kChange = 1030, kRemove = 1027, kPendingReply = 1034;
constexpr const char* kOfferEntry = "Offer Entry : *";
constexpr const char* kPending = "Pending Auction Offers*";
constexpr int kTradeCommand = 9033, kTradeList = 9032;
constexpr int kBatchCommand = 1434, kBatchLoad = 1108, kBatchSelectAll = 1103, kBatchSubmit = 1104, kBatchStatus = 1109;
constexpr int kSummaryTotal = 1122, kSummaryErrors = 1119, kSummaryOk = 1121;
constexpr int kOfferRefresh = 9023, kDetailsAuctionQty = 9016, kDetailsCeiling = 9018, kDetailsTotalQty = 9015;
constexpr const char* kBatch = "Auction Batch Offer Entry*";
constexpr const char* kSummary = "OFFER - LOAD FILE ERRORS";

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
  const std::string feedControl = std::string("@af-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  e2e::RoadOptions options;
  options.auctionHost = true;
  options.derivatives = options.currency = false;
  const std::filesystem::path offersFile = run.Folder() / "offers.OFF";
  options.boxScript = std::string(orderroad::kOrderQuestionAnswers) +
                      "\"WARNING\" \"Offer Rate is out of Price Reasonability Range*\" -> YES\n"
                      "\"NARV - AUCTION ERROR\" \"Auction Session has Changed*\" -> YES\n"
                      "open \"LOAD FILE\" -> \"" + offersFile.string() + "\"\n";
  options.exchangeArguments = {"--control", control, "--map-journal", (run.Folder() / "map.journal").string(),
                               "--feed-control", feedControl};
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target mainWindow("", "NARVWndClass", 0);
  const auto wait = e2e::RoadWait();

  // The touchline's market combo: "Auction" connects, downloads and lists the 30 auction scrips.
  ROAD_CHECK(driver.Command(mainWindow, kMarketWatchCommand) &&
                 driver.WaitWindow({"Advance Touchline -- MW # 1*", kMarketsCombo}, wait),
             run, "no market watch: " + driver.Error());
  // The touchline's caption is set again as the log-on settles: the choice is tried until it finds the window.
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Choose({"Advance Touchline -- MW # 1*", kMarketsCombo}, kAuctionMarket); },
                            wait),
             run, driver.Error());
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
                 (*rows)[0].cells[7] == "5001" && (*rows)[0].cells[2] == "100" && (*rows)[0].cells[6] == "10:15:00",
             run, "the offer is not listed:\n" + Rows(rows));

  // A change is accepted.
  ROAD_CHECK(driver.SelectRow({kPending, kPendingList}, 0) && driver.WaitText({kPending, kPendingQty}, "100", wait) &&
                 driver.SetText({kPending, kPendingQty}, "200") &&
                 driver.Press({kPending, kChange}) && driver.WaitText({kPending, kPendingReply}, "Offer Modified", wait),
             run, "the change was not accepted: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(listed(1) && (*rows)[0].cells[2] == "200", run, "the change is not listed:\n" + Rows(rows));

  // An add the host refuses shows its text, and nothing more is listed.
  ROAD_CHECK(ask("map refuse-offer 16 Offer Rate Out Of Range").rfind("ok", 0) == 0, run, "no refusal scripted");
  ROAD_CHECK(add("50", "100.00") && driver.WaitText({kOfferEntry, kReply}, "Offer Rate Out Of Range", wait), run,
             "the refusal is not shown: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(listed(1), run, "the refused add is listed:\n" + Rows(rows));

  // A remove reads "Deleted" and empties the list.
  ROAD_CHECK(driver.SelectRow({kPending, kPendingList}, 0) && driver.WaitText({kPending, kPendingQty}, "200", wait) &&
                 driver.Press({kPending, kRemove}) &&
                 driver.WaitText({kPending, kPendingReply}, "Deleted", wait),
             run, "the remove was not done: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(listed(0), run, "the removed offer is listed:\n" + Rows(rows));

  // Two partial fills of a new offer: both trades listed, their sum executed.
  ROAD_CHECK(add("100", "100.00") && driver.WaitText({kOfferEntry, kReply}, "Offer Accepted", wait) && listed(1), run,
             "the second offer was not accepted: " + driver.Error() + "\n" + Rows(rows));
  const std::string offer = (*rows)[0].cells[7];
  // Each fill is listed before the next is made (two notices back to back
  // have lost the second's quantity once; see the auction trade view).
  for (const auto& [quantity, executed] : {std::pair{"30", "30"}, std::pair{"20", "50"}}) {
    const std::string told = ask(std::string("map fill ") + offer + " " + quantity);
    ROAD_CHECK(told.rfind("ok", 0) == 0, run, "no fill: " + told);
    ROAD_CHECK(e2e::WaitUntil([&] {
                 rows = driver.Rows({kPending, kPendingList});
                 return rows && rows->size() == 1 && (*rows)[0].cells[3] == executed;
               }, wait),
               run, std::string("the executed quantity is not ") + executed + ":\n" + Rows(rows));
  }
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({"", "NARVWndClass", 0}).value_or(false); }, wait) &&
                 driver.Command(mainWindow, kTradeCommand) && driver.WaitWindow({"Auction Trade View", kTradeList}, wait),
             run, "no trade view: " + driver.Error());
  std::optional<std::vector<testdriver::Row>> trades;
  ROAD_CHECK(e2e::WaitUntil([&] {
               trades = driver.Rows({"Auction Trade View", kTradeList});
               return trades && trades->size() == 2;
             }, wait),
             run, "the trade view does not list both trades:\n" + Rows(trades));
  ROAD_CHECK((*trades)[0].cells[2] == "30" && (*trades)[1].cells[2] == "20" && (*trades)[0].cells[6] == offer, run,
             "the trades are not the fills:\n" + Rows(trades));

  // A three-line offers file with one bad line; the two good offers are submitted.
  {
    std::ofstream out(offersFile);
    out << "500101|10|10250|CL01|\n500102|1x|10500|CL01|\n500103|10|10750|CL01|\n";
  }
  ROAD_CHECK(driver.Command(mainWindow, kBatchCommand) && driver.WaitWindow({kBatch, kBatchLoad}, wait), run,
             "no batch offer entry: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kBatch, kBatchLoad}).value_or(false); }, wait) &&
                 driver.Press({kBatch, kBatchLoad}) && driver.WaitWindow({kSummary, kSummaryOk}, wait),
             run, "no load summary: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kSummary, kSummaryTotal}, "3", wait) && driver.WaitText({kSummary, kSummaryErrors}, "1", wait),
             run, "the summary does not count the bad line: " + driver.Error());
  ROAD_CHECK(driver.Press({kSummary, kSummaryOk}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kBatch, kBatchSelectAll}).value_or(false); }, wait) &&
                 driver.Press({kBatch, kBatchSelectAll}) && driver.Press({kBatch, kBatchSubmit}) &&
                 driver.WaitText({kBatch, kBatchStatus}, " 2  Offers submitted", wait),
             run, "the batch was not submitted: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(listed(3), run, "the batch offers are not pending:\n" + Rows(rows));

  // Refresh: the host's market picture in the details window.
  ROAD_CHECK(driver.Choose({kOfferEntry, kScripIdList}, 0) && driver.Press({kOfferEntry, kOfferRefresh}) &&
                 driver.WaitWindow({"Auc Det - *", kDetailsAuctionQty}, wait) &&
                 driver.WaitText({"Auc Det - *", kDetailsAuctionQty}, "1000", wait),
             run, "the details window shows no picture: " + driver.Error() + "\n" + run.Boxes());
  const std::optional<std::string> ceiling = driver.Text({"Auc Det - *", kDetailsCeiling});
  ROAD_CHECK(ceiling && ceiling->find("120.00") != std::string::npos, run, "the ceiling reads " + ceiling.value_or("-"));

  // The feed's auction pictures move the shown scrip with no query to the host.
  const std::string pictures = ask("map status");
  const auto picturesOf = [](const std::string& status) {
    const size_t at = status.find(" pictures ");
    return at == std::string::npos ? std::string() : status.substr(at, status.find(" downloads") - at);
  };
  ROAD_CHECK(run.StartFeed({"--control", feedControl}), run, run.Error());
  std::set<std::string> offered;
  std::optional<std::string> fedCeiling;
  ROAD_CHECK(e2e::WaitUntil([&] {
               fedCeiling = driver.Text({"Auc Det - *", kDetailsCeiling});
               if (const auto total = driver.Text({"Auc Det - *", kDetailsTotalQty}); total && !total->empty())
                 offered.insert(*total);
               return fedCeiling && fedCeiling->find("120.00") == std::string::npos && offered.size() >= 3;
             }, wait),
             run, "the feed does not move the details: ceiling " + fedCeiling.value_or("-") + ", " +
                      std::to_string(offered.size()) + " offered quantities\n" + run.FeedOutput());
  ROAD_CHECK(picturesOf(ask("map status")) == picturesOf(pictures), run,
             "the details asked the host again: " + ask("map status") + " after " + pictures);

  // The feed's auction session change reaches the captions.
  const std::string session = ask("map session 43");
  ROAD_CHECK(session.rfind("ok session 43, auction session 43", 0) == 0, run, "no session change: " + session);
  ROAD_CHECK(e2e::WaitUntil([&] {
               const std::optional<std::string> text = driver.Text({kOfferEntry});
               return text && text->find("Offer Matching Session") != std::string::npos;
             }, wait),
             run, "the caption does not show the new session: " + driver.Text({kOfferEntry}).value_or(driver.Error()));

  // The host says the session changed (536): joining it downloads the auction
  // afresh, the trader's ten standing offers of an earlier session with the
  // three of this one, in two pages of the pending offers.
  ROAD_CHECK(ask("map standing 10").rfind("ok", 0) == 0, run, "no standing offers");
  ROAD_CHECK(ask("map refuse-offer 536 Auction Session Changed").rfind("ok", 0) == 0, run, "no 536 scripted");
  const std::string journal = (run.Folder() / "map.journal").string();
  const auto count = [&](const std::string& code) {
    const std::string text = e2e::ReadText(journal);
    size_t n = 0;
    for (size_t at = 0; (at = text.find("\n" + code + "|", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const size_t masters = count("10011"), pendings = count("10008");
  ROAD_CHECK(driver.Command(mainWindow, kOfferEntryCommand) && driver.WaitWindow({kOfferEntry, kAdd}, wait) &&
                 add("10", "100.00"),
             run, "no add for the session change: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(e2e::WaitUntil([&] { return count("10011") > masters && count("10008") > pendings; }, wait), run,
             "joining the new session downloaded nothing:\n" + e2e::ReadText(journal) + run.Boxes());
  ROAD_CHECK(run.Boxes().find("Auction Session has Changed") != std::string::npos, run, "no question:\n" + run.Boxes());
  ROAD_CHECK(driver.Command(mainWindow, kPendingOffersCommand) && listed(13), run,
             "the standing offers are not listed:\n" + Rows(rows) + run.Boxes());
  ROAD_CHECK((*rows)[1].cells[5] == "ST1" && (*rows)[1].cells[6] == "10:15:00", run,
             "a standing offer reads:\n" + Rows(rows));
  ROAD_CHECK(run.Boxes().find("Mismatch in downloaded") == std::string::npos, run, "the pages were miscounted:\n" + run.Boxes());
  // The wait window that told of the pending offers is gone with their end.
  ROAD_CHECK(e2e::WaitUntil([&] { return !driver.Text({"AUCTION DOWNLOAD"}).has_value(); }, wait), run,
             "\"AUCTION DOWNLOAD\" stays: " + driver.Text({"AUCTION DOWNLOAD", 1042}).value_or("-"));

  // The auction link drops: the windows reset and kdp connects again.
  const auto logons = [&] {
    const std::string text = e2e::ReadText(journal);
    size_t n = 0;
    for (size_t at = 0; (at = text.find("10000|", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const size_t before = logons();
  ROAD_CHECK(ask("map drop").rfind("ok", 0) == 0, run, "no drop");
  ROAD_CHECK(e2e::WaitUntil([&] { return logons() > before; }, wait), run,
             "kdp did not connect again:\n" + e2e::ReadText(journal) + run.Boxes());
  // Its stores were emptied: the thirteen standing offers come again with the new download, once each.
  ROAD_CHECK(e2e::WaitUntil([&] {
               const std::string text = e2e::ReadText(journal);
               return text.rfind("\n10008|") != std::string::npos && text.rfind("\n10008|") > text.rfind("\n10000|");
             }, wait),
             run, "no pending offers download after the reconnection:\n" + e2e::ReadText(journal));
  ROAD_CHECK(listed(13), run, "the pending offers were not downloaded afresh:\n" + Rows(rows));
  return 0;
}

TEST(AuctionWindowsRoad, OffersAreEnteredChangedRefusedAndRemoved) {
  EXPECT_EQ(e2e::RunRoad("AuctionWindowsRoad", orderroad::RoadLimit()), 0);
}

}  // namespace
}  // namespace auction_windows_road
