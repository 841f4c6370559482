// The batch order road with every real program: a CSV batch of five orders
// loads through the "Batch Submission - Orders" window of command 1419
// ("Load &File", the file dialog answered by the box script): "Orders - Load
// File Errors" counts 5 records, 1 error (a rate with a point) and 4 warnings
// (a line of six fields, and three clients the empty short client list does
// not know, the sample trader's check being in its Warning mode). "Select A&ll"
// and "&Submit" send the four loaded orders one at a time (a market order among
// them, priced from the feed's best rates); the exchange refuses the first,
// which stays in the list deselected, and the others leave: "  3   order(s)
// submitted". A fast entry line adds a row, and "Sa&ve" writes both rows back
// in the batch file format. "Sto&p" while the exchange holds the first
// answer: "Do you want to stop Batch-Upload?" Yes, and once the answer comes
// the one order sent leaves the list, the other stays unsent. An odd-lot
// fast entry line goes to the older host (20001). BatchTimedRoad: on the
// feed's clock, 3 s ahead of the machine's, "A&uto Submit All" at a time 10 s
// ahead starts the run by itself, and ATFILE.txt tells each step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/exchange_clock.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace batch_road {
namespace {

using namespace orderroad;

constexpr int kBatchCommand = 1419;
constexpr const char* kBatch = "Batch Submission - Orders*";
constexpr const char* kErrors = "Orders - Load File Errors";
constexpr int kList = 2967, kFastEntry = 64, kReply = 388, kLoadFile = 432, kSelectAll = 421, kSubmit = 422,
              kSave = 708, kStop = 9067, kAutoSubmit = 9062, kHours = 9063, kMinutes = 9064, kSeconds = 9065,
              kSetTime = 9066;
constexpr int kErrorList = 440, kTotal = 441, kErrorCount = 442, kOk = 443, kWarnings = 444;

std::string Line(char side, int32_t lot, int32_t code, int64_t rate, const std::string& tail) {
  return std::string(1, side) + "," + std::to_string(lot) + "," + std::to_string(lot) + "," + std::to_string(code) + "," +
         std::to_string(rate) + tail;
}

// A rate in rupees, as a fast entry line takes it.
std::string Rupees(int64_t paise) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(paise / 100), static_cast<long long>(paise % 100));
  return text;
}

// Types `line` into the fast entry field and presses Enter; true once the list holds `rows` rows.
bool FastEntry(testdriver::Driver& driver, const std::string& line, size_t rows) {
  return driver.SetText({kBatch, kFastEntry}, line) && driver.Click({kBatch, kFastEntry}) &&
         driver.Key({kBatch, kFastEntry}, platform::VK_RETURN) && e2e::WaitUntil(
             [&] {
               const auto now = driver.Rows({kBatch, kList});
               return now && now->size() == rows;
             },
             e2e::RoadWait());
}

