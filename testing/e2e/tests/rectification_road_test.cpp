// The batch rectification road with every real program and the older host:
// two trades the sample trader made before its log-on come with the log-on's
// trade download; "&Batch Upload" of the trades window opens "Batch upload",
// which loads a rectification file of two lines (both match, no load error)
// and submits both. The older host accepts the first (the trade's client id
// changes in "Saudas") and refuses the second (its row stays in the batch
// list); at the log-off the day's rectification CSV and both binary logs hold
// the two answers, the refusal with the host's text, and dorvik32's Convert
// turns the export copy into one CR LF line per answer. And the WH-FI window's
// download and conversion against the older host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/dorvik_road.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace rectification_road {
namespace {

using namespace orderroad;
namespace fs = std::filesystem;

constexpr const char* kTrades = "Saudas";
constexpr int kTradesList = 2998;
constexpr int kTradesCommand = 1418;
constexpr const char* kBatch = "Batch upload";
constexpr int kBatchList = 8040;
constexpr int kClientCell = 4, kOrderIdCell = 6, kTradeNumberCell = 7, kClientTypeCell = 8;

// The one file in `folder` whose name starts with `prefix` and ends with `suffix` (empty path when not one).
fs::path OneFile(const fs::path& folder, const std::string& prefix, const std::string& suffix) {
  fs::path found;
  int count = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found = entry.path();
      ++count;
    }
  }
  return count == 1 ? found : fs::path();
}

std::string Digits(const std::string& text) {
  size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return text.substr(0, n);
}

KDP_CHILD_ROLE(RectificationRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@rr-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  const fs::path file = run.Folder() / "rectify.csv";
  e2e::RoadOptions options;
  options.exchangeArguments = {"--journal", Journal(run).string(), "--equities", "12", "--seed", "1",
                               "--control", control};
  options.boxScript = std::string(kOrderQuestionAnswers) + "open \"*\" -> \"" + file.string() + "\"\n";
  options.launcherToken = false;
  options.olderHost = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("start-up complete"), run, "kdp did not finish its start-up");
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const std::string qty = std::to_string(lot);
  // A rectification file's rate is at most 214000 paise.
  const int64_t paise = 123450;
  for (const char* account : {"A1", "M1"}) {
    const std::string seeded = ask("trade EQ 101 " + std::to_string(pick->equity.code) + " B " + qty + " " +
                                   Rupees(paise) + " " + kClientId + " " + account);
    ROAD_CHECK(seeded.rfind("ok trade ", 0) == 0, run, "the exchange did not book the trade: " + seeded);
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  std::string why;
  ROAD_CHECK(e2e::LogOnThroughBox(run, driver, why), run, why);

  ROAD_CHECK(driver.Command(main, kTradesCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kTrades}, e2e::RoadWait()), run, driver.Error());
  std::string seen;
  std::vector<testdriver::Row> trades;
  ROAD_CHECK(WaitForRows(driver, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           trades = rows;
                           return rows.size() == 2 && rows[0].cells.size() >= 10 && rows[1].cells.size() >= 10;
                         },
                         seen),
             run, "the trades window does not show the two downloaded trades:\n" + seen);

  // One line per trade: the first gets client "CL02", the second "REJ1", which the older host refuses.
  std::ofstream(file) << "TraderId,B/S,Qty,ScripCode,Rate,TransactionId,Trade Id,ClientId,ClientType,"
                         "NewClientId,NewClientType\n";
  const char* newClients[] = {"CL02", "REJ1"};
  for (size_t i = 0; i < 2; ++i) {
    const auto& c = trades[i].cells;
    std::ofstream(file, std::ios::app) << "101,B," << qty << "," << pick->equity.code << "," << paise << ","
                                       << Digits(c[kOrderIdCell]) << "," << c[kTradeNumberCell] << ","
                                       << c[kClientCell] << "," << c[kClientTypeCell] << "," << newClients[i]
                                       << ",\n";
  }

  ROAD_CHECK(SubmitRectificationFile(driver, file, 2, "Selected : 2 Submitted : 1", why), run, why);
  ROAD_CHECK(WaitForRows(driver, {kBatch, kBatchList},
                         [](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 1 && rows[0].cells.size() > 9 && rows[0].cells[9] == "REJ1";
                         },
                         seen),
             run, "the refused line is not the one left in the batch list:\n" + seen);
  ROAD_CHECK(WaitForRows(driver, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           int rectified = 0;
                           for (const auto& r : rows) rectified += r.cells.size() > 4 && r.cells[kClientCell] == "CL02";
                           return rows.size() == 2 && rectified == 1;
                         },
                         seen),
             run, "the accepted trade's client id did not change in the trades list:\n" + seen);

  // The log-off writes the answers.
  run.Stop();
  const fs::path folder = run.Staged().folder;
  const fs::path csv = OneFile(folder / "Export", "TrdRect", "1001101.CSV");
  ROAD_CHECK(!csv.empty(), run, "no rectification CSV in " + (folder / "Export").string());
  const std::string text = e2e::ReadText(csv);
  ROAD_CHECK(text.find("TraderId,B/s,Qty,ScripCode,Rate,TransactionId,Trade Id,") == 0, run, text);
  ROAD_CHECK(text.find(",CL02,") != std::string::npos && text.find("Trade Rectified") != std::string::npos, run, text);
  ROAD_CHECK(text.find(",REJ1,") != std::string::npos && text.find("Client Code not registered") != std::string::npos,
             run, text);
  const fs::path dayLog = folder / "LogFiles" / "TrdRect1001.101";
  std::error_code ec;
  ROAD_CHECK(fs::file_size(dayLog, ec) == 28u + 2u * 156u, run, "day log " + dayLog.string());
  const fs::path copy = OneFile(folder / "Export", "TrdRect", "1001.101");
  ROAD_CHECK(!copy.empty() && fs::file_size(copy, ec) == 24u + 2u * 156u, run, "no export copy of the day log");

  // dorvik32's F9 converts the export copy: its proposed "TG..." name, one
  // CR LF line per answer, the accepted and the refused.
  fs::path boxes;
  dorvikroad::Dorvik dorvik =
      dorvikroad::StartRoadDorvik(folder, run.Folder(), "open \"LOAD FILE \" -> " + dorvikroad::Quoted(copy) + "\n", &boxes);
  ROAD_CHECK(dorvik.process.Valid(), run, dorvik.error);
  testdriver::Driver reports(dorvik.process.Id(), dorvikroad::RoadDorvikInspect(run.Folder()).string());
  const char* kReportMain = "DORVIK32  REPORT PRINTER, VERSION 8.00";
  ROAD_CHECK(reports.WaitWindow({kReportMain}, e2e::RoadWait()) && reports.Key({kReportMain}, platform::VK_F9), run,
             reports.Error());
  const std::string lines = dorvikroad::ConvertFile(reports, boxes, copy, 2, "TG", &why);
  ROAD_CHECK(!lines.empty() && lines.find("|CL02|") != std::string::npos &&
                 lines.find("Trade Rectified") != std::string::npos && lines.find("|REJ1|") != std::string::npos,
             run, "the conversion does not hold the two answers: " + why + "\n" + lines);
  ROAD_CHECK(reports.Close({kReportMain}) &&
                 dorvik.process.Wait(std::chrono::duration_cast<platform::Duration>(e2e::RoadWait())),
             run, "dorvik32 did not end with its main window");
  return 0;
}

