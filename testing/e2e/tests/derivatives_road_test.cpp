// The derivatives road with every real program: once the session is ready,
// the older host's open interest download (pages of 25 and their end, sent
// behind the log-on reply) stands in the open interest window, which Shift+F3
// shows with every downloaded contract and its figures; a broadcast adds a
// contract the download lacked, and "OIBCast.csv" logs each new contract once
// ("Q" downloaded, "B" broadcast). The host's two index-future ticker lists
// mark their known contracts. The derivative chain
// lists an underlying's options in moneyness colours and its futures, its
// cells moving with the market; a call
// row goes to the option calculator, which prices by hand against exact
// Black-Scholes and inverts its own premiums back to their volatility. The
// day's price range file ranks twelve scrips: the market watch opens with the
// ten best in rank order.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <optional>
#include <set>
#include <string>

#include "common/exchange_clock.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/generators/master_generator.h"
#include "testing/support/child_process.h"

namespace derivatives_road {
namespace {

constexpr int kOpenInterestCommand = 2963, kOpenInterestList = 2962;
constexpr int kChainCommand = 7225, kOptionList = 1964, kFutureList = 8077, kChainCalculatorButton = 2027, kExpiryBox = 1824;
constexpr int kCalculatorOutput = 2020, kCalculatorStatus = 2033, kCalculateButton = 2031;
constexpr int kVolatilityMode = 2014, kPremiumMode = 2016, kStrikeEdit = 2007, kSpotEdit = 2009, kRateEdit = 1527;
constexpr int kYieldEdit = 2015, kVolatilityEdit = 2024, kCallEdit = 2025, kPutEdit = 2026;
// The chain's moneyness colours (0x00BBGGRR): in, at and out of the money.
constexpr uint32_t kInTheMoney = 0xBEE9C4, kAtTheMoney = 0xFFE2C6, kOutOfTheMoney = 0xDDFFFF;

double Normal(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double BlackScholesCall(double s, double k, double r, double sigma, double t) {
  const double d1 = (std::log(s / k) + (r + sigma * sigma / 2) * t) / (sigma * std::sqrt(t)), d2 = d1 - sigma * std::sqrt(t);
  return s * Normal(d1) - k * std::exp(-r * t) * Normal(d2);
}
double BlackScholesPut(double s, double k, double r, double sigma, double t) {
  return BlackScholesCall(s, k, r, sigma, t) - s + k * std::exp(-r * t);
}
constexpr size_t kDownloadedContracts = 30;  // the older host's download: the market's first 30
constexpr int kMarketWatchCommand = 1405, kTouchlineList = 8036;
constexpr int kRankedScrips = 12;  // ranks 12 down to 1 on the market's first twelve equities

// The day's price range file with the twelve ranked equities after the
// stager's lines: each with a previous close, circuits and 52-week figures.
bool RankTwelveEquities(const std::filesystem::path& dayFile, const testexchange::GeneratedMarket& market) {
  if (market.equities.size() < size_t(kRankedScrips)) return false;
  std::ofstream out(dayFile, std::ios::app);
  for (int k = 0; k < kRankedScrips; ++k) {
    const int32_t close = 10000 + 100 * k;
    char line[160];
    std::snprintf(line, sizeof line, "%06d,A,%d,0,0,%d,%d,%d,%d,02Jan2026,03Mar2026,RANKED,%d,0\n",
                  market.equities[size_t(k)].code, close, close * 9 / 10, close * 11 / 10, close * 2, close / 2,
                  kRankedScrips - k);
    out << line;
  }
  return bool(out);
}

std::string DateText(const ExchangeDateTime& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", day.day, day.month, day.year % 100);
  return text;
}

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

KDP_CHILD_ROLE(DerivativesRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  plan.equities = run.StagedEquities();
  plan.seed = run.StagedSeed();
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  const std::string dateText = DateText(now);
  const std::string control = std::string("@dv-") + std::getenv("KDP_NAMESPACE");
  e2e::RoadOptions options;
  options.olderHost = true;
  options.exchangeArguments = {"--control", control};
  options.beforeKdp = [&] { return RankTwelveEquities(run.Staged().masters / ("DP" + dateText), market); };
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  // The day's price range file became the 52-week file, stamped with the date.
  const std::filesystem::path weekFile = run.Staged().masters / "52WHLC";
  ROAD_CHECK(e2e::ReadText(weekFile.string()).rfind(dateText + ",", 0) == 0, run,
             "52WHLC does not begin with the date " + dateText + ":\n" + e2e::ReadText(weekFile.string()));
  ROAD_CHECK(!std::filesystem::exists(run.Staged().masters / ("DP" + dateText)), run,
             "the day's price range file is still there");
  const std::string zubJournal = (run.Folder() / "zub.journal").string();
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(zubJournal).find("code 1150 ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the older host sent no open interest download:\n" + e2e::ReadText(zubJournal));

  ROAD_CHECK(market.derivativeContracts.size() > kDownloadedContracts, run, "the staged market has too few contracts");

  // The index-future ticker lists (1226, 1227) mark the contracts kdp knows.
  const std::string c0 = std::to_string(market.derivativeContracts[0].code);
  const std::string c1 = std::to_string(market.derivativeContracts[1].code);
  ROAD_CHECK(ask("zub tickers index " + c0 + " 99999 " + c1).rfind("ok", 0) == 0, run, "no index-future ticker list");
  ROAD_CHECK(run.WaitForLog("index-future ticker list: 2 contracts marked"), run, "the ticker list marked no contracts");
  ROAD_CHECK(ask("zub tickers mini " + c1).rfind("ok", 0) == 0, run, "no mini index-future ticker list");
  ROAD_CHECK(run.WaitForLog("mini index-future ticker list: 1 contracts marked"), run,
             "the mini ticker list marked no contract");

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

  // A broadcast names a contract the download lacked and a downloaded one:
  // the first is listed after the download's, the second changes in place.
  const testexchange::GeneratedContract& extra = market.derivativeContracts[kDownloadedContracts];
  const std::filesystem::path script = run.Folder() / "openinterest.feed";
  {
    std::ofstream out(script);
    out << "openinterest 1949 $c" << kDownloadedContracts << " 4000 $c0 2000\n";
  }
  ROAD_CHECK(run.StartFeed({"--script", script.string()}), run, run.Error());
  ROAD_CHECK(run.WaitForFeedEnd(std::chrono::seconds(1)), run, "the feed did not end: " + run.FeedOutput());
  const std::string extraCode = std::to_string(extra.code);
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   listed();
                   return rows && rows->size() == kDownloadedContracts + 1 && byCode.count(extraCode) == 1;
                 },
                 e2e::RoadWait()),
             run, "the broadcast's contract " + extraCode + " is not listed:\n" + dump());
  const std::string lots = extra.marketLot > 0 ? std::to_string(4000 / extra.marketLot) : "-";
  ROAD_CHECK(byCode[extraCode][2] == lots, run, "contract " + extraCode + " shows " + byCode[extraCode][2] + ", not " + lots);
  // "OIBCast.csv": one "Q" line per downloaded contract, then the "B" line; the update logs nothing.
  const std::filesystem::path oiLog = run.Staged().folder / "LogFiles" / "Broadcast" / "OIBCast.csv";
  std::vector<std::string> logged;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   logged.clear();
                   std::istringstream in(e2e::ReadText(oiLog));
                   for (std::string line; std::getline(in, line);)
                     if (!line.empty() && line.rfind("SerID_l", 0) != 0) logged.push_back(line);
                   return logged.size() == kDownloadedContracts + 1;
                 },
                 e2e::RoadWait()),
             run, "OIBCast.csv holds " + std::to_string(logged.size()) + " lines:\n" + e2e::ReadText(oiLog).substr(0, 3000));
  for (size_t k = 0; k < kDownloadedContracts; ++k) {
    const std::string& line = logged[k];
    ROAD_CHECK(line.rfind(std::to_string(market.derivativeContracts[k].code) + "," + std::to_string(1000 * (k + 1)) + ",", 0) == 0 &&
                   line.size() > 2 && line.substr(line.size() - 2) == ",Q",
               run, "OIBCast.csv line " + std::to_string(k) + ": " + line);
  }
  ROAD_CHECK(logged.back().rfind(extraCode + ",4000,", 0) == 0 && logged.back().substr(logged.back().size() - 2) == ",B", run,
             "OIBCast.csv's last line: " + logged.back());

  // Ctrl+Shift+F4: the chain of the first underlying, its option rows in
  // moneyness colours and its future rows with their premium column.
  const testdriver::Target chain{"Derivative Chain", kOptionList};
  const testdriver::Target futures{"Derivative Chain", kFutureList};
  ROAD_CHECK(driver.Command(mainWindow, kChainCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(chain, e2e::RoadWait()), run, "no chain window: " + driver.Error());
  std::optional<std::vector<testdriver::Row>> optionRows;
  ROAD_CHECK(e2e::WaitUntil([&] { return (optionRows = driver.Rows(chain)) && !optionRows->empty(); }, e2e::RoadWait()), run,
             "the chain lists no optionRows: " + driver.Error() + run.Boxes());
  const std::set<uint32_t> moneyness = {kInTheMoney, kAtTheMoney, kOutOfTheMoney};
  for (const testdriver::Row& row : *optionRows) {
    ROAD_CHECK(row.cells.size() == 13 && row.backColors.size() == 13, run, "an option row has no 13 cells");
    ROAD_CHECK(moneyness.count(row.backColors[0]) == 1 && moneyness.count(row.backColors[12]) == 1 &&
                   row.backColors[6] == 0xFFFFFF,
               run, "an option row is not coloured by moneyness: " + row.cells[6]);
  }
  // A call and a put of one strike are on opposite sides of the money unless both are at it.
  for (const testdriver::Row& row : *optionRows)
    ROAD_CHECK(row.backColors[0] != row.backColors[12] || row.backColors[0] == kAtTheMoney, run,
               "the call and the put of " + row.cells[6] + " have one colour");
  std::optional<std::vector<testdriver::Row>> futureRows = driver.Rows(futures);
  ROAD_CHECK(futureRows && !futureRows->empty() && futureRows->front().cells.size() == 8, run,
             "the chain lists no futures: " + driver.Error());

  // The moving market (a feed of a bounded count): the chain's cells change
  // between dumps; the market is still again before the calculator.
  auto cellsOf = [](const std::vector<testdriver::Row>& rows) {
    std::vector<std::vector<std::string>> cells;
    for (const testdriver::Row& r : rows) cells.push_back(r.cells);
    return cells;
  };
  const std::vector<std::vector<std::string>> stillCells = cellsOf(*optionRows);
  ROAD_CHECK(run.StartFeed({"--count", "4000"}), run, run.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::optional<std::vector<testdriver::Row>> now = driver.Rows(chain);
                   return now && now->size() == stillCells.size() && cellsOf(*now) != stillCells;
                 },
                 e2e::RoadWait()),
             run, "the chain's cells did not move with the market: " + driver.Error());
  ROAD_CHECK(run.WaitForFeedEnd(std::chrono::seconds(20)), run, "the moving feed did not end: " + run.FeedOutput());

  // The last expiry (months away): its chain by expiry; "Option C&alculator"
  // on its first call row loads that call into the calculator, which shows
  // the implied volatilities of the loaded premiums.
  const testdriver::Target expiries{"Derivative Chain", kExpiryBox};
  const std::optional<std::vector<testdriver::Row>> expiryItems = driver.Rows(expiries);
  ROAD_CHECK(expiryItems && expiryItems->size() >= 3 && expiryItems->front().cells.at(0) == "ALL", run,
             "the expiry box holds no expiries: " + driver.Error());
  ROAD_CHECK(driver.Choose(expiries, int(expiryItems->size()) - 1), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return (optionRows = driver.Rows(chain)) && !optionRows->empty(); }, e2e::RoadWait()), run,
             "the last expiry lists no optionRows: " + driver.Error());
  ROAD_CHECK(driver.SelectRow(chain, 0), run, driver.Error());
  ROAD_CHECK(driver.Press(testdriver::Target("Derivative Chain", kChainCalculatorButton)), run, driver.Error());
  const testdriver::Target calculator{"Option Calculator", kCalculatorOutput};
  ROAD_CHECK(driver.WaitWindow(calculator, e2e::RoadWait()), run, "no calculator: " + driver.Error());
  // The call's strike, in Premium mode. (No feed runs here: the underlying
  // has no price yet, so the loaded premiums meet the spot check.)
  const std::string strike = optionRows->front().cells.at(6);
  ROAD_CHECK(e2e::WaitUntil([&] {
               const std::optional<std::string> text = driver.Text(testdriver::Target("Option Calculator", kStrikeEdit));
               return text && std::atof(text->c_str()) == std::atof(strike.c_str());
             },
                            e2e::RoadWait()),
             run, "the calculator did not take the call of " + strike + ": " + driver.Error());
  std::optional<std::vector<testdriver::Row>> output;
  // By hand: Volatility mode at 25 % gives the exact Black-Scholes premiums,
  // and those premiums in Premium mode give 25 % back.
  const std::string title = "Option Calculator";
  auto set = [&](int id, const char* text) { return driver.SetText(testdriver::Target(title, id), text); };
  ROAD_CHECK(driver.Press(testdriver::Target(title, kVolatilityMode)), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled(testdriver::Target(title, kVolatilityEdit)).value_or(false); },
                            e2e::RoadWait()),
             run, "Volatility mode leaves the volatility disabled: " + driver.Error());
  ROAD_CHECK(set(kStrikeEdit, "100.00") && set(kSpotEdit, "100.00") && set(kRateEdit, "8.00") &&
                 set(kYieldEdit, "0.00") && set(kVolatilityEdit, "25.00"),
             run, driver.Error());
  ROAD_CHECK(driver.Press(testdriver::Target(title, kCalculateButton)), run, driver.Error());
  ROAD_CHECK(driver.WaitText(testdriver::Target(title, kCalculatorStatus), "Output Calculated on Volatility", e2e::RoadWait()),
             run, "no calculation by volatility: " + driver.Error());
  output = driver.Rows(calculator);
  ROAD_CHECK(output && output->size() == 2, run, driver.Error());
  const std::string callPremium = output->at(0).cells[2], putPremium = output->at(1).cells[2];
  // The days to the loaded expiry are the call's parity with its put:
  // C - P = S - K e^{-rT} at no yield; the premiums must agree with it.
  const double c = std::atof(callPremium.c_str()), p = std::atof(putPremium.c_str());
  ROAD_CHECK(c > p && p >= 0, run, "premiums " + callPremium + " and " + putPremium);
  const double years = -std::log((100.0 - (c - p)) / 100.0) / 0.08;
  ROAD_CHECK(std::fabs(BlackScholesCall(100, 100, 0.08, 0.25, years) - c) < 0.002 &&
                 std::fabs(BlackScholesPut(100, 100, 0.08, 0.25, years) - p) < 0.002,
             run, "not the Black-Scholes premiums: " + callPremium + " " + putPremium);
  ROAD_CHECK(driver.Press(testdriver::Target(title, kPremiumMode)), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled(testdriver::Target(title, kCallEdit)).value_or(false); },
                            e2e::RoadWait()),
             run, "Premium mode leaves the premiums disabled: " + driver.Error());
  ROAD_CHECK(set(kCallEdit, callPremium.c_str()) && set(kPutEdit, putPremium.c_str()), run, driver.Error());
  ROAD_CHECK(driver.Press(testdriver::Target(title, kCalculateButton)), run, driver.Error());
  ROAD_CHECK(driver.WaitText(testdriver::Target(title, kCalculatorStatus), "Output Calculated on Premium", e2e::RoadWait()),
             run, "no calculation by premium: " + driver.Error());
  output = driver.Rows(calculator);
  ROAD_CHECK(output && output->size() == 2 && std::fabs(std::atof(output->at(0).cells[1].c_str()) - 25.0) < 0.01 &&
                 std::fabs(std::atof(output->at(1).cells[1].c_str()) - 25.0) < 0.01,
             run, "the premiums do not give 25 % back: " + (output ? output->at(0).cells[1] : std::string()));
  // The market watch opens with the ten best-ranked scrips, rank 1 first.
  ROAD_CHECK(driver.Command(mainWindow, kMarketWatchCommand), run, driver.Error());
  const testdriver::Target watch{"Advance Touchline -- MW # 1*", kTouchlineList};
  std::optional<std::vector<testdriver::Row>> watchRows;
  auto rankedFirst = [&] {
    watchRows = driver.Rows(watch);
    if (!watchRows || watchRows->size() < 10) return false;
    for (int rank = 1; rank <= 10; ++rank) {
      const testexchange::GeneratedEquity& e = market.equities[size_t(kRankedScrips - rank)];
      const std::vector<std::string>& cells = (*watchRows)[size_t(rank - 1)].cells;
      if (std::find(cells.begin(), cells.end(), e.id) == cells.end() &&
          std::find(cells.begin(), cells.end(), std::to_string(e.code)) == cells.end())
        return false;
    }
    return true;
  };
  auto watchDump = [&] {
    std::string text = watchRows ? std::string() : "no rows: " + driver.Error();
    if (watchRows)
      for (const testdriver::Row& row : *watchRows) {
        for (const std::string& cell : row.cells) text += cell + "|";
        text += "\n";
      }
    return text;
  };
  ROAD_CHECK(e2e::WaitUntil(rankedFirst, e2e::RoadWait()), run,
             "the market watch does not open with the ranked scrips:\n" + watchDump());
  run.Stop();
  // At close the table went back to its file: the date alone on line 1, the lines after it.
  const std::string written = e2e::ReadText(weekFile.string());
  ROAD_CHECK(written.rfind(dateText + "\n000001,I,2500000,", 0) == 0, run,
             "52WHLC was not written at close:\n" + written);
  return 0;
}

TEST(DerivativesRoad, TheOpenInterestWindowListsTheHostsDownload) { EXPECT_EQ(RunRoad("DerivativesRoad"), 0); }

}  // namespace
}  // namespace derivatives_road
