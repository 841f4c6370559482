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

}  // namespace e2e
