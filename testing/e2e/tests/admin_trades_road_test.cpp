// The admin trade view with every real program: administrator 200 logs on;
// two trades of the sample trader booked on the exchange come with the view's
// download when toolbar button 1418 shows "Admin Trade View": "Download
// Successful.", both listed by Time. A trade made at run time ("admin-trade")
// is added as it comes ("Trades Occurred"), and the day's admin trade CSV log
// holds its header and one line per trade. "S&ave Equity Trades" of the
// system menu writes the 'V' 'A' save file: the header and one 176-byte
// record per trade. "Trade &Feed" to the back-office sink from 00:00:00:
// the sink journals the day's three trades in packets of at most six, then a
// live one. Last, the panel's "&Batch Upload" loads a file of two lines: the
// one that matches no trade is listed as "Record Not Present in Trades", the
// other is submitted and its row takes the new client; the log holds its
// line with RectFlag 12, then 17 from the older host's notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace admin_trades_road {
namespace {

namespace fs = std::filesystem;

// Takes one growing set of trades through the view and its outputs, and checks each output where
// it lands: list rows, the CSV log, the sink's journal, the save file and the batch windows.
// Commands to the exchange create the trades, the driver presses the controls, and the files are
// read back from disk. The other programs work at their own pace, so results are polled with
// WaitUntil, WaitText or WaitForRows. The stages share the view and its trades and cannot be
// reordered without changing the expected counts.
constexpr int kAdminTradesButton = 1418;
constexpr const char* kView = "Admin Trade View";
constexpr int kList = 2421, kReplyLine = 2424, kSaveEquityTrades = 2425;
// The expected save file length follows from these two: with four trades it is 24 + 4 * 176 = 728
// bytes.
constexpr size_t kHeaderBytes = 24, kSaveRecordBytes = 176;
constexpr size_t kTraderCell = 0, kSideCell = 1, kQtyCell = 2, kScripCell = 3, kClientCell = 5, kTimeCell = 6;
constexpr size_t kOrderIdCell = 7, kTradeIdCell = 8, kClientTypeCell = 9;
constexpr int kPanelBatchUpload = 9110;
constexpr const char* kBatch = "Batch upload";
constexpr int kLoadFile = 8034, kSubmit = 8035, kSelectAll = 8037, kBatchList = 8040, kBatchStatus = 8041;
constexpr const char* kLoadErrors = "Trades - Load File Errors";
constexpr int kLoadErrorsList = 8045, kTotalRecord = 8046, kErrorCount = 8047, kErrorsOk = 8048;
constexpr int kTradeFeedButton = 3778;
constexpr const char* kFeed = "OnLine Trade Feed*";
constexpr int kFeedAddress = 3773, kFeedPort = 3774, kFeedReply = 3775, kFeedStart = 3776;

// The day's admin trade logs in the Export folder.
std::vector<fs::path> AdminCsvFiles(const fs::path& exportFolder) {
  // Errors go to the error_code instead of being thrown, so a folder that cannot be opened gives
  // an empty list and the callers' wait simply tries again. The order of the entries is not
  // defined, which is why the callers insist on exactly one file before using the first.
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(exportFolder, error), end; !error && it != end; it.increment(error))
    if (e2e::Contains(it->path().filename().string(), "AD2TR")) found.push_back(it->path());
  return found;
}

// Renders a list for a failure message, one line per row with " | " between cells. The last cell
// is known by its address, so the loop variable must stay a reference: with a copy no cell would
// match and the line ends would be lost. A list that cannot be read gives an empty text.
std::string RowsText(testdriver::Driver& driver, const testdriver::Target& list) {
  std::string text;
  for (const testdriver::Row& r : driver.Rows(list).value_or(std::vector<testdriver::Row>{}))
    for (const std::string& c : r.cells) text += c + (&c == &r.cells.back() ? "\n" : " | ");
  return text;
}

// The RectFlag fields of the log's lines of `client`, in order.
std::vector<std::string> RectFlagsOf(const std::string& csv, const std::string& client) {
  // Positions counted from 0 in a split log line. The size test below covers the higher one, and
  // so the client field as well.
  constexpr size_t kClientField = 10, kRectFlagField = 20;
  std::vector<std::string> flags;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    // Empty fields between commas are kept, so the positions hold: "a,,b" gives three fields. An
    // empty field after the last comma is dropped, so "a,b," gives two.
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (fields.size() > kRectFlagField && fields[kClientField] == client) flags.push_back(fields[kRectFlagField]);
  }
  return flags;
}