KDP_CHILD_ROLE(BatchRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@bo-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  const std::filesystem::path batchFile = run.Folder() / "batch1.csv";
  const std::filesystem::path outFile = run.Folder() / "out.csv";
  const std::string answers = std::string(kOrderQuestionAnswers) +
                              "\"WARNING\" \"Order Rate *is out of Price Reasonability Range*\" -> YES\n" +
                              "\"Stop Batch Upload\" \"Do you want to stop Batch-Upload?\" -> YES\n" + "open \"LOAD FILE\" -> \"" + batchFile.string() +
                              "\"\nsave \"*\" -> \"" + outFile.string() + "\"\n";
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, answers, why, {"--control", control}, true, {}, true), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick, run, "the staged market has no equity to trade");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const int32_t code = pick->equity.code;
  const int64_t below = pick->reference.price - 3 * pick->reference.tick;
  const int64_t above = pick->reference.price + 3 * pick->reference.tick;
  {
    std::ofstream out(batchFile);
    out << "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type\n"
        << Line('B', lot, code, below, ",CL01,EOTODY,CLIENT,L") << "\n"
        << Line('S', lot, code, above, ",CL01,EOTODY,CLIENT,L") << "\n"
        << Line('S', lot, code, 0, ",CL01,EOTODY,CLIENT,G") << "\n"
        << Line('B', lot, code, below, ",CL01") << "\n"
        << "B," << lot << "," << lot << "," << code << ",12.50,CL01,EOTODY,CLIENT,L\n";
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  // The market order takes its rate from the best rates: the feed brings them.
  ROAD_CHECK(run.StartFeed({"--count", "1500"}), run, run.Error());
  ROAD_CHECK(OpenOrderEntry(driver) && ChooseScrip(driver, pick->equity, true), run,
             "the scrip shows no best rates: " + driver.Error());
  ROAD_CHECK(driver.Command(testdriver::Target("", "NARVWndClass", 0), kBatchCommand) &&
                 driver.WaitWindow({kBatch, kLoadFile}, e2e::RoadWait()),
             run, "no batch window: " + driver.Error());
  ROAD_CHECK(driver.Press({kBatch, kLoadFile}) && driver.WaitWindow({kErrors, kOk}, e2e::RoadWait()), run,
             driver.Error() + "\n" + run.Boxes());
  auto listed = [&] {
    std::string text;
    if (const auto entries = driver.Rows({kErrors, kErrorList}))
      for (const testdriver::Row& row : *entries) text += (row.cells.empty() ? "" : row.cells[0]) + "\n";
    return text;
  };
  ROAD_CHECK(driver.WaitText({kErrors, kTotal}, "5", e2e::RoadWait()) &&
                 driver.WaitText({kErrors, kErrorCount}, "1", e2e::RoadWait()) &&
                 driver.WaitText({kErrors, kWarnings}, "4", e2e::RoadWait()),
             run, driver.Error() + "\n" + listed());
  // The sample trader's short client check is in its Warning mode and the list is empty.
  const std::string notListed =
      " : Warning: Client is not present in Short Client List, Please add through Client Profiling.\n";
  ROAD_CHECK(listed() == "1" + notListed + "2" + notListed + "3" + notListed +
                 "4 : Retention, Client & order type not present, default used(Warning)\n"
                 "5 : Invalid Rate\n",
             run, "the error list is not the file's:\n" + listed());
  ROAD_CHECK(driver.Press({kErrors, kOk}), run, driver.Error());

  // The exchange refuses the first order; the others are accepted.
  const std::string told = ask("refuse-order EQ add 1 16500 Security is suspended");
  ROAD_CHECK(told.rfind("ok", 0) == 0, run, "the exchange did not take the refusal: " + told);
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Press({kBatch, kSelectAll}); }, e2e::RoadWait()) &&
                 driver.WaitText({kBatch, kReply}, "4 Order(s) Selected", e2e::RoadWait()) &&
                 driver.Press({kBatch, kSubmit}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBatch, kReply}, "  3   order(s) submitted", e2e::RoadWait()), run,
             driver.Error() + "\n" + run.Boxes());
  const std::vector<std::string> journal = JournalLines(Journal(run));
  ROAD_CHECK(journal.size() >= 4 && journal[0].find("error=16500") != std::string::npos, run,
             "the journal holds " + std::to_string(journal.size()) + " lines");
  const auto rows = driver.Rows({kBatch, kList});
  ROAD_CHECK(rows && rows->size() == 1 && !(*rows)[0].selected, run,
             "the refused order is not the one row left: " + std::to_string(rows ? rows->size() : 0) + " rows");

  // A fast entry line adds a row; Save writes both in the file format.
  const std::string fast = "B " + std::to_string(lot) + " " + std::to_string(lot) + " " + pick->equity.id + " 12.50 C1 L";
  ROAD_CHECK(driver.SetText({kBatch, kFastEntry}, fast) && driver.Click({kBatch, kFastEntry}) &&
                 driver.Key({kBatch, kFastEntry}, platform::VK_RETURN),
             run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const auto now = driver.Rows({kBatch, kList});
                   return now && now->size() == 2;
                 },
                 e2e::RoadWait()),
             run, "the fast entry line added no row: " + driver.Text({kBatch, kReply}).value_or("?"));
  ROAD_CHECK(driver.Press({kBatch, kSave}) &&
                 e2e::WaitUntil([&] { return driver.Text({kBatch, kReply}).value_or("").find("2 Order(s) stored in file: ") == 0; },
                                e2e::RoadWait()),
             run, "not saved: " + driver.Text({kBatch, kReply}).value_or("?") + "\n" + run.Boxes());
  const std::string golden = "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type\n" +
                             Line('B', lot, code, below, ",CL01,EOTODY,CLIENT,L") + "\n" +
                             Line('B', lot, code, 1250, ",C1,EOTODY,CLIENT,L") + "\n";
  ROAD_CHECK(e2e::ReadText(outFile) == golden, run, "the saved batch reads:\n" + e2e::ReadText(outFile));

  // Stop while the exchange holds the answer to the first order: Yes, and the
  // answer, once it comes, books that order; the second was never sent.
  const size_t sentBefore = JournalLines(Journal(run)).size();
  ROAD_CHECK(ask("hold link EQ").rfind("ok", 0) == 0, run, "the exchange did not hold its links");
  ROAD_CHECK(driver.Press({kBatch, kSelectAll}) && driver.WaitText({kBatch, kReply}, "2 Order(s) Selected", e2e::RoadWait()) &&
                 driver.Press({kBatch, kSubmit}) &&
                 e2e::WaitUntil([&] { return JournalLines(Journal(run)).size() == sentBefore + 1; }, e2e::RoadWait()),
             run, "the first order did not reach the exchange: " + driver.Error());
  ROAD_CHECK(driver.Press({kBatch, kStop}) &&
                 e2e::WaitUntil([&] { return run.Boxes().find("Do you want to stop Batch-Upload?") != std::string::npos; },
                                e2e::RoadWait()),
             run, "Stop asked nothing: " + driver.Error());
  ROAD_CHECK(ask("release EQ").rfind("ok", 0) == 0, run, "the exchange did not release its links");
  ROAD_CHECK(driver.WaitText({kBatch, kReply}, "  1   order(s) submitted", e2e::RoadWait()), run,
             "after the stop: " + driver.Text({kBatch, kReply}).value_or("?"));
  const auto afterStop = driver.Rows({kBatch, kList});
  ROAD_CHECK(afterStop && afterStop->size() == 1 && JournalLines(Journal(run)).size() == sentBefore + 1, run,
             "the stopped run left " + std::to_string(afterStop ? afterStop->size() : 0) + " rows and sent " +
                 std::to_string(JournalLines(Journal(run)).size() - sentBefore) + " orders");

  // An odd-lot line goes to the older host as 20001 and leaves the list accepted.
  const int32_t odd = lot > 1 ? lot - 1 : 1;
  const std::string oddLine = "B " + std::to_string(odd) + " " + std::to_string(odd) + " " + pick->equity.id + " " +
                              Rupees(below) + " C1 O";
  ROAD_CHECK(FastEntry(driver, oddLine, 2), run,
             "the odd-lot line added no row: " + driver.Text({kBatch, kReply}).value_or("?"));
  const std::string zubJournal = (run.Folder() / "zub.journal").string();
  ROAD_CHECK(driver.SelectRow({kBatch, kList}, 1) && driver.WaitText({kBatch, kReply}, "1 Order(s) Selected", e2e::RoadWait()) &&
                 driver.Press({kBatch, kSubmit}) &&
                 driver.WaitText({kBatch, kReply}, "  1   order(s) submitted", e2e::RoadWait()),
             run, "the odd lot: " + driver.Text({kBatch, kReply}).value_or("?") + "\n" + e2e::ReadText(zubJournal));
  ROAD_CHECK(e2e::ReadText(zubJournal).find(" code 20001 ") != std::string::npos, run,
             "the older host got no odd-lot add:\n" + e2e::ReadText(zubJournal));
  const auto afterOdd = driver.Rows({kBatch, kList});
  ROAD_CHECK(afterOdd && afterOdd->size() == 1, run, "the odd lot did not leave the list");
  run.Stop();
  return 0;
}

