// The report printer's text reports with every real program: the sample
// trader saves the market watch as "TOUCH.SAV" (system command 143);
// administrator 200 exports the trader limits of the exchange's traders
// ("TRD") and saves a loaded scrip-wise list of "Batch Load SW Limits" as
// ".TSL". Then the real dorvik32, driven through the window driver: F4
// prints the saved touchlines by "Scrip ID" (one row per saved scrip, in
// byte order of the ids) and the watch road's golden save; F5 prints the
// TRD (one row per trader, 20 a page) and the .TSL; F6 and F7 a generated
// 6A7A list and break-up file; F3 the generated money statement (its offer
// status part, "NET TO PAY" equal to the debits plus commission less the
// credits), the delivery statement by "Opp Member ID", the offer status, the
// BDA details and the rejected entitlements; "Delivery Statement Printing"
// (40033) the generated delivery file as one print job.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/row_format.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/dorvik_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/generators/dormant_files.h"
#include "testing/generators/master_generator.h"
#include "testing/generators/report_files.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace text_reports_road {
namespace {

namespace fs = std::filesystem;
using namespace dorvikroad;

// Caption that addresses the report printer's main window. The function keys, the menu command
// 40033 and the final close all go to it, so one changed character makes the first wait in the
// child role time out.
constexpr const char* kMain = "DORVIK32  REPORT PRINTER, VERSION 8.00";
// The first command goes to the frame, found by its class NARVWndClass; the second goes to the
// market watch window that the first one opens, found by its caption.
constexpr int kMarketWatchCommand = 1405, kSaveCommand = 143;
constexpr const char* kDetails = "Trader Limit Details";
constexpr int kDetailsReply = 392, kExport = 9256, kBatchLoad = 2512;
constexpr const char* kBatch = "Batch Load SW Limits";
constexpr int kBatchLoadFile = 1005, kBatchCount = 2522, kBatchSave = 501;
constexpr const char* kLoadFileBox = "LOAD FILE";
constexpr int kLoadFileErrors = 442, kOk = 1;
// With the two traders the exchange already lists this makes 24, enough to spill over one page of
// 20 but not over two: the TRD report must have 20 rows, then 4, and no "Page: 3".
constexpr int kAddedTraders = 22;

// Splits at line feeds and drops one trailing carriage return, so CRLF and LF files give the same
// lines. Empty lines are kept, but a final line feed adds none: "a\r\n\r\nb\n" gives "a", "" and
// "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The trader saves the market watch: the saved file, or "" with `why`.
fs::path SaveTouchlines(e2e::RoadRun& run, std::string* why) {
  testdriver::Driver driver(run.KdpPid());
  // The failure returns use the comma operator: the reason goes into `why` first, then the empty
  // path is what the caller gets.
  if (!driver.Command(testdriver::Target("", "NARVWndClass", 0), kMarketWatchCommand))
    return *why = driver.Error(), fs::path();
  // The caption carries the number of rows, so it must be worked out beforehand. The watch shows
  // at most ten: 25 staged equities wait for "(Count :10)", four for "(Count :4)".
  const size_t rows = std::min<size_t>(run.StagedEquities(), 10);
  const std::string caption = "Advance Touchline -- MW # 1 (Count :" + std::to_string(rows) + ")";
  // The save command is addressed by this caption, so the window has to exist and be visible
  // before the command is sent.
  if (!run.WaitForScreen([&](const auto& s) {
        const platform::InspectRecord* w = e2e::TopWindow(s, caption);
        return w && w->Field("visible") == "1";
      }))
    return *why = "no market watch " + caption, fs::path();
  if (!driver.Command(testdriver::Target(caption), kSaveCommand)) return *why = driver.Error(), fs::path();
  // The box reporting the saved file is the sign that the save is done; returning right after the
  // command could hand out a path that is not written yet.
  if (!e2e::WaitUntil([&] { return run.Boxes().find("Touchline data saved in file : ") != std::string::npos; },
                      e2e::RoadWait()))
    return *why = "no saved-file box", fs::path();
  // The path is put together, not looked up. The name comes from the box script of the run, which
  // answers every save box with "TOUCH", so the two must change together.
  return run.Staged().folder / "PROFILE" / "TOUCH.SAV";
}

// The administrator's TRD export and the .TSL save of a loaded batch (the
// box script names both files); false with `why`.
bool SaveLimits(e2e::RoadRun& run, const std::string& control, std::string* why) {
  std::string error;
  // The call to AskControl is sequenced before the argument of value_or, so `error` is already
  // filled in when the fallback text is built. A missing reply thus becomes "error ..." and fails
  // the test for "ok" below.
  const std::string added =
      testexchange::AskControl(control, "zub traders " + std::to_string(kAddedTraders), platform::seconds(10), &error)
          .value_or("error " + error);
  if (added.find("ok") == std::string::npos) return *why = "zub traders: " + added, false;
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  if (!e2e::OpenTraderLimitDetails(driver, *why)) return false;
  // The traders are added before the dialog is opened, so the download has to report them as well:
  // 22 + 2 gives "24 records downloaded successfully".
  const std::string downloaded = std::to_string(kAddedTraders + 2) + " records downloaded successfully";
  if (!driver.WaitText({kDetails, kDetailsReply}, downloaded, e2e::RoadWait()) || !driver.Press({kDetails, kExport}))
    return *why = driver.Error() + "\n" + run.Boxes(), false;
  // One chain in which each step runs only if the one before it succeeded. The load must report
  // "0" errors and the batch must count "3", the number of rows the child role writes to
  // input.TSL. Save is pressed only once it is enabled.
  if (!driver.Press({kDetails, kBatchLoad}) || !driver.WaitWindow({kBatch, kBatchLoadFile}, e2e::RoadWait()) ||
      !driver.Press({kBatch, kBatchLoadFile}) || !driver.WaitWindow({kLoadFileBox, kLoadFileErrors}, e2e::RoadWait()) ||
      !driver.WaitText({kLoadFileBox, kLoadFileErrors}, "0", e2e::RoadWait()) || !driver.Press({kLoadFileBox, kOk}) ||
      !driver.WaitText({kBatch, kBatchCount}, "3", e2e::RoadWait()) ||
      !e2e::WaitUntil([&] { return driver.Enabled({kBatch, kBatchSave}).value_or(false); }, e2e::RoadWait()) ||
      !driver.Press({kBatch, kBatchSave}))
    return *why = "the batch: " + driver.Error() + "\n" + run.Boxes(), false;
  // True means that the presses went through, not that the files are complete; the caller polls
  // the folder for both of them.
  return true;
}

// One print of a '|'-text dialog: Load File (the script answers its box),
// the dialog's `extra` presses, "File" `outName`, Print, until one more
// box of `complete`. The output beside the input, or "" with `why`.
struct TextDialog {
  // The dialog's caption changes when a file is loaded: `idle` finds it before, and `loadedPrefix`
  // plus the file name afterwards, as in "TLINES PRINTING - TOUCH.SAV".
  std::string idle, loadedPrefix;
  // Control ids, filled in by position in the braced lists below, so their order matters: for the
  // touchlines dialog 1204 loads, 1065 chooses the file output, 1063 takes the name and 1071
  // prints.
  int load, toFile, outName, print;
};
// Works through the dialog by its captions and takes the completion box as the sign that the
// output can be read. Two calls in a row on one dialog need no key between them, but the second
// waits until the idle caption is showing again.
std::string PrintText(testdriver::Driver& driver, const fs::path& boxes, const TextDialog& d, const fs::path& input,
                      const std::vector<int>& extra, const std::string& outName, const std::string& complete,
                      std::string* why) {
  const auto wait = e2e::RoadWait();
  // The box log keeps the boxes of earlier prints, so the completion boxes already there are
  // counted first. For a second print with the same text `before` is 1, and only a second box ends
  // the wait.
  const size_t before = Count(e2e::ReadText(boxes), "text=\"" + complete + "\"");
  const std::string loaded = d.loadedPrefix + input.filename().string();
  if (!driver.WaitWindow({d.idle}, wait) || !driver.Press({d.idle, d.load}) || !driver.WaitWindow({loaded}, wait))
    return *why = "Load File: " + driver.Error() + "\n" + e2e::ReadText(boxes), "";
  // Pressed in the order given, each once it is visible, so {1161, 1171} does not touch 1171 until
  // 1161 has been pressed.
  for (int id : extra)
    if (!e2e::WaitUntil([&] { return driver.Visible({loaded, id}).value_or(false); }, wait) ||
        !driver.Press({loaded, id}))
      return *why = driver.Error(), "";
  // The name field is waited for after the file choice is pressed, since text can only be set once
  // the field is there to take it.
  if (!driver.Press({loaded, d.toFile}) ||
      !e2e::WaitUntil([&] { return driver.Visible({loaded, d.outName}).value_or(false); }, wait) ||
      !driver.SetText({loaded, d.outName}, outName) || !driver.Press({loaded, d.print}))
    return *why = driver.Error(), "";
  if (!e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"" + complete + "\"") > before; }, wait))
    return *why = "no \"" + complete + "\":\n" + e2e::ReadText(boxes), "";
  // The output is looked up under its upper-case name, which matters where file names are
  // case-sensitive: "tl.txt" is read back as "TL.TXT". The cast keeps toupper from being given a
  // negative value.
  std::string upper = outName;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return e2e::ReadText(input.parent_path() / upper);
}