// Commas plus one, so an empty last field is counted here although the splitting in RectFlagsOf
// drops it. An empty line counts as 1.
size_t FieldCount(const std::string& line) { return size_t(std::count(line.begin(), line.end(), ',')) + 1; }

// The sink's journal: its record lines, and whether every packet held at most six.
struct SinkJournal {
  std::vector<std::string> records;
  // Starts true and can only be cleared, so a journal without packet lines also leaves it true. It
  // means something only together with a check on the number of records.
  bool packetsOfSix = true;
  bool faults = false;
};
// Reads the whole journal afresh on each call, so it can be polled while the sink is still adding
// to it; nothing is carried over from the call before.
SinkJournal ReadSinkJournal(const fs::path& path) {
  SinkJournal journal;
  std::istringstream in(e2e::ReadText(path));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("record ", 0) == 0) journal.records.push_back(line);
    if (line.rfind("fault ", 0) == 0) journal.faults = true;
    if (line.rfind("packet ", 0) == 0) {
      // " count " is seven characters long, so at + 7 is where the number starts, and stoi stops
      // at the first character after the digits: " count 3 x" gives 3. A packet line without a
      // count is treated like one that is too large.
      const size_t at = line.find(" count ");
      if (at == std::string::npos || std::stoi(line.substr(at + 7)) > 6) journal.packetsOfSix = false;
    }
  }
  return journal;
}

