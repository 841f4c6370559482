// The back-office reports with every real program and the older host, for
// administrator 200 of member 1001 on 14 December 2026 at 10:30:00 (the
// exchange clock fixed, so every file the windows write is compared whole
// with its golden copy in golden/back_office; KDP_WRITE_GOLDEN=1 writes them):
// - Shift+F10 (command 1425) lists the day's broker trades newest first, buys
//   red and sales blue, with "Broker Trades Count :", and at the download's
//   end says "Data Saved In File : %s" of the day's broker query file;
// - "Break&up Data" lists the host's scrips in green; a double click shows one
//   in the position details; a change off the net position gives "Mismatch in
//   Net Position", a right one submits, the host accepts it and the row turns
//   red, and the right button held on it shows the host's text; "&Save"
//   writes the "BU" file;
// - "Auction &Reports": a refused backup auction numbers answer is told in a
//   box and the list stays empty; opened again the window asks again and
//   lists both auctions newest first; the 'X' auction writes its five report
//   files and three CSV files (the money statement's bad-delivery rows "Not
//   Available"); opened once more it lists the same two auctions;
// - "News &Headlines" pages with "&Next" and a double click shows the
//   headline's text line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace back_office_reports_road {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBrokerQuery = "Broker Query";
constexpr int kBrokerQueryCommand = 1425, kBrokerList = 500, kBrokerCount = 535;
constexpr const char* kBreakup = "Breakup Data";
constexpr const char* kDetails = "BrkUpPosition Details*";
constexpr int kBreakupList = 1002, kBreakupStatus = 909, kBreakupSave = 501;
constexpr int kClients = 901, kPd = 903, kChange = 910, kSubmit = 376, kDetailsStatus = 909;
constexpr const char* kAuctionReports = "Auction Reports Download";
constexpr int kAuctionList = 1632, kDownloadReports = 1631, kAuctionClose = 1038, kAuctionStatus = 1037;
constexpr int kBreakupMessageField = 1562;
// Row colours (COLORREF, 0x00BBGGRR).
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00B900;
constexpr const char* kHeadlines = "HeadLines";
constexpr int kHeadlineList = 450, kNext = 452, kDetailList = 455;

// The "More &Windows" command of an item, from the main window's system menu in the dump.
std::optional<int> MoreWindowsCommand(const std::string& dump, const std::string& text) {
  const std::regex item("sysmenu item id=(\\d+) text=\"" + std::regex_replace(text, std::regex("&"), "&") + "\"");
  std::smatch m;
  if (std::regex_search(dump, m, item)) return std::stoi(m[1]);
  return std::nullopt;
}

const fs::path kGoldens = fs::path(KDP_SOURCE_DIR) / "testing/e2e/tests/golden/back_office";

