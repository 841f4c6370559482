/*
 * Drives kdp's windows for steps that several roads can share: the log-on, the way to the trader
 * limits and a trader's password reset. Each window helper chains its steps so that the first
 * failure skips the rest and leaves the driver's error in `why`. The scrip codes come from no
 * window: the market generator is run again with the staged plan.
 */
#include "testing/e2e/tests/road_logon.h"

#include <cstdio>

#include "testing/generators/master_generator.h"

namespace e2e {

bool LogOnThroughBox(RoadRun& run, testdriver::Driver& driver, std::string& why) {
  const testdriver::Target password{"System Access", 153}, login{"System Access", 154};
  if (!driver.WaitWindow(login, RoadWait()) || !driver.SetText(password, kSamplePassword) || !driver.Press(login)) {
    why = driver.Error();
    return false;
  }
  // The log-on box gives no sign of success here, so kdp's log is read. A session of another user
  // category does not match and runs into the time limit.
  if (!run.WaitForLog("session ready (user category 0)")) {
    why = "the session did not become ready";
    return false;
  }
  return true;
}

bool OpenTraderLimitDetails(testdriver::Driver& driver, std::string& why) {
  constexpr int kTradeLimitsCommand = 1439, kShowAll = 324, kPassword = 154, kOk = 1;
  const testdriver::Target main{"", "NARVWndClass", 0};
  // The chain ends with the press of OK and does not wait for the details window, so a caller must
  // wait for it before using its controls.
  const bool done = driver.Command(main, kTradeLimitsCommand) &&
                    driver.WaitWindow({"Trade Limits", kShowAll}, RoadWait()) && driver.Press({"Trade Limits", kShowAll}) &&
                    driver.WaitWindow({"Trade Limits Access", kPassword}, RoadWait()) &&
                    driver.SetText({"Trade Limits Access", kPassword}, kSamplePassword) &&
                    driver.Press({"Trade Limits Access", kOk});
  if (!done) why = driver.Error();
  return done;
}

bool ResetTraderPassword(testdriver::Driver& driver, const std::string& trader, const std::string& password,
                         std::string& why) {
  constexpr const char* kDetails = "Trader Limit Details";
  constexpr int kResetPassWd = 1758, kClose = 374;
  constexpr const char* kReset = "Trader Password Reset";
  constexpr int kResetTrader = 9537, kResetNew = 1761, kResetAgain = 1762, kResetApply = 1759, kResetStatus = 1763;
  // Close comes after the status text, so a reset that is not confirmed leaves the details window
  // open.
  const bool done = driver.Press({kDetails, kResetPassWd}) && driver.WaitWindow({kReset, kResetApply}, RoadWait()) &&
                    driver.SetText({kReset, kResetTrader}, trader) && driver.SetText({kReset, kResetNew}, password) &&
                    driver.SetText({kReset, kResetAgain}, password) && driver.Press({kReset, kResetApply}) &&
                    driver.WaitText({kReset, kResetStatus}, "Password Reset successfully", RoadWait()) &&
                    driver.Press({kDetails, kClose});
  if (!done) why = driver.Error();
  return done;
}

std::vector<int32_t> StagedScripCodes(const RoadRun& run, size_t count) {
  testexchange::MarketPlan plan;
  // The staged date, such as 2024-03-15, exists after RoadRun::Start. Date, seed and equity count
  // must equal the staged ones, or the generator makes another market.
  std::sscanf(run.Staged().exchangeDate.c_str(), "%d-%d-%d", &plan.date.year, &plan.date.month, &plan.date.day);
  plan.seed = run.StagedSeed();
  plan.equities = run.StagedEquities();
  std::vector<int32_t> codes;
  for (const testexchange::GeneratedEquity& e : testexchange::GenerateMarket(plan).equities)
    if (e.status == '0' && codes.size() < count) codes.push_back(e.code);
  return codes;
}

}  // namespace e2e