// The scrip ids of a saved touchline file, in byte order.
std::vector<std::string> SortedSavedIds(const std::string& saved) {
  std::vector<std::string> ids;
  const std::vector<std::string> lines = Lines(saved);
  // Starts at 1 to pass over the heading line; a file with only a heading, or an empty one, gives
  // no ids. An id is the first field, cut to the 11 characters the report's column holds, and a
  // line with no '|' also gives its first 11.
  for (size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) ids.push_back(lines[i].substr(0, std::min(lines[i].find('|'), size_t{11})));
  // std::string compares characters as unsigned bytes, which is the order the report is expected
  // to print in. Repeated ids stay in the list, since each saved row should be printed.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The ids of the report's rows, in print order.
std::vector<std::string> PrintedIds(const std::string& report, const std::vector<std::string>& known) {
  std::vector<std::string> ids;
  for (const std::string& line : Lines(report)) {
    // A row of scrips has its first bar at 0 and the next at 12, around a cell of 11 characters:
    // "|USDINR26MAR|" fits exactly. Page titles and rules without that shape are skipped.
    if (line.size() < 13 || line[0] != '|' || line[12] != '|') continue;
    std::string cell = line.substr(1, 11);
    // Takes off the blanks in front of a right-aligned id. A cell of blanks only is left whole,
    // because find_first_not_of then returns npos, which substr would reject.
    cell = cell.substr(cell.find_first_not_of(' ') == std::string::npos ? 0 : cell.find_first_not_of(' '));
    // Column headings can have the shape of a row too; they drop out here because they are not
    // among the known ids.
    for (const std::string& k : known) {
      // A saved id may be padded at the end while the printed one is padded in front, so it is
      // compared both as saved and trimmed. The saved spelling is what gets returned, which lets
      // the caller compare the two lists directly.
      std::string trimmed = k;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      if (cell == k || cell == trimmed) {
        ids.push_back(k);
        // One printed row gives one entry, even when the same id stands twice in `known`.
        break;
      }
    }
  }
  return ids;
}


// Counts the entries directly in the folder. A folder that does not exist yet sets `ec` and counts
// as 0, so the number can be taken before the first job is printed.
int Jobs(const fs::path& folder) {
  std::error_code ec;
  int n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
  return n;
}

// The body of the child process that the test at the end starts by this same name; 0 is the result
// that test expects. The stages build on each other: the trader's save, the administrator's
// exports, the generated files, then the report printer reading all of them.
KDP_CHILD_ROLE(TextReportsRoad) {
  // Set before any program is started. The day agrees with the heading of input.TSL and with the
  // header date of the generated files, and the break-up report is checked for "14/03/2026".
  setenv("KDP_TODAY", "2026-03-14", 1);
  setenv("KDP_NOW", "10:30:30", 1);
  // KDP_NAMESPACE and E2E_FOLDER must both be set, because a std::string may not be built from the
  // null that getenv returns for a missing variable.
  const std::string ns = std::getenv("KDP_NAMESPACE");
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), ns);
  e2e::RoadOptions options;
  options.boxScript = "save \"*\" -> \"TOUCH\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  std::string why;
  const fs::path saved = SaveTouchlines(run, &why);
  ROAD_CHECK(!saved.empty(), run, why);
  const fs::path install = run.Staged().folder;
  // Stopped before the administrator's run starts in the same namespace. The object itself has to
  // live on to the end, since the saved touchlines and all later folders lie under it.
  run.Stop();

  // The administrator's limits files.
  const fs::path adminFolder = run.Folder() / "admin";
  fs::create_directories(adminFolder);
  const fs::path inputTsl = adminFolder / "input.TSL";
  // Given without an extension on purpose: the script answers both save boxes with this one name,
  // and the two exports are told apart by the extension they receive.
  const fs::path limits = adminFolder / "limits";
  fs::path trd, tsl;
  {
    e2e::RoadRun admin(adminFolder, ns);
    // The exchange is started with this name and SaveLimits asks for more traders through it, so
    // both have to be given the same string.
    const std::string control = "@tr-" + ns;
    e2e::RoadOptions adminOptions;
    adminOptions.olderHost = true;
    adminOptions.traderId = "200";
    adminOptions.exchangeArguments = {"--control", control};
    adminOptions.boxScript = "open \"LOAD FILE\" -> \"" + inputTsl.string() + "\"\nsave \"*\" -> \"" + limits.string() + "\"\n";
    ROAD_CHECK(admin.Start(adminOptions), admin, admin.Error());
    ROAD_CHECK(admin.WaitForLog("session ready (user category 0)"), admin, "the administrator's session did not become ready");
    {
      // Written only now because the scrip codes come from the files staged by Start; the box
      // script needed no more than the path. The inner block closes the stream, so the file is
      // complete before SaveLimits loads it.
      std::ofstream out(inputTsl);
      out << "Scripwise Limits|1001|14-03-26|\nFlag|TraderId|ScripCode|BuyLim|SellLim|\n";
      // Three rows for trader 101, with a buy limit of 100 and a sell limit of -1. These values
      // return in the batch count "3", in the wait for the .TSL and in the check of its printed
      // report.
      for (int32_t code : e2e::StagedScripCodes(admin, 3)) out << "A|101|" << code << "|100|-1|\n";
    }
    ROAD_CHECK(SaveLimits(admin, control, &why), admin, why);
    // Runs again at each poll, so the paths are cleared first and hold only what the latest
    // listing showed. Extensions are compared in upper case, and the count of three rows keeps a
    // half-written .TSL from being accepted.
    auto find = [&] {
      trd.clear(), tsl.clear();
      for (const fs::path& p : FilesStarting(adminFolder, "limits.")) {
        std::string ext = p.extension().string();
        for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".TRD") trd = p;
        if (ext == ".TSL") tsl = p;
      }
      return !trd.empty() && !tsl.empty() && Count(e2e::ReadText(tsl), "A|101|") == 3;
    };
    std::string listing;
    ROAD_CHECK(e2e::WaitUntil(find, e2e::RoadWait()), admin, [&] {
      for (const auto& e : fs::directory_iterator(adminFolder)) listing += e.path().filename().string() + "\n";
      return "the administrator's files are not both there:\n" + listing;
    }());
    admin.Stop();
    // The administrator's run takes its folder with it: the files are kept beside.
    const fs::path kept = run.Folder() / "limits";
    fs::create_directories(kept);
    // The loop goes over pointers so that `trd` and `tsl` themselves are changed to name the
    // copies; the originals are gone once this block ends.
    for (fs::path* p : {&trd, &tsl}) {
      fs::copy_file(*p, kept / p->filename(), fs::copy_options::overwrite_existing);
      *p = kept / p->filename();
    }
  }
  ROAD_CHECK(!trd.empty() && !tsl.empty(), run, "no .trd or .TSL in " + adminFolder.string());

  // The dormant windows' files.
  const fs::path generated = run.Folder() / "generated";
  fs::create_directories(generated);
  // Writes one generated file under the name the generator chose and returns its path. The name
  // matters later, as it shows up in the caption of the loaded dialog.
  auto generate = [&](const std::string& what, int records) {
    testexchange::ReportFilePlan plan;
    plan.what = what;
    plan.records = records;
    plan.header.day = 14, plan.header.month = 3, plan.header.year = 2026;
    const testexchange::GeneratedReportFile f = testexchange::GenerateReportFile(plan);
    testexchange::WriteReportFile(generated / f.name, f.bytes);
    return generated / f.name;
  };
  // Several record counts are tied to the checks below: 4 break-up records must give four "|OWN|"
  // cells, and 41 close-out records are one more than a page of 40.
  const fs::path upd = generate("six-a-seven-a-upd", 5), breakup = generate("breakup", 4),
                 dely = generate("auction-delivery", 16), mony = generate("auction-money", 16),
                 offs = generate("auction-offers", 4), clbd = generate("auction-closeout", 41),
                 entl = generate("auction-entitlements", 6);
  const fs::path golden = generated / "golden.SAV";
  // Copied because the printer's output is read from beside its input; this way the report lands
  // in the run's folder and not in the source tree.
  fs::copy_file(fs::path(KDP_SOURCE_DIR) / "testing/e2e/tests/watch_query_road.SAV", golden);

  fs::path boxes;
  // Several files answer a box with the same caption, and each "once" line serves one load. Their
  // order must therefore be the order of the PrintText calls below: for the auction dialog the
  // money, delivery, offers, close-out and entitlement files.
  const std::string script = "open \"LOAD TOUCHLINE FILE\" -> " + Quoted(saved) + " once\n" +
                             "open \"LOAD TOUCHLINE FILE\" -> " + Quoted(golden) + "\n" +
                             "open \"LOAD TRADER LIMITS FILE\" -> " + Quoted(trd) + " once\n" +
                             "open \"LOAD TRADER LIMITS FILE\" -> " + Quoted(tsl) + "\n" +
                             "open \"LOAD 6A7A REPORT \" -> " + Quoted(upd) + "\n" +
                             "open \"LOAD BREAKUP DATA FILE \" -> " + Quoted(breakup) + "\n" +
                             "open \"LOAD DELIVERY STATEMENT\" -> " + Quoted(dely) + "\n" +
                             "open \"LOAD AUCTION FILE\" -> " + Quoted(mony) + " once\n" +
                             "open \"LOAD AUCTION FILE\" -> " + Quoted(dely) + " once\n" +
                             "open \"LOAD AUCTION FILE\" -> " + Quoted(offs) + " once\n" +
                             "open \"LOAD AUCTION FILE\" -> " + Quoted(clbd) + " once\n" +
                             "open \"LOAD AUCTION FILE\" -> " + Quoted(entl) + " once\n";
  // Started on the trader's installation. `boxes` receives the path of the box log, which
  // PrintText reads to see when a print is complete.
  Dorvik dorvik = StartRoadDorvik(install, run.Folder(), script, &boxes);
  ROAD_CHECK(dorvik.process.Valid(), run, dorvik.error);
  testdriver::Driver driver(dorvik.process.Id(), RoadDorvikInspect(run.Folder()).string());
  const auto wait = e2e::RoadWait();
  ROAD_CHECK(driver.WaitWindow({kMain}, wait), run, driver.Error());

  // F4: the saved touchlines by "Scrip ID" (the reset's choice), then the golden save.
  const TextDialog touchlines{"TOUCHLINES PRINTING", "TLINES PRINTING - ", 1204, 1065, 1063, 1071};
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F4), run, driver.Error());
  const std::string savedText = e2e::ReadText(saved);
  // The completion text is compared whole, between its quotes, so the blanks around it count. This
  // dialog's wording also differs from the "PRINTING COMPLETE" of the others.
  const std::string tl = PrintText(driver, boxes, touchlines, saved, {}, "tl.txt", "   Printing Complete. ", &why);
  const std::vector<std::string> ids = SortedSavedIds(savedText);
  // Comparing the whole lists checks at once that no scrip is lost, repeated or out of order. The
  // test for empty ids matters because two empty lists would be equal as well.
  ROAD_CHECK(!tl.empty() && !ids.empty() && PrintedIds(tl, ids) == ids, run,
             why + "\nthe touchlines report does not hold the saved scrips in id order:\n" + tl + "\n" + savedText);
  const std::string goldenReport =
      PrintText(driver, boxes, touchlines, golden, {}, "golden.txt", "   Printing Complete. ", &why);
  const std::vector<std::string> goldenIds = SortedSavedIds(e2e::ReadText(golden));
  ROAD_CHECK(!goldenReport.empty() && PrintedIds(goldenReport, goldenIds) == goldenIds &&
                 goldenReport.find("|USDINR26MAR|    3000001|   6428.37|   6428.62|") != std::string::npos,
             run, why + "\nthe golden save's report:\n" + goldenReport);

  // F5: the TRD, one row per trader, 20 a page; the .TSL's three limits.
  const TextDialog traderLimits{"TRADER LIMITS PRINTING", "TRD LIMITS PRINTING - ", 1205, 1091, 1089, 1094};
  // A function key is sent a second time when its dialog is done with, before the key of the next
  // one; the same pattern runs on through F7 and F3.
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F4) && driver.Key({kMain}, platform::VK_F5), run, driver.Error());
  const std::string trdReport = PrintText(driver, boxes, traderLimits, trd, {}, "trd.txt", "PRINTING COMPLETE", &why);
  const int traders = kAddedTraders + 2;
  int rows = 0;
  // Only rows of traders have a digit right after the first bar, so headings and rules are not
  // counted.
  for (const std::string& line : Lines(trdReport))
    if (line.size() > 5 && line[0] == '|' && line[1] >= '0' && line[1] <= '9') ++rows;
  ROAD_CHECK(rows == traders && Count(trdReport, "Page: 2") == 1 && Count(trdReport, "Page: 3") == 0 &&
                 trdReport.find("|101|KDPTRADER  |") != std::string::npos,
             run, why + "\nthe TRD report does not list every trader, 20 a page:\n" + trdReport);
  const std::string tslReport = PrintText(driver, boxes, traderLimits, tsl, {}, "tsl.txt", "PRINTING COMPLETE", &why);
  ROAD_CHECK(Count(tslReport, "|            101|") == 3 &&
                 tslReport.find("             -1|") != std::string::npos,
             run, why + "\nthe .TSL report:\n" + tslReport);

  // F6 and F7: the generated 6A7A list and break-up file.
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F5) && driver.Key({kMain}, platform::VK_F6), run, driver.Error());
  // For this dialog 1206 loads, 1125 chooses the file output, 1127 takes the name and 1128 prints.
  const std::string sixA = PrintText(driver, boxes, {"6A7A REPORT PRINTING", "6A7A PRINTING - ", 1206, 1125, 1127, 1128},
                                     upd, {}, "sixa.txt", "PRINTING COMPLETE", &why);
  ROAD_CHECK(sixA.find("Report of Non Confirmed 6A/7A Records") != std::string::npos &&
                 sixA.find("|             123.45|") != std::string::npos && Count(sixA, "|  Y  |") == 2,
             run, why + "\nthe 6A7A report:\n" + sixA);
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F6) && driver.Key({kMain}, platform::VK_F7), run, driver.Error());
  const std::string bu = PrintText(driver, boxes, {"BREAKUP DATA PRINTING", "BRKUP PRINTING - ", 1207, 1180, 1179, 1182},
                                   breakup, {1186}, "bu.txt", "PRINTING COMPLETE", &why);
  ROAD_CHECK(bu.find("***** End  Of  BreakUp  Details  Report *****") != std::string::npos &&
                 Count(bu, "|OWN|") == 4 && bu.find("|     0|  0|") != std::string::npos &&
                 bu.find("Run-Date :  14/03/2026") != std::string::npos,
             run, why + "\nthe break-up report:\n" + bu);
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F7), run, driver.Error());

  // F3: the auction files.
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F3), run, driver.Error());
  // One dialog prints all five auction files. The money statement needs no extra press; for the
  // others the first extra id picks the report: 1161 delivery, 1162 offers, 1163 BDA details, 1164
  // entitlements.
  const TextDialog auction{"AUCTION REPORT PRINTING", "AUCTION PRINTING - ", 1201, 1167, 1166, 1173};
  const std::string money = PrintText(driver, boxes, auction, mony, {}, "money.txt", "PRINTING COMPLETE", &why);
  // The expected net is worked out from the raw bytes of the file, apart from the printer's own
  // sums. All three totals are in hundredths of a rupee.
  double debit = 0, credit = 0, commission = 0;
  {
    const std::string bytes = e2e::ReadText(mony);
    // Reads a signed 16-bit number, low byte first. The casts to uint8_t keep a byte above 0x7F
    // from being sign-extended into the high half: 0x2C, 0x01 gives 300.
    auto i16 = [&](size_t at) { return int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8); };
    // The records are 102 bytes long and start after 62 bytes of header, so the second one is at
    // 164. The bound leaves out a tail shorter than a whole record.
    for (size_t at = 62; at + 102 <= bytes.size(); at += 102) {
      debit += I32(bytes, at + 40) * 100.0 + i16(at + 44);
      // The credit has its hundredths before the whole rupees, at 46 and 48, while the debit has
      // them after, at 40 and 44.
      credit += I32(bytes, at + 48) * 100.0 + i16(at + 46);
      // Commission counts only for records whose field at 17 is exactly "D". It is already in
      // hundredths, so unlike the rupee amounts it is not multiplied.
      if (bytes[at + 17] == 'D' && bytes[at + 18] == '\0') commission += I32(bytes, at + 52);
    }
  }
  // The line looked for below is the one for a net amount to pay, so the generated file has to
  // come out above zero for the check to mean anything.
  ROAD_CHECK(debit + commission > credit, run, "the generated money file pays nothing");
  // With a debit of 150000, a commission of 500 and a credit of 100000 the net is 50500, printed
  // as 505.00 in a field 13 wide.
  const std::string toPay = FormatRow("|  NET TO PAY  =  Rs. %13.2f |", {(debit + commission - credit) / 100.0});
  ROAD_CHECK(money.find(toPay) != std::string::npos && money.find("STATUS  OF  OFFERS") != std::string::npos &&
                 money.find("NET  POSITION") != std::string::npos,
             run, why + "\nthe money statement lacks \"" + toPay + "\" or its offer status part:\n" + money);
  const std::string delivery = PrintText(driver, boxes, auction, dely, {1161, 1171}, "dely.txt", "PRINTING COMPLETE", &why);
  ROAD_CHECK(delivery.find("DELIVERY STATEMENT") != std::string::npos && delivery.find("GRAND TOTAL :") != std::string::npos &&
                 delivery.find("Clearing House") != std::string::npos && delivery.find("Closed Out") != std::string::npos,
             run, why + "\nthe delivery statement:\n" + delivery);
  const std::string offers = PrintText(driver, boxes, auction, offs, {1162}, "offs.txt", "PRINTING COMPLETE", &why);
  ROAD_CHECK(offers.find("Offer Status Report for NARV Auction Notice No. : ") != std::string::npos &&
                 offers.find("GRAND TOTAL AS OFFERER :") != std::string::npos,
             run, why + "\nthe offer status:\n" + offers);
  const std::string bda = PrintText(driver, boxes, auction, clbd, {1163}, "clbd.txt", "PRINTING COMPLETE", &why);
  // The single form feed is the break between the first page of 40 records and the second, which
  // holds the last one.
  ROAD_CHECK(bda.find("BDA DETAILS") != std::string::npos && Count(bda, "\f") == 1, run,
             why + "\nthe BDA details (41 at 40 a page):\n" + bda);
  const std::string rejected = PrintText(driver, boxes, auction, entl, {1164}, "entl.txt", "PRINTING COMPLETE", &why);
  ROAD_CHECK(rejected.find("ENTITLEMENTS EXCEPTION (Market Rate < Cost of Procurement)") != std::string::npos &&
                 rejected.find("ENTITLEMENTS EXCEPTION (Reason 4)") != std::string::npos,
             run, why + "\nthe rejected entitlements:\n" + rejected);
  ROAD_CHECK(driver.Key({kMain}, platform::VK_F3), run, driver.Error());

  // "Delivery Statement Printing": the generated file as one job.
  const fs::path jobs = install / "LogFiles" / "print";
  // Taken just before printing, so that jobs already in the folder do not count.
  const int jobsBefore = Jobs(jobs);
  constexpr const char* kDelv = "Delivery Statement Printing";
  // Control 1214 showing the file's name tells that the load box was answered; only then is 1212
  // pressed to print.
  ROAD_CHECK(driver.Command({kMain}, 40033) && driver.WaitWindow({kDelv}, wait) && driver.Press({kDelv, 1211}) &&
                 driver.WaitText({kDelv, 1214}, dely.filename().string(), wait) && driver.Press({kDelv, 1212}),
             run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(boxes).find("caption=\"SUCCESS\"") != std::string::npos; }, wait),
             run, "no delivery print:\n" + e2e::ReadText(boxes));
  // The folder is polled after the box because the job need not be there at the same moment. The
  // count has to be exactly one higher: the whole statement is one job, not one for each form.
  ROAD_CHECK(e2e::WaitUntil([&] { return Jobs(jobs) == jobsBefore + 1; }, wait), run,
             "the delivery forms are not one print job in " + jobs.string());
  // Closing the main window must also end the process, so the wait is on the process and not just
  // on the window.
  ROAD_CHECK(driver.Close({kMain}) && dorvik.process.Wait(std::chrono::duration_cast<platform::Duration>(wait)), run,
             "dorvik32 did not end with its main window");
  return 0;
}

// The limit of 400 seconds covers the whole child process: both trading runs, the generated files
// and every print.
TEST(TextReportsRoad, TheSavedTouchlinesLimitsAndDormantFilesPrint) {
  EXPECT_EQ(e2e::RunRoad("TextReportsRoad", std::chrono::seconds(400)), 0);
}

}  // namespace
}  // namespace text_reports_road
