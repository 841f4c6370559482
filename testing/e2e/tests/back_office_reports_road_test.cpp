// The back-office reports with every real program and the older host, for
// administrator 200 of member 1001:
// - Shift+F10 (command 1425) lists the day's broker trades with "Broker
//   Trades Count :", and at the download's end says "Data Saved
//   In File : %s" of the day's broker query file (header and 160-byte records);
// - "Break&up Data" lists the host's scrips; a double click shows one in the
//   position details; a change off the net position gives "Mismatch in Net
//   Position", a right one submits and the host accepts it; "&Save" writes
//   the "BU" file;
// - "Auction &Reports" on the 'X' auction writes its five report files and
//   three CSV files, the money statement's bad-delivery rows "Not Available";
// - "News &Headlines" pages with "&Next" and a double click shows the
//   headline's text line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/export_file_header.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBrokerQuery = "Broker Query";
constexpr int kBrokerQueryCommand = 1425, kBrokerList = 500, kBrokerCount = 535;
constexpr const char* kBreakup = "Breakup Data";
constexpr const char* kDetails = "BrkUpPosition Details*";
constexpr int kBreakupList = 1002, kBreakupStatus = 909, kBreakupSave = 501;
constexpr int kClients = 901, kPd = 903, kChange = 910, kSubmit = 376, kDetailsStatus = 909;
constexpr const char* kAuctionReports = "Auction Reports Download";
constexpr int kAuctionList = 1632, kDownloadReports = 1631, kAuctionStatus = 1037;
constexpr const char* kHeadlines = "HeadLines";
constexpr int kHeadlineList = 450, kNext = 452, kDetailList = 455;

// The "More &Windows" command of an item, from the main window's system menu in the dump.
std::optional<int> MoreWindowsCommand(const std::string& dump, const std::string& text) {
  const std::regex item("sysmenu item id=(\\d+) text=\"" + std::regex_replace(text, std::regex("&"), "&") + "\"");
  std::smatch m;
  if (std::regex_search(dump, m, item)) return std::stoi(m[1]);
  return std::nullopt;
}

std::vector<fs::path> FilesLike(const fs::path& folder, const std::regex& name) {
  std::vector<fs::path> out;
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(folder, ignored)) {
    if (std::regex_match(e.path().filename().string(), name)) out.push_back(e.path());
  }
  return out;
}

