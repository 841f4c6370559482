// The crash recovery road with every real program: a logged-on trader loses
// the broadcast receiver (killed outright), which comes back at once and the
// market moves again; then the communication handler, after which the trader
// logs on again through the log-on box; then the workstation itself, and a
// fresh one started at once in the same folder logs on while nothing of the
// killed run is left running or in shared memory. No named object of the
// namespace holds the password after a log-on.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/kernel_namespace.h"
#include "platform/kernel/process.h"
#include "platform/kernel/stale_objects.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace crash_recovery_road {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSessionReady = "session ready (user category 0)";

// The named objects of this namespace whose bytes hold the password.
std::string ObjectsHoldingThePassword() {
  const std::string prefix = "kdp." + platform::KernelNamespace() + ".";
  const std::string password = e2e::kSamplePassword;
  std::string found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !entry.is_regular_file(error)) continue;
    if (e2e::ReadText(entry.path()).find(password) != std::string::npos) found += " " + name;
  }
  return found;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::vector<pid_t> Running(const char* image) {
  std::vector<pid_t> pids;
  for (const platform::ProcessEntry& e : platform::FindProcessesByImageName(image))
    if (platform::IsProcessAlive(e.pid)) pids.push_back(e.pid);
  return pids;
}

// Ring 1's records taken so far, from kdp's dump ("ring1=N ..."); -1 when not shown.
long long Ring1Taken(e2e::RoadRun& run) {
  std::string text;
  bool inside = false;
  for (const platform::InspectRecord& r : run.Screen()) {
    if (r.kind == "section") inside = r.Field("name") == "broadcast";
    else if (inside && r.kind == "item") text += " " + r.Field("text");
  }
  std::smatch m;
  static const std::regex ring1(R"(ring1=(\d+))");
  return std::regex_search(text, m, ring1) ? std::stoll(m[1]) : -1;
}

// The companions' process ids a kdp log names as started.
std::set<pid_t> StartedCompanions(const std::string& log) {
  std::set<pid_t> pids;
  static const std::regex started(R"(started [^\n]* \(process (\d+)\))");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), started); it != std::sregex_iterator(); ++it)
    pids.insert(static_cast<pid_t>(std::stol((*it)[1].str())));
  return pids;
}

KDP_CHILD_ROLE(CrashRecoveryRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  ROAD_CHECK(run.Start({}), run, run.Error());
  ROAD_CHECK(run.WaitForLog(kSessionReady), run, "the session did not become ready");
  std::string holding = ObjectsHoldingThePassword();
  ROAD_CHECK(holding.empty(), run, "the password is in" + holding);

  // 1. The broadcast receiver dies while the market moves.
  ROAD_CHECK(run.StartFeed({"--count", "40000"}), run, run.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return Ring1Taken(run) > 0; }, e2e::RoadWait()), run, "no market before the kill");
  const std::vector<pid_t> kolvin = Running("Kolvin");
  ROAD_CHECK(kolvin.size() == 1, run, "not one Kolvin running");
  ROAD_CHECK(kill(kolvin[0], SIGKILL) == 0, run, "Kolvin could not be killed");
  ROAD_CHECK(run.WaitForLog("broadcast receiver restarted and its link started"), run, "Kolvin was not restarted");
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Broadcast Handler Stopped Unexpectedly") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the trader was not told");
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::MainCaption(run.Screen()).find("[Broadcast Handler Restarted]") !=
                                         std::string::npos; },
                            e2e::RoadWait()),
             run, "the main window does not say it");
  const std::vector<pid_t> kolvinAgain = Running("Kolvin");
  ROAD_CHECK(kolvinAgain.size() == 1 && kolvinAgain[0] != kolvin[0], run, "no new Kolvin runs");
  const long long before = Ring1Taken(run);
  ROAD_CHECK(e2e::WaitUntil([&] { return Ring1Taken(run) > before + 20; }, e2e::RoadWait()), run,
             "the market does not move again");

  // 2. The communication handler dies: the session is gone, a fresh
  // workstation asks for the password and the trader logs on again.
  const std::vector<pid_t> zelm = Running("Zelm");
  ROAD_CHECK(zelm.size() == 1, run, "not one Zelm running");
  const pid_t firstKdp = run.KdpPid();
  ROAD_CHECK(kill(zelm[0], SIGKILL) == 0, run, "Zelm could not be killed");
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Communication Handler Stopped Unexpectedly") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the trader was not told of Zelm");
  ROAD_CHECK(e2e::WaitUntil([&] { return !run.KdpRunning(); }, e2e::RoadWait()), run, "the first kdp did not end");
  ROAD_CHECK(run.AdoptKdp() && run.KdpPid() != firstKdp, run, "no fresh kdp started");
  {
    testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
    std::string why;
    ROAD_CHECK(driver.WaitWindow({"System Access", 154}, e2e::RoadWait()), run, "no log-on box: " + driver.Error());
    const testdriver::Target password{"System Access", 153}, login{"System Access", 154};
    ROAD_CHECK(driver.SetText(password, e2e::kSamplePassword) && driver.Press(login), run, driver.Error());
    ROAD_CHECK(e2e::WaitUntil([&] { return Count(run.KdpLog(), kSessionReady) >= 2; }, e2e::RoadWait()), run,
               "the second log-on did not make the session ready");
  }
  holding = ObjectsHoldingThePassword();
  ROAD_CHECK(holding.empty(), run, "the password is in" + holding);

  // 3. The workstation dies; a fresh one at once in the same folder.
  const std::set<pid_t> oldCompanions = StartedCompanions(run.KdpLog());
  ROAD_CHECK(run.KillKdpAndStartAgain(), run, run.Error());
  ROAD_CHECK(run.WaitForLog(kSessionReady), run, "the fresh kdp did not log on");
  for (pid_t pid : oldCompanions)
    ROAD_CHECK(!platform::IsProcessAlive(pid), run, "process " + std::to_string(pid) + " of the killed run still runs");
  std::string stale;
  for (const platform::StaleObject& o : platform::FindStaleNamedObjects()) stale += " " + o.name;
  ROAD_CHECK(stale.empty(), run, "objects of the killed run are left:" + stale);
  holding = ObjectsHoldingThePassword();
  ROAD_CHECK(holding.empty(), run, "the password is in" + holding);
  run.Stop();
  return 0;
}

TEST(CrashRecoveryRoad, EveryProgramThatDiesIsToldAndRecovered) {
  EXPECT_EQ(e2e::RunRoad("CrashRecoveryRoad", std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 12)),
            0);
}

}  // namespace
}  // namespace crash_recovery_road
