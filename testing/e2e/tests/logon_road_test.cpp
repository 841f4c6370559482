// The log-on road with every real program: kdp starts Zelm, Kolvin and Gaqd
// from a staged installation, logs the sample trader on (by the launcher's
// token, or by the password entered through the window driver) through Zelm
// and Gaqd to the test exchange's NARVPlus host, and runs
// the start-of-day downloads to the end. Each case runs as a child role in a
// network namespace of its own (so its ports and feeds meet no other test),
// with its own KDP_NAMESPACE and staged folder; boxes are answered by script
// and read back from the transcript, the screen through inspection dumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace logon_road {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLogonBox = "System Access";
constexpr const char* kDetails = "Logon Details";
constexpr int kStatusLine = 77;
constexpr int kLogonButton = 154;
constexpr int kPasswordEdit = 153;
constexpr int kDerivativesBox = 9505;
constexpr int kDetailsStatus = 163;
constexpr int kDetailsOk = 424;

e2e::RoadRun MakeRun() {
  return e2e::RoadRun(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
}

// Room for the road's waits and the shut-down after them.
int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                std::chrono::seconds(20));
}

bool NoUnscriptedBox(const std::string& boxes) { return boxes.find("by=default") == std::string::npos; }

// A category-0 trader started without the launcher's token enters the
// password in the log-on box and presses "Logi&n" (through the window
// driver, as a person would), logs on to all three segments; the downloads
// run to their end and the session is ready.
KDP_CHILD_ROLE(SessionReadyRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.launcherToken = false;
  ROAD_CHECK(run.Start(options), run, run.Error());
  // Pressed once the start-up is over: before it, the gateway's port is not known yet.
  ROAD_CHECK(run.WaitForLog("start-up complete"), run, "kdp did not finish its start-up");
  testdriver::Driver driver(run.KdpPid());
  const testdriver::Target password{kLogonBox, kPasswordEdit}, login{kLogonBox, kLogonButton};
  ROAD_CHECK(driver.WaitWindow(login, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Text(login) == "Logi&n", run, "the log-on button reads " + driver.Text(login).value_or("?"));
  ROAD_CHECK(driver.SetText(password, e2e::kSamplePassword), run, driver.Error());
  ROAD_CHECK(driver.Text(password) == std::string(std::string_view(e2e::kSamplePassword).size(), '*'), run,
             "the password field does not hold the password (masked)");
  ROAD_CHECK(driver.Press(login), run, driver.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  std::vector<platform::InspectRecord> screen;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    screen = s;
    return e2e::ControlText(s, kDetails, kDetailsStatus) == "Personal download Over.";
  }),
             run, "the downloads did not end: " + e2e::ControlText(screen, kDetails, kDetailsStatus));
  // The chain's end: its window says so and lets the trader close it.
  const platform::InspectRecord* ok = e2e::Control(screen, kDetails, kDetailsOk);
  ROAD_CHECK(ok && ok->Field("enabled") == "1", run, "the download window's OK stays disabled");
  // The main window names the trader; the log-on box has gone.
  const std::string caption = e2e::MainCaption(screen);
  ROAD_CHECK(caption.find("Mem/Trader-[1001/101]") != std::string::npos, run, "main window caption: " + caption);
  const platform::InspectRecord* box = e2e::TopWindow(screen, kLogonBox);
  ROAD_CHECK(box && box->Field("visible") == "0", run, "the log-on box is still shown");
  // The start-up read the shipped profiles: the colour profile applied the
  // time-and-sale colours once and recorded that in the user file.
  std::ifstream userFile(run.Staged().userFile);
  const std::string user((std::istreambuf_iterator<char>(userFile)), std::istreambuf_iterator<char>());
  ROAD_CHECK(user.find("TIME & SALE=N") != std::string::npos, run, "the colour profile was not read: " + user);
  // Every box the road raised was one the script expected.
  ROAD_CHECK(NoUnscriptedBox(run.Boxes()), run, "a box nobody expected");
  run.Stop();
  return 0;
}

// The host refuses the log-on: its text reaches the log-on box's status
// line, the session never starts and the trader may press again.
KDP_CHILD_ROLE(RefusedLogonRoad) {
  e2e::RoadRun run = MakeRun();
  e2e::RoadOptions options;
  options.exchangeArguments = {"--refuse-logon", "ALL 17 Trader suspended by the exchange"};
  ROAD_CHECK(run.Start(options), run, run.Error());
  std::vector<platform::InspectRecord> screen;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    screen = s;
    return e2e::ControlText(s, kLogonBox, kStatusLine) == "Trader suspended by the exchange";
  }),
             run, "status line: " + e2e::ControlText(screen, kLogonBox, kStatusLine));
  const platform::InspectRecord* button = e2e::Control(screen, kLogonBox, kLogonButton);
  ROAD_CHECK(button && button->Field("text") == "Logi&n", run, "the log-on button");
  ROAD_CHECK(run.KdpLog().find("session ready") == std::string::npos, run, "a refused log-on started a session");
  ROAD_CHECK(NoUnscriptedBox(run.Boxes()), run, "a box nobody expected");
  run.Stop();
  return 0;
}

// One segment refuses while the others accept: the trader is asked whether
// to go on without it, says yes by script, and the session starts without
// that segment (its box unchecked and disabled).
KDP_CHILD_ROLE(SegmentRefusalRoad) {
  e2e::RoadRun run = MakeRun();
  e2e::RoadOptions options;
  options.exchangeArguments = {"--refuse-logon", "DER 17 Derivatives closed for this trader"};
  options.boxScript = "\"! Warning !\" \"Connection to Equity Derivative failed.*\" -> YES\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  const std::string boxes = run.Boxes();
  ROAD_CHECK(boxes.find("text=\"Connection to Equity Derivative failed.\\n Do you want to continue?\"") !=
                 std::string::npos,
             run, "no question about the refused segment");
  std::vector<platform::InspectRecord> screen;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    screen = s;
    const platform::InspectRecord* der = e2e::Control(s, kLogonBox, kDerivativesBox);
    return der && der->Field("check") == "0" && der->Field("enabled") == "0";
  }),
             run, "the derivatives box is still offered");
  ROAD_CHECK(NoUnscriptedBox(run.Boxes()), run, "a box nobody expected");
  run.Stop();
  return 0;
}

TEST(LogonRoad, CategoryZeroTraderReachesSessionReadyAfterTheDownloads) { EXPECT_EQ(RunRoad("SessionReadyRoad"), 0); }

TEST(LogonRoad, RefusedLogonShowsTheHostsText) { EXPECT_EQ(RunRoad("RefusedLogonRoad"), 0); }

TEST(LogonRoad, RefusedSegmentIsDroppedAfterTheTraderAgrees) { EXPECT_EQ(RunRoad("SegmentRefusalRoad"), 0); }

}  // namespace
}  // namespace logon_road