KDP_CHILD_ROLE(BackOfficeReportsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@bo-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  auto waitBox = [&](const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + e2e::RoadWait();
    while (std::chrono::steady_clock::now() < end) {
      if (run.Boxes().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.exchangeArguments = {"--control", control};
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  const testexchange::GeneratedMarket market = orderroad::StagedMarket(run);
  const std::optional<orderroad::Pick> pick = orderroad::PickEquity(market);
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity");
  const int32_t code = pick->equity.code;
  for (int i = 0; i < 12; ++i) {
    const std::string line = "zub broker-trade " + std::to_string(code) + " " + std::to_string(10 + i) + " 12345 " +
                             (i % 2 ? "S" : "B") + " CL0" + std::to_string(i % 10);
    ROAD_CHECK(ask(line).rfind("ok", 0) == 0, run, "the older host did not take " + line);
  }
  // Two scrips of the master with a market lot of 1, the smaller code first.
  std::vector<int32_t> lotOne;
  for (const testexchange::GeneratedEquity& e : market.equities)
    if (e.marketLot == 1 && lotOne.size() < 2) lotOne.push_back(e.code);
  ROAD_CHECK(lotOne.size() == 2, run, "the staged market has no two equities of market lot 1");
  std::sort(lotOne.begin(), lotOne.end());
  for (const std::string& line : {"zub breakup " + std::to_string(lotOne[0]) + " 12550 40 10 10 10 10",
                                  "zub breakup " + std::to_string(lotOne[1]) + " 9900 20 5 5 5 5"}) {
    ROAD_CHECK(ask(line).rfind("ok", 0) == 0, run, "the older host did not take " + line);
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, driver.Error());
  const fs::path exportFolder = run.Staged().folder / "Export";

  // ---- Broker query -----------------------------------------------------------------
  ROAD_CHECK(driver.Command(main, kBrokerQueryCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBrokerQuery, kBrokerCount}, "12", e2e::RoadWait()), run,
             "the broker trades count: " + driver.Text({kBrokerQuery, kBrokerCount}).value_or("?"));
  ROAD_CHECK(driver.Text({kBrokerQuery, 130}).value_or("") == "Broker Trades Count :", run, "the count's label");
  ROAD_CHECK(waitBox("Data Saved In File : "), run, "no \"Data Saved In File\" box");
  std::string seen;
  ROAD_CHECK(orderroad::WaitForRows(driver, {kBrokerQuery, kBrokerList},
                                    [](const std::vector<testdriver::Row>& rows) { return rows.size() == 12; }, seen),
             run, "the broker trades are not listed:\n" + seen);
  const std::vector<fs::path> brokerFiles = FilesLike(exportFolder, std::regex("BR\\d{6}\\.BIN"));
  ROAD_CHECK(brokerFiles.size() == 1, run, "no broker query file in " + exportFolder.string());
  const std::string brokerBytes = e2e::ReadText(brokerFiles[0]);
  ROAD_CHECK(brokerBytes.size() == 24 + 12 * 160, run, "the broker query file has " + std::to_string(brokerBytes.size()) + " bytes");
  ROAD_CHECK(brokerBytes[0] == 'V' && brokerBytes[1] == 'B', run, "the broker query file's header");

  // ---- Break-up ------------------------------------------------------------------------
  const std::string dump = driver.DumpText().value_or("");
  const std::optional<int> breakupItem = MoreWindowsCommand(dump, "Break&up Data");
  const std::optional<int> auctionItem = MoreWindowsCommand(dump, "Auction &Reports");
  const std::optional<int> newsItem = MoreWindowsCommand(dump, "News &Headlines");
  ROAD_CHECK(breakupItem && auctionItem && newsItem, run, "the \"More &Windows\" items are missing:\n" + dump.substr(0, 4000));
  ROAD_CHECK(driver.Command(main, *breakupItem), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kBreakup, kBreakupList},
                                    [](const std::vector<testdriver::Row>& rows) { return rows.size() == 2; }, seen),
             run, "the break-up scrips are not listed:\n" + seen);
  ROAD_CHECK(driver.DoubleClickRow({kBreakup, kBreakupList}, 0), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kDetails, kSubmit}, e2e::RoadWait()), run, "no position details: " + driver.Error());
  // A change off the net position: PD of the first client 10 -> 20.
  ROAD_CHECK(driver.SelectRow({kDetails, kClients}, 0), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kDetails, kChange}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.SetText({kDetails, kPd}, "20") && driver.Press({kDetails, kChange}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDetails, kPd}, "", e2e::RoadWait()), run, "the change was not taken");
  ROAD_CHECK(driver.Press({kDetails, kSubmit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDetails, kDetailsStatus}, "Mismatch in Net Position", e2e::RoadWait()), run,
             "the submit check: " + driver.Text({kDetails, kDetailsStatus}).value_or("?"));
  // Back on the net position: PD 20 -> 10.
  ROAD_CHECK(driver.SelectRow({kDetails, kClients}, 0), run, driver.Error());
  ROAD_CHECK(driver.SetText({kDetails, kPd}, "10") && driver.Press({kDetails, kChange}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDetails, kPd}, "", e2e::RoadWait()), run, "the second change was not taken");
  ROAD_CHECK(driver.WaitWindow({kDetails, kSubmit}, e2e::RoadWait()) && driver.Press({kDetails, kSubmit}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kDetails, kDetailsStatus}, "Breakup Accepted", e2e::RoadWait()), run,
             "the submit: " + driver.Text({kDetails, kDetailsStatus}).value_or("?"));

  ROAD_CHECK(driver.Press({kBreakup, kBreakupSave}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBreakup, kBreakupStatus}, "Data for 2 scrip(s) saved in file *", e2e::RoadWait()) ||
                 driver.Text({kBreakup, kBreakupStatus}).value_or("").rfind("Data for 2 scrip(s) saved in file ", 0) == 0,
             run, "the save: " + driver.Text({kBreakup, kBreakupStatus}).value_or("?"));
  const std::vector<fs::path> buFiles = FilesLike(exportFolder, std::regex("BU\\d{6}\\.DAT"));
  ROAD_CHECK(buFiles.size() == 1, run, "no BU file: " + driver.Text({kBreakup, kBreakupStatus}).value_or("?"));
  ROAD_CHECK(driver.WaitText({kBreakup, kBreakupStatus}, "Data for 2 scrip(s) saved in file " + buFiles[0].string(),
                             e2e::RoadWait()),
             run, "the save: " + driver.Text({kBreakup, kBreakupStatus}).value_or("?"));
  const std::string bu = e2e::ReadText(buFiles[0]);
  const std::string c = std::to_string(lotOne[0]), c1 = std::to_string(lotOne[1]);
  ROAD_CHECK(bu == c + "|1|10|0|0|0|0|0|2|10|0|0|0|0|0|3|10|0|0|0|0|0|4|10|0|0|0|0|0|0|0|0|0|0|0|40|40|0|0|0|\n" + c1 +
                       "|1|5|0|0|0|0|0|2|5|0|0|0|0|0|3|5|0|0|0|0|0|4|5|0|0|0|0|0|0|0|0|0|0|0|20|20|0|0|0|\n",
             run, "the BU file:\n" + bu);

  // ---- Auction reports ------------------------------------------------------------------
  ROAD_CHECK(driver.Command(main, *auctionItem), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kAuctionReports, kDownloadReports}, e2e::RoadWait()), run,
             "the auction list was not filled: " + driver.Error());
  ROAD_CHECK(driver.Choose({kAuctionReports, kAuctionList}, 0) && driver.Press({kAuctionReports, kDownloadReports}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kAuctionReports, kAuctionStatus}, "Rejected Entitlements downloaded", e2e::RoadWait()), run,
             "the reports: " + driver.Text({kAuctionReports, kAuctionStatus}).value_or("?") + "\n" + run.Boxes());
  const fs::path auction = exportFolder / "Auction";
  for (const char* word : {"MONY", "DELY", "OFFS", "CLBD", "ENTL"}) {
    ROAD_CHECK(FilesLike(auction, std::regex(std::string(word) + "\\d{4}\\.X12")).size() == 1, run,
               std::string("no report file ") + word);
  }
  const std::vector<fs::path> money = FilesLike(auction, std::regex("1001200_MONY_12_X12\\.CSV"));
  ROAD_CHECK(money.size() == 1, run, "no money statement CSV");
  ROAD_CHECK(FilesLike(auction, std::regex("1001200_(DELY|OFFS)_12_X12\\.CSV")).size() == 2, run, "no delivery or offer CSV");
  const std::string moneyCsv = e2e::ReadText(money[0]);
  ROAD_CHECK(moneyCsv.rfind("Type, Scrip Name, BDC No., Scrip Code, Quantity, Auction Rate (Rs.), ", 0) == 0 &&
                 moneyCsv.find("\nDI, Not Available, 100, 500100, 10, 123.45, 2.50, 1234.00, 0.00, 0.00, 0.50, 7, "
                               "VRX CLEARING BANK\n") != std::string::npos &&
                 moneyCsv.find("\nAB, SCRIP2, 101, 500101, 20, 123.46, 2.50, 1235.01, 120.00, 130.00, 1.50, 7, ") !=
                     std::string::npos,
             run, "the money statement CSV:\n" + moneyCsv);
  ROAD_CHECK(fs::file_size(FilesLike(auction, std::regex("MONY\\d{4}\\.X12"))[0]) == 62 + 10 * 102, run,
             "the money statement file's size");

  // ---- News ---------------------------------------------------------------------------
  ROAD_CHECK(driver.Command(main, *newsItem), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kHeadlines, kHeadlineList},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 15 && !rows[0].cells.empty() && rows[0].cells[0].rfind("HEADLINE ", 0) == 0 &&
                                             rows[0].cells[0].substr(rows[0].cells[0].size() - 2) == "-1";
                                    },
                                    seen),
             run, "the first headlines:\n" + seen);
  ROAD_CHECK(driver.Press({kHeadlines, kNext}), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kHeadlines, kHeadlineList},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 5 && !rows[0].cells.empty() &&
                                             rows[0].cells[0].substr(rows[0].cells[0].size() - 3) == "-16";
                                    },
                                    seen),
             run, "the next headlines:\n" + seen);
  ROAD_CHECK(driver.DoubleClickRow({kHeadlines, kHeadlineList}, 1), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {"News Details - HEADLINE *", kDetailList},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 3 && rows[0].cells[0].rfind("Exchange notice ", 0) == 0 &&
                                             rows[0].cells[0].substr(rows[0].cells[0].size() - 2) == "17" &&
                                             rows[2].cells[0] == "Line three";
                                    },
                                    seen),
             run, "the news text:\n" + seen);
  run.Stop();
  return 0;
}

TEST(BackOfficeReportsRoad, BrokerQueryBreakupAuctionReportsAndNews) {
  EXPECT_EQ(e2e::RunRoad("BackOfficeReportsRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
