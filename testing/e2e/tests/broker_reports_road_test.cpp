// The broker reports road: the real kdp, Zelm, Kolvin and Gaqd fetch the
// broker query of an earlier date from the older host in "TRBRDNLD" (its
// "Br....BIN", 104 entries of two traders), then log off; the real dorvik32,
// driven through the window driver from the staged installation, prints it:
// F8 opens "BROKER QUERY PRINTING", Load File (the open rule answers "LOAD
// BROKER QUERY FILE"), Yes to the scrip-group question, sort "Trader",
// "Print Net Position", output "File" "brk.txt", "Is it Correct?" read from
// the transcript and answered Yes, "PRINTING COMPLETE": every trade id of the
// download stands in the list on its trader's line, the traders in order,
// and "Total Net Value =" equals the entries' value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/row_format.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/dorvik_road.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace broker_reports_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;
using namespace dorvikroad;

constexpr size_t kHeader = 24, kRecord = 160, kEntries = 104;

constexpr const char* kMain = "DORVIK32  REPORT PRINTER, VERSION 8.00";
constexpr const char* kBrokerQuery = "BROKER QUERY PRINTING";
constexpr const char* kLoaded = "BRKQRY PRINTING - *";
constexpr int kLoadFile = 1209, kToFile = 1034, kOutName = 1036, kSortTrader = 1046, kNetPosition = 1039,
              kPrint = 1037;

