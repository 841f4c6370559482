// The report printer road: the real kdp, Zelm, Kolvin and Gaqd write the
// day's trade file (two seeded trades and a live fill) and the older host's earlier-day
// "Tr..." and "To..." files; then the real dorvik32, driven through the window
// driver from the staged installation, prints them: F1 opens "TRADES
// PRINTING", Load File (the open rule answers "LOAD TRADE FILE"), "File"
// "trades.txt", "Print Net Position", Print, Yes to the scrip-group question
// and to "Is it Correct?", "PRINTING COMPLETE"; TRADES.TXT lands beside the
// trade file with every trade on its side and the trades' value as "Total Net
// Value ="; the downloaded "To..." file with "Oddlot File" to "Printer" gives
// one print job with the bytes of the same print to a file; a lending
// scheme's 'B' file prints its lend and borrow halves. F2 prints the day's
// file client-wise and scrip-client, its rows those of kdp's own client-wise
// and scrip-wise positions of the same trades; Ctrl+F2 and F11 print a
// generated "STR..." and "CT..." file, Shift+F12 a generated quote log
// "Qo...", "Order Log Printing" kdp's order file of the day and the older
// host's consolidated orders downloaded in "TRBRDNLD"; F9 converts both
// order files to CR LF pipe lines and Ctrl+F1 prints a generated ".adl"
// with no password text in any output. The shell: a
// second start ends at once, the toggles open and close their dialogs, and
// no stand-in is left (the list beside this test is empty).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/row_format.h"
#include "platform/files/install_path.h"
#include "platform/kernel/process.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/dorvik_road.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/generators/report_files.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace report_printer_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;
using namespace dorvikroad;

constexpr size_t kHeader = 24, kRecord = 144;
constexpr const char* kSaudas = "Saudas";
constexpr int kSaudasCommand = 1418, kSaudasCount = 535;

constexpr const char* kMain = "DORVIK32  REPORT PRINTER, VERSION 8.00";
constexpr const char* kTrades = "TRADES PRINTING*";
constexpr int kLoadFile = 1199, kOddLotFile = 1028, kToFile = 1011, kToPrinter = 1012, kOutName = 1013,
              kNetPosition = 1020, kPrint = 1015;

// kdp's client-wise (1424) and scrip-wise (1423) positions of one client and
// scrip, read once the client's purchase is `purchase` hundredths.
struct KdpPositions {
  double purchase = 0, sale = 0;  // rupees
  int64_t bought = 0, sold = 0;
  std::string buyAverage;
  std::string seen;  // the rows read
};
KdpPositions ReadKdpPositions(testdriver::Driver& kdp, const std::string& client, int32_t scripCode, int64_t purchase,
                              std::string* why) {
  KdpPositions p;
  why->clear();
  const testdriver::Target main("", "NARVWndClass", 0);
  auto trim = [](std::string text) {
    text = TrimRight(std::move(text));
    return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
  };
  auto cell = [&](const testdriver::Row& r, size_t at) { return at < r.cells.size() ? trim(r.cells[at]) : std::string(); };
  auto number = [](const std::string& text) { return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr); };
  auto rowOf = [&](const std::vector<testdriver::Row>& rows, size_t at, const std::string& key) -> const testdriver::Row* {
    for (const testdriver::Row& r : rows)
      if (cell(r, at) == key) return &r;
    return nullptr;
  };
  if (!kdp.Command(main, 1424) || !kdp.WaitWindow({"Net Position - Client Wise"}, e2e::RoadWait()))
    return *why = "no client-wise position: " + kdp.Error(), p;
  bool found = WaitForRows(
      kdp, {"Net Position - Client Wise", 760},
      [&](const std::vector<testdriver::Row>& rows) {
        const testdriver::Row* r = rowOf(rows, 0, client);
        if (!r || cell(*r, 2) != Rupees(purchase)) return false;
        p.purchase = number(cell(*r, 2)), p.sale = number(cell(*r, 3));
        return true;
      },
      p.seen);
  if (!found) return *why = "kdp's client-wise position is not the trades' " + Rupees(purchase) + ":\n" + p.seen, p;
  if (!kdp.Command(main, 1423) || !kdp.WaitWindow({"Net Position - Scrip Wise"}, e2e::RoadWait()))
    return *why = "no scrip-wise position: " + kdp.Error(), p;
  std::string scripRows;
  found = WaitForRows(
      kdp, {"Net Position - Scrip Wise", 622},
      [&](const std::vector<testdriver::Row>& rows) {
        const testdriver::Row* r = rowOf(rows, 1, std::to_string(scripCode));
        if (!r || cell(*r, 2).empty()) return false;
        p.bought = int64_t(number(cell(*r, 2))), p.sold = int64_t(number(cell(*r, 4)));
        p.buyAverage = cell(*r, 3);
        return p.bought - p.sold == int64_t(number(cell(*r, 6)));
      },
      scripRows);
  p.seen += scripRows;
  if (!found) return *why = "kdp's scrip-wise position has no row of the scrip:\n" + scripRows, p;
  return p;
}

