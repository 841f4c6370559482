#include "testing/e2e/tests/road_logon.h"

namespace e2e {

bool LogOnThroughBox(RoadRun& run, testdriver::Driver& driver, std::string& why) {
  const testdriver::Target password{"System Access", 153}, login{"System Access", 154};
  if (!driver.WaitWindow(login, RoadWait()) || !driver.SetText(password, kSamplePassword) || !driver.Press(login)) {
    why = driver.Error();
    return false;
  }
  if (!run.WaitForLog("session ready (user category 0)")) {
    why = "the session did not become ready";
    return false;
  }
  return true;
}

bool OpenTraderLimitDetails(testdriver::Driver& driver, std::string& why) {
  constexpr int kTradeLimitsCommand = 1439, kShowAll = 324, kPassword = 154, kOk = 1;
  const testdriver::Target main{"", "NARVWndClass", 0};
  const bool done = driver.Command(main, kTradeLimitsCommand) &&
                    driver.WaitWindow({"Trade Limits", kShowAll}, RoadWait()) && driver.Press({"Trade Limits", kShowAll}) &&
                    driver.WaitWindow({"Trade Limits Access", kPassword}, RoadWait()) &&
                    driver.SetText({"Trade Limits Access", kPassword}, kSamplePassword) &&
                    driver.Press({"Trade Limits Access", kOk});
  if (!done) why = driver.Error();
  return done;
}

}  // namespace e2e
