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
//
// Its kdp half, in two roads: the sample trader's day in the real kdp, Zelm,
// Kolvin and Gaqd against the older host (a limit buy modified and
// cancelled, three buy odd lots grabbed, one trade rectified in "Saudas" and
// one by "&Batch Upload", the earlier day's order log fetched in "TRBRDNLD")
// writes "Or...", "TrdRect..." and "Bo...BIN" at its exit; dorvik32 prints
// the order file's "Order Log" and "Client Rectification" reports and the
// consolidated report, each event once, and converts the order file (both
// kinds), the consolidated orders, the rectification log and the day's trade
// file to one CR LF line a record. Administrator 200 resets the trader's
// password and exits; dorvik32's "Admin Log Printing" prints the day's
// ".adl" in its four sections with the "RESET PASSWORD" row, and the new
// password is in no output, transcript or log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/row_format.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/dorvik_road.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/generators/report_files.h"
#include "testing/support/child_process.h"

namespace log_reports_road {
namespace {

namespace fs = std::filesystem;
using namespace dorvikroad;
using namespace orderroad;

// Both program roads with dorvik32 as their target address its main window by this caption: it is
// waited for before the first key or command is sent, and closing it is how they end the program.
constexpr const char* kMain = "DORVIK32  REPORT PRINTER, VERSION 8.00";
// The dialog is waited for under its full caption, "MUNTO TRADES PRINTING", and addressed through
// this pattern afterwards.
constexpr const char* kMunto = "MUNTO *";
// Control ids of the MUNTO dialog. There are two start buttons, kPrint and kConvert, so a job is
// told which one to wait for and press. A refusal is read from kReply, not from a message box.
constexpr int kType = 4001, kLoad = 4002, kPrint = 4003, kConvert = 4005, kToFile = 4007, kOutName = 4008,
              kSortTrader = 4014, kNetPosition = 4015, kReply = 4016, kBroker = 4019;
// The values are passed to Choose as positions in the dialog's type list, so their order has to
// stay that of the list; a value inserted in the middle would shift the ones after it.
enum MuntoTypeIndex { kTrades, kTouchlines, kConversion, kBrokerQuery, kBreakup, kTraderLimits };

bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) { return testexchange::WriteReportFile(path, bytes); }

// Input files and the answers to the file dialogs are written first, because dorvik32 gets the
// script's path at its start. Each file type then goes through `job`, which returns the output
// text for the checks. The refused print comes last, since it needs the second answer to the
// touchlines dialog. The result is 0 when the road reaches its end.
KDP_CHILD_ROLE(LogReportsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  // The printing needs the staged installation but no running kdp, so the road is started without
  // it and without the derivatives and currency segments.
  options.startKdp = false;
  options.derivatives = options.currency = false;
  ROAD_CHECK(run.Start(options), run, run.Error());
  const fs::path install = run.Staged().folder, exportFolder = install / "Export";
  fs::create_directories(exportFolder);

  // The lending program's files.
  testexchange::ReportFilePlan plan;
  // The record count is shared by the four generated files, and the later checks are computed from
  // it: with 8 records the trades are 501 to 508, the scrips SCRIP1 to SCRIP8, the limit rows
  // traders 101 to 108, and the break-up has 3 form feeds.
  plan.records = 8;
  // Reuses the one plan and changes just the kind of file. The name comes from the generator, and
  // an empty path stands for a failed write, so the four results can be tested together below.
  auto generate = [&](const char* what) {
    plan.what = what;
    const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
    const fs::path path = exportFolder / file.name;
    return Write(path, file.bytes) ? path : fs::path();
  };
  const fs::path ct = generate("munto-ct"), cft = generate("munto-cft"), dat = generate("munto-breakup"),
                 trd = generate("munto-trader-limits");
  std::vector<std::vector<uint8_t>> queries;
  // The traders alternate 101, 102, 101, 102 and so on, so the input is deliberately not in trader
  // order and the sort option has something to do. Entry n has trade number 8101 + n, which makes
  // the six rows 8101 to 8106 countable one by one.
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
  // Checked before dorvik32 starts: a missing input would otherwise show up much later, as a
  // dialog that never completes.
  ROAD_CHECK(!ct.empty() && !cft.empty() && !dat.empty() && !trd.empty() &&
                 Write(cb, testexchange::ReportFileBytes(testexchange::GoldenHeader('C', 'B'), queries)),
             run, "cannot write the MUNTO files in " + exportFolder.string());

  // The box log is written by dorvik32 and read back here; it is how a job learns that its
  // completion box has come.
  const fs::path boxes = run.Folder() / "dorvik-boxes.log", script = run.Folder() / "dorvik-script.txt";
  const fs::path inspect = run.Folder() / "dorvik-inspect";
  fs::create_directories(inspect);
  // Each file type opens its dialog under its own title, so the title selects the input. The
  // touchlines title has two answers: the one marked "once" serves the real print, and the one
  // after it, the "*.DAT", serves the refused print at the end. Swapping these lines, or printing
  // touchlines twice before the refusal, would hand a job the wrong file.
  std::ofstream(script) << "open \"LOAD MUNTO TRADES FILE\" -> " << Quoted(ct) << "\n"
                        << "open \"LOAD MUNTO TOUCHLINES FILE\" -> " << Quoted(cft) << " once\n"
                        << "open \"LOAD MUNTO TOUCHLINES FILE\" -> " << Quoted(dat) << "\n"
                        << "open \"LOAD MUNTO CONVERT FILE\" -> " << Quoted(ct) << "\n"
                        << "open \"LOAD MUNTO BROKER QUERY FILE\" -> " << Quoted(cb) << "\n"
                        << "open \"LOAD MUNTO (R) BREAKUP DATA FILE\" -> " << Quoted(dat) << "\n"
                        << "open \"LOAD MUNTO TRADERS LIMIT FILE\" -> " << Quoted(trd) << "\n"
                        << "\"* Information\" \"*Is it Correct?*\" -> YES\n"
                        << "\"MUNTO*\" \"*COMPLETED\" -> OK\n";
  // KDP_INSPECT has to name the folder the driver is given below, as that is where the two meet.
  // The two offscreen settings let the program run without a display.
  const std::vector<std::pair<std::string, std::string>> env = {
      {"KDP_MSGBOX_SCRIPT", script.string()}, {"KDP_MSGBOX_LOG", boxes.string()}, {"KDP_INSPECT", inspect.string()},
      {"KDP_DISPLAY", "offscreen"},           {"QT_QPA_PLATFORM", "offscreen"}};
  Dorvik dorvik = StartDorvik(install, env);
  ROAD_CHECK(dorvik.process.Valid(), run, dorvik.error);
  testdriver::Driver driver(dorvik.process.Id(), inspect.string());
  const auto wait = e2e::RoadWait();
  ROAD_CHECK(driver.WaitWindow({kMain}, wait), run, driver.Error());
  // F10 goes to the main window, so that window has to exist first; the dialog is then waited for
  // before a job touches its controls.
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F10) && driver.WaitWindow({"MUNTO TRADES PRINTING"}, wait), run,
             driver.Error());

  // One job: the type, Load File, the output (a named file, or for the
  // conversion the name Load File proposes), the options, the button, its
  // completion box; its output read back.
  auto job = [&](int type, const char* outName, const std::function<bool()>& options, int button,
                 std::string* output) {
    // The box log grows through the whole road, so finding a completion line proves nothing by
    // itself. The count before the job is kept and a higher one is waited for: if two jobs have
    // completed, the third waits for a count of 3.
    const size_t before = Count(e2e::ReadText(boxes), "COMPLETED\"");
    std::string name = outName ? outName : "";
    // The type is chosen before Load File because it decides the title of the file dialog, and
    // with it the answer the script gives.
    bool ok = driver.Choose({kMunto, kType}, type) && driver.Press({kMunto, kLoad});
    if (ok && outName) {
      // The button becoming enabled is taken as the sign that the file is loaded. The name field
      // is waited for after the to-file button is pressed, and is filled once it is visible.
      ok = e2e::WaitUntil([&] { return driver.Enabled({kMunto, button}).value_or(false); }, wait) &&
           driver.Press({kMunto, kToFile}) &&
           e2e::WaitUntil([&] { return driver.Visible({kMunto, kOutName}).value_or(false); }, wait) &&
           driver.SetText({kMunto, kOutName}, outName);
    } else if (ok) {
      // With no name given, the proposed one is waited for and kept in `name`, because the output
      // is read back under it further down.
      ok = e2e::WaitUntil([&] { return !(name = driver.Text({kMunto, kOutName}).value_or("")).empty(); }, wait);
    }
    // An empty `options` is skipped, which is what the callers passing nullptr rely on. Options
    // are set after the load and the naming, directly before the button is pressed.
    ok = ok && (!options || options()) && driver.Press({kMunto, button}) &&
         e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "COMPLETED\"") > before; }, wait);
    // The output is read again until it has content, so a file that is still empty counts as not
    // yet written. A job whose file stays empty fails when the wait runs out.
    return ok && e2e::WaitUntil([&] { return !(*output = e2e::ReadText(exportFolder / name)).empty(); }, wait);
  };

  // Trades with the net position.
  std::string trades;
  // The net position is asked for in the options step; the checks that follow look for the
  // headings of both parts, the trades and the net position.
  ROAD_CHECK(job(kTrades, "MTRADES.TXT", [&] { return driver.Press({kMunto, kNetPosition}); }, kPrint, &trades),
             run, "the MUNTO trades print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(trades.find("REPORT OF MUNTO (R) TRADES EXECUTED ON:") != std::string::npos &&
                 trades.find("NETPOSITION FOR MUNTO (R) TRADES EXECUTED ON:") != std::string::npos &&
                 trades.find("Total Net Value =") != std::string::npos,
             run, "MTRADES.TXT:\n" + trades);
  // The bars on both sides make the match a whole cell: for n = 0 the text looked for is "|
  // 501|", five wide, so the same digits inside a longer number do not count. A count of exactly 1
  // catches a row that is missing as well as one printed twice.
  for (int n = 0; n < plan.records; ++n)
    ROAD_CHECK(Count(trades, FormatRow("|%5ld|", {int64_t{501 + n}})) == 1, run,
               "trade " + std::to_string(501 + n) + " is not printed once:\n" + trades);

  std::string touchlines;
  ROAD_CHECK(job(kTouchlines, "MTOUCH.TXT", nullptr, kPrint, &touchlines), run,
             "the MUNTO touchlines print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(touchlines.find("<MUNTO TOUCHLINES>") != std::string::npos, run, "MTOUCH.TXT:\n" + touchlines);
  // Names are right-aligned in 11 places, so the first one is looked for as "|     SCRIP1|". With
  // more records in the plan the closing bar would also keep SCRIP1 from matching SCRIP10.
  for (int n = 1; n <= plan.records; ++n)
    ROAD_CHECK(Count(touchlines, FormatRow("|%11s|", {"SCRIP" + std::to_string(n)})) == 1, run,
               "scrip " + std::to_string(n) + " is not printed once:\n" + touchlines);

  // The conversion of the trades file, under the name Load File proposes.
  std::string converted;
  // The null name makes the job use the proposed one, and kConvert replaces kPrint as the button
  // to wait for and press.
  ROAD_CHECK(job(kConversion, nullptr, nullptr, kConvert, &converted), run,
             "the MUNTO conversion: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  // Eight records have to give eight line feeds and no carriage return; the settlement text has to
  // be the last field of a line, directly before the line feed.
  ROAD_CHECK(Count(converted, "\n") == size_t(plan.records) && converted.find('\r') == std::string::npos &&
                 converted.find("|245/2026|\n") != std::string::npos,
             run, "the converted file:\n" + converted);
  // The expected name is that of the input with its third character from the end replaced by "0":
  // "CT161226.BIN" would become "CT161226.0IN". The generated name is used rather than a fixed
  // one, so the check follows whatever the generator calls the file.
  ROAD_CHECK(fs::exists(exportFolder / (ct.filename().string().substr(0, ct.filename().string().size() - 3) + "0" +
                                        ct.filename().string().substr(ct.filename().string().size() - 2))),
             run, "the conversion is not under the proposed name");

  std::string query;
  // Two options are pressed for this job, the sort by trader and the net position; the first is
  // what the order check below depends on.
  ROAD_CHECK(job(kBrokerQuery, "MQUERY.TXT",
                 [&] { return driver.Press({kMunto, kSortTrader}) && driver.Press({kMunto, kNetPosition}); }, kPrint,
                 &query),
             run, "the MUNTO broker query print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(query.find("LIST OF MUNTO (R) BROKER QUERY EXECUTED ON :") != std::string::npos &&
                 query.find("Total Net Value =") != std::string::npos,
             run, "MQUERY.TXT:\n" + query);
  // Seven places wide, so the first entry is looked for as "|   8101|".
  for (int n = 0; n < 6; ++n)
    ROAD_CHECK(Count(query, FormatRow("|%7ld|", {int64_t{8101 + n}})) == 1, run,
               "entry " + std::to_string(8101 + n) + " is not printed once:\n" + query);
  // Sorted means that the last row of 101 stands before the first row of 102. The input alternates
  // the two traders, so a list left in file order has a 102 in its second row and fails here.
  ROAD_CHECK(query.find("|101|") < query.rfind("|102|") && query.rfind("|101|") < query.find("|102|"), run,
             "the broker query list is not sorted by trader:\n" + query);

  std::string breakup;
  // The broker number typed here has to come back in the report as the "Cl. No." tested below.
  ROAD_CHECK(job(kBreakup, "MBREAK.TXT", [&] { return driver.SetText({kMunto, kBroker}, "1001"); }, kPrint, &breakup),
             run, "the MUNTO break-up print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  // The division rounds up, at three records to a form feed: 8 records give (8 + 2) / 3 = 3, for
  // groups of 3, 3 and 2.
  ROAD_CHECK(breakup.find("MUNTO (R) BreakUp  Details  Report") != std::string::npos &&
                 breakup.find("Cl. No.  :   1001") != std::string::npos &&
                 Count(breakup, "\f") == size_t((plan.records + 2) / 3),
             run, "MBREAK.TXT:\n" + breakup);

  std::string limits;
  ROAD_CHECK(job(kTraderLimits, "MLIMITS.TXT", nullptr, kPrint, &limits), run,
             "the MUNTO trader limits print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  ROAD_CHECK(limits.find("Traderwise MUNTO Binary Control Detail Report as on date:") != std::string::npos, run,
             "MLIMITS.TXT:\n" + limits);
  // The width of 2 is a minimum, so a three-digit trader is printed whole: the first row is looked
  // for as "|101  |".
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
  // Looked at after the refusal text has appeared, when the program has already answered the
  // request; testing earlier could miss a file made later.
  ROAD_CHECK(!fs::exists(exportFolder / "REFUSED.TXT"), run, "a refused print left its output behind");
  // The log covers the whole road, so this one look takes in the jobs above and the refused print
  // alike.
  ROAD_CHECK(e2e::ReadText(boxes).find("PRINTING CANCELLED") == std::string::npos, run,
             "a job was cancelled:\n" + e2e::ReadText(boxes));

  // Closing the window is not enough: the process itself has to end within the road's wait, or the
  // road fails.
  ROAD_CHECK(driver.Close({kMain}) && dorvik.process.Wait(std::chrono::duration_cast<platform::Duration>(wait)), run,
             "dorvik32 did not end with its main window");
  return 0;
}

// The newest file of `folder` starting with `prefix`, not a CSV, whose bytes `fits`.
fs::path Newest(const fs::path& folder, const std::string& prefix, const std::function<bool(const std::string&)>& fits) {
  // Stays empty when no file fits, and the caller tests for that.
  fs::path found;
  // The extension is tested before the content is read. An empty `found` is tested before the
  // times are compared, because asking for the time of an empty path would throw. Of two files
  // with the same time the one listed first is kept.
  for (const fs::path& p : FilesStarting(folder, prefix))
    if (p.extension() != ".csv" && p.extension() != ".CSV" && fits(e2e::ReadText(p)) && (found.empty() || fs::last_write_time(p) > fs::last_write_time(found))) found = p;
  return found;
}

// Counts rows by their side column. The newline in the pattern ties it to the start of a line, so
// a "B" or "S" in a later column is not counted.
size_t PrintedLines(const std::string& report) { return Count(report, "\n| B|") + Count(report, "\n| S|"); }

// The day is played in kdp first, and its files are looked for after kdp has stopped. The number
// of records found in those files then becomes the number of rows that dorvik32's reports and
// conversions must show, so each later check depends on the counts taken from the bytes in the
// middle of the road.
KDP_CHILD_ROLE(LogReportsTraderRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  // The same name goes into the road's options and into `ask`, so the commands reach the exchange
  // of this run; the namespace in it keeps it apart from other runs.
  const std::string control = std::string("@lr-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  // The path is fixed now because the box script needs it before the start. The file itself is
  // written much later, when the trade's numbers can be read from "Saudas".
  const fs::path rectify = run.Folder() / "rectify.csv";
  e2e::RoadOptions options = TradeFileRoadOptions(run, control);
  // Added behind the answers the options already hold, as it matches a file dialog of whatever
  // title.
  options.boxScript += "open \"*\" -> \"" + rectify.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("start-up complete"), run, "kdp did not finish its start-up");
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  // A market lot of zero or less is treated as 1, so the quantities below are never zero.
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  // Two trades made before the log-on, at a rate a rectification file takes.
  for (const char* account : {"A1", "M1"}) {
    // Both trades carry the same client id and differ in their account, so "Saudas" must at first
    // list that id twice. The rate 1234.50 comes back in the batch file as 123450.
    const std::string seeded = ask("trade EQ 101 " + std::to_string(pick->equity.code) + " B " + std::to_string(lot) +
                                   " 1234.50 " + kClientId + " " + account);
    ROAD_CHECK(seeded.rfind("ok trade ", 0) == 0, run, "the exchange did not book the trade: " + seeded);
  }
  ROAD_CHECK(ask("zub trade-file-scrip " + std::to_string(pick->equity.code)).rfind("ok", 0) == 0, run,
             "the older host did not take the scrip");
  testdriver::Driver kdp(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  std::string why;
  ROAD_CHECK(e2e::LogOnThroughBox(run, kdp, why), run, why);
  ROAD_CHECK(GrabBuyOddLots(run, kdp, why), run, why);

  // A limit buy that rests, its quantity and rate changed, then cancelled.
  const int64_t rate = pick->reference.price - 3 * pick->reference.tick;
  ROAD_CHECK(OpenOrderEntry(kdp) && ChooseScrip(kdp, pick->equity, false), run, kdp.Error());
  // The answer is waited for before the pending orders are opened, so that the order exists when
  // its row is looked for.
  ROAD_CHECK(EnterBuy(kdp, {.quantity = std::to_string(lot), .rate = Rupees(rate)}) && WaitForAnswer(kdp), run,
             "the buy got no answer: " + kdp.Error() + Status(kdp));
  ROAD_CHECK(kdp.Key(main, platform::VK_F4) && kdp.WaitWindow({kPending}, e2e::RoadWait()), run, kdp.Error());
  std::string seen;
  // Waits for an exact number of rows; `seen` keeps the list as last read, for the message of a
  // failed check.
  auto pendingRows = [&](size_t count) {
    return WaitForRows(kdp, {kPending, kPendingList},
                       [&](const std::vector<testdriver::Row>& rows) { return rows.size() == count; }, seen);
  };
  ROAD_CHECK(pendingRows(1), run, "the buy is not pending:\n" + seen);
  // Row 0 is the one pending order. The quantity goes from one lot to two, and the rate one tick
  // lower, to four ticks under the reference price.
  ROAD_CHECK(ChangePendingOrder(kdp, 0, std::to_string(lot), std::to_string(2 * lot), Rupees(rate - pick->reference.tick)),
             run, kdp.Error());
  // The journal shows that the request reached the exchange; the row tested next shows that the
  // answer came back. Testing the row alone would not tell these two apart.
  ROAD_CHECK(WaitForJournalWord(Journal(run), "modify").has_value(), run,
             "no modification reached the exchange:\n" + e2e::ReadText(Journal(run)));
  ROAD_CHECK(WaitForRows(kdp, {kPending, kPendingList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           // The number of cells is tested before the second one is read, as a row
                           // may be seen before it is filled.
                           return rows.size() == 1 && rows[0].cells.size() > 1 && rows[0].cells[1] == std::to_string(2 * lot);
                         },
                         seen),
             run, "the row does not show the change:\n" + seen);
  ROAD_CHECK(DeletePendingOrder(kdp, 0), run, kdp.Error());
  ROAD_CHECK(WaitForJournalWord(Journal(run), "cancel").has_value(), run,
             "no cancellation reached the exchange:\n" + e2e::ReadText(Journal(run)));
  ROAD_CHECK(pendingRows(0), run, "the cancelled order is still listed:\n" + seen);

  // One trade rectified in "Saudas" (client "CL03"), the other by a batch
  // upload (client "CL02").
  constexpr const char* kSaudas = "Saudas";
  constexpr int kTradesList = 2998, kNewClient = 1750, kRectify = 1749;
  // Positions in a row of "Saudas". The batch file is built from these cells, so a change in the
  // window's columns has to be followed here.
  constexpr int kClientCell = 4, kOrderIdCell = 6, kTradeNumberCell = 7, kClientTypeCell = 8;
  ROAD_CHECK(kdp.Command(main, 1418) && kdp.WaitWindow({kSaudas}, e2e::RoadWait()), run, kdp.Error());
  // The client column is sorted before it is compared, so `wanted` has to be given in ascending
  // order whatever the order in the window. A row with fewer than 10 cells counts as an empty
  // client and keeps the wait going. `rowsSeen` gets the rows in the window's own order, unsorted.
  auto clients = [&](const std::vector<std::string>& wanted, std::vector<testdriver::Row>* rowsSeen) {
    return WaitForRows(kdp, {kSaudas, kTradesList},
                       [&](const std::vector<testdriver::Row>& rows) {
                         std::vector<std::string> have;
                         for (const auto& r : rows) have.push_back(r.cells.size() >= 10 ? r.cells[kClientCell] : "");
                         std::sort(have.begin(), have.end());
                         if (rowsSeen) *rowsSeen = rows;
                         return have == wanted;
                       },
                       seen);
  };
  std::vector<testdriver::Row> trades;
  ROAD_CHECK(clients({kClientId, kClientId}, &trades), run, "the two trades are not listed:\n" + seen);
  // No layout of the window shows its rectification group: its new client id
  // is set and its "&Rectify" sent as commands, as a batch upload is.
  constexpr int kDeselectAll = 1755;
  const std::string newClient = "CL03";
  platform::LResult taken = 0;
  // Everything is deselected first, so that the rectification applies to row 0 alone. The field
  // becomes enabled through the selection, and this is waited for before its window is looked up.
  ROAD_CHECK(kdp.Command({kSaudas}, kDeselectAll) && kdp.SelectRow({kSaudas, kTradesList}, 0) &&
                 e2e::WaitUntil([&] { return kdp.Enabled({kSaudas, kNewClient}).value_or(false); }, e2e::RoadWait()),
             run, "the new client id field is not enabled: " + kdp.Error());
  const std::optional<testdriver::Window> field = kdp.Find({kSaudas, kNewClient});
  // `field` is tested before its handle is used. The text is sent with a limit of 10 seconds, and
  // the command follows only if the field took it; otherwise the trade could be rectified with no
  // new client.
  ROAD_CHECK(field && platform::SendMessageTimeout(field->hwnd, platform::WM_SETTEXT, 0,
                                                   reinterpret_cast<platform::LParam>(newClient.c_str()), 0, 10'000,
                                                   &taken) &&
                 kdp.Command({kSaudas}, kRectify),
             run, "the rectification was not sent: " + kdp.Error());
  // The rows are read again into `trades`, because the choice of the remaining trade below needs
  // the list as it is after the change.
  ROAD_CHECK(clients({kClientId, "CL03"}, &trades), run, "the rectified trade's client did not change:\n" + seen);
  // The trade that still has the old client, whichever row it is now in. This is a reference into
  // `trades`, which must not be filled again while `other` is in use.
  const testdriver::Row& other = trades[trades[0].cells[kClientCell] == kClientId ? 0 : 1];
  {
    // Keeps the leading digits of a cell and drops what follows them. With digits alone the search
    // finds nothing and the whole text is kept.
    auto digits = [](const std::string& text) { return text.substr(0, text.find_first_not_of("0123456789")); };
    // One header line and one trade. The rate is written in hundredths, 1234.50 as 123450, and the
    // last field, the new client type, is left empty. The stream is a temporary, so the file is
    // closed at the end of this statement and complete before it is submitted.
    std::ofstream(rectify) << "TraderId,B/S,Qty,ScripCode,Rate,TransactionId,Trade Id,ClientId,ClientType,"
                              "NewClientId,NewClientType\n"
                           << "101,B," << lot << "," << pick->equity.code << ",123450," << digits(other.cells[kOrderIdCell])
                           << "," << other.cells[kTradeNumberCell] << "," << other.cells[kClientCell] << ","
                           << other.cells[kClientTypeCell] << ",CL02,\n";
  }
  ROAD_CHECK(SubmitRectificationFile(kdp, rectify, 1, "Selected : 1 Submitted : 1", why), run, why);
  // With nullptr the rows in `trades` stay as they were; the wait needs no more than the two
  // clients.
  ROAD_CHECK(clients({"CL02", "CL03"}, nullptr), run, "the batch's trade did not change:\n" + seen);

  const fs::path install = run.Staged().folder, exportFolder = install / "Export";
  // Fetched while kdp is still logged on, so it has to come before the stop that follows.
  ROAD_CHECK(DownloadEarlierFile(kdp, kDownloadOrderLogRadio, "Order Log", exportFolder, &why), run, why);
  run.Stop();

  // The exit's files.
  constexpr size_t kHeader = 24;
  // More than the header's 24 bytes means that at least something was recorded; a file with a
  // header alone is passed over.
  const fs::path orderFile = Newest(exportFolder / "Order", "Or", [](const std::string& b) { return b.size() > kHeader; });
  const fs::path consolidated = Newest(exportFolder, "Bo", [](const std::string& b) { return b.size() > kHeader; });
  // The content after the header has to be a whole number of 156-byte records, so the division
  // further down leaves no rest.
  const fs::path rectLog = Newest(exportFolder, "TrdRect", [](const std::string& b) { return b.size() > kHeader && (b.size() - kHeader) % 156 == 0; });
  // Exactly two records of 144 bytes after the header, 312 bytes in all, and trader 101 at offset
  // 6. The size is tested first, so the number is not read from a file too short to hold it.
  const fs::path dayTrades = Newest(exportFolder / "Trade" / "Normal", "Tr",
                                    [](const std::string& b) { return b.size() == kHeader + 2 * 144 && I32(b, 6) == 101; });
  ROAD_CHECK(!orderFile.empty() && !consolidated.empty() && !rectLog.empty() &&
                 !dayTrades.empty(),
             run, "an exit file is missing: \"" + orderFile.string() + "\" \"" + consolidated.string() + "\" \"" +
                      rectLog.string() + "\" \"" + dayTrades.string() + "\"");
  const std::string orderBytes = e2e::ReadText(orderFile);
  // Expected row counts for the reports and conversions below, taken from the file itself because
  // the grabbed odd lots add events of their own.
  size_t orderEvents = 0, rectifications = 0;
  std::set<int16_t> events;
  // Records are 136 bytes long and byte 128 tells an order event, "N", from a rectification, "Y".
  // The second record starts at 24 + 136 = 160, so its mark is at 288. The loop's condition leaves
  // out an incomplete record at the end.
  for (size_t at = kHeader; at + 136 <= orderBytes.size(); at += 136) {
    orderEvents += orderBytes[at + 128] == 'N';
    rectifications += orderBytes[at + 128] == 'Y';
    // The event code is the low 16 bits of the number at offset 44; the rest of the four bytes
    // read is masked off. Rectifications are kept out of the set, so they cannot stand in for a
    // missing add, modify or cancel.
    if (orderBytes[at + 128] == 'N') events.insert(int16_t(I32(orderBytes, at + 44) & 0xffff));  // the event code
  }
  // The add, the modify, the cancel (events 1, 2, 3) and the grab's odd
  // lots; the Saudas rectification.
  ROAD_CHECK(events.count(1) && events.count(2) && events.count(3) && rectifications == 1, run,
             "the order file holds " + std::to_string(orderEvents) + " order events and " +
                 std::to_string(rectifications) + " rectifications");
  const size_t consolidatedRecords = (e2e::ReadText(consolidated).size() - kHeader) / 142;
  // The batch's answer; the window's own rectification goes to the order file.
  const size_t rectRecords = (e2e::ReadText(rectLog).size() - kHeader) / 156;
  ROAD_CHECK(rectRecords == 1, run, "the rectification log holds " + std::to_string(rectRecords) + " answers");
  // Records of 142 bytes: twelve of them after the header make 1728 bytes.
  ROAD_CHECK(consolidatedRecords == 12, run, "the consolidated file holds " + std::to_string(consolidatedRecords));

  fs::path boxes;
  std::ostringstream script;
  // Each answer serves one dialog, so their order is that of the three prints below: the order
  // file for the orders, the same file for the rectification, then the consolidated file. A print
  // added or moved has to be matched here.
  for (const fs::path& p : {orderFile, orderFile, consolidated})
    script << "open \"LOAD ORDERLOG FILE*\" -> " << Quoted(p) << " once\n";
  // The same rule for the conversions: five answers, in the order of the `conversions` table.
  for (const fs::path& p : {orderFile, orderFile, consolidated, rectLog, dayTrades})
    script << "open \"LOAD FILE \" -> " << Quoted(p) << " once\n";
  // These carry no "once" and can answer the information, completion and confirmation boxes of
  // several jobs.
  script << "\"FILE INFORMATION\" \"File Name : *\" -> OK\n"
         << "\"Message!\" \"Printing Complete\" -> OK\n"
         << "\"DO YOU WISH TO CONTINUE\" \"File Name : *\" -> YES\n"
         << "\"*\" \"*Is it Correct?*\" -> YES\n";
  Dorvik dorvik = StartRoadDorvik(install, run.Folder(), script.str(), &boxes);
  ROAD_CHECK(dorvik.process.Valid(), run, dorvik.error);
  testdriver::Driver driver(dorvik.process.Id(), RoadDorvikInspect(run.Folder()).string());
  const auto wait = e2e::RoadWait();
  // Command 4049 opens the order log dialog; the same command is sent again after the last print
  // to close it.
  ROAD_CHECK(driver.WaitWindow({kMain}, wait) && driver.Command({kMain}, 4049), run, driver.Error());
  const std::string orders = PrintOrderLog(driver, boxes, kOrderLogReportOrders, "orders.txt", orderFile.parent_path(), &why);
  // One printed row for each order event in the file, with at least one row ending in "U" and one
  // in "D". Equal counts catch both a lost event and one printed twice.
  ROAD_CHECK(!orders.empty() && PrintedLines(orders) == orderEvents &&
                 orders.find("LIST OF ORDERS ENTERED ON:") != std::string::npos && Count(orders, "|U|\n") >= 1 &&
                 Count(orders, "|D|\n") >= 1,
             run, why + "\nthe order events are not printed once each:\n" + orders);
  const std::string rectified =
      PrintOrderLog(driver, boxes, kOrderLogReportClientRectification, "rect.txt", orderFile.parent_path(), &why);
  // The window's rectification is the one expected here, with its new client "CL03"; the batch's
  // "CL02" is answered in the rectification log instead.
  ROAD_CHECK(!rectified.empty() && PrintedLines(rectified) == rectifications &&
                 rectified.find("LIST OF CLIENT RECTIFICATION RECORDS AS ON: ") != std::string::npos &&
                 rectified.find("CL03|") != std::string::npos,
             run, why + "\nthe rectification is not printed once:\n" + rectified);
  const std::string consolidatedReport = PrintOrderLog(driver, boxes, 0, "bo.txt", exportFolder, &why);
  // These rows begin with the trader, not with the side, so PrintedLines does not fit and the rows
  // are counted by "|101| " at the start of a line.
  ROAD_CHECK(!consolidatedReport.empty() && Count(consolidatedReport, "\n|101| ") == consolidatedRecords &&
                 consolidatedReport.find("LIST OF CONSOLIDATED ORDER RECORDS AS ON: ") != std::string::npos,
             run, why + "\nthe consolidated orders are not printed once each:\n" + consolidatedReport);
  // The dialog has to be gone before the conversion window is opened by F9.
  ROAD_CHECK(driver.Command({kMain}, 4049) && e2e::WaitUntil([&] { return !driver.Find({"Order Log Printing"}); }, wait),
             run, "4049 did not close the order log dialog");

  ROAD_CHECK(driver.Key({kMain}, platform::VK_F9) && driver.WaitWindow({"CONVERT"}, wait), run, driver.Error());
  // One row for each conversion: the input, the number of lines it must give, the prefix of the
  // output's name and the kind of record to take. The order file stands here twice because its
  // order events and its rectifications are converted separately; 0 is given for the files without
  // such a choice.
  const struct {
    fs::path input;
    size_t records;
    const char* prefix;
    int format;
  } conversions[] = {{orderFile, orderEvents, "OG", kConvertOrders},
                     {orderFile, rectifications, "OG", kConvertClientRectification},
                     {consolidated, consolidatedRecords, "COL", 0},
                     {rectLog, rectRecords, "TG", 0},
                     {dayTrades, 2, "Tr", 0}};
  // ConvertFile's empty result is the failure, and `why` then holds the reason. The loop stops at
  // the first one, so the script's answers stay in step with the table.
  for (const auto& c : conversions)
    ROAD_CHECK(!ConvertFile(driver, boxes, c.input, c.records, c.prefix, &why, c.format).empty(), run,
               "the conversion of " + c.input.filename().string() + ": " + why);
  ROAD_CHECK(driver.Close({kMain}) && dorvik.process.Wait(std::chrono::duration_cast<platform::Duration>(wait)), run,
             "dorvik32 did not end with its main window");
  return 0;
}

// The administrator resets a password in kdp, kdp is stopped, and dorvik32 prints the action log
// left behind. The road has two opposite results to prove: the reset must appear in the print, and
// the password itself must not appear in any of the texts gathered at the end.
KDP_CHILD_ROLE(LogReportsAdminRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  // Held in one place because the same text is typed in the reset and searched for at the end; two
  // differing copies would make that search pass without meaning.
  constexpr const char* kNewPassword = "Kdp@2099";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  testdriver::Driver kdp(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string why;
  ROAD_CHECK(e2e::OpenTraderLimitDetails(kdp, why), run, why);
  // The download has to be finished before the reset, which works on trader 101 in this window.
  ROAD_CHECK(kdp.WaitText({"Trader Limit Details", 392}, "2 records downloaded successfully", e2e::RoadWait()),
             run, kdp.Error() + "\n" + run.Boxes());
  ROAD_CHECK(e2e::ResetTraderPassword(kdp, "101", kNewPassword, why), run, why + "\n" + run.KdpLog());
  run.Stop();
  const fs::path install = run.Staged().folder, admin = install / "LogFiles" / "Admin";
  // The folder may hold other files that start with "Ad", so the extension decides; if several
  // fit, the last one listed is taken.
  fs::path adl;
  for (const fs::path& p : FilesStarting(admin, "Ad"))
    if (p.extension() == ".adl") adl = p;
  ROAD_CHECK(!adl.empty(), run, "no .adl in " + admin.string());

  fs::path boxes;
  Dorvik dorvik = StartRoadDorvik(install, run.Folder(),
                                  "open \"LOAD ADMIN LOG FILE\" -> " + Quoted(adl) + "\n"
                                  "\"DO YOU WISH TO CONTINUE\" \"File Name : *\" -> YES\n",
                                  &boxes);
  ROAD_CHECK(dorvik.process.Valid(), run, dorvik.error);
  testdriver::Driver driver(dorvik.process.Id(), RoadDorvikInspect(run.Folder()).string());
  const auto wait = e2e::RoadWait();
  // Filled by ParseKey, which splits the name into the key and its modifiers; Key is given both.
  uint32_t ctrlF1 = 0, modifiers = 0;
  ROAD_CHECK(testdriver::ParseKey("Ctrl+F1", &ctrlF1, &modifiers), run, "no Ctrl+F1");
  const char* adminLog = "Admin Log Printing";
  // Loading the file changes the window's caption to this one. Waiting for it shows that the load
  // succeeded, and the controls are addressed under the new caption from then on.
  const std::string loaded = "Printing Admin Log - " + adl.filename().string();
  ROAD_CHECK(driver.WaitWindow({kMain}, wait) && driver.Key({kMain}, ctrlF1, modifiers) &&
                 driver.WaitWindow({adminLog}, wait) && driver.Press({adminLog, 1234}) &&
                 driver.WaitWindow({loaded}, wait),
             run, "the action log did not load: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  // The name field is waited for after 1237 is pressed, and 1240 then starts the print. One
  // "Success" box is enough as proof, without a count taken before, because this dorvik32 prints
  // once.
  ROAD_CHECK(driver.Press({loaded, 1237}) &&
                 e2e::WaitUntil([&] { return driver.Visible({loaded, 1246}).value_or(false); }, wait) &&
                 driver.SetText({loaded, 1246}, "adminlog.txt") && driver.Press({loaded, 1240}) &&
                 e2e::WaitUntil([&] { return e2e::ReadText(boxes).find("caption=\"Success\"") != std::string::npos; },
                                wait),
             run, "the action log did not print: " + driver.Error() + "\n" + e2e::ReadText(boxes));
  // Typed in lower case but read back in upper case, from the folder of the action log.
  const std::string printed = e2e::ReadText(admin / "ADMINLOG.TXT");
  // The titles are compared letter by letter with the print, so "Genaral" has to stay spelled as
  // it is here.
  for (const char* title : {"Trader Limits Log", "Net Scripwise Limits Log", "Gross Groupwise Limits Log",
                            "Genaral Activities Log"})
    ROAD_CHECK(printed.find(title) != std::string::npos, run, std::string("no section \"") + title + "\":\n" + printed);
  ROAD_CHECK(printed.find("RESET PASSWORD") != std::string::npos, run, "no \"RESET PASSWORD\" row:\n" + printed);
  // The print, the box log, dorvik32's own log, the action log and kdp's log are joined, so that
  // one search covers them. An output added to this road belongs in this list too.
  const std::string everything = printed + e2e::ReadText(boxes) + e2e::ReadText(install / "LogFiles" / "dorvik32.log") +
                                 e2e::ReadText(adl) + run.KdpLog();
  ROAD_CHECK(everything.find(kNewPassword) == std::string::npos, run, "the new password was written down");
  ROAD_CHECK(driver.Close({kMain}) && dorvik.process.Wait(std::chrono::duration_cast<platform::Duration>(wait)), run,
             "dorvik32 did not end with its main window");
  return 0;
}

// The text given to RunRoad has to be the name of the KDP_CHILD_ROLE above; it selects the code
// that the child runs. The result is 0 when no check of the road failed.
TEST(LogReportsRoad, EveryMuntoFileTypeThroughTheRealDorvik32) {
  EXPECT_EQ(e2e::RunRoad("LogReportsRoad", orderroad::RoadLimit()), 0);
}

// A road of its own, with its own time limit, so a failure in the trader's day does not hide the
// results of the MUNTO files.
TEST(LogReportsRoad, TheTradersDayPrintsAndConvertsThroughTheRealDorvik32) {
  EXPECT_EQ(e2e::RunRoad("LogReportsTraderRoad", orderroad::RoadLimit()), 0);
}

// Kept apart from the trader's road because kdp is logged on here as user 200 from the start.
TEST(LogReportsRoad, TheAdministratorsPasswordResetPrintsWithoutThePassword) {
  EXPECT_EQ(e2e::RunRoad("LogReportsAdminRoad", orderroad::RoadLimit()), 0);
}

}  // namespace
}  // namespace log_reports_road
