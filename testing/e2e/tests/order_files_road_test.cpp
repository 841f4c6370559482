// The day's order files with every real program: the trader places one limit
// buy and kdp is closed; the checksummed order log, the report printer's
// order file and the CSV in the installation hold the order's add, and the
// pending list is saved into the "User" folder at log-off. A second run the
// same day (its installation given the first run's log before it closes)
// writes a log holding the first run's entry followed by its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "common/xor_checksum.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace order_files_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;

constexpr const char* kAnswers =
    "\"WARNING\" \"Client Code: *is not present in Short Client List.*\" -> YES\n"
    "\"*\" \"Order Rate is out of Price Reasonability Range*\" -> YES\n";
constexpr size_t kEntry = 164;
constexpr size_t kLogHeader = 28;

bool ChecksumHolds(const fs::path& log) {
  FILE* f = std::fopen(log.c_str(), "rb");
  if (!f) return false;
  const bool holds = VerifyXorChecksum(f) == 1;
  std::fclose(f);
  return holds;
}

int32_t ScripCodeOfEntry(const std::string& log, size_t entry) {
  int32_t code = 0;
  if (log.size() >= kLogHeader + (entry + 1) * kEntry) std::memcpy(&code, log.data() + kLogHeader + entry * kEntry, 4);
  return code;
}

// One run: log on, one limit buy answered, then (with `earlierLog`, the first
// run's log put in place) kdp closed. The installation folder stays for the checks.
int OneRun(e2e::RoadRun& run, std::optional<Pick>& pick, const std::string& earlierLog) {
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kAnswers, why), run, why);
  pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  testdriver::Driver driver(run.KdpPid());
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, pick->equity, false), run, "the scrip was not chosen");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const int64_t rate = pick->reference.price - 3 * pick->reference.tick;
  ROAD_CHECK(EnterBuy(driver, {.quantity = std::to_string(lot), .rate = Rupees(rate)}), run, driver.Error());
  ROAD_CHECK(WaitForAnswer(driver), run, "no answer: " + Status(driver));
  if (!earlierLog.empty()) {
    std::FILE* f = std::fopen((run.Staged().folder / "LogFiles" / "OrdLog1001.101").c_str(), "wb");
    ROAD_CHECK(f && std::fwrite(earlierLog.data(), 1, earlierLog.size(), f) == earlierLog.size(), run,
               "the first run's log could not be put in place");
    std::fclose(f);
  }
  run.Stop();
  return 0;
}

KDP_CHILD_ROLE(OrderFilesRoad) {
  const fs::path folder = std::getenv("E2E_FOLDER");
  const char* ns = std::getenv("KDP_NAMESPACE");
  std::string firstLog;
  {
    e2e::RoadRun run(folder / "first", ns);
    std::optional<Pick> pick;
    if (OneRun(run, pick, "") != 0) return 1;
    const fs::path install = run.Staged().folder;
    const fs::path log = install / "LogFiles" / "OrdLog1001.101";
    firstLog = e2e::ReadText(log);
    ROAD_CHECK(firstLog.size() == kLogHeader + kEntry, run,
               "the order log holds " + std::to_string(firstLog.size()) + " bytes, not one entry");
    ROAD_CHECK(ChecksumHolds(log), run, "the order log's checksum does not hold");
    ROAD_CHECK(ScripCodeOfEntry(firstLog, 0) == pick->equity.code, run, "the log's entry is of another scrip");
    bool orderFile = false, csv = false;
    for (const auto& e : fs::directory_iterator(install / "Export" / "Order")) {
      const std::string name = e.path().filename().string(), text = e2e::ReadText(e.path());
      if (name.rfind("Or", 0) == 0 && name.ends_with("1001.101")) orderFile = text.size() == 24 + 136;
      if (name.ends_with("1001101.csv"))
        csv = text.find(",CL01,CLIENT,EOTODY,A,") != std::string::npos && text.rfind("B/S,Scrip Id,", 0) == 0;
    }
    ROAD_CHECK(orderFile && csv, run, "the order file or the CSV is missing or holds something else");
    bool saved = false;
    for (const auto& e : fs::directory_iterator(install / "User"))
      saved = saved || (e.path().filename().string().rfind("retord_", 0) == 0 &&
                        e2e::ReadText(e.path()).find("," + std::to_string(pick->equity.code) + ",") != std::string::npos);
    ROAD_CHECK(saved, run, "the pending list was not saved at log-off");
  }
  e2e::RoadRun run(folder / "second", ns);
  std::optional<Pick> pick;
  if (OneRun(run, pick, firstLog) != 0) return 1;
  const fs::path log = run.Staged().folder / "LogFiles" / "OrdLog1001.101";
  const std::string merged = e2e::ReadText(log);
  ROAD_CHECK(merged.size() == kLogHeader + 2 * kEntry, run,
             "the second run's log holds " + std::to_string(merged.size()) + " bytes, not two entries");
  ROAD_CHECK(merged.compare(kLogHeader, kEntry, firstLog, kLogHeader, kEntry) == 0, run,
             "the first run's entry does not come first");
  ROAD_CHECK(ChecksumHolds(log), run, "the merged log's checksum does not hold");
  return 0;
}

TEST(OrderFilesRoad, ExitWritesTheOrderFilesAndASecondRunMergesTheFirst) {
  EXPECT_EQ(e2e::RunRoad("OrderFilesRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace order_files_road
