// The limits batches with every real program, two workstations on one
// exchange: the sample trader's kdp (it starts the exchange) and the
// administrator's (200, joining it). "Trader Limit Details" lists the
// traders; the administrator selects the sample trader, sets Gross Buy 1
// and "&Apply"s it: the trader's workstation says "Your Trade Limit Settings
// have been changed" and refuses a buy over 1 lakh with " Gross Buy Limit
// Exceeded"; a smaller buy rests, the exchange fills it, and the
// administrator's risk monitor moves the trader's "% GBuy". Then the trader
// is suspended (the row red, the next order refused by the exchange) and
// activated again; an exported TRD file, edited, is loaded in "Load from
// file" and submitted row by row, and the host view downloads the new limit.
#include <gtest/gtest.h>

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

namespace limits_batches_road {
namespace {

using namespace orderroad;
namespace fs = std::filesystem;

constexpr int kTradeLimitsCommand = 1439, kShowAll = 324, kRiskMonitorCommand = 9307;
constexpr const char* kTradeLimits = "Trade Limits";
constexpr const char* kAccess = "Trade Limits Access";
constexpr int kPassword = 154, kOk = 1;
constexpr const char* kDetails = "Trader Limit Details";
constexpr int kList = 9327, kReply = 392, kExport = 9256, kTabs = 2504, kLoadFile = 2501, kSubmitFile = 2503;
constexpr int kTraderField = 328, kGrossBuy = 366, kApply = 373, kSuspend = 1741, kActivate = 1746;
constexpr const char* kMonitor = "Risk Monitoring Window - Trader View - All / All";
constexpr int kRiskList = 9309;
constexpr size_t kRiskTraderCell = 3, kRiskPercentGrossBuyCell = 8;
// The details list's cells in display order: Branch, TrdGrp, Trader, Name, ActiveStatus, GrBuy, ...
constexpr size_t kTraderCell = 2, kActiveCell = 4, kGrossBuyCell = 5;
constexpr uint32_t kRed = 0x0000FF;
constexpr int64_t kLakh = 10000000;  // hundredths

// A rate below the reference and three quantities: whole lots worth up to
// 60,000 (they fit a 1 lakh limit), the lots just over 1 lakh (they do not),
// and one lot (it still fits once the first buy is filled).
struct Buys {
  int64_t rate = 0;
  int32_t small = 0;
  int32_t large = 0;
  int32_t tiny = 0;
};
std::optional<Buys> PlanBuys(const Pick& pick) {
  const int64_t tick = pick.reference.tick > 0 ? pick.reference.tick : 1;
  const int64_t rate = (pick.reference.price - 3 * tick) / tick * tick;
  const int32_t lot = pick.equity.marketLot > 0 ? pick.equity.marketLot : 1;
  if (rate <= 0 || rate * 100 < pick.reference.price * 60) return std::nullopt;
  const int64_t unit = rate * lot;
  const int64_t lots = (6 * kLakh / 10) / unit;
  if (lots < 1 || (lots + 1) * unit > kLakh) return std::nullopt;
  return Buys{rate, static_cast<int32_t>(lots * lot), static_cast<int32_t>((kLakh / unit + 1) * lot), lot};
}

// The exported TRD text with the trader's line only, its Gross Buy (field 20) set.
std::string EditedTrd(const std::string& exported, const std::string& trader, const std::string& grossBuy) {
  std::istringstream in(exported);
  std::string out, line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 3) {
      out += line + "\n";
      continue;
    }
    if (line.rfind(trader + "|", 0) != 0) continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, '|');) fields.push_back(f);
    if (fields.size() < 20) return {};
    fields[19] = grossBuy;
    for (const std::string& f : fields) out += f + "|";
    out += "\n";
  }
  return out;
}

std::optional<int> RowOf(testdriver::Driver& driver, const std::string& trader) {
  const std::optional<std::vector<testdriver::Row>> rows = driver.Rows({kDetails, kList});
  if (!rows) return std::nullopt;
  for (const testdriver::Row& r : *rows)
    if (r.cells.size() > kGrossBuyCell && e2e::Trimmed(r.cells[kTraderCell]) == trader) return r.index;
  return std::nullopt;
}

std::optional<testdriver::Row> DetailsRow(testdriver::Driver& driver, const std::string& trader) {
  const std::optional<std::vector<testdriver::Row>> rows = driver.Rows({kDetails, kList});
  if (rows)
    for (const testdriver::Row& r : *rows)
      if (r.cells.size() > kGrossBuyCell && e2e::Trimmed(r.cells[kTraderCell]) == trader) return r;
  return std::nullopt;
}

