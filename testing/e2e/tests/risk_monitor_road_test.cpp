// The risk monitor with every real program: administrator 200 logs on and
// presses the risk monitor button; the please-wait box, the hidden download
// of every trader's limits and of the member's trades, then "Risk Monitoring
// Window - Trader View - All / All" lists the traders. A trade of the sample
// trader made on the exchange at run time reaches the administrator's
// session online and moves the trader's "GBuy (L)" and "% GBuy", and the
// "Branch" view's NORTH row (the sample trader's branch) by the same amount;
// a feed move of the scrip beyond half a percent changes the trader's
// "Profit/Loss (Rs)" by the position's change. "Flag - High" marked on the
// trader shows in the exported CSV and is back from "BGT1001" at the next log-on.
// Enter on the trader's row selects him in the shown "Trader Limit Details".
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace risk_monitor_road {
namespace {

constexpr int kRiskMonitorCommand = 9307;
constexpr const char* kMonitor = "Risk Monitoring Window - Trader View - All / All";
constexpr const char* kBranchMonitor = "Risk Monitoring Window - Branch View - All / All";
constexpr const char* kAnyMonitor = "Risk Monitoring Window - *";
constexpr int kRiskList = 9309, kViewCombo = 9295, kViewButton = 9297, kFlagCombo = 9298, kMarkButton = 9299,
              kExportButton = 9304;
constexpr int kTradeLimitsCommand = 1439, kShowAll = 324, kAccessPassword = 154, kAccessOk = 1, kDetailsList = 9327;
constexpr int kBranchLevel = 0, kTraderLevel = 3, kFlagHigh = 2;
constexpr uint32_t kFlagHighText = 0x000099;  // the dark red a "Flag - High" row is written in
constexpr size_t kBranchCell = 1, kTraderCell = 3, kProfitLossCell = 5, kPercentGrossBuyCell = 8, kGrossBuyCell = 10;
constexpr int64_t kTradeQuantity = 10000, kTradePrice = 75000, kMovedPrice = 75750;  // hundredths: 750.00, 757.50

const testdriver::Row* RowWith(const std::vector<testdriver::Row>& rows, size_t cell, const std::string& text) {
  for (const testdriver::Row& r : rows)
    if (r.cells.size() > kGrossBuyCell && e2e::Trimmed(r.cells[cell]) == text) return &r;
  return nullptr;
}
const testdriver::Row* TraderRow(const std::vector<testdriver::Row>& rows, const std::string& trader) {
  return RowWith(rows, kTraderCell, trader);
}

// A shown amount ("75.00" lakhs, "-1,25,000" rupees) as a number; NaN when it is none.
double Amount(std::string text) {
  std::erase(text, ',');
  text = e2e::Trimmed(text);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return text.empty() || *end != '\0' ? std::nan("") : value;
}

KDP_CHILD_ROLE(RiskMonitorRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@rm-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  const std::string feedControl = std::string("@rf-") + std::getenv("KDP_NAMESPACE");
  const std::filesystem::path exported = run.Folder() / "risk-monitor.csv";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.exchangeArguments = {"--control", control, "--feed-control", feedControl};
  options.boxScript = "save \"*\" -> \"" + exported.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  const std::string added = ask("zub traders 5");
  ROAD_CHECK(e2e::Contains(added, "ok"), run, "exchange: " + added);
  const std::optional<orderroad::Pick> pick = orderroad::PickEquity(orderroad::StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const std::string code = std::to_string(pick->equity.code);
  // The feed holds the scrip at the trade's price, so the trade alone makes no profit or loss.
  ROAD_CHECK(run.StartFeed({"--control", feedControl}), run, run.Error());
  std::string hold;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   hold = ask("price " + code + " " + orderroad::Rupees(kTradePrice));
                   return hold.rfind("ok", 0) == 0;
                 },
                 e2e::RoadWait()),
             run, "the feed did not hold the price: " + hold);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kRiskMonitorCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kMonitor, kRiskList}, e2e::RoadWait()), run,
             "no risk monitor: " + driver.Error() + "\n" + run.Boxes() + "\n" + run.KdpLog());
  const testdriver::Target list{kAnyMonitor, kRiskList};
  std::string seen, grossBefore, percentBefore, northBefore;
  // The branch view first: the NORTH row before the trade.
  auto chooseView = [&](int level, const char* caption) {
    return driver.Choose({kAnyMonitor, kViewCombo}, level) && driver.Press({kAnyMonitor, kViewButton}) &&
           driver.WaitWindow({caption}, e2e::RoadWait());
  };
  ROAD_CHECK(chooseView(kBranchLevel, kBranchMonitor), run, "no branch view: " + driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = RowWith(rows, kBranchCell, "NORTH");
                                      if (!r) return false;
                                      northBefore = e2e::Trimmed(r->cells[kGrossBuyCell]);
                                      return true;
                                    },
                                    seen),
             run, "the branch view has no NORTH row:\n" + seen);
  ROAD_CHECK(chooseView(kTraderLevel, kMonitor), run, "no trader view again: " + driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = TraderRow(rows, "101");
                                      if (!r || rows.size() < 6) return false;
                                      grossBefore = e2e::Trimmed(r->cells[kGrossBuyCell]);
                                      percentBefore = e2e::Trimmed(r->cells[kPercentGrossBuyCell]);
                                      return true;
                                    },
                                    seen),
             run, "the risk monitor does not list the traders:\n" + seen);

  const std::string traded = ask("admin-trade 101 EQ " + code + " B " + std::to_string(kTradeQuantity) + " " +
                                 orderroad::Rupees(kTradePrice));
  ROAD_CHECK(traded.rfind("ok trade ", 0) == 0, run, "the exchange made no trade: " + traded);
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = TraderRow(rows, "101");
                                      return r && e2e::Trimmed(r->cells[kGrossBuyCell]) != grossBefore &&
                                             e2e::Trimmed(r->cells[kPercentGrossBuyCell]) != percentBefore;
                                    },
                                    seen),
             run, "the trade did not move trader 101's GBuy (was " + grossBefore + ", " + percentBefore + "):\n" + seen +
                      "\n" + run.KdpLog());
  std::string grossAfter, profitBefore;
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = TraderRow(rows, "101");
                                      if (!r) return false;
                                      grossAfter = e2e::Trimmed(r->cells[kGrossBuyCell]);
                                      profitBefore = e2e::Trimmed(r->cells[kProfitLossCell]);
                                      return profitBefore == "0";
                                    },
                                    seen),
             run, "trader 101's profit or loss at the trade's price is not 0:\n" + seen);
  const double moved = Amount(grossAfter) - Amount(grossBefore);

  // The branch view's NORTH row moved by the trader's amount.
  ROAD_CHECK(chooseView(kBranchLevel, kBranchMonitor), run, "no branch view: " + driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = RowWith(rows, kBranchCell, "NORTH");
                                      return r && std::abs(Amount(r->cells[kGrossBuyCell]) - Amount(northBefore) - moved) <
                                                      0.005;
                                    },
                                    seen),
             run, "NORTH's GBuy did not move by trader 101's " + std::to_string(moved) + " (was " + northBefore +
                      "):\n" + seen);
  ROAD_CHECK(chooseView(kTraderLevel, kMonitor), run, "no trader view again: " + driver.Error());

  // The feed moves the scrip by 1 %: the position's profit shows at the next refresh.
  const std::string price = ask("price " + code + " " + orderroad::Rupees(kMovedPrice));
  ROAD_CHECK(price.rfind("ok", 0) == 0, run, "the feed did not move the price: " + price);
  const double profit = double(kTradeQuantity * (kMovedPrice - kTradePrice)) / 100.0;
  int traderRow = -1;
  ROAD_CHECK(orderroad::WaitForRows(driver, list,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = TraderRow(rows, "101");
                                      traderRow = r ? r->index : -1;
                                      return r && Amount(r->cells[kProfitLossCell]) == profit;
                                    },
                                    seen),
             run, "the feed's move did not make trader 101's profit " + std::to_string(profit) + ":\n" + seen);

  // "Flag - High" on the trader; the export writes it with the trader's row.
  ROAD_CHECK(driver.SelectRow(list, traderRow), run, driver.Error());
  ROAD_CHECK(driver.Choose({kMonitor, kFlagCombo}, kFlagHigh), run, driver.Error());
  ROAD_CHECK(driver.Press({kMonitor, kMarkButton}), run, driver.Error());
  ROAD_CHECK(driver.Press({kMonitor, kExportButton}), run, driver.Error());
  std::string csv;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   csv = e2e::ReadText(exported);
                   return e2e::Contains(csv, "\n2, NORTH, G1, 101, ");
                 },
                 e2e::RoadWait()),
             run, "the export has no flagged row of trader 101:\n" + csv);
  ROAD_CHECK(csv.rfind("Flag,Branch,Trader Group,Trader ID,% Tol. Loss,Profit/Loss (Rs),", 0) == 0, run,
             "the export's header: " + csv);

  // Enter on the trader's row: the details window the monitor's start made is
  // still hidden, so the jump is refused; shown through "Trade Limits" and
  // "&ShowAll", it takes the trader's row as its selection.
  auto selectTrader = [&] {
    const std::optional<std::vector<testdriver::Row>> rows = driver.Rows(list);
    const testdriver::Row* r = rows ? TraderRow(*rows, "101") : nullptr;
    return r && driver.SelectRow(list, r->index);
  };
  ROAD_CHECK(selectTrader() && driver.Key(list, platform::VK_RETURN), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Open 'Trader Limits Details' Window for navigation"); },
                            e2e::RoadWait()),
             run, "Enter with the details window hidden was not refused");
  const testdriver::Target details{"Trader Limit Details", kDetailsList};
  ROAD_CHECK(driver.Command(main, kTradeLimitsCommand) && driver.WaitWindow({"Trade Limits", kShowAll}, e2e::RoadWait()) &&
                 driver.Press({"Trade Limits", kShowAll}) &&
                 driver.WaitWindow({"Trade Limits Access", kAccessPassword}, e2e::RoadWait()) &&
                 driver.SetText({"Trade Limits Access", kAccessPassword}, e2e::kSamplePassword) &&
                 driver.Press({"Trade Limits Access", kAccessOk}) && driver.WaitWindow(details, e2e::RoadWait()),
             run, "the details window did not open: " + driver.Error());
  auto isTrader = [](const testdriver::Row& r) {
    return std::any_of(r.cells.begin(), r.cells.end(), [](const std::string& cell) { return e2e::Trimmed(cell) == "101"; });
  };
  // Another trader is chosen there first, so only the jump can choose 101.
  int other = -1;
  ROAD_CHECK(orderroad::WaitForRows(driver, details,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      for (const testdriver::Row& r : rows)
                                        if (!isTrader(r)) other = r.index;
                                      return rows.size() >= 6 && other >= 0;
                                    },
                                    seen),
             run, "the details window does not list the traders:\n" + seen);
  ROAD_CHECK(driver.SelectRow(details, other), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, details,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      return std::any_of(rows.begin(), rows.end(), [&](const testdriver::Row& r) {
                                        return r.selected && r.index == other;
                                      });
                                    },
                                    seen),
             run, "the details window did not take the other trader:\n" + seen);
  ROAD_CHECK(selectTrader() && driver.Key(list, platform::VK_RETURN), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, details,
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      int chosen = 0;
                                      bool trader = false;
                                      for (const testdriver::Row& r : rows) {
                                        if (!r.selected) continue;
                                        ++chosen;
                                        trader = isTrader(r);
                                      }
                                      return chosen == 1 && trader;
                                    },
                                    seen),
             run, "Enter did not select trader 101 in the details window:\n" + seen + "\n" + run.Boxes());

  // kdp closed and logged on again: the flag is back from the member's flags file.
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  const std::string flags = e2e::ReadText(run.Staged().folder / "PROFILE" / "BGT1001");
  ROAD_CHECK(e2e::Contains(flags, "[TRADER]") && e2e::Contains(flags, "101=2"), run, "the flags file does not keep the flag:\n" + flags);
  testdriver::Driver again(run.KdpPid(), (run.Folder() / "inspect").string());
  // The log-on box, when it asks, gets the sample password, once: the box
  // stays visible a moment after the press, and a second press would log on
  // again and close the windows of the first session.
  const testdriver::Target password{"System Access", 153}, login{"System Access", 154};
  bool pressed = false;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   if (e2e::Contains(run.KdpLog(), "session ready (user category 0)")) return true;
                   if (!pressed && again.Visible(login).value_or(false) && again.SetText(password, e2e::kSamplePassword))
                     pressed = again.Press(login);
                   return false;
                 },
                 e2e::RoadWait()),
             run, "the second log-on did not become ready: " + again.Error());
  ROAD_CHECK(orderroad::WaitEnabled(again, main) && again.Command(main, kRiskMonitorCommand), run, again.Error());
  ROAD_CHECK(again.WaitWindow({kMonitor, kRiskList}, e2e::RoadWait()), run, "no risk monitor again: " + again.Error());
  ROAD_CHECK(orderroad::WaitForRows(again, {kMonitor, kRiskList},
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      const testdriver::Row* r = TraderRow(rows, "101");
                                      return r && r->textColors.size() > kTraderCell &&
                                             r->textColors[kTraderCell] == kFlagHighText;
                                    },
                                    seen),
             run, "trader 101 is not flagged high after the second log-on:\n" + seen);
  run.Stop();
  return 0;
}

TEST(RiskMonitorRoad, TheAdministratorsMonitorListsTheTradersAndFollowsATrade) {
  EXPECT_EQ(e2e::RunRoad("RiskMonitorRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace risk_monitor_road