// WH-FI against the older host: three trades of one scrip marked WH there;
// toolbar command 1430 opens "WH-FI" with one row, a click on its check
// turns them FI, "&Submit" converts all three, "&Close" closes the window.
KDP_CHILD_ROLE(WhFiRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@wf-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  e2e::RoadOptions options;
  options.exchangeArguments = {"--equities", "12", "--seed", "1", "--control", control};
  options.olderHost = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity");
  for (const char* trade : {"501 B 10 12345", "502 S 5 12300", "503 B 1 12350"}) {
    const std::string added =
        ask("zub wh-trade " + std::to_string(pick->equity.code) + " " + trade + " " + kClientId + " N");
    ROAD_CHECK(added.rfind("ok ", 0) == 0, run, "the older host did not take the trade: " + added);
  }
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  constexpr const char* kWhFi = "WH-FI";
  constexpr int kWhList = 1546, kWhChecks = 1548, kWhReply = 1549, kWhSubmit = 1550, kWhClose = 1545;
  ROAD_CHECK(driver.Command(main, 1430), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kWhFi, kWhSubmit}, e2e::RoadWait()), run, driver.Error());
  std::string seen;
  ROAD_CHECK(WaitForRows(driver, {kWhFi, kWhList},
                         [](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 1 && rows[0].cells.size() == 7 && rows[0].cells[6] == "3";
                         },
                         seen),
             run, "\"WH-FI\" does not show the scrip's row of three trades:\n" + seen);
  ROAD_CHECK(driver.SelectRow({kWhFi, kWhChecks}, 0), run, driver.Error());
  ROAD_CHECK(WaitForRows(driver, {kWhFi, kWhChecks},
                         [](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 1 && !rows[0].cells.empty() && rows[0].cells[0] == "[X]";
                         },
                         seen),
             run, "the row's check did not turn its trades FI:\n" + seen);
  ROAD_CHECK(driver.Press({kWhFi, kWhSubmit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWhFi, kWhReply}, "Changed Records=3   Converted Records=3", e2e::RoadWait()), run,
             driver.Error());
  ROAD_CHECK(driver.WaitWindow({kWhFi, kWhSubmit}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press({kWhFi, kWhClose}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return !driver.Find({kWhFi}).has_value(); }, e2e::RoadWait()), run,
             "\"WH-FI\" did not close");
  return 0;
}

TEST(RectificationRoad, WhFiConvertsTheMarkedTradesAtTheOlderHost) {
  EXPECT_EQ(e2e::RunRoad("WhFiRoad", RoadLimit()), 0);
}

TEST(RectificationRoad, ABatchUploadRectifiesOneTradeKeepsTheRefusalAndLogsBoth) {
  EXPECT_EQ(e2e::RunRoad("RectificationRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace rectification_road