KDP_CHILD_ROLE(LimitsBatchesRoad) {
  const fs::path folder = std::getenv("E2E_FOLDER");
  const std::string ns = std::getenv("KDP_NAMESPACE");
  const std::string control = "@lb-" + ns;
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  auto use = [](const std::string& space) { ::setenv("KDP_NAMESPACE", space.c_str(), 1); };

  // The sample trader's workstation starts the exchange.
  e2e::RoadRun trader(folder / "trader", ns + "-t");
  std::string why;
  use(ns + "-t");
  ROAD_CHECK(StartOrderRoad(trader, kOrderQuestionAnswers, why, {"--control", control}), trader, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(trader));
  ROAD_CHECK(pick.has_value(), trader, "the staged market has no ordinary equity with a reference price");
  const std::optional<Buys> buys = PlanBuys(*pick);
  ROAD_CHECK(buys.has_value(), trader,
             "no rate and quantities fit the 1 lakh limit for " + pick->equity.id + " (reference " +
                 std::to_string(pick->reference.price) + ", tick " + std::to_string(pick->reference.tick) + ", lot " +
                 std::to_string(pick->equity.marketLot) + ")");

  // The administrator's workstation joins it.
  e2e::RoadRun admin(folder / "admin", ns + "-a");
  const fs::path exportName = admin.Folder() / "limits";
  const fs::path edited = admin.Folder() / "edited.trd";
  e2e::RoadOptions adminOptions;
  adminOptions.joinExchange = trader.Folder() / "ports";
  adminOptions.feedPorts = trader.Staged().feedPorts;
  adminOptions.olderHost = true;
  adminOptions.traderId = "200";
  adminOptions.boxScript = "\"Confirmation\" -> YES\n\"Trader Limits\" -> YES\nsave \"*\" -> \"" + exportName.string() +
                           "\"\nopen \"Load File\" -> \"" + edited.string() + "\"\n";
  use(ns + "-a");
  ROAD_CHECK(admin.Start(adminOptions), admin, admin.Error());
  ROAD_CHECK(admin.WaitForLog("session ready"), admin, "the administrator's session did not become ready");

  testdriver::Driver boss(admin.KdpPid(), (admin.Folder() / "inspect").string());
  testdriver::Driver desk(trader.KdpPid(), (trader.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  auto password = [&] {
    return boss.WaitWindow({kAccess, kPassword}, e2e::RoadWait()) &&
           boss.SetText({kAccess, kPassword}, e2e::kSamplePassword) && boss.Press({kAccess, kOk});
  };
  auto selectTrader = [&] {
    const std::optional<int> row = RowOf(boss, "101");
    return row && boss.SelectRow({kDetails, kList}, *row) &&
           boss.WaitText({kDetails, kTraderField}, "101", e2e::RoadWait());
  };
  auto replyReads = [&](const std::string& text) { return boss.WaitText({kDetails, kReply}, text, e2e::RoadWait()); };

  // The traders' limits, and the risk monitor over them.
  ROAD_CHECK(boss.Command(main, kTradeLimitsCommand) && boss.WaitWindow({kTradeLimits, kShowAll}, e2e::RoadWait()) &&
                 boss.Press({kTradeLimits, kShowAll}) && password(),
             admin, boss.Error());
  ROAD_CHECK(replyReads("2 records downloaded successfully"), admin, boss.Error() + "\n" + admin.Boxes());
  ROAD_CHECK(boss.Command(main, kRiskMonitorCommand) && boss.WaitWindow({kMonitor, kRiskList}, e2e::RoadWait()), admin,
             "no risk monitor: " + boss.Error());
  std::string seen, percentBefore;
  ROAD_CHECK(WaitForRows(boss, {kMonitor, kRiskList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           for (const testdriver::Row& r : rows)
                             if (r.cells.size() > kRiskPercentGrossBuyCell && e2e::Trimmed(r.cells[kRiskTraderCell]) == "101") {
                               percentBefore = e2e::Trimmed(r.cells[kRiskPercentGrossBuyCell]);
                               return true;
                             }
                           return false;
                         },
                         seen),
             admin, "the risk monitor does not list trader 101:\n" + seen);

  // Gross Buy 1 for the sample trader.
  ROAD_CHECK(selectTrader(), admin, boss.Error());
  ROAD_CHECK(boss.SetText({kDetails, kGrossBuy}, "1") && boss.Press({kDetails, kApply}), admin, boss.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::optional<testdriver::Row> r = DetailsRow(boss, "101");
                   return r && e2e::Trimmed(r->cells[kGrossBuyCell]) == "1";
                 },
                 e2e::RoadWait()),
             admin, "the row did not take the applied limit; the reply line reads " +
                        boss.Text({kDetails, kReply}).value_or("?") + "\n" + admin.Boxes());

  // The trader is told, refuses a buy over the limit and sends a smaller one.
  use(ns + "-t");
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(trader.Boxes(), "Your Trade Limit Settings have been changed"); },
                            e2e::RoadWait()),
             trader, "no limit change notice");
  ROAD_CHECK(OpenOrderEntry(desk) && ChooseScrip(desk, pick->equity, false), trader, desk.Error());
  const std::string rate = Rupees(buys->rate);
  ROAD_CHECK(EnterBuy(desk, {.quantity = std::to_string(buys->large), .rate = rate}), trader, desk.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return desk.Text({kOrderEntry, kStatus}) == " Gross Buy Limit Exceeded"; },
                            e2e::RoadWait()),
             trader, "no refusal" + Status(desk));
  ROAD_CHECK(EnterBuy(desk, {.quantity = std::to_string(buys->small), .rate = rate}), trader, desk.Error());
  std::optional<std::string> line = WaitForJournalLine(Journal(trader), 0);
  ROAD_CHECK(line && e2e::Contains(*line, "qty=" + std::to_string(buys->small)), trader,
             "the smaller buy did not reach the exchange: " + e2e::ReadText(Journal(trader)));
  ROAD_CHECK(WaitForAnswer(desk), trader, "no answer" + Status(desk));
  const std::string filled = ask("fill " + OrderIdOf(*line));
  ROAD_CHECK(filled.rfind("ok filled", 0) == 0, trader, "the exchange did not fill the buy: " + filled);

  // The administrator's risk monitor moves the trader's % GBuy.
  use(ns + "-a");
  ROAD_CHECK(WaitForRows(boss, {kMonitor, kRiskList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           for (const testdriver::Row& r : rows)
                             if (r.cells.size() > kRiskPercentGrossBuyCell && e2e::Trimmed(r.cells[kRiskTraderCell]) == "101")
                               return e2e::Trimmed(r.cells[kRiskPercentGrossBuyCell]) != percentBefore;
                           return false;
                         },
                         seen),
             admin, "the fill did not move trader 101's % GBuy (was " + percentBefore + "):\n" + seen);

  // Suspended: the row red, the next order refused by the exchange.
  ROAD_CHECK(selectTrader() && boss.Press({kDetails, kSuspend}) && password(), admin, boss.Error());
  ROAD_CHECK(replyReads("The Selected Trader/s Suspended Successfully"), admin, boss.Error() + "\n" + admin.Boxes());
  std::string row;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::optional<testdriver::Row> r = DetailsRow(boss, "101");
                   if (!r) return false;
                   row.clear();
                   for (size_t i = 0; i < r->cells.size(); ++i)
                     row += r->cells[i] + "(" + (i < r->textColors.size() ? std::to_string(r->textColors[i]) : "-") + ")|";
                   return e2e::Trimmed(r->cells[kActiveCell]) == "N" && r->textColors.size() > kTraderCell &&
                          r->textColors[kTraderCell] == kRed;
                 },
                 e2e::RoadWait()),
             admin, "the suspended row is not 'N' in red: " + row);
  use(ns + "-t");
  ROAD_CHECK(EnterBuy(desk, {.quantity = std::to_string(buys->tiny), .rate = rate}), trader, desk.Error());
  line = WaitForJournalLine(Journal(trader), 1);
  ROAD_CHECK(line && e2e::Contains(*line, "error="), trader,
             "the suspended trader's order was not refused" + Status(desk) + ": " + e2e::ReadText(Journal(trader)) +
                 "\n--- older host ---\n" + e2e::ReadText(trader.Folder() / "zub.journal"));

  // Activated again.
  use(ns + "-a");
  ROAD_CHECK(selectTrader() && boss.Press({kDetails, kActivate}) && password(), admin, boss.Error());
  ROAD_CHECK(replyReads("The Selected Trader/s Activated Successfully"), admin, boss.Error() + "\n" + admin.Boxes());

  // An exported file, edited, loaded and submitted row by row.
  ROAD_CHECK(boss.Press({kDetails, kExport}), admin, boss.Error());
  const std::string trd = exportName.string() + ".trd";
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(e2e::ReadText(trd), "\n101|"); }, e2e::RoadWait()), admin, "no TRD export");
  const std::string text = EditedTrd(e2e::ReadText(trd), "101", "3");
  ROAD_CHECK(!text.empty(), admin, "the export has no full line for 101: " + e2e::ReadText(trd));
  {
    std::ofstream out(edited);
    out << text;
  }
  ROAD_CHECK(boss.Choose({kDetails, kTabs}, 1) && boss.WaitWindow({kDetails, kLoadFile}, e2e::RoadWait()) &&
                 boss.Press({kDetails, kLoadFile}),
             admin, boss.Error());
  ROAD_CHECK(replyReads("1 Record loaded from file"), admin, boss.Error() + "\n" + admin.Boxes());
  ROAD_CHECK(boss.Press({kDetails, kSubmitFile}), admin, boss.Error());
  ROAD_CHECK(replyReads(" File Submitted successfully"), admin, boss.Error() + "\n" + admin.Boxes());
  ROAD_CHECK(boss.Choose({kDetails, kTabs}, 0), admin, boss.Error());
  ROAD_CHECK(replyReads("2 records downloaded successfully"), admin, boss.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::optional<testdriver::Row> r = DetailsRow(boss, "101");
                   return r && e2e::Trimmed(r->cells[kGrossBuyCell]) == "3";
                 },
                 e2e::RoadWait()),
             admin, "the downloaded row does not show the submitted limit");
  admin.Stop();
  use(ns);
  trader.Stop();
  return 0;
}

TEST(LimitsBatchesRoad, ApplySuspendActivateAndSubmitAFileAcrossTwoWorkstations) {
  EXPECT_EQ(e2e::RunRoad("LimitsBatchesRoad", std::chrono::seconds(600)), 0);
}

}  // namespace
}  // namespace limits_batches_road
