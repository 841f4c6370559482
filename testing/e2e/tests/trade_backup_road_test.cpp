// The trade backup file with every real program: the sample trader's trade
// booked on the exchange before its log-on comes with the log-on's trade
// download and is kept in "TR1001101.TBF" (checksum word, time stamp of the
// last trade, the 124-byte record) at the end of the log-on downloads. A
// second log-on of the day loads it and lists the trade once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace trade_backup_road {
namespace {

using namespace orderroad;

constexpr const char* kTrades = "Saudas";
constexpr int kTradesList = 2998, kTradesCommand = 1418;
constexpr size_t kBackupHeader = 24, kTradeRecord = 124, kStampAt = 4;

KDP_CHILD_ROLE(TradeBackupRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@tb-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control}, false), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const std::string seeded = ask("trade EQ 101 " + std::to_string(pick->equity.code) + " B 10 " +
                                 Rupees(pick->reference.price) + " " + kClientId + " A1");
  ROAD_CHECK(seeded.rfind("ok trade ", 0) == 0, run, "the exchange did not book the trade: " + seeded);

  const std::filesystem::path backup = run.Staged().folder / "TR1001101.TBF";
  {
    testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
    ROAD_CHECK(e2e::LogOnThroughBox(run, driver, why), run, why);
  }
  std::string bytes;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   bytes = e2e::ReadText(backup);
                   return bytes.size() == kBackupHeader + kTradeRecord;
                 },
                 e2e::RoadWait()),
             run, "the trade backup file holds " + std::to_string(bytes.size()) + " bytes after the log-on");
  const std::string stamp(bytes.c_str() + kStampAt);
  ROAD_CHECK(stamp.size() == 19 && stamp[4] == '-' && stamp[10] == ':' && stamp.substr(11) != "00:00:00", run,
             "the trade backup file's stamp is not the trade's time: " + stamp);

  // The second log-on of the day: the file's trade is in the book once.
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver again(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(e2e::LogOnThroughBox(run, again, why), run, why);
  const testdriver::Target main("", "NARVWndClass", 0);
  ROAD_CHECK(again.Command(main, kTradesCommand), run, again.Error());
  ROAD_CHECK(again.WaitWindow({kTrades}, e2e::RoadWait()), run, again.Error());
  std::string seen;
  ROAD_CHECK(WaitForRows(again, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 1; }, seen),
             run, "the second log-on does not list the trade once:\n" + seen);
  run.Stop();
  bytes = e2e::ReadText(backup);
  ROAD_CHECK(bytes.size() == kBackupHeader + kTradeRecord && std::string(bytes.c_str() + kStampAt) == stamp, run,
             "the log-off's trade backup file does not hold the one trade: " + std::to_string(bytes.size()) + " bytes");
  return 0;
}

TEST(TradeBackupRoad, TheSecondLogOnOfTheDayLoadsTheTradeOnce) {
  EXPECT_EQ(e2e::RunRoad("TradeBackupRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace trade_backup_road
