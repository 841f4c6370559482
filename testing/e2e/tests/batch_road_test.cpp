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
// in the batch file format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace {

using namespace orderroad;

constexpr int kBatchCommand = 1419;
constexpr const char* kBatch = "Batch Submission - Orders*";
constexpr const char* kErrors = "Orders - Load File Errors";
constexpr int kList = 2967, kFastEntry = 64, kReply = 388, kLoadFile = 432, kSelectAll = 421, kSubmit = 422,
              kSave = 708;
constexpr int kErrorList = 440, kTotal = 441, kErrorCount = 442, kOk = 443, kWarnings = 444;

std::string Line(char side, int32_t lot, int32_t code, int64_t rate, const std::string& tail) {
  return std::string(1, side) + "," + std::to_string(lot) + "," + std::to_string(lot) + "," + std::to_string(code) + "," +
         std::to_string(rate) + tail;
}

KDP_CHILD_ROLE(BatchRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@bo-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  const std::filesystem::path batchFile = run.Folder() / "batch1.csv";
  const std::filesystem::path outFile = run.Folder() / "out.csv";
  const std::string answers = std::string(kOrderQuestionAnswers) +
                              "\"WARNING\" \"Order Rate *is out of Price Reasonability Range*\" -> YES\n" + "open \"LOAD FILE\" -> \"" + batchFile.string() +
                              "\"\nsave \"*\" -> \"" + outFile.string() + "\"\n";
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, answers, why, {"--control", control}), run, why);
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
  run.Stop();
  return 0;
}

TEST(BatchRoad, AFileLoadsWithItsErrorsSubmitsOneAtATimeAndSavesBack) {
  EXPECT_EQ(e2e::RunRoad("BatchRoad", RoadLimit()), 0);
}

}  // namespace