// The number of trades grows as the road goes on: two seeded, a third before the log is checked, a
// fourth while the feed runs and a fifth for the batch upload. Another trade put in between would
// shift the later row counts, feed totals and file sizes.
KDP_CHILD_ROLE(AdminTradesRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@at-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.exchangeArguments = {"--control", control};
  // Both paths are fixed before the start because the box script names them. The batch file itself
  // is written much later, when the ids of the trade to rectify are known.
  const fs::path saved = run.Folder() / "admin-trades.sav";
  const fs::path batchFile = run.Folder() / "rectify.csv";
  // The new client is not in the administrator's short client list: the warning is answered Yes.
  options.boxScript = "save \"*\" -> \"" + saved.string() + "\"\nopen \"*\" -> \"" + batchFile.string() +
                      "\"\n\"WARNING\" \"Client Code: *\" -> YES\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  const std::optional<orderroad::Pick> pick = orderroad::PickEquity(orderroad::StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const std::string code = std::to_string(pick->equity.code);
  const std::string price = orderroad::Rupees(pick->reference.price);
  // The quantities of all five trades differ (10, 4, 7, 3 and 5), so a later check can pick out a
  // row by its quantity.
  for (const std::string& trade : {"trade EQ 101 " + code + " B 10 " + price + " CL1 A1",
                                   "trade EQ 101 " + code + " S 4 " + price + " CL2 A1"}) {
    const std::string seeded = ask(trade);
    ROAD_CHECK(seeded.rfind("ok trade ", 0) == 0, run, "the exchange did not book the trade: " + seeded);
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kAdminTradesButton), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kView, kList}, e2e::RoadWait()), run,
             "no admin trade view: " + driver.Error() + "\n" + run.Boxes() + "\n" + run.KdpLog());
  ROAD_CHECK(driver.WaitText({kView, kReplyLine}, "Download Successful.", e2e::RoadWait()), run,
             "the download did not end: " + driver.Text({kView, kReplyLine}).value_or("?") + "\n" + run.Boxes() +
                 "\n" + run.KdpLog());
  const testdriver::Target list{kView, kList};
  std::string seen;
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      if (rows.size() != 2) return false;
                                      for (const testdriver::Row& r : rows)
                                        if (r.cells.size() < 12 || e2e::Trimmed(r.cells[kTraderCell]) != "101" ||
                                            e2e::Trimmed(r.cells[kScripCell]) != code)
                                          return false;
                                      // The times are compared as text, and equal ones are
                                      // accepted because two trades booked one after the other can
                                      // carry the same time.
                                      return rows[0].cells[kTimeCell] <= rows[1].cells[kTimeCell];
                                    },
                                    seen),
             run, "the view does not list the two seeded trades by Time:\n" + seen);

  const std::string traded = ask("admin-trade 101 EQ " + code + " B 7 " + price);
  ROAD_CHECK(traded.rfind("ok trade ", 0) == 0, run, "the exchange made no trade: " + traded);
  ROAD_CHECK(driver.WaitText({kView, kReplyLine}, "Trades Occurred", e2e::RoadWait()), run,
             "the live trade was not told: " + driver.Text({kView, kReplyLine}).value_or("?"));
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      // The new row may stand anywhere in the list. Quantity 7
                                      // identifies it, since the seeded trades have 10 and 4.
                                      return rows.size() == 3 &&
                                             std::any_of(rows.begin(), rows.end(), [](const testdriver::Row& r) {
                                               return e2e::Trimmed(r.cells[kQtyCell]) == "7" &&
                                                      e2e::Trimmed(r.cells[kSideCell]) == "B";
                                             });
                                    },
                                    seen),
             run, "the live trade is not listed:\n" + seen);

  // The CSV log: its header and the three trades, written by the flush timer.
  const fs::path exportFolder = run.Staged().folder / "Export";
  std::string csv;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::vector<fs::path> files = AdminCsvFiles(exportFolder);
                   // Until exactly one log exists the wait goes on; none and several are treated
                   // alike.
                   if (files.size() != 1) return false;
                   csv = e2e::ReadText(files.front());
                   // Line ends are counted, not lines: one for the header and three for the
                   // trades. A last line still being written has no line end yet, so the text kept
                   // in csv is complete when the wait succeeds.
                   return std::count(csv.begin(), csv.end(), '\n') == 4;
                 },
                 e2e::RoadWait()),
             run, "the admin trade log does not hold its header and three lines:\n" + csv);
  std::istringstream lines(csv);
  std::string line;
  // The header is taken off first, so the loop below sees trade lines only.
  std::getline(lines, line);
  ROAD_CHECK(line.rfind("MemId,TdrId,SCd,ScId,", 0) == 0 && FieldCount(line) == 23, run, "the log's header: " + line);
  // The commas around the code make it match a whole field: code 500 is not found inside 500100.
  while (std::getline(lines, line))
    ROAD_CHECK(FieldCount(line) == 23 && e2e::Contains(line, "," + code + ",") && e2e::Contains(line, ",11,"), run, "a log line: " + line);

  // The on-line trade feed to the back office.
  const fs::path sinkPort = run.Folder() / "backoffice.port", sinkJournal = run.Folder() / "backoffice.journal";
  ROAD_CHECK(run.StartPeer("testing/peers/backoffice/kdp-backoffice-sink",
                           {"--port-file", sinkPort.string(), "--journal", sinkJournal.string()}, "backoffice.out") > 0,
             run, "the back-office sink did not start");
  std::string portLine;
  // The text is stored inside the condition, so portLine holds exactly what ended the wait.
  ROAD_CHECK(e2e::WaitUntil([&] { return !(portLine = e2e::ReadText(sinkPort)).empty(); }, e2e::RoadWait()), run,
             "the sink wrote no port: " + e2e::ReadText(run.Folder() / "backoffice.out"));
  // Takes what stands between the first space and the line end. For "x 4321" the space is at 1 and
  // the line end at 6, so substr(2, 4) gives "4321".
  const std::string port = e2e::Trimmed(portLine.substr(portLine.find(' ') + 1, portLine.find('\n') - portLine.find(' ') - 1));
  ROAD_CHECK(driver.Press({kView, kTradeFeedButton}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kFeed, kFeedStart}, e2e::RoadWait()), run, "no feed window: " + driver.Error());
  // The chain stops at the first failure, so the feed is not started with a field left unset, and
  // driver.Error() tells of the step that failed.
  ROAD_CHECK(driver.SetText({kFeed, kFeedAddress}, "127.0.0.1") && driver.SetText({kFeed, kFeedPort}, port) &&
                 driver.Press({kFeed, kFeedStart}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitText({kFeed, kFeedReply}, "Total Trades Feeded = 3", e2e::RoadWait()), run,
             "the first pass: " + driver.Text({kFeed, kFeedReply}).value_or("?") + "\n" + e2e::ReadText(sinkJournal));
  SinkJournal journal;
  // The window's total and the sink's file come from different programs, so the journal gets a
  // wait of its own. The assignment leaves the accepted reading in journal for the checks that
  // follow.
  ROAD_CHECK(e2e::WaitUntil([&] { return (journal = ReadSinkJournal(sinkJournal)).records.size() == 3; }, e2e::RoadWait()),
             run, "the sink's journal:\n" + e2e::ReadText(sinkJournal));
  ROAD_CHECK(journal.packetsOfSix && !journal.faults, run, "the sink's journal:\n" + e2e::ReadText(sinkJournal));
  // The space after the code ends the match, so a longer code that starts with the same digits is
  // not accepted.
  for (const std::string& record : journal.records)
    ROAD_CHECK(e2e::Contains(record, "trader=101 scrip=" + code + " "), run, "a fed record: " + record);
  // The feed window stays open and started, so this trade has to reach the sink without another
  // press of the start button.
  const std::string live = ask("admin-trade 101 EQ " + code + " S 3 " + price);
  ROAD_CHECK(live.rfind("ok trade ", 0) == 0, run, "the exchange made no trade: " + live);
  ROAD_CHECK(e2e::WaitUntil([&] { return (journal = ReadSinkJournal(sinkJournal)).records.size() == 4; }, e2e::RoadWait()),
             run, "the live trade was not fed:\n" + e2e::ReadText(sinkJournal));
  // The journal is read in file order, so with four records the last one is the trade just made;
  // its side and quantity confirm that.
  ROAD_CHECK(e2e::Contains(journal.records.back(), "side=S qty=3 "), run, "the live record: " + journal.records.back());
  ROAD_CHECK(driver.WaitText({kFeed, kFeedReply}, "Total Trades Feeded = 4", e2e::RoadWait()), run,
             driver.Text({kFeed, kFeedReply}).value_or("?"));

  // The box that asks for the file name is answered by the script's "save" line. The fourth trade
  // is already in the view by now, and the fifth is made only after the save.
  ROAD_CHECK(driver.Command({kView}, kSaveEquityTrades), run, driver.Error());
  std::string bytes;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   bytes = e2e::ReadText(saved);
                   // Only the exact length is accepted, so a file that is still being written
                   // keeps the wait going. It also makes reading the first two bytes valid.
                   return bytes.size() == kHeaderBytes + 4 * kSaveRecordBytes;
                 },
                 e2e::RoadWait()),
             run, "the save file holds " + std::to_string(bytes.size()) + " bytes\n" + run.Boxes());
  ROAD_CHECK(bytes[0] == 'V' && bytes[1] == 'A', run, "the save file's header is not 'V' 'A'");
  // The box text includes the full path, which shows that the name given by the script was the one
  // used.
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Admin Trades saved in file : " + saved.string()); },
                            e2e::RoadWait()),
             run, "no saved box:\n" + run.Boxes());
  // "&Batch Upload": a trade at a rate a rectification file can carry (at most 214000 paise).
  const std::string rectified = ask("admin-trade 101 EQ " + code + " B 5 1234.50");
  ROAD_CHECK(rectified.rfind("ok trade ", 0) == 0, run, "the exchange made no trade: " + rectified);
  testdriver::Row target;
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      // The matching row is copied out, because the road needs its
                                      // order id, trade id and client after the wait. The
                                      // predicate runs again on each try; target keeps its last
                                      // match, and the wait ends only when all five rows are there
                                      // as well.
                                      for (const testdriver::Row& r : rows)
                                        if (r.cells.size() >= 12 && e2e::Trimmed(r.cells[kQtyCell]) == "5") target = r;
                                      return rows.size() == 5 && !target.cells.empty();
                                    },
                                    seen),
             run, "the trade to rectify is not listed:\n" + seen);
  // The order id cell ends with the order's kind letter.
  const std::string orderCell = e2e::Trimmed(target.cells[kOrderIdCell]);
  // Keeps the leading digits: "1234L" gives "1234". With no letter at the end the search returns
  // npos, and substr then takes the whole text.
  const std::string orderId = orderCell.substr(0, orderCell.find_first_not_of("0123456789"));
  {
    // The stream lives in this block so that it is flushed and closed before the batch window
    // loads the file.
    std::ofstream out(batchFile);
    out << "TraderId,B/S,Qty,ScripCode,Rate,TransactionId,Trade Id,ClientId,ClientType,NewClientId,NewClientType\n";
    // The two lines differ in the trade id alone, so that is what decides which one matches. The
    // rate is the trade's 1234.50 in paise, 123450. The closing comma leaves the last of the
    // header's eleven fields, NewClientType, empty.
    for (const std::string& tradeId : {std::string("999999"), e2e::Trimmed(target.cells[kTradeIdCell])})
      out << "101,B,5," << code << ",123450," << orderId << "," << tradeId << "," << e2e::Trimmed(target.cells[kClientCell])
          << "," << e2e::Trimmed(target.cells[kClientTypeCell]) << ",CLB1,\n";
  }
  // The file box is answered by the script's "open" line. The unmatched line makes the error
  // window appear, so its OK button is awaited as the sign that the load has been judged.
  ROAD_CHECK(driver.Press({kView, kPanelBatchUpload}) && driver.WaitWindow({kBatch, kLoadFile}, e2e::RoadWait()) &&
                 driver.Press({kBatch, kLoadFile}) && driver.WaitWindow({kLoadErrors, kErrorsOk}, e2e::RoadWait()),
             run, "the batch window's load: " + driver.Error() + "\n" + run.Boxes());
  // The total leaves out the header: two data lines, one of them in error.
  ROAD_CHECK(driver.WaitText({kLoadErrors, kTotalRecord}, "2", e2e::RoadWait()) &&
                 driver.WaitText({kLoadErrors, kErrorCount}, "1", e2e::RoadWait()),
             run, "the load's counts: " + driver.Error() + "\n" + RowsText(driver, {kLoadErrors, kLoadErrorsList}) +
                      e2e::ReadText(batchFile));
  ROAD_CHECK(orderroad::WaitForRows(driver, {kLoadErrors, kLoadErrorsList},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 1 && rows[0].cells.size() == 2 && rows[0].cells[0] == "1" &&
                                             rows[0].cells[1] == "Record Not Present in Trades";
                                    },
                                    seen),
             run, "the load's errors:\n" + seen);
  // The error window is closed before the road goes on in the batch window, whose list should now
  // hold only the other line.
  ROAD_CHECK(driver.Press({kLoadErrors, kErrorsOk}), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kBatch, kBatchList},
                                    [](const std::vector<testdriver::Row>& rows) { return rows.size() == 1; }, seen),
             run, "the batch list does not hold the matching line:\n" + seen);
  // Selecting comes before submitting; the status line checked next reports both counts.
  ROAD_CHECK(driver.WaitWindow({kBatch, kSelectAll}, e2e::RoadWait()) && driver.Press({kBatch, kSelectAll}) &&
                 driver.Press({kBatch, kSubmit}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBatch, kBatchStatus}, "Selected : 1 Submitted : 1", e2e::RoadWait()), run,
             "the submission: " + driver.Text({kBatch, kBatchStatus}).value_or("?") + "\n" + run.Boxes());
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [](const std::vector<testdriver::Row>& rows) {
                                      // Exactly one row may show the new client: a second would
                                      // mean that the change had reached another trade as well.
                                      return std::count_if(rows.begin(), rows.end(), [](const testdriver::Row& r) {
                                               return r.cells.size() > kClientCell && e2e::Trimmed(r.cells[kClientCell]) == "CLB1";
                                             }) == 1;
                                    },
                                    seen),
             run, "the rectified trade's row does not show the new client:\n" + seen);
  // Its log lines: at once with RectFlag 12, then with 17 from the older host's notice of it.
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::vector<fs::path> files = AdminCsvFiles(exportFolder);
                   if (files.size() != 1) return false;
                   csv = e2e::ReadText(files.front());
                   // The whole sequence is compared, so a missing, repeated or swapped flag does
                   // not pass. While only "12" has been written the wait goes on. The line logged
                   // when the trade was made carries the earlier client and is not picked up.
                   return RectFlagsOf(csv, "CLB1") == std::vector<std::string>{"12", "17"};
                 },
                 e2e::RoadWait()),
             run, "the rectified trade's log lines:\n" + csv);
  run.Stop();
  return 0;
}

TEST(AdminTradesRoad, TheViewListsTheDownloadedAndTheLiveTradesAndLogsThem) {
  EXPECT_EQ(e2e::RunRoad("AdminTradesRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace admin_trades_road