// One print of the trades dialog from Load File to "PRINTING COMPLETE".
bool PrintTrades(testdriver::Driver& driver, const fs::path& boxes, bool oddLot, const std::string& outName,
                 bool netPosition, std::string* why) {
  const auto wait = e2e::RoadWait();
  const size_t before = Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"");
  if (oddLot && !driver.Press({kTrades, kOddLotFile})) return *why = driver.Error(), false;
  if (!driver.Press({kTrades, kLoadFile}) || !driver.WaitWindow({"TRADES PRINTING - *"}, wait))
    return *why = "Load File: " + driver.Error(), false;
  if (outName.empty()) {
    if (!driver.Press({kTrades, kToPrinter})) return *why = driver.Error(), false;
  } else if (!driver.Press({kTrades, kToFile}) ||
             !e2e::WaitUntil([&] { return driver.Visible({kTrades, kOutName}).value_or(false); }, wait) ||
             !driver.SetText({kTrades, kOutName}, outName)) {
    return *why = driver.Error(), false;
  }
  if (netPosition && !driver.Press({kTrades, kNetPosition})) return *why = driver.Error(), false;
  if (!driver.Press({kTrades, kPrint})) return *why = driver.Error(), false;
  if (!e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"") > before; }, wait))
    return *why = "no PRINTING COMPLETE:\n" + e2e::ReadText(boxes), false;
  return driver.WaitWindow({"TRADES PRINTING"}, wait) || (*why = driver.Error(), false);
}

