// The log reports road, its MUNTO half: the real dorvik32 from the staged
// installation, driven through the window driver, runs every file type of
// the MUNTO printing dialog (F10, "MUNTO TRADES PRINTING") on files of the
// lending program that kdp-gen-files' builders make in "Export": a "CT..."
// trades list with its net position, the "*.CFT" touchlines, the conversion
// of the "CT..." file (the name Load File proposes, one LF line a record), a
// "CB...BIN" broker query list sorted by trader with its net position, the
// "(R)" break-up "*.DAT" with the broker number, and the trader-wise limits
// "*.trd". Each ends in its completion box and its output beside the input;
// a touchlines print of a "*.DAT" is refused by name and leaves no output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/row_format.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/dorvik_road.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/generators/report_files.h"
#include "testing/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using namespace dorvikroad;

constexpr const char* kMain = "DORVIK32  REPORT PRINTER, VERSION 8.00";
constexpr const char* kMunto = "MUNTO *";
constexpr int kType = 4001, kLoad = 4002, kPrint = 4003, kConvert = 4005, kToFile = 4007, kOutName = 4008,
              kSortTrader = 4014, kNetPosition = 4015, kReply = 4016, kBroker = 4019;
enum MuntoTypeIndex { kTrades, kTouchlines, kConversion, kBrokerQuery, kBreakup, kTraderLimits };

bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) { return testexchange::WriteReportFile(path, bytes); }