// The workstation's local time of day now (the exchange's zone, as kdp reads it), in milliseconds.
int64_t LocalMilliseconds() {
  const ExchangeDateTime now = ExchangeNow();
  return ((now.hour * 60LL + now.minute) * 60 + now.second) * 1000 + now.millisecond;
}

std::string Clock(long long ms, bool millis) {
  ms %= 86'400'000;
  char text[32];
  if (millis)
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60);
  return text;
}

// The last "New Offset: N" of the time log, if any.
std::optional<int> LastOffset(const std::string& log) {
  const size_t at = log.rfind("New Offset: ");
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(log.c_str() + at + 12);
}

KDP_CHILD_ROLE(BatchTimedRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick, run, "the staged market has no equity to trade");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const std::string qty = std::to_string(lot) + " " + std::to_string(lot) + " ";
  const int64_t below = pick->reference.price - 3 * pick->reference.tick;
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(driver.Command(testdriver::Target("", "NARVWndClass", 0), kBatchCommand) &&
                 driver.WaitWindow({kBatch, kFastEntry}, e2e::RoadWait()),
             run, "no batch window: " + driver.Error());
  ROAD_CHECK(FastEntry(driver, "B " + qty + pick->equity.id + " " + Rupees(below) + " C1 L", 1) &&
                 FastEntry(driver, "B " + qty + pick->equity.id + " " + Rupees(below - pick->reference.tick) + " C1 L", 2),
             run, "the fast entry lines added no rows: " + driver.Text({kBatch, kReply}).value_or("?"));

  // The feed's clock runs 3 s ahead of the machine's: time broadcasts every 100 ms.
  const std::filesystem::path script = run.Folder() / "clock.feed";
  {
    std::ofstream out(script);
    const int64_t start = LocalMilliseconds() + 3000;
    for (int k = 0; k < 70; ++k) out << "time 1908 " << Clock(start + 100 * k, true) << "\nwait 100\n";
  }
  ROAD_CHECK(run.StartFeed({"--script", script.string()}), run, run.Error());
  const std::filesystem::path atFile = run.Staged().folder / "Sub Systems" / "ATFILE.txt";
  std::optional<int> offset;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   offset = LastOffset(e2e::ReadText(atFile));
                   return offset && *offset > 1000;
                 },
                 e2e::RoadWait()),
             run, "no offset from the feed's clock:\n" + e2e::ReadText(atFile) + "\n" + run.FeedOutput());
  ROAD_CHECK(*offset <= 3100, run, "the offset is " + std::to_string(*offset));

  // Auto Submit All at an exchange time 10 s ahead.
  const size_t sentBefore = JournalLines(Journal(run)).size();
  const int64_t at = (LocalMilliseconds() + *offset + 10'000) / 1000 * 1000;
  const std::string when = Clock(at, false);
  ROAD_CHECK(driver.Press({kBatch, kAutoSubmit}) &&
                 e2e::WaitUntil([&] { return driver.Enabled({kBatch, kSetTime}).value_or(false); }, e2e::RoadWait()),
             run, "Auto Submit All leaves Set Time disabled: " + driver.Error());
  ROAD_CHECK(driver.SetText({kBatch, kHours}, when.substr(0, 2)) &&
                 driver.SetText({kBatch, kMinutes}, when.substr(3, 2)) && driver.SetText({kBatch, kSeconds}, when.substr(6, 2)) &&
                 driver.Press({kBatch, kSetTime}) &&
                 driver.WaitText({kBatch, kReply}, "2 Order(s) selected for Auto-Submission at " + when + " Hrs", e2e::RoadWait()),
             run, "not armed: " + driver.Text({kBatch, kReply}).value_or("?") + " (" + driver.Error() + ")\n" + run.Boxes());
  const auto armed = std::chrono::steady_clock::now();
  ROAD_CHECK(e2e::WaitUntil([&] { return JournalLines(Journal(run)).size() > sentBefore; }, e2e::RoadWait()), run,
             "the run did not start by itself:\n" + e2e::ReadText(atFile));
  const auto started = std::chrono::steady_clock::now();
  ROAD_CHECK(started - armed > std::chrono::seconds(8), run,
             "the run started after " +
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(started - armed).count()) + " ms");
  ROAD_CHECK(driver.WaitText({kBatch, kReply}, "  2   order(s) submitted", e2e::RoadWait()), run,
             "the timed run: " + driver.Text({kBatch, kReply}).value_or("?"));
  const std::string log = e2e::ReadText(atFile);
  ROAD_CHECK(log.find("Set ABS On: ") != std::string::npos && log.find("Started ABS") != std::string::npos, run,
             "the time log reads:\n" + log);
  run.Stop();
  return 0;
}

TEST(BatchRoad, AFileLoadsWithItsErrorsSubmitsOneAtATimeAndSavesBack) {
  EXPECT_EQ(e2e::RunRoad("BatchRoad", RoadLimit()), 0);
}

TEST(BatchRoad, AutoSubmitAllStartsTheRunAtTheSetExchangeTime) {
  EXPECT_EQ(e2e::RunRoad("BatchTimedRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace batch_road