KDP_CHILD_ROLE(ReportPrinterRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@rp-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  ROAD_CHECK(run.Start(TradeFileRoadOptions(run, control)), run, run.Error());
  ROAD_CHECK(run.WaitForLog("start-up complete"), run, "kdp did not finish its start-up");
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const int64_t paise = pick->reference.price - pick->reference.tick;
  const std::string refused = SeedTwoTrades(ask, *pick);
  ROAD_CHECK(refused.empty(), run, "the exchange did not book the trade: " + refused);
  ROAD_CHECK(ask("zub trade-file-scrip " + std::to_string(pick->equity.code)).rfind("ok", 0) == 0, run,
             "the older host did not take the scrip");
  testdriver::Driver kdp(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string why;
  ROAD_CHECK(e2e::LogOnThroughBox(run, kdp, why), run, why);
  const fs::path install = run.Staged().folder, exportFolder = install / "Export";
  ROAD_CHECK(DownloadEarlierFile(kdp, kDownloadTradesRadio, "Trades", exportFolder, &why), run, why);
  ROAD_CHECK(DownloadEarlierFile(kdp, kDownloadOrderLogRadio, "Order Log", exportFolder, &why), run, why);

  // A live fill: a buy one tick under the reference rests until the exchange
  // fills it; "Saudas" counts it beside the seeded two.
  ROAD_CHECK(kdp.Command({"", "NARVWndClass", 0}, kSaudasCommand) && kdp.WaitWindow({kSaudas}, e2e::RoadWait()), run,
             kdp.Error());
  ROAD_CHECK(kdp.WaitText({kSaudas, kSaudasCount}, "2", e2e::RoadWait()), run, "the seeded trades are not listed");
  ROAD_CHECK(OpenOrderEntry(kdp) && ChooseScrip(kdp, pick->equity, false), run, kdp.Error());
  ROAD_CHECK(EnterBuy(kdp, {.quantity = std::to_string(lot), .rate = Rupees(paise)}), run, kdp.Error());
  const std::optional<std::string> order = WaitForJournalLine(Journal(run), 0);
  ROAD_CHECK(order && WaitForAnswer(kdp), run, "the buy got no answer: " + e2e::ReadText(Journal(run)) + Status(kdp));
  const std::string filled = ask("fill " + OrderIdOf(*order));
  ROAD_CHECK(filled.rfind("ok filled", 0) == 0, run, "the exchange did not fill the buy: " + filled);
  ROAD_CHECK(kdp.WaitText({kSaudas, kSaudasCount}, "3", e2e::RoadWait()), run, "the live fill is not listed");

  // kdp's own positions of the buys (the seeded lot and two lots, the live
  // lot), which F2's prints must agree with: the client's gross purchase and
  // sale, the scrip's quantities.
  const KdpPositions held = ReadKdpPositions(kdp, kClientId, pick->equity.code, 4 * lot * paise, &why);
  ROAD_CHECK(why.empty(), run, why);
  run.Stop();

  // The day's file: the seeded trades and the live fill; the download: "To..."
  // with the odd lots of kinds 'O', 'D' and 'X'.
  const fs::path normalFolder = exportFolder / "Trade" / "Normal", oddFolder = exportFolder / "Trade" / "Odd Lot";
  fs::path dayFile, oddFile;
  for (const fs::path& p : FilesStarting(normalFolder, "Tr")) {
    const std::string bytes = e2e::ReadText(p);
    const bool today = bytes.size() == kHeader + 3 * kRecord && I32(bytes, 6) == 101;
    if (today && (dayFile.empty() || fs::last_write_time(p) > fs::last_write_time(dayFile))) dayFile = p;
  }
  for (const fs::path& p : FilesStarting(oddFolder, "To"))
    if (e2e::ReadText(p).size() == kHeader + 3 * kRecord) oddFile = p;
  ROAD_CHECK(!dayFile.empty() && !oddFile.empty(), run, "kdp's trade files are missing");
  const std::string day = e2e::ReadText(dayFile);
  double value = 0;
  for (size_t i = 0; i < 3; ++i) value += I32(day, kHeader + i * kRecord + 20) / 100.0 * I32(day, kHeader + i * kRecord + 24);

  // dorvik32 with its answers: the day's file first, then the odd-lot file twice.
  const fs::path boxes = run.Folder() / "dorvik-boxes.log", script = run.Folder() / "dorvik-script.txt";
  const fs::path printed = run.Folder() / "printed", inspect = run.Folder() / "dorvik-inspect";
  fs::create_directories(printed);
  fs::create_directories(inspect);
  // A lending scheme's 'B' file as the outside lending program writes it,
  // from the generator: one lent and one borrowed trade of the picked scrip.
  testexchange::ReportFilePlan lendingPlan;
  lendingPlan.what = "lending";
  lendingPlan.scripCode = pick->equity.code;
  const testexchange::GeneratedReportFile lending = testexchange::GenerateReportFile(lendingPlan);
  const fs::path lendingFile = normalFolder / lending.name;
  ROAD_CHECK(testexchange::WriteReportFile(lendingFile, lending.bytes), run, "cannot write " + lendingFile.string());

  // A lending scheme's "STR..." trade file of 144-byte records, side 'L'
  // lending, from the generator, for the SLB position.
  testexchange::ReportFilePlan slbPlan;
  slbPlan.what = "lending-144";
  slbPlan.scripCode = pick->equity.code;
  const testexchange::GeneratedReportFile slb = testexchange::GenerateReportFile(slbPlan);
  // Its usual name is the 'B' file's; another trader's number keeps both.
  const fs::path slbFile = normalFolder / (slb.name.substr(0, slb.name.size() - 2) + "99");
  ROAD_CHECK(testexchange::WriteReportFile(slbFile, slb.bytes), run, "cannot write " + slbFile.string());

  // A MUNTO trade file "CT...": lend and borrow sides, excluded kinds, two
  // lending periods and client ids differing only in case.
  testexchange::ReportFilePlan muntoPlan;
  muntoPlan.what = "munto-ct";
  muntoPlan.records = 8;
  muntoPlan.scripCode = pick->equity.code;
  const testexchange::GeneratedReportFile muntoTrades = testexchange::GenerateReportFile(muntoPlan);
  const fs::path muntoFile = normalFolder / muntoTrades.name;
  ROAD_CHECK(testexchange::WriteReportFile(muntoFile, muntoTrades.bytes), run, "cannot write " + muntoFile.string());

  // A quote log "Qo..." from the generator: five quotes of two scrips.
  testexchange::ReportFilePlan quotePlan;
  quotePlan.what = "quote-log";
  quotePlan.records = 5;
  quotePlan.scripCode = pick->equity.code;
  const testexchange::GeneratedReportFile quoteLog = testexchange::GenerateReportFile(quotePlan);
  const fs::path quoteFile = exportFolder / quoteLog.name;
  ROAD_CHECK(testexchange::WriteReportFile(quoteFile, quoteLog.bytes), run, "cannot write " + quoteFile.string());

  // kdp's order file of the day, written at log-off: the live buy's events.
  const fs::path orderFolder = exportFolder / "Order";
  fs::path orderFile;
  for (const fs::path& p : FilesStarting(orderFolder, "Or"))
    if (p.extension() != ".csv" && e2e::ReadText(p).size() > kHeader &&
        (orderFile.empty() || fs::last_write_time(p) > fs::last_write_time(orderFile)))
      orderFile = p;
  ROAD_CHECK(!orderFile.empty(), run, "kdp's order file is missing");
  const std::string orderBytes = e2e::ReadText(orderFile);
  size_t orderEvents = 0;
  for (size_t at = kHeader; at + 136 <= orderBytes.size(); at += 136) orderEvents += orderBytes[at + 128] == 'N';
  ROAD_CHECK(orderEvents > 0, run, "kdp's order file holds no order event");

  // The older host's consolidated orders of the earlier day, "Bo...BIN".
  fs::path consolidatedFile;
  for (const fs::path& p : FilesStarting(exportFolder, "Bo"))
    if (e2e::ReadText(p).size() > kHeader) consolidatedFile = p;
  ROAD_CHECK(!consolidatedFile.empty(), run, "kdp's consolidated order file is missing");
  const size_t consolidatedRecords = (e2e::ReadText(consolidatedFile).size() - kHeader) / 142;
  // The older host's twelve events come in two pages.
  ROAD_CHECK(consolidatedRecords == 12, run,
             "the consolidated file holds " + std::to_string(consolidatedRecords) + " orders, not the host's 12");

  // An action log ".adl" from the generator: four sections, password texts
  // in its general activities that no output may show.
  const testexchange::AdminLogPlan adminLogPlan;
  const fs::path adminLogFile = exportFolder / "Ad151226101.adl";
  {
    const std::vector<uint8_t> bytes = adminLogPlan.Bytes();
    ROAD_CHECK(testexchange::WriteReportFile(adminLogFile, bytes), run, "cannot write " + adminLogFile.string());
  }

  std::ofstream(script) << "open \"LOAD MUNTO TRADES FILE\" -> " << Quoted(muntoFile) << "\n"
                        << "open \"LOAD FILE \" -> " << Quoted(orderFile) << " once\n"
                        << "open \"LOAD FILE \" -> " << Quoted(consolidatedFile) << " once\n"
                        << "open \"LOAD ADMIN LOG FILE\" -> " << Quoted(adminLogFile) << "\n"
                        << "\"DO YOU WISH TO CONTINUE\" \"File Name : *\" -> YES\n"
                        << "open \"LOAD ORDERLOG FILE*\" -> " << Quoted(orderFile) << " once\n"
                        << "open \"LOAD ORDERLOG FILE*\" -> " << Quoted(consolidatedFile) << " once\n"
                        << "open \"LOAD QUOTELOG FILE*\" -> " << Quoted(quoteFile) << "\n"
                        << "\"FILE INFORMATION\" \"File Name : *\" -> OK\n"
                        << "\"Message!\" \"Printing Complete\" -> OK\n"
                        << "open \"LOAD TRADE FILE\" -> " << Quoted(dayFile) << " once\n"
                        << "open \"LOAD TRADE FILE\" -> " << Quoted(oddFile) << " once\n"
                        << "open \"LOAD TRADE FILE\" -> " << Quoted(oddFile) << " once\n"
                        << "open \"LOAD TRADE FILE\" -> " << Quoted(dayFile) << " once\n"
                        << "open \"LOAD TRADE FILE\" -> " << Quoted(dayFile) << " once\n"
                        << "open \"LOAD TRADE FILE\" -> " << Quoted(slbFile) << " once\n"
                        << "open \"LOAD TRADE FILE\" -> " << Quoted(lendingFile) << "\n"
                        << "\"Trades Printing\" \"Do you want to print with Scrip Group*\" -> YES\n"
                        << "\"* Information\" \"*Is it Correct?*\" -> YES\n"
                        << "\"TRADES PRINTING\" \"PRINTING COMPLETE\" -> OK\n"
                        << "\"PRINTING NET POSITION\" \"PRINTING COMPLETE\" -> OK\n"
                        << "\"PRINTING POSITION\" \"PRINTING COMPLETE\" -> OK\n"
                        << "\"MUNTO NET POSITION PRINTING\" \"PRINTING COMPLETE\" -> OK\n";
  const std::vector<std::pair<std::string, std::string>> env = {
      {"KDP_MSGBOX_SCRIPT", script.string()},   {"KDP_MSGBOX_LOG", boxes.string()},
      {"KDP_INSPECT", inspect.string()},        {"KDP_DISPLAY", "offscreen"},
      {"QT_QPA_PLATFORM", "offscreen"},         {"KDP_PRINT_DESTINATION", printed.string()},
      {"KDP_PRINT_FORMAT", "text"}};
  Dorvik dorvik = StartDorvik(install, env);
  ROAD_CHECK(dorvik.process.Valid(), run, dorvik.error);
  testdriver::Driver driver(dorvik.process.Id(), inspect.string());
  const auto wait = e2e::RoadWait();
  ROAD_CHECK(driver.WaitWindow({kMain}, wait), run, driver.Error());

  // A second start does nothing visible and ends at once.
  Dorvik second = StartDorvik(install, env);
  ROAD_CHECK(second.process.Valid() && second.process.Wait(std::chrono::duration_cast<platform::Duration>(wait)) &&
                 !second.process.Running(),
             run, "a second dorvik32 did not end by itself");

  // F1 opens the trades dialog, F1 again closes it; so does its close box.
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F1) && driver.WaitWindow({"TRADES PRINTING"}, wait), run, driver.Error());
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F1) &&
                 e2e::WaitUntil([&] { return !driver.Find({"TRADES PRINTING"}).has_value(); }, wait),
             run, "F1 did not close the trades dialog");
  ROAD_CHECK(driver.Command({kMain}, 20008) && driver.WaitWindow({"AUCTION REPORT PRINTING"}, wait), run, driver.Error());
  ROAD_CHECK(driver.Close({"AUCTION REPORT PRINTING"}) &&
                 e2e::WaitUntil([&] { return !driver.Find({"AUCTION REPORT PRINTING"}).has_value(); }, wait),
             run, "the auction dialog's close box did not close it");
  const std::string log = e2e::ReadText(install / "LogFiles" / "dorvik32.log");
  ROAD_CHECK(log.find("not built in this version") == std::string::npos, run, "a stand-in logged itself:\n" + log);
  const std::optional<std::string> dump = driver.DumpText({kMain});
  std::stringstream expected(e2e::ReadText(fs::path(KDP_SOURCE_DIR) / "testing/e2e/tests/dorvik_stand_ins.txt"));
  for (std::string line; std::getline(expected, line);)
    ROAD_CHECK(dump && dump->find(line) != std::string::npos, run, "the inspection dump lacks \"" + line + "\"");
  ROAD_CHECK(dump && dump->find("not built in this version") == std::string::npos, run,
             "the inspection dump names a stand-in");

  // The day's file to "trades.txt" with its net position.
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F1) && driver.WaitWindow({"TRADES PRINTING"}, wait), run, driver.Error());
  ROAD_CHECK(PrintTrades(driver, boxes, false, "trades.txt", true, &why), run, why);
  const std::string report = e2e::ReadText(normalFolder / "TRADES.TXT");
  ROAD_CHECK(Count(report, std::string(kClientId) + "|") == 3, run,
             "TRADES.TXT does not list the seeded trades and the fill:\n" + report);
  ROAD_CHECK(report.find(FormatRow("%69s%15.2lf\n", {std::string("Total Net Value ="), value})) != std::string::npos,
             run, "TRADES.TXT's total net value is not the trades' value:\n" + report);
  ROAD_CHECK(e2e::ReadText(boxes).find("Is it Correct?") != std::string::npos, run, "no header check was asked");

  // The odd-lot download to a file, then to the printer: one job, the same bytes.
  ROAD_CHECK(PrintTrades(driver, boxes, true, "odd.txt", false, &why), run, why);
  ROAD_CHECK(PrintTrades(driver, boxes, true, "", false, &why), run, why);
  std::vector<fs::path> jobs;
  for (const auto& e : fs::directory_iterator(printed)) jobs.push_back(e.path());
  ROAD_CHECK(jobs.size() == 1, run, "the printer got " + std::to_string(jobs.size()) + " jobs");
  const std::string odd = e2e::ReadText(oddFolder / "ODD.TXT");
  ROAD_CHECK(!odd.empty() && e2e::ReadText(jobs[0]) == odd, run, "the printed job is not the file print's bytes");
  ROAD_CHECK(odd.find("LIST OF ODD LOT TRADES EXECUTED ON:") != std::string::npos, run, "no odd-lot list");
  ROAD_CHECK(Count(odd, "C1001") == 3, run, "the odd-lot list does not hold its three kinds:\n" + odd);

  // F2: the day's file client-wise; the client's gross buy and sell are
  // the trades' values.
  double bought = 0, sold = 0;
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = kHeader + i * kRecord;
    (day[at + 98] == 'B' ? bought : sold) += I32(day, at + 20) / 100.0 * I32(day, at + 24);
  }
  {
    const size_t before = Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"");
    ROAD_CHECK(driver.Key({kMain}, platform::VK_F2) && driver.WaitWindow({"NET POSITION PRINTING"}, wait), run,
               driver.Error());
    ROAD_CHECK(driver.Press({"NET POSITION PRINTING", 1134}) && driver.WaitWindow({"PRINTING NETPOSITION- *"}, wait),
               run, "Load Trade File: " + driver.Error());
    ROAD_CHECK(driver.Press({"PRINTING NETPOSITION- *", 1143}) &&
                   e2e::WaitUntil([&] { return driver.Visible({"PRINTING NETPOSITION- *", 1144}).value_or(false); },
                                  wait) &&
                   driver.SetText({"PRINTING NETPOSITION- *", 1144}, "np.txt") &&
                   driver.Press({"PRINTING NETPOSITION- *", 1147}),
               run, driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"") > before; }, wait),
               run, "the net position did not print:\n" + e2e::ReadText(boxes));
    const std::string np = e2e::ReadText(normalFolder / "NP.TXT");
    ROAD_CHECK(np.find(FormatRow("|%12s|%17.2f|%17.2f|%17.2f|\n", {std::string(kClientId), bought, sold, bought - sold})) !=
                   std::string::npos,
               run, "NP.TXT's client row is not the trades' values:\n" + np);
    ROAD_CHECK(np.find(FormatRow("|%12s|%17.2f|%17.2f|%17.2f|\n", {std::string(kClientId), held.purchase, held.sale,
                                                                  held.purchase - held.sale})) != std::string::npos,
               run, "NP.TXT's client row is not kdp's client-wise position (" + held.seen + "):\n" + np);

    // Scrip-client for the file's one scrip: the client's quantities and
    // average are kdp's scrip-wise position's.
    const size_t scripClientBefore = Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"");
    const char* loaded = "PRINTING NETPOSITION- *";
    ROAD_CHECK(driver.WaitWindow({"NET POSITION PRINTING"}, wait) && driver.Press({"NET POSITION PRINTING", 1134}) && driver.WaitWindow({loaded}, wait) &&
                   driver.Press({loaded, 1138}) &&
                   e2e::WaitUntil([&] { return driver.Visible({loaded, 1140}).value_or(false); }, wait) &&
                   driver.Choose({loaded, 1140}, 0) && driver.Press({loaded, 1143}) &&
                   e2e::WaitUntil([&] { return driver.Visible({loaded, 1144}).value_or(false); }, wait) &&
                   driver.SetText({loaded, 1144}, "npsc.txt") && driver.Press({loaded, 1147}),
               run, "scrip-client: " + driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"") > scripClientBefore; },
                              wait),
               run, "the scrip-client net position did not print:\n" + e2e::ReadText(boxes));
    const std::string npsc = e2e::ReadText(normalFolder / "NPSC.TXT");
    const int64_t netQuantity = held.bought - held.sold;
    const double netValue = held.purchase - held.sale;
    const std::string row =
        FormatRow("|%12s|%12ld|%14s|%12ld|%14s|%12ld|%16.2f|%14.2f|\n",
                  {std::string(kClientId), held.bought, held.buyAverage, held.sold, std::string("0.00"), netQuantity,
                   netValue, netQuantity != 0 ? netValue / double(netQuantity) : 0.0});
    ROAD_CHECK(npsc.find("ClientWise Net Position of Scrip : ") != std::string::npos &&
                   npsc.find(row) != std::string::npos &&
                   npsc.find("***End of ScripwiseClientwise Netposition Report**\n\f") != std::string::npos,
               run, "NPSC.TXT's client row is not kdp's scrip-wise position (" + held.seen + "), wanted\n" + row +
                        "in\n" + npsc);
    ROAD_CHECK(driver.Key({kMain}, platform::VK_F2) &&
                   e2e::WaitUntil([&] { return !driver.Find({"NET POSITION PRINTING"}).has_value(); }, wait),
               run, "F2 did not close the net position dialog");
  }

  // Ctrl+F2: the lending scheme's "STR..." file client-wise, fees payable
  // for borrowing and receivable for lending.
  {
    const size_t before = Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"");
    uint32_t vk = 0, modifiers = 0;
    ROAD_CHECK(testdriver::ParseKey("Ctrl+F2", &vk, &modifiers), run, "no Ctrl+F2");
    ROAD_CHECK(driver.Key({kMain}, vk, modifiers) && driver.WaitWindow({"SLB POSITION PRINTING"}, wait), run,
               driver.Error());
    ROAD_CHECK(driver.Press({"SLB POSITION PRINTING", 7001}) && driver.WaitWindow({"PRINTING POSITION- *"}, wait), run,
               "Load Trade File: " + driver.Error());
    ROAD_CHECK(driver.Press({"PRINTING POSITION- *", 7003}) &&
                   e2e::WaitUntil([&] { return driver.Visible({"PRINTING POSITION- *", 7004}).value_or(false); }, wait) &&
                   driver.SetText({"PRINTING POSITION- *", 7004}, "slb.txt") &&
                   driver.Press({"PRINTING POSITION- *", 7013}),
               run, driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"") > before; }, wait),
               run, "the SLB position did not print:\n" + e2e::ReadText(boxes));
    const std::string positions = e2e::ReadText(normalFolder / "SLB.TXT");
    ROAD_CHECK(positions.find("ZAG SHARE HOLDING LTD.") != std::string::npos &&
                   positions.find("|     LENDER1|             0.00|          1000.00|         -1000.00|\n") !=
                       std::string::npos &&
                   positions.find("|   BORROWER2|          2000.00|             0.00|          2000.00|\n") !=
                       std::string::npos,
               run, "SLB.TXT does not hold the fees of the lender and the borrower:\n" + positions);
    ROAD_CHECK(driver.Key({kMain}, vk, modifiers) &&
                   e2e::WaitUntil([&] { return !driver.Find({"SLB POSITION PRINTING"}).has_value(); }, wait),
               run, "Ctrl+F2 did not close the SLB position dialog");
  }

  // F11: the MUNTO trade file client-wise; excluded kinds left out, ids
  // differing in case their own rows.
  {
    const size_t before = Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"");
    ROAD_CHECK(driver.Key({kMain}, platform::VK_F11) && driver.WaitWindow({"MUNTO NET POSITION PRINTING"}, wait), run,
               driver.Error());
    const char* loaded = "MUNTO NET POSITION PRINTING -*";
    ROAD_CHECK(driver.Press({"MUNTO NET POSITION PRINTING", 4024}) && driver.WaitWindow({loaded}, wait), run,
               "Load File: " + driver.Error());
    ROAD_CHECK(driver.Press({loaded, 4033}) &&
                   e2e::WaitUntil([&] { return driver.Visible({loaded, 4034}).value_or(false); }, wait) &&
                   driver.SetText({loaded, 4034}, "mnp.txt") && driver.Press({loaded, 4037}),
               run, driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"PRINTING COMPLETE\"") > before; }, wait),
               run, "the MUNTO net position did not print:\n" + e2e::ReadText(boxes));
    ROAD_CHECK(driver.WaitWindow({"MUNTO NETPOSITION PRINTING "}, wait), run, "no caption after the print");
    const std::string positions = e2e::ReadText(normalFolder / "MNP.TXT");
    ROAD_CHECK(positions.find("|      MUNTO1|       150.0000|         0.0000|       150.0000|\n"
                              "|      munto1|         0.0000|       975.0000|      -975.0000|\n"
                              "|      MUNTO2|      1155.0000|       305.0000|       850.0000|\n") != std::string::npos &&
                   positions.find("MUNTO4") == std::string::npos &&
                   positions.find("****End of Clientwise Netposition Report****\n\f") != std::string::npos,
               run, "MNP.TXT does not hold the counted lend and borrow values:\n" + positions);
    ROAD_CHECK(driver.Key({kMain}, platform::VK_F11) &&
                   e2e::WaitUntil([&] { return !driver.Find({"MUNTO NETPOSITION PRINTING "}).has_value(); }, wait),
               run, "F11 did not close the MUNTO net position dialog");
  }

  // Shift+F12: the quote log by scrip code, two quotes a page; each quote
  // once, on its bid line.
  {
    uint32_t vk = 0, modifiers = 0;
    ROAD_CHECK(testdriver::ParseKey("Shift+F12", &vk, &modifiers), run, "no Shift+F12");
    const char* quotes = "Quote Log Printing";
    ROAD_CHECK(driver.Key({kMain}, vk, modifiers) && driver.WaitWindow({quotes}, wait), run, driver.Error());
    ROAD_CHECK(driver.Press({quotes, 1241}) &&
                   e2e::WaitUntil([&] { return driver.Enabled({quotes, 1241}) == std::optional<bool>(false); }, wait),
               run, "the quote log did not load: " + e2e::ReadText(boxes));
    ROAD_CHECK(driver.Press({quotes, 1043}) && driver.Press({quotes, 1034}) &&
                   e2e::WaitUntil([&] { return driver.Visible({quotes, 1239}).value_or(false); }, wait) &&
                   driver.SetText({quotes, 1239}, "quotes.txt") && driver.SetText({quotes, 1238}, "2") &&
                   driver.Press({quotes, 1242}),
               run, driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(boxes).find("text=\"Printing Complete\"") != std::string::npos; },
                              wait),
               run, "the quote log did not print:\n" + e2e::ReadText(boxes));
    ROAD_CHECK(e2e::ReadText(boxes).find("No Of Records : 5") != std::string::npos, run,
               "the file information does not count the quotes:\n" + e2e::ReadText(boxes));
    const std::string printedQuotes = e2e::ReadText(exportFolder / "QUOTES.TXT");
    bool eachOnce = Count(printedQuotes, "Page:") == 3 && Count(printedQuotes, "\f") == 2;
    for (size_t i = 0; i < 5; ++i) {
      int64_t id = 0;
      std::memcpy(&id, quoteLog.bytes.data() + kHeader + i * 126 + 28, sizeof id);
      eachOnce = eachOnce && Count(printedQuotes, FormatRow("|%18I64d|", {id})) == 1;
    }
    ROAD_CHECK(eachOnce && printedQuotes.find("LIST OF QUOTES ENTERED ON:") != std::string::npos, run,
               "QUOTES.TXT does not list each quote once on three pages:\n" + printedQuotes);
    ROAD_CHECK(driver.Key({kMain}, vk, modifiers) &&
                   e2e::WaitUntil([&] { return !driver.Find({quotes}).has_value(); }, wait),
               run, "Shift+F12 did not close the quote log dialog");
  }

  // "Order Log Printing" (4049): kdp's order file, the list of orders; each
  // order event once, the live buy's order number among them.
  {
    const char* orders = "Order Log Printing";
    const size_t before = Count(e2e::ReadText(boxes), "text=\"Printing Complete\"");
    ROAD_CHECK(driver.Command({kMain}, 4049) && driver.WaitWindow({orders}, wait), run, driver.Error());
    ROAD_CHECK(driver.Press({orders, 4047}) &&
                   e2e::WaitUntil([&] { return driver.Enabled({orders, 4047}) == std::optional<bool>(false); }, wait),
               run, "the order file did not load: " + e2e::ReadText(boxes));
    ROAD_CHECK(driver.Visible({orders, 1230}).value_or(false), run, "an order file shows no report kinds");
    ROAD_CHECK(driver.Press({orders, 1034}) &&
                   e2e::WaitUntil([&] { return driver.Visible({orders, 4052}).value_or(false); }, wait) &&
                   driver.SetText({orders, 4052}, "orders.txt") && driver.Press({orders, 4048}),
               run, driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"Printing Complete\"") > before; }, wait),
               run, "the order log did not print:\n" + e2e::ReadText(boxes));
    const std::string printedOrders = e2e::ReadText(orderFolder / "ORDERS.TXT");
    const size_t lines = Count(printedOrders, "\n| B|") + Count(printedOrders, "\n| S|");
    ROAD_CHECK(lines == orderEvents && printedOrders.find("LIST OF ORDERS ENTERED ON:") != std::string::npos &&
                   printedOrders.find(FormatRow("%18I64d", {int64_t{std::strtoll(OrderIdOf(*order).c_str(), nullptr, 10)}})) != std::string::npos,
               run, "ORDERS.TXT does not list the " + std::to_string(orderEvents) + " order events with the buy " +
                        OrderIdOf(*order) + ":\n" + printedOrders);

    // The consolidated orders: every downloaded entry on its line, no report kinds.
    const size_t printedBefore = Count(e2e::ReadText(boxes), "text=\"Printing Complete\"");
    ROAD_CHECK(driver.WaitWindow({orders}, wait) && driver.Enabled({orders, 4047}).value_or(false) &&
                   driver.Press({orders, 4047}) &&
                   e2e::WaitUntil([&] { return driver.Enabled({orders, 4047}) == std::optional<bool>(false); }, wait),
               run, "the consolidated file did not load: " + e2e::ReadText(boxes));
    ROAD_CHECK(!driver.Visible({orders, 1230}).value_or(true), run, "a consolidated file shows the report kinds");
    ROAD_CHECK(driver.Press({orders, 1034}) &&
                   e2e::WaitUntil([&] { return driver.Visible({orders, 4052}).value_or(false); }, wait) &&
                   driver.SetText({orders, 4052}, "bo.txt") && driver.Press({orders, 4048}),
               run, driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"Printing Complete\"") > printedBefore; },
                              wait),
               run, "the consolidated orders did not print:\n" + e2e::ReadText(boxes));
    const std::string printedBo = e2e::ReadText(exportFolder / "BO.TXT");
    ROAD_CHECK(Count(printedBo, "| B|") + Count(printedBo, "| S|") == consolidatedRecords &&
                   printedBo.find("LIST OF CONSOLIDATED ORDER RECORDS AS ON: ") != std::string::npos,
               run, "BO.TXT does not list the " + std::to_string(consolidatedRecords) + " downloaded orders:\n" +
                        printedBo);
    ROAD_CHECK(driver.Command({kMain}, 4049) &&
                   e2e::WaitUntil([&] { return !driver.Find({orders}).has_value(); }, wait),
               run, "4049 did not close the order log dialog");
  }

  // F9 "Convert": kdp's order file to its "OG....DAT" and the consolidated
  // orders to "COL....DAT", one line per order event or record, each ending
  // CR LF.
  {
    ROAD_CHECK(driver.Key({kMain}, platform::VK_F9) && driver.WaitWindow({"CONVERT"}, wait), run, driver.Error());
    ROAD_CHECK(!ConvertFile(driver, boxes, orderFile, orderEvents, "OG", &why).empty(), run,
               "the order file's conversion: " + why);
    ROAD_CHECK(!ConvertFile(driver, boxes, consolidatedFile, consolidatedRecords, "COL", &why).empty(), run,
               "the consolidated orders' conversion: " + why);
    ROAD_CHECK(driver.Key({kMain}, platform::VK_F9) &&
                   e2e::WaitUntil([&] { return !driver.Find({"CONVERT*"}).has_value(); }, wait),
               run, "F9 did not close the convert dialog");
  }

  // Ctrl+F1 "Admin Log Printing": the four sections of the ".adl", one page
  // each, the "RESET PASSWORD" row, and no password text in the report, the
  // boxes or the log.
  {
    const char* adminLog = "Admin Log Printing";
    uint32_t ctrlF1 = 0, control = 0;
    ROAD_CHECK(testdriver::ParseKey("Ctrl+F1", &ctrlF1, &control), run, "no Ctrl+F1");
    ROAD_CHECK(driver.Key({kMain}, ctrlF1, control) && driver.WaitWindow({adminLog}, wait), run,
               driver.Error());
    ROAD_CHECK(driver.Press({adminLog, 1234}) &&
                   e2e::WaitUntil([&] { return driver.Find({"Printing Admin Log - Ad151226101.adl"}).has_value(); }, wait),
               run, "the action log did not load: " + e2e::ReadText(boxes));
    const char* loaded = "Printing Admin Log - Ad151226101.adl";
    ROAD_CHECK(driver.Press({loaded, 1237}) &&
                   e2e::WaitUntil([&] { return driver.Visible({loaded, 1246}).value_or(false); }, wait) &&
                   driver.SetText({loaded, 1246}, "adminlog.txt") && driver.Press({loaded, 1240}),
               run, driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(boxes).find("caption=\"Success\"") != std::string::npos; },
                              wait),
               run, "the action log did not print:\n" + e2e::ReadText(boxes));
    const std::string printedLog = e2e::ReadText(exportFolder / "ADMINLOG.TXT");
    ROAD_CHECK(Count(printedLog, "Page:") == 4 && printedLog.find("RESET PASSWORD") != std::string::npos &&
                   printedLog.find("Genaral Activities Log") != std::string::npos,
               run, "ADMINLOG.TXT does not hold the four sections:\n" + printedLog);
    for (const char* secret : {"oldpw1", "newpw1", "newpw2"})
      ROAD_CHECK(printedLog.find(secret) == std::string::npos &&
                     e2e::ReadText(boxes).find(secret) == std::string::npos &&
                     e2e::ReadText(install / "LogFiles" / "dorvik32.log").find(secret) == std::string::npos,
                 run, std::string("a stored password reached an output: ") + secret);
    ROAD_CHECK(driver.Key({kMain}, ctrlF1, control) &&
                   e2e::WaitUntil([&] { return !driver.Find({adminLog}).has_value() && !driver.Find({loaded}).has_value(); },
                                  wait),
               run, "Ctrl+F1 did not close the admin log dialog");
  }

  // The lending scheme's file prints both halves, without the header check.
  ROAD_CHECK(PrintTrades(driver, boxes, false, "munto.txt", false, &why), run, why);
  const std::string munto = e2e::ReadText(normalFolder / "MUNTO.TXT");
  ROAD_CHECK(munto.find("ZAG SHARE HOLDING LTD.") != std::string::npos &&
                 munto.find("|   0/ 0|       10|   15.00|    LENDER1|") != std::string::npos &&
                 munto.find("|   0/ 0|       20|     15.00|  BORROWER2|") != std::string::npos,
             run, "the lending file's halves are not on their sides:\n" + munto);

  // Closing the main window closes the program.
  ROAD_CHECK(driver.Close({kMain}) &&
                 dorvik.process.Wait(std::chrono::duration_cast<platform::Duration>(wait)),
             run, "dorvik32 did not end with its main window");
  return 0;
}

TEST(ReportPrinterRoad, KdpsTradeFilesPrintThroughTheRealDorvik32) {
  EXPECT_EQ(e2e::RunRoad("ReportPrinterRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace report_printer_road
