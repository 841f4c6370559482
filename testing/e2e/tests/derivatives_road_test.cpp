// The derivatives road with every real program: once the session is ready,
// the older host's open interest download (pages of 25 and their end, sent
// behind the log-on reply) stands in the open interest window, which Shift+F3
// shows with every downloaded contract and its figures. The derivative chain
// lists an underlying's options in moneyness colours and its futures; a call
// row goes to the option calculator, which prices by hand against exact
// Black-Scholes and inverts its own premiums back to their volatility.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "common/exchange_clock.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/generators/master_generator.h"
#include "testing/support/child_process.h"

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
  // The day's price range file became the 52-week file, stamped with the date.
  const ExchangeDateTime today = ExchangeNow();
  char dateText[16];
  std::snprintf(dateText, sizeof dateText, "%02d%02d%02d", today.day, today.month, today.year % 100);
  const std::filesystem::path weekFile = run.Staged().masters / "52WHLC";
  ROAD_CHECK(e2e::ReadText(weekFile.string()).rfind(std::string(dateText) + ",", 0) == 0, run,
             "52WHLC does not begin with the date " + std::string(dateText) + ":\n" + e2e::ReadText(weekFile.string()));
  ROAD_CHECK(!std::filesystem::exists(run.Staged().masters / ("DP" + std::string(dateText))), run,
             "the day's price range file is still there");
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
  run.Stop();
  // At close the table went back to its file: the date alone on line 1, the lines after it.
  const std::string written = e2e::ReadText(weekFile.string());
  ROAD_CHECK(written.rfind(std::string(dateText) + "\n000001,I,2500000,", 0) == 0, run,
             "52WHLC was not written at close:\n" + written);
  return 0;
}

TEST(DerivativesRoad, TheOpenInterestWindowListsTheHostsDownload) { EXPECT_EQ(RunRoad("DerivativesRoad"), 0); }

}  // namespace