KDP_CHILD_ROLE(LogReportsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.startKdp = false;
  options.derivatives = options.currency = false;
  ROAD_CHECK(run.Start(options), run, run.Error());
  const fs::path install = run.Staged().folder, exportFolder = install / "Export";
  fs::create_directories(exportFolder);

  // The lending program's files.
  testexchange::ReportFilePlan plan;
  plan.records = 8;
  auto generate = [&](const char* what) {
    plan.what = what;
    const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
    const fs::path path = exportFolder / file.name;
    return Write(path, file.bytes) ? path : fs::path();
  };
  const fs::path ct = generate("munto-ct"), cft = generate("munto-cft"), dat = generate("munto-breakup"),
                 trd = generate("munto-trader-limits");
  std::vector<std::vector<uint8_t>> queries;
  for (int n = 0; n < 6; ++n) {
    testexchange::BrokerQueryFields q;
    q.traderId = 101 + n % 2;
    q.side = "SMTV"[n % 4];
    q.tradeNumber = uint32_t(8101 + n);
    q.rate = 150000 + 1000 * n;
    q.lendingDays = 7;
    q.settlementFyear = "245/2026";
    queries.push_back(testexchange::BrokerQueryRecordBytes(testexchange::BrokerQueryLayout::k142, q));
  }
  const fs::path cb = exportFolder / "CB161226.BIN";
  ROAD_CHECK(!ct.empty() && !cft.empty() && !dat.empty() && !trd.empty() &&
                 Write(cb, testexchange::ReportFileBytes(testexchange::GoldenHeader('C', 'B'), queries)),
             run, "cannot write the MUNTO files in " + exportFolder.string());

  const fs::path boxes = run.Folder() / "dorvik-boxes.log", script = run.Folder() / "dorvik-script.txt";
  const fs::path inspect = run.Folder() / "dorvik-inspect";
  fs::create_directories(inspect);
  std::ofstream(script) << "open \"LOAD MUNTO TRADES FILE\" -> " << Quoted(ct) << "\n"
                        << "open \"LOAD MUNTO TOUCHLINES FILE\" -> " << Quoted(cft) << " once\n"
                        << "open \"LOAD MUNTO TOUCHLINES FILE\" -> " << Quoted(dat) << "\n"
                        << "open \"LOAD MUNTO CONVERT FILE\" -> " << Quoted(ct) << "\n"
                        << "open \"LOAD MUNTO BROKER QUERY FILE\" -> " << Quoted(cb) << "\n"
                        << "open \"LOAD MUNTO (R) BREAKUP DATA FILE\" -> " << Quoted(dat) << "\n"
                        << "open \"LOAD MUNTO TRADERS LIMIT FILE\" -> " << Quoted(trd) << "\n"
                        << "\"* Information\" \"*Is it Correct?*\" -> YES\n"
                        << "\"MUNTO*\" \"*COMPLETED\" -> OK\n";
  const std::vector<std::pair<std::string, std::string>> env = {
      {"KDP_MSGBOX_SCRIPT", script.string()}, {"KDP_MSGBOX_LOG", boxes.string()}, {"KDP_INSPECT", inspect.string()},
      {"KDP_DISPLAY", "offscreen"},           {"QT_QPA_PLATFORM", "offscreen"}};
  Dorvik dorvik = StartDorvik(install, env);
  ROAD_CHECK(dorvik.process.Valid(), run, dorvik.error);
  testdriver::Driver driver(dorvik.process.Id(), inspect.string());
  const auto wait = e2e::RoadWait();
  ROAD_CHECK(driver.WaitWindow({kMain}, wait), run, driver.Error());
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F10) && driver.WaitWindow({"MUNTO TRADES PRINTING"}, wait), run,
             driver.Error());

  // One job: the type, Load File, the output (a named file, or for the
  // conversion the name Load File proposes), the options, the button, its
  // completion box; its output read back.
  auto job = [&](int type, const char* outName, const std::function<bool()>& options, int button,
                 std::string* output) {
    const size_t before = Count(e2e::ReadText(boxes), "COMPLETED\"");
    std::string name = outName ? outName : "";
    bool ok = driver.Choose({kMunto, kType}, type) && driver.Press({kMunto, kLoad});
    if (ok && outName) {
      ok = e2e::WaitUntil([&] { return driver.Enabled({kMunto, button}).value_or(false); }, wait) &&
           driver.Press({kMunto, kToFile}) &&
           e2e::WaitUntil([&] { return driver.Visible({kMunto, kOutName}).value_or(false); }, wait) &&
           driver.SetText({kMunto, kOutName}, outName);
    } else if (ok) {
      ok = e2e::WaitUntil([&] { return !(name = driver.Text({kMunto, kOutName}).value_or("")).empty(); }, wait);
    }
    ok = ok && (!options || options()) && driver.Press({kMunto, button}) &&
         e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "COMPLETED\"") > before; }, wait);
    return ok && e2e::WaitUntil([&] { return !(*output = e2e::ReadText(exportFolder / name)).empty(); }, wait);
  };

  // Trades with the net position.
  std::string trades;
  ROAD_CHECK(job(kTrades, "MTRADES.TXT", [&] { return driver.Press({kMunto, kNetPosition}); }, kPrint, &trades),
             run, "the MUNTO trades print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(trades.find("REPORT OF MUNTO (R) TRADES EXECUTED ON:") != std::string::npos &&
                 trades.find("NETPOSITION FOR MUNTO (R) TRADES EXECUTED ON:") != std::string::npos &&
                 trades.find("Total Net Value =") != std::string::npos,
             run, "MTRADES.TXT:\n" + trades);
  for (int n = 0; n < plan.records; ++n)
    ROAD_CHECK(Count(trades, FormatRow("|%5ld|", {int64_t{501 + n}})) == 1, run,
               "trade " + std::to_string(501 + n) + " is not printed once:\n" + trades);

  std::string touchlines;
  ROAD_CHECK(job(kTouchlines, "MTOUCH.TXT", nullptr, kPrint, &touchlines), run,
             "the MUNTO touchlines print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(touchlines.find("<MUNTO TOUCHLINES>") != std::string::npos, run, "MTOUCH.TXT:\n" + touchlines);
  for (int n = 1; n <= plan.records; ++n)
    ROAD_CHECK(Count(touchlines, FormatRow("|%11s|", {"SCRIP" + std::to_string(n)})) == 1, run,
               "scrip " + std::to_string(n) + " is not printed once:\n" + touchlines);

  // The conversion of the trades file, under the name Load File proposes.
  std::string converted;
  ROAD_CHECK(job(kConversion, nullptr, nullptr, kConvert, &converted), run,
             "the MUNTO conversion: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(Count(converted, "\n") == size_t(plan.records) && converted.find('\r') == std::string::npos &&
                 converted.find("|245/2026|\n") != std::string::npos,
             run, "the converted file:\n" + converted);
  ROAD_CHECK(fs::exists(exportFolder / (ct.filename().string().substr(0, ct.filename().string().size() - 3) + "0" +
                                        ct.filename().string().substr(ct.filename().string().size() - 2))),
             run, "the conversion is not under the proposed name");

  std::string query;
  ROAD_CHECK(job(kBrokerQuery, "MQUERY.TXT",
                 [&] { return driver.Press({kMunto, kSortTrader}) && driver.Press({kMunto, kNetPosition}); }, kPrint,
                 &query),
             run, "the MUNTO broker query print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(query.find("LIST OF MUNTO (R) BROKER QUERY EXECUTED ON :") != std::string::npos &&
                 query.find("Total Net Value =") != std::string::npos,
             run, "MQUERY.TXT:\n" + query);
  for (int n = 0; n < 6; ++n)
    ROAD_CHECK(Count(query, FormatRow("|%7ld|", {int64_t{8101 + n}})) == 1, run,
               "entry " + std::to_string(8101 + n) + " is not printed once:\n" + query);
  ROAD_CHECK(query.find("|101|") < query.rfind("|102|") && query.rfind("|101|") < query.find("|102|"), run,
             "the broker query list is not sorted by trader:\n" + query);

  std::string breakup;
  ROAD_CHECK(job(kBreakup, "MBREAK.TXT", [&] { return driver.SetText({kMunto, kBroker}, "1001"); }, kPrint, &breakup),
             run, "the MUNTO break-up print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(breakup.find("MUNTO (R) BreakUp  Details  Report") != std::string::npos &&
                 breakup.find("Cl. No.  :   1001") != std::string::npos &&
                 Count(breakup, "\f") == size_t((plan.records + 2) / 3),
             run, "MBREAK.TXT:\n" + breakup);

  std::string limits;
  ROAD_CHECK(job(kTraderLimits, "MLIMITS.TXT", nullptr, kPrint, &limits), run,
             "the MUNTO trader limits print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(limits.find("Traderwise MUNTO Binary Control Detail Report as on date:") != std::string::npos, run,
             "MLIMITS.TXT:\n" + limits);
  for (int n = 0; n < plan.records; ++n)
    ROAD_CHECK(Count(limits, FormatRow("|%2ld  |", {int64_t{101 + n}})) == 1, run,
               "trader " + std::to_string(101 + n) + " is not printed once:\n" + limits);

  // A touchlines print of the break-up file: refused by its name, no output.
  ROAD_CHECK(driver.Choose({kMunto, kType}, kTouchlines) && driver.Press({kMunto, kLoad}) &&
                 e2e::WaitUntil([&] { return driver.Enabled({kMunto, kPrint}).value_or(false); }, wait) &&
                 driver.Press({kMunto, kToFile}) &&
                 e2e::WaitUntil([&] { return driver.Visible({kMunto, kOutName}).value_or(false); }, wait) &&
                 driver.SetText({kMunto, kOutName}, "REFUSED.TXT") && driver.Press({kMunto, kPrint}) &&
                 driver.WaitText({kMunto, kReply}, "File name not valid. Enter *.cft", wait),
             run, "the refused touchlines print: " + driver.Error());
  ROAD_CHECK(!fs::exists(exportFolder / "REFUSED.TXT"), run, "a refused print left its output behind");
  ROAD_CHECK(e2e::ReadText(boxes).find("PRINTING CANCELLED") == std::string::npos, run,
             "a job was cancelled:\n" + e2e::ReadText(boxes));

  ROAD_CHECK(driver.Close({kMain}) && dorvik.process.Wait(std::chrono::duration_cast<platform::Duration>(wait)), run,
             "dorvik32 did not end with its main window");
  return 0;
}

TEST(LogReportsRoad, EveryMuntoFileTypeThroughTheRealDorvik32) {
  EXPECT_EQ(e2e::RunRoad("LogReportsRoad", orderroad::RoadLimit()), 0);
}

}  // namespace
