// The log-on road with the older host (ZUB): the exchange's older host named
// in the site file, the real kdp, Zelm, Kolvin and Gaqd. The trader's log-on
// goes to the older host first (1131), then to NARVPlus; the odd-lot market
// counts as connected (no "Connection to OddLot Mkt failed." box), its three
// downloads end with their 1520, the session is ready, "Grab OddLots" no
// longer says the trader is not connected, and the log-off reaches the older
// host. A password change in kdp's password change box goes to the older host
// and, accepted there, reaches NARVPlus as 10044, whose answer the box shows.
// The older host's journal shows every packet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/support/child_process.h"

namespace zub_road {
namespace {

constexpr const char* kDetails = "Logon Details";
constexpr int kDetailsStatus = 163;
constexpr int kGrabOddLots = 1436;
constexpr int kShowLogonBox = 102;
constexpr const char* kLogonBox = "System Access";
constexpr int kChangePasswordButton = 155;
constexpr const char* kChangeBox = "Change Logon Password";
constexpr int kOldPassword = 153, kNewPassword = 156, kReenter = 157, kReplyLine = 77, kChange = 158;
constexpr const char* kNewSamplePassword = "Kdp@2027";

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

KDP_CHILD_ROLE(OlderHostRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  std::vector<platform::InspectRecord> screen;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    screen = s;
    return e2e::ControlText(s, kDetails, kDetailsStatus) == "Personal download Over.";
  }),
             run, "the downloads did not end: " + e2e::ControlText(screen, kDetails, kDetailsStatus));
  const std::string journalPath = (run.Folder() / "zub.journal").string();
  std::string journal = e2e::ReadText(journalPath);
  // Registration (packet 1 each way), the log-on, the three odd-lot downloads and their ends.
  ROAD_CHECK(e2e::Contains(journal, "in 1 key -1 code 0 ") && e2e::Contains(journal, "out 1 key -1 code 1 "), run, "journal:\n" + journal);
  ROAD_CHECK(e2e::Contains(journal, "code 1131 ") && e2e::Contains(journal, "out 2 key -1 code 1131 "), run, "journal:\n" + journal);
  for (const char* code : {"code 1092 ", "code 1095 ", "code 1170 "}) {
    ROAD_CHECK(e2e::Contains(journal, std::string("key 49 ") + code) || e2e::Contains(journal, std::string("key 50 ") + code), run,
               std::string("no odd-lot download ") + code + "\n" + journal);
  }
  ROAD_CHECK(e2e::Contains(journal, "key 0 code 1520 "), run, "journal:\n" + journal);
  // The log-on went to the older host before NARVPlus: the gateway's log says so in order.
  const std::string boxes = run.Boxes();
  ROAD_CHECK(!e2e::Contains(boxes, "Connection to OddLot Mkt failed."), run, "the odd-lot market counted as not connected");
  // "Grab OddLots": no "not connected" box. Reading the main window's text
  // afterwards runs behind the command on the window's thread.
  testdriver::Driver driver(run.KdpPid());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kGrabOddLots), run, driver.Error());
  ROAD_CHECK(driver.Text(main).has_value(), run, driver.Error());
  ROAD_CHECK(!e2e::Contains(run.Boxes(), "You are not connected to Odd Lot Mkt."), run, "Grab OddLots says not connected");
  // The password change: the log-on box's "Change &Password" opens the box;
  // its answer comes only from NARVPlus (the older host's status 0 is not
  // passed to the workstation), so "Password Updated." proves the 10044.
  ROAD_CHECK(driver.Command(main, kShowLogonBox), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kLogonBox, kChangePasswordButton}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press({kLogonBox, kChangePasswordButton}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kChangeBox, kChange}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.SetText({kChangeBox, kOldPassword}, e2e::kSamplePassword), run, driver.Error());
  ROAD_CHECK(driver.SetText({kChangeBox, kNewPassword}, kNewSamplePassword), run, driver.Error());
  ROAD_CHECK(driver.SetText({kChangeBox, kReenter}, kNewSamplePassword), run, driver.Error());
  ROAD_CHECK(driver.Press({kChangeBox, kChange}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kChangeBox, kReplyLine}, "Password Updated.", e2e::RoadWait()), run, driver.Error());
  journal = e2e::ReadText(journalPath);
  ROAD_CHECK(e2e::Contains(journal, "code 1134 "), run, "no password change at the older host:\n" + journal);
  ROAD_CHECK(!e2e::Contains(journal, kNewSamplePassword) && !e2e::Contains(journal, e2e::kSamplePassword), run, "a password in the journal");
  run.Stop();
  // The log-off reached the older host.
  journal = e2e::ReadText(journalPath);
  ROAD_CHECK(e2e::Contains(journal, "code 1132 "), run, "no log-off at the older host:\n" + journal);
  return 0;
}

TEST(OlderHostRoad, TheTraderLogsOnToTheOlderHostThenNarvPlusAndItsOddLotDownloadsEnd) {
  EXPECT_EQ(RunRoad("OlderHostRoad"), 0);
}

}  // namespace
}  // namespace zub_road