// "" when `file` holds its golden copy's bytes, else where they part; with
// KDP_WRITE_GOLDEN set the golden copy is written from the file.
std::string GoldenDifference(const fs::path& file, const std::string& golden) {
  const std::string got = e2e::ReadText(file);
  if (const char* write = std::getenv("KDP_WRITE_GOLDEN"); write && *write == '1') {
    fs::create_directories(kGoldens);
    std::ofstream(kGoldens / golden, std::ios::binary) << got;
    return {};
  }
  const std::string want = e2e::ReadText(kGoldens / golden);
  if (got == want) return {};
  const size_t at = size_t(std::mismatch(got.begin(), got.begin() + long(std::min(got.size(), want.size())), want.begin()).first -
                           got.begin());
  return file.string() + " (" + std::to_string(got.size()) + " bytes) parts from " + golden + " (" +
         std::to_string(want.size()) + " bytes) at byte " + std::to_string(at) + ":\n" + got.substr(at, 120);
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
  // Every program started below takes the fixed date and time.
  ::setenv("KDP_TODAY", "2026-12-14", 1);
  ::setenv("KDP_NOW", "10:30:00", 1);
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
  auto waitHidden = [&](const testdriver::Target& window) {
    const auto end = std::chrono::steady_clock::now() + e2e::RoadWait();
    while (std::chrono::steady_clock::now() < end) {
      if (!driver.Visible(window).value_or(true)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  const fs::path exportFolder = run.Staged().folder / "Export";

  // ---- Broker query -----------------------------------------------------------------
  ROAD_CHECK(driver.Command(main, kBrokerQueryCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBrokerQuery, kBrokerCount}, "12", e2e::RoadWait()), run,
             "the broker trades count: " + driver.Text({kBrokerQuery, kBrokerCount}).value_or("?"));
  ROAD_CHECK(driver.Text({kBrokerQuery, 130}).value_or("") == "Broker Trades Count :", run, "the count's label");
  ROAD_CHECK(waitBox("Data Saved In File : "), run, "no \"Data Saved In File\" box");
  std::string seen;
  // Newest first: the twelfth trade (21 sold to CL01) on top, the first (10 bought by CL00) at the foot.
  auto tradeRow = [](const testdriver::Row& row, const char* side, const char* quantity, const char* client, uint32_t colour) {
    return row.cells.size() >= 7 && row.cells[0] == side && row.cells[1] == quantity && row.cells[5] == client &&
           !row.textColors.empty() && row.textColors[0] == colour;
  };
  ROAD_CHECK(orderroad::WaitForRows(driver, {kBrokerQuery, kBrokerList},
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 12 && tradeRow(rows[0], " S", "21", "CL01", kBlue) &&
                                             tradeRow(rows[1], " B", "20", "CL00", kRed) &&
                                             tradeRow(rows[11], " B", "10", "CL00", kRed);
                                    },
                                    seen),
             run, "the broker trades are not listed newest first:\n" + seen);
  ROAD_CHECK(run.Boxes().find("Data Saved In File : " + (exportFolder / "BR141226.BIN").string()) != std::string::npos, run,
             "the download's box: " + run.Boxes());
  const std::string brokerDifference = GoldenDifference(exportFolder / "BR141226.BIN", "BR141226.BIN");
  ROAD_CHECK(brokerDifference.empty(), run, brokerDifference);

  // ---- Break-up ------------------------------------------------------------------------
  const std::string dump = driver.DumpText().value_or("");
  const std::optional<int> breakupItem = MoreWindowsCommand(dump, "Break&up Data");
  const std::optional<int> auctionItem = MoreWindowsCommand(dump, "Auction &Reports");
  const std::optional<int> newsItem = MoreWindowsCommand(dump, "News &Headlines");
  ROAD_CHECK(breakupItem && auctionItem && newsItem, run, "the \"More &Windows\" items are missing:\n" + dump.substr(0, 4000));
  ROAD_CHECK(driver.Command(main, *breakupItem), run, driver.Error());
  // The two break-up rows drawn in these colours.
  auto breakupColours = [&](uint32_t first, uint32_t second) {
    return orderroad::WaitForRows(driver, {kBreakup, kBreakupList},
                                  [&](const std::vector<testdriver::Row>& rows) {
                                    return rows.size() == 2 && !rows[0].textColors.empty() && rows[0].textColors[0] == first &&
                                           !rows[1].textColors.empty() && rows[1].textColors[0] == second;
                                  },
                                  seen);
  };
  // As the host sent them: green.
  ROAD_CHECK(breakupColours(kGreen, kGreen), run, "the break-up scrips are not listed in green:\n" + seen);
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
  // The accepted change turns the row red; the other stays green.
  ROAD_CHECK(breakupColours(kRed, kGreen), run, "the accepted row did not turn red:\n" + seen);
  // The right button held on the selected row shows the host's text for it, and letting go hides it.
  // A click toggles a row of the multiple-selection list: only the first row selected.
  const std::optional<std::vector<testdriver::Row>> picked = driver.Rows({kBreakup, kBreakupList});
  ROAD_CHECK(picked && picked->size() == 2, run, driver.Error());
  for (int i = 0; i < 2; ++i)
    if ((*picked)[size_t(i)].selected != (i == 0)) ROAD_CHECK(driver.SelectRow({kBreakup, kBreakupList}, i), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kBreakup, kBreakupList},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 2 && rows[0].selected && !rows[1].selected;
                                    },
                                    seen),
             run, "the first row is not the one selected");
  ROAD_CHECK(driver.RightPress({kBreakup, kBreakupList}, 0), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBreakup, kBreakupMessageField}, "Breakup Accepted", e2e::RoadWait()), run,
             "the row's message: " + driver.Text({kBreakup, kBreakupMessageField}).value_or("?"));
  ROAD_CHECK(driver.RightRelease({kBreakup, kBreakupList}, 0), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBreakup, kBreakupMessageField}, "", e2e::RoadWait()), run, "the message stayed up");

  ROAD_CHECK(driver.Press({kBreakup, kBreakupSave}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBreakup, kBreakupStatus}, "Data for 2 scrip(s) saved in file *", e2e::RoadWait()) ||
                 driver.Text({kBreakup, kBreakupStatus}).value_or("").rfind("Data for 2 scrip(s) saved in file ", 0) == 0,
             run, "the save: " + driver.Text({kBreakup, kBreakupStatus}).value_or("?"));
  const std::vector<fs::path> buFiles = FilesLike(exportFolder, std::regex("BU\\d{6}\\.DAT"));
  ROAD_CHECK(buFiles.size() == 1, run, "no BU file: " + driver.Text({kBreakup, kBreakupStatus}).value_or("?"));
  ROAD_CHECK(driver.WaitText({kBreakup, kBreakupStatus}, "Data for 2 scrip(s) saved in file " + buFiles[0].string(),
                             e2e::RoadWait()),
             run, "the save: " + driver.Text({kBreakup, kBreakupStatus}).value_or("?"));
  ROAD_CHECK(buFiles[0].filename() == "BU141226.DAT", run, "the BU file's name: " + buFiles[0].string());
  const std::string buDifference = GoldenDifference(buFiles[0], "BU141226.DAT");
  ROAD_CHECK(buDifference.empty(), run, buDifference);

  // ---- Auction reports ------------------------------------------------------------------
  const std::vector<std::string> auctions = {"12  X12/2026  2026-12-14", "11  N11/2026  2026-12-13"};
  auto listsBothAuctions = [&](const std::vector<testdriver::Row>& rows) {
    return rows.size() == 2 && rows[0].cells == std::vector<std::string>{auctions[0]} &&
           rows[1].cells == std::vector<std::string>{auctions[1]};
  };
  // A refused answer: its text in a box, nothing listed, nothing to download.
  ROAD_CHECK(ask("zub auction-numbers-refuse 301 No Backup Auctions Today").rfind("ok", 0) == 0, run, "the refusal");
  ROAD_CHECK(driver.Command(main, *auctionItem), run, driver.Error());
  ROAD_CHECK(waitBox("No Backup Auctions Today"), run, "no box of the refusal: " + run.Boxes());
  ROAD_CHECK(driver.WaitWindow({kAuctionReports, kAuctionClose}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(!driver.Enabled({kAuctionReports, kDownloadReports}).value_or(true), run, "\"&Download Reports\" enabled");
  ROAD_CHECK(driver.Press({kAuctionReports, kAuctionClose}), run, driver.Error());
  // Opened again it asks again: both auctions, newest first.
  ROAD_CHECK(waitHidden({kAuctionReports}) && driver.Command(main, *auctionItem), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kAuctionReports, kAuctionList}, listsBothAuctions, seen), run,
             "the auctions are not listed:\n" + seen);
  ROAD_CHECK(driver.WaitWindow({kAuctionReports, kDownloadReports}, e2e::RoadWait()), run,
             "\"&Download Reports\" was not enabled: " + driver.Error());
  ROAD_CHECK(driver.Choose({kAuctionReports, kAuctionList}, 0) && driver.Press({kAuctionReports, kDownloadReports}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kAuctionReports, kAuctionStatus}, "Rejected Entitlements downloaded", e2e::RoadWait()), run,
             "the reports: " + driver.Text({kAuctionReports, kAuctionStatus}).value_or("?") + "\n" + run.Boxes());
  const fs::path auction = exportFolder / "Auction";
  for (const char* name : {"MONY1412.X12", "DELY1412.X12", "OFFS1412.X12", "CLBD1412.X12", "ENTL1412.X12",
                           "1001200_MONY_12_X12.CSV", "1001200_DELY_12_X12.CSV", "1001200_OFFS_12_X12.CSV"}) {
    const std::string difference = GoldenDifference(auction / name, name);
    ROAD_CHECK(difference.empty(), run, difference);
  }
  ROAD_CHECK(FilesLike(auction, std::regex(".*")).size() == 8, run, "more files in " + auction.string());
  const std::string moneyCsv = e2e::ReadText(auction / "1001200_MONY_12_X12.CSV");
  ROAD_CHECK(moneyCsv.find("\nDI, Not Available, 100, 500100, 10, 123.45, 2.50, 1234.00, 0.00, 0.00, 0.50, 7, "
                           "VRX CLEARING BANK\n") != std::string::npos,
             run, "the money statement's bad-delivery rows:\n" + moneyCsv);
  // Closed and opened once more: the same two auctions, asked for no more.
  ROAD_CHECK(driver.Press({kAuctionReports, kAuctionClose}) && waitHidden({kAuctionReports}), run,
             driver.Error());
  ROAD_CHECK(driver.Command(main, *auctionItem), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kAuctionReports, kAuctionList}, listsBothAuctions, seen), run,
             "the auctions listed again:\n" + seen);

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
}  // namespace back_office_reports_road
