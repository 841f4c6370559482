// The derivatives road with every real program: once the session is ready,
// the older host's open interest download (pages of 25 and their end, sent
// behind the log-on reply) stands in the open interest window, which Shift+F3
// shows with every downloaded contract and its figures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "common/exchange_clock.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/generators/master_generator.h"
#include "testing/support/child_process.h"

namespace {

constexpr int kOpenInterestCommand = 2963, kOpenInterestList = 2962;
constexpr size_t kDownloadedContracts = 30;  // the older host's download: the market's first 30

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

KDP_CHILD_ROLE(DerivativesRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  const std::string zubJournal = (run.Folder() / "zub.journal").string();
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(zubJournal).find("code 1150 ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the older host sent no open interest download:\n" + e2e::ReadText(zubJournal));

  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  plan.equities = run.StagedEquities();
  plan.seed = run.StagedSeed();
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  ROAD_CHECK(market.derivativeContracts.size() >= kDownloadedContracts, run, "the staged market has too few contracts");

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target mainWindow{"", "NARVWndClass", 0};
  const testdriver::Target openInterest{"Derivative Open Interest (OI)", kOpenInterestList};
  ROAD_CHECK(driver.Command(mainWindow, kOpenInterestCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(openInterest, e2e::RoadWait()), run, "no open interest window: " + driver.Error());

  // Every downloaded contract once, its open interest (1000 x its place) in
  // contracts of its market lot, its value 2.5 lakh a thousand.
  std::optional<std::vector<testdriver::Row>> rows;
  std::map<std::string, std::vector<std::string>> byCode;
  auto listed = [&] {
    rows = driver.Rows(openInterest);
    byCode.clear();
    if (!rows) return false;
    for (const testdriver::Row& row : *rows)
      if (!row.cells.empty()) byCode[row.cells[0]] = row.cells;
    return rows->size() == kDownloadedContracts && byCode.size() == kDownloadedContracts;
  };
  auto dump = [&] {
    std::string text = rows ? std::to_string(rows->size()) + " rows\n" : "no rows: " + driver.Error() + "\n";
    if (rows)
      for (const testdriver::Row& row : *rows) {
        for (const std::string& cell : row.cells) text += cell + "|";
        text += "\n";
      }
    return text.substr(0, 3000) + run.Boxes();
  };
  ROAD_CHECK(e2e::WaitUntil(listed, e2e::RoadWait()), run, "the download is not listed:\n" + dump());
  for (size_t k = 0; k < kDownloadedContracts; ++k) {
    const testexchange::GeneratedContract& c = market.derivativeContracts[k];
    const auto it = byCode.find(std::to_string(c.code));
    ROAD_CHECK(it != byCode.end() && it->second.size() == 6, run, "contract " + std::to_string(c.code) + " missing:\n" + dump());
    const int64_t openInterest = int64_t{1000} * int64_t(k + 1);
    const std::string lots = c.marketLot > 0 ? std::to_string(openInterest / c.marketLot) : "-";
    ROAD_CHECK(it->second[2] == lots, run,
               "contract " + std::to_string(c.code) + " shows " + it->second[2] + ", not " + lots + ":\n" + dump());
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", static_cast<double>(openInterest) * 0.025);
    ROAD_CHECK(it->second[5].find(value) != std::string::npos, run,
               "contract " + std::to_string(c.code) + " value " + it->second[5] + ", not " + value);
  }
  ROAD_CHECK(run.Boxes().find("Mismatch in no. of records") == std::string::npos, run, "the download's count did not match");
  run.Stop();
  return 0;
}

TEST(DerivativesRoad, TheOpenInterestWindowListsTheHostsDownload) { EXPECT_EQ(RunRoad("DerivativesRoad"), 0); }

}  // namespace
