// The trade files road with every real program: two trades the sample trader
// made before the log-on come with its trade download; the download window
// (toolbar command 2615) fetches the trades file of an earlier date from the
// older host into its "Tr..." and "To..." files; a refusal and a short count
// end their downloads with the window usable (the short one deletes its
// files); at log-off the day's normal trade file holds both trades of the day
// and the odd-lot file its header only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/install_path.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace trade_files_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;

constexpr const char* kDownload = "Broker Query/Trades/Order Log file Download";
constexpr int kDownloadCommand = 2615;
constexpr int kDateList = 2621, kTradesRadio = 2623, kReplyField = 2624, kDownloadButton = 2627;
constexpr size_t kHeader = 24, kRecord = 144;

int32_t I32(const std::string& bytes, size_t at) {
  int32_t v = 0;
  if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The files of a folder whose names start with `prefix` (any case), as name -> bytes.
std::vector<std::pair<std::string, std::string>> FilesStarting(const fs::path& folder, const std::string& prefix) {
  std::vector<std::pair<std::string, std::string>> out;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= prefix.size() && platform::EqualsIgnoringCase(name.substr(0, prefix.size()), prefix))
      out.emplace_back(name, e2e::ReadText(e.path()));
  }
  return out;
}

KDP_CHILD_ROLE(TradeFilesRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@tf-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  ROAD_CHECK(run.Start(TradeFileRoadOptions(run, control)), run, run.Error());
  ROAD_CHECK(run.WaitForLog("start-up complete"), run, "kdp did not finish its start-up");
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const std::string refused = SeedTwoTrades(ask, *pick);
  ROAD_CHECK(refused.empty(), run, "the exchange did not book the trade: " + refused);
  const std::string scrip = ask("zub trade-file-scrip " + std::to_string(pick->equity.code));
  ROAD_CHECK(scrip.rfind("ok", 0) == 0, run, "the older host did not take the scrip: " + scrip);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  std::string why;
  ROAD_CHECK(e2e::LogOnThroughBox(run, driver, why), run, why);

  // The window asks for the dates once; the older host offers the weekdays before today.
  ROAD_CHECK(driver.Command(main, kDownloadCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kDownload}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDownload, kReplyField}, " ", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Choose({kDownload, kDateList}, 0), run, driver.Error());
  ROAD_CHECK(driver.Press({kDownload, kTradesRadio}), run, driver.Error());
  ROAD_CHECK(driver.Press({kDownload, kDownloadButton}), run, driver.Error());
  const fs::path exportFolder = run.Staged().folder / "Export";
  ROAD_CHECK(driver.WaitText({kDownload, kReplyField}, "Trades file saved in " + exportFolder.string(),
                             e2e::RoadWait()),
             run, driver.Error() + "\n" + driver.Text({kDownload, kReplyField}).value_or(""));
  // Before the log-off the day's files are open and empty: the downloaded
  // ones are those with records.
  // The odd-lot file holds the kinds 'O', 'D' and 'X'; the normal one's
  // second trade keeps its confirmation words, the first's -1 become 0.
  bool oddLotDownload = false, normalDownload = false;
  for (const auto& [name, bytes] : FilesStarting(exportFolder / "Trade" / "Odd Lot", "To"))
    oddLotDownload = oddLotDownload || (name.rfind("To", 0) == 0 && bytes.size() == kHeader + 3 * kRecord &&
                                        bytes[kHeader + 99] == 'O' && bytes[kHeader + kRecord + 99] == 'D' &&
                                        bytes[kHeader + 2 * kRecord + 99] == 'X');
  for (const auto& [name, bytes] : FilesStarting(exportFolder / "Trade" / "Normal", "Tr"))
    normalDownload = normalDownload || (bytes.size() == kHeader + 2 * kRecord && I32(bytes, kHeader) == pick->equity.code &&
                                        I32(bytes, kHeader + 28) == 0 && I32(bytes, kHeader + 32) == 0 &&
                                        I32(bytes, kHeader + kRecord + 28) == 70002 &&
                                        I32(bytes, kHeader + kRecord + 32) == 80002);
  ROAD_CHECK(oddLotDownload && normalDownload, run, "the downloaded \"Tr...\" or \"To...\" file is missing or wrong");

  // Through the real gateway a refusal and a short count each end their
  // download with the window usable again; the short one leaves no file.
  ROAD_CHECK(ask("zub trade-file-refuse No file for that date").rfind("ok", 0) == 0, run, "the refusal was not set");
  ROAD_CHECK(driver.Press({kDownload, kDownloadButton}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("text=\"No file for that date\"") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the host's refusal was not shown");
  ROAD_CHECK(driver.WaitText({kDownload, kReplyField}, " ", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Enabled({kDownload, kDownloadButton}).value_or(false), run, "the refusal left the window disabled");
  ROAD_CHECK(ask("zub trade-file-short").rfind("ok", 0) == 0, run, "the short count was not set");
  ROAD_CHECK(driver.Press({kDownload, kDownloadButton}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDownload, kReplyField}, "Mismatch in number of downloaded records", e2e::RoadWait()),
             run, driver.Error());
  ROAD_CHECK(driver.Enabled({kDownload, kDownloadButton}).value_or(false), run, "the mismatch left the window disabled");
  for (const auto& [name, bytes] : FilesStarting(exportFolder / "Trade" / "Odd Lot", "To"))
    ROAD_CHECK(name.rfind("To", 0) != 0, run, "the mismatched download left " + name);

  run.Stop();
  // The day's files: the normal one holds both trades, the odd-lot one its header.
  std::string normal, oddLot;
  for (const auto& [name, bytes] : FilesStarting(exportFolder / "Trade" / "Normal", "Tr")) normal = bytes;
  for (const auto& [name, bytes] : FilesStarting(exportFolder / "Trade" / "Odd Lot", "TO"))
    if (name.rfind("TO", 0) == 0) oddLot = bytes;
  ROAD_CHECK(normal.size() == kHeader + 2 * kRecord, run, "the day's normal trade file does not hold both trades");
  ROAD_CHECK(normal[0] == 'V' && normal[1] == 'T' && I32(normal, 2) == 1001 && I32(normal, 6) == 101, run,
             "the day's file header is not the session's");
  for (size_t i = 0; i < 2; ++i) {
    const size_t at = kHeader + i * kRecord;
    ROAD_CHECK(I32(normal, at) == pick->equity.code && I32(normal, at + 28) == 0 && I32(normal, at + 32) == 0 &&
                   normal[at + 98] == 'B' && std::string(normal.data() + at + 86) == kClientId,
               run, "a trade record of the day's file is not the trade's");
  }
  ROAD_CHECK(I32(normal, kHeader + 24) + I32(normal, kHeader + kRecord + 24) == 3 * lot, run,
             "the day's file does not hold the two trades' quantities");
  ROAD_CHECK(oddLot.size() == kHeader && oddLot.compare(0, kHeader, normal, 0, kHeader) == 0, run,
             "the day's odd-lot file is not the header alone");
  return 0;
}

TEST(TradeFilesRoad, AnEarlierDatesDownloadAndTheDaysFilesAtLogOff) {
  EXPECT_EQ(e2e::RunRoad("TradeFilesRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace trade_files_road