KDP_CHILD_ROLE(BrokerReportsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@br-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  ROAD_CHECK(run.Start(TradeFileRoadOptions(run, control)), run, run.Error());
  ROAD_CHECK(run.WaitForLog("start-up complete"), run, "kdp did not finish its start-up");
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  ROAD_CHECK(ask("zub trade-file-scrip " + std::to_string(pick->equity.code)).rfind("ok", 0) == 0, run,
             "the older host did not take the scrip");
  testdriver::Driver kdp(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string why;
  ROAD_CHECK(e2e::LogOnThroughBox(run, kdp, why), run, why);
  const fs::path install = run.Staged().folder, exportFolder = install / "Export";
  ROAD_CHECK(DownloadEarlierFile(kdp, kDownloadBrokerQueryRadio, "Broker Query", exportFolder, &why), run, why);
  run.Stop();

  // The download: 104 entries of the two traders.
  fs::path brokerFile;
  for (const fs::path& p : FilesStarting(exportFolder, "Br"))
    if (e2e::ReadText(p).size() == kHeader + kEntries * kRecord) brokerFile = p;
  ROAD_CHECK(!brokerFile.empty(), run, "kdp's broker query file is missing");
  const std::string query = e2e::ReadText(brokerFile);
  struct Entry {
    int32_t trader, tradeId;
    char side;
  };
  std::vector<Entry> entries;
  double value = 0;
  for (size_t i = 0; i < kEntries; ++i) {
    const size_t at = kHeader + i * kRecord;
    const char side = query[at + 101];
    entries.push_back({I32(query, at + 4), I32(query, at + 102), side});
    const double amount = I32(query, at + 24) / 100.0 * I32(query, at + 28);
    value += side == 'B' ? amount : -amount;
  }

  // dorvik32 with its answers.
  const fs::path boxes = run.Folder() / "dorvik-boxes.log", script = run.Folder() / "dorvik-script.txt";
  const fs::path inspect = run.Folder() / "dorvik-inspect";
  fs::create_directories(inspect);
  std::ofstream(script) << "open \"LOAD BROKER QUERY FILE\" -> " << Quoted(brokerFile) << "\n"
                        << "\"Broker Query Printing\" \"Do you want to print with Scrip Group*\" -> YES\n"
                        << "\"INFORMATION\" \"*Is it Correct?*\" -> YES\n"
                        << "\"PRINTING BRKQRY\" \"PRINTING COMPLETE\" -> OK\n";
  const std::vector<std::pair<std::string, std::string>> env = {
      {"KDP_MSGBOX_SCRIPT", script.string()}, {"KDP_MSGBOX_LOG", boxes.string()}, {"KDP_INSPECT", inspect.string()},
      {"KDP_DISPLAY", "offscreen"},           {"QT_QPA_PLATFORM", "offscreen"}};
  Dorvik dorvik = StartDorvik(install, env);
  ROAD_CHECK(dorvik.process.Valid(), run, dorvik.error);
  testdriver::Driver driver(dorvik.process.Id(), inspect.string());
  const auto wait = e2e::RoadWait();
  ROAD_CHECK(driver.WaitWindow({kMain}, wait), run, driver.Error());

  ROAD_CHECK(driver.Key({kMain}, platform::VK_F8) && driver.WaitWindow({kBrokerQuery}, wait), run, driver.Error());
  ROAD_CHECK(driver.Press({kBrokerQuery, kLoadFile}) && driver.WaitWindow({kLoaded}, wait), run,
             "Load File: " + driver.Error());
  ROAD_CHECK(driver.Press({kLoaded, kSortTrader}) && driver.Press({kLoaded, kToFile}) &&
                 e2e::WaitUntil([&] { return driver.Visible({kLoaded, kOutName}).value_or(false); }, wait) &&
                 driver.SetText({kLoaded, kOutName}, "brk.txt") && driver.Press({kLoaded, kNetPosition}) &&
                 driver.Press({kLoaded, kPrint}),
             run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(boxes).find("text=\"PRINTING COMPLETE\"") != std::string::npos; },
                            wait),
             run, "no PRINTING COMPLETE:\n" + e2e::ReadText(boxes));
  const std::string transcript = e2e::ReadText(boxes);
  ROAD_CHECK(transcript.find("Records in the File=104") != std::string::npos &&
                 transcript.find("Is it Correct?") != std::string::npos,
             run, "the header check did not show the file's count:\n" + transcript);
  ROAD_CHECK(driver.WaitWindow({kBrokerQuery}, wait), run, "the dialog did not reset: " + driver.Error());

  // Every trade on its trader's line; the side letter 'X' prints none; the
  // traders in order.
  const std::string report = e2e::ReadText(exportFolder / "BRK.TXT");
  ROAD_CHECK(!report.empty(), run, "BRK.TXT is missing beside the broker query file");
  std::vector<std::string> lines;
  {
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::map<int32_t, std::pair<size_t, size_t>> traderLines;  // first and last line of each trader
  for (const Entry& e : entries) {
    const std::string start = FormatRow("|%4ld|", {int64_t{e.trader}});
    const std::string id = FormatRow("|%6ld|", {int64_t{e.tradeId}});
    size_t found = 0;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0 && lines[i].find(id) != std::string::npos) found = i + 1;
    if (e.side != 'B' && e.side != 'S') {
      ROAD_CHECK(found == 0, run, "the entry of side " + std::string(1, e.side) + " printed a line");
      continue;
    }
    ROAD_CHECK(found != 0, run, "trade " + std::to_string(e.tradeId) + " of trader " + std::to_string(e.trader) +
                                    " is not on its trader's line:\n" + report);
    auto [it, added] = traderLines.try_emplace(e.trader, found, found);
    it->second.first = std::min(it->second.first, found);
    it->second.second = std::max(it->second.second, found);
  }
  ROAD_CHECK(traderLines.size() == 2, run, "the list does not hold the two traders");
  ROAD_CHECK(traderLines.begin()->second.second < traderLines.rbegin()->second.first, run,
             "the list is not sorted by trader");
  ROAD_CHECK(report.find(FormatRow("%69s%15.2lf\n", {std::string("Total Net Value ="), value})) != std::string::npos,
             run, "BRK.TXT's total net value is not the entries' value:\n" + report);

  ROAD_CHECK(driver.Close({kMain}) && dorvik.process.Wait(std::chrono::duration_cast<platform::Duration>(wait)), run,
             "dorvik32 did not end with its main window");
  return 0;
}

TEST(BrokerReportsRoad, KdpsBrokerQueryPrintsThroughTheRealDorvik32) {
  EXPECT_EQ(e2e::RunRoad("BrokerReportsRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace broker_reports_road
