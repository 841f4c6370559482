// The road through the launcher: the real `KDP Launcher` of a staged
// installation against the test exchange's download host, driven as a
// trader drives it (ids, password, "Download && &Login" through the window
// driver); it takes the second host and writes it back, uploads the member's
// files, installs the compulsory version (the signed program placed and
// executable, the tampered one left in "newrels"), brings the scrip master
// forward by its increment, runs the lists, writes the settings and the
// one-time token, starts the real kdp and ends; kdp logs on by itself to
// "session ready" and took the token.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/profile.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/hook_lists.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/support/child_process.h"

namespace launcher_road {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLauncher = "NARV - KDP";
constexpr const char* kDialogClass = "#32770";

std::map<std::string, std::string> TreeFacts(const fs::path& file) {
  std::map<std::string, std::string> facts;
  std::istringstream in(e2e::ReadText(file));
  for (std::string line; std::getline(in, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
  return facts;
}

std::string Key(const fs::path& file, const char* section, const char* key) {
  char value[64] = {};
  platform::GetPrivateProfileString(section, key, "<none>", value, sizeof value, file.c_str());
  return value;
}

KDP_CHILD_ROLE(LauncherRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.throughLauncher = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  const fs::path install = run.Staged().folder;
  const fs::path user = install / "PROFILE" / "KDP.ini";
  const auto facts = TreeFacts(run.DownloadServer() / "tree.env");

  testdriver::Driver driver(run.LauncherPid());
  const auto at = [](int id) { return testdriver::Target{kLauncher, kDialogClass, id}; };
  ROAD_CHECK(driver.WaitWindow(at(1041), e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Text(at(1041)) == "Download && &Login", run, "the log-on button reads otherwise");
  // Its dump lists the hooks it leaves unset: those of its list.
  std::vector<std::string> unsetHooks;
  std::string hookError;
  ROAD_CHECK(e2e::ProgramUnsetHooks(run.LauncherPid(), run.Folder() / "inspect", unsetHooks, hookError), run, hookError);
  hookError = e2e::CheckHookList("launcher", unsetHooks);
  ROAD_CHECK(hookError.empty(), run, hookError);
  // The master rows to bring up to date, then the trader's ids and password.
  for (int box : {1003, 1005, 1058}) ROAD_CHECK(driver.Press(at(box)), run, driver.Error());
  ROAD_CHECK(driver.SetText(at(1046), "1001"), run, driver.Error());
  ROAD_CHECK(driver.SetText(at(1048), "101"), run, driver.Error());
  ROAD_CHECK(driver.SetText(at(1002), e2e::kSamplePassword), run, driver.Error());
  ROAD_CHECK(driver.Press(at(1041)), run, driver.Error());

  ROAD_CHECK(run.AdoptKdp(), run, "the launcher did not start kdp");
  int launcherExit = -1;
  ROAD_CHECK(e2e::WaitUntil([&] { return run.LauncherEnded(&launcherExit); }, e2e::RoadWait()), run,
             "the launcher did not end after starting kdp");
  ROAD_CHECK(launcherExit == 0, run, "the launcher ended with " + std::to_string(launcherExit));
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");

  // What the launcher did on the host.
  const std::string journal = run.DownloadJournal();
  ROAD_CHECK(e2e::Contains(journal, "RETR " + facts.at("SCRIP_INCREMENT")), run, "no increment fetched: " + journal);
  ROAD_CHECK(!e2e::Contains(journal, "RETR SCRIPMAS"), run, "the scrip master was fetched whole: " + journal);
  ROAD_CHECK(e2e::Contains(journal, "STOR TRD1001.CSV"), run, "the member's file was not uploaded: " + journal);
  ROAD_CHECK(e2e::Contains(journal, "RETR EQMAS") && e2e::Contains(journal, "RETR DERVMAS") && e2e::Contains(journal, "RETR CURRMAS"), run,
             "the lists were not run: " + journal);
  ROAD_CHECK(Key(install / "Narv.ini", "RSC", "PrimaryYEMRA") == "127.0.0.1", run, "the host was not written back");

  // The compulsory version: the signed program placed and executable, the
  // tampered one left in newrels.
  const fs::path program = install / "Master files" / facts.at("PROGRAM");
  ROAD_CHECK(fs::exists(program) && (fs::status(program).permissions() & fs::perms::owner_exec) != fs::perms::none,
             run, "the new program is not in place and executable");
  ROAD_CHECK(!fs::exists(install / "Master files" / facts.at("TAMPERED")) &&
                 fs::exists(install / "newrels" / facts.at("TAMPERED")),
             run, "the tampered program was placed");
  ROAD_CHECK(Key(user, "Login Settings", "DNTSHWRELNOTE") == "0", run, "the release notes were not marked new");
  ROAD_CHECK(Key(user, "Download Settings", "CURRENTVERSION") == facts.at("NEW_VERSION"), run,
             "CURRENTVERSION is " + Key(user, "Download Settings", "CURRENTVERSION"));

  // The hand-over: the token taken by kdp, no password in the settings.
  ROAD_CHECK(!fs::exists(install / "PROFILE" / "kdplogon.token"), run, "the token is still there");
  ROAD_CHECK(Key(user, "Login Settings", "PASSWORD").empty(), run, "PASSWORD is not empty");
  ROAD_CHECK(Key(user, "Login Settings", "MEMBERID") == "1001", run, "MEMBERID not written");

  // Dates of the kinds fetched, and the log.
  const std::string today = Key(user, "Download Settings", "EQUITYDATE");
  ROAD_CHECK(today != "<none>" && today != "01/01/1900", run, "EQUITYDATE is " + today);
  ROAD_CHECK(Key(user, "Download Settings", "DERVDATE") == today, run, "DERVDATE not renewed");
  std::string log;
  for (const auto& e : fs::directory_iterator(install / "LogFiles" / "Launcher")) log += e2e::ReadText(e.path());
  ROAD_CHECK(e2e::Contains(log, "ScripMaster successfully downloaded in UpdateSMaster()"), run, "launcher log: " + log);
  ROAD_CHECK(e2e::Contains(log, "failed its signature check"), run, "launcher log: " + log);
  ROAD_CHECK(!e2e::Contains(log, e2e::kSamplePassword), run, "the password is in the launcher log");
  run.Stop();
  return 0;
}

// "Only &Download": the launcher fetches with the stored ids, writes no
// log-on data and no token, and kdp shows its log-on box for the trader.
KDP_CHILD_ROLE(LauncherOnlyDownloadRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.throughLauncher = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  const fs::path user = run.Staged().folder / "PROFILE" / "KDP.ini";
  testdriver::Driver driver(run.LauncherPid());
  const testdriver::Target only{kLauncher, kDialogClass, 1042};
  ROAD_CHECK(driver.WaitWindow(only, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press(only), run, driver.Error());
  ROAD_CHECK(run.AdoptKdp(), run, "the launcher did not start kdp");
  ROAD_CHECK(e2e::WaitUntil([&] { return run.LauncherEnded(); }, e2e::RoadWait()), run, "the launcher did not end");
  std::vector<platform::InspectRecord> screen;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    screen = s;
    const platform::InspectRecord* box = e2e::TopWindow(s, "System Access");
    return box && box->Field("visible") == "1";
  }),
             run, "kdp shows no log-on box");
  ROAD_CHECK(Key(user, "Login Settings", "BYPASSLOGIN") == "1", run, "BYPASSLOGIN is not 1");
  ROAD_CHECK(e2e::Contains(run.DownloadJournal(), "RETR DWNDINFO"), run, "nothing was fetched");
  ROAD_CHECK(!e2e::Contains(run.KdpLog(), "session ready"), run, "kdp logged on without the trader");
  run.Stop();
  return 0;
}

TEST(LauncherRoad, OnlyDownloadLeavesTheLogOnToTheTrader) {
  EXPECT_EQ(e2e::RunRoad("LauncherOnlyDownloadRoad",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) + std::chrono::seconds(30)),
            0);
}

TEST(LauncherRoad, TheLauncherDownloadsAndKdpLogsOnByItself) {
  EXPECT_EQ(e2e::RunRoad("LauncherRoad", std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) +
                                             std::chrono::seconds(30)),
            0);
}

}  // namespace
}  // namespace launcher_road
