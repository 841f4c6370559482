// Only what was verified is placed, every failed placement is reported, and
// a program that is closed during a transfer ends within its bound: the real
// yemra and the real launcher against the test exchange's download host, in
// a network namespace of their own.
//
// yemra: a compressed, correctly signed "Zelm" is placed as its expanded
// bytes; a compressed "Zelm" whose signature is another's is refused, the
// placed one stays, FAILBOX and the status line say so. Then it is closed
// while the host stalls a transfer and ends within its bound.
//
// The launcher: a corrupt compressed SCRIPMAS ("Clear && Download" on the
// Equity row) leaves the old master, the row reads "Error", the box and the
// log say why and EQUITYDATE stays; the next run finds the kind due again,
// fetches the mended master whole and renews the date.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/profile.h"
#include "platform/kernel/process.h"
#include "platform/lz/lz_expand.h"
#include "testing/downloads/download_host.h"
#include "testing/downloads/download_tree.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"

namespace verified_placement_road {
namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kYemra = "YEMRA32   DOWNLOAD PROGRAM FOR WINDOWS 2000, VERSION 8.00";
constexpr const char* kFailBox = "YEMRA32 Version 8.00 ";
constexpr const char* kLauncher = "NARV - KDP";
constexpr const char* kBox = "#32770";
// Rows of yemra's main menu once the filter has dropped the other network's line.
constexpr int kStalledRow = 2;  // NOTICE
constexpr int kZelmRow = 10, kZelmBadRow = 11;
int failures = 0;

platform::Process Start(const fs::path& install, const std::string& program, const Env& environment,
                        std::string* error) {
  platform::StartOptions start;
  start.installFolder = install;
  start.environment = environment;
  if (chdir(install.c_str()) != 0) {
    *error = "no installation at " + install.string();
    return {};
  }
  platform::StartResult started = platform::StartProgram(program, {}, start);
  if (!started.Started()) *error = program + " did not start: " + started.detail;
  return std::move(started.process);
}

std::string UserKey(const fs::path& install, const char* section, const char* key) {
  char value[64] = {};
  platform::GetPrivateProfileString(section, key, "<none>", value, sizeof value,
                                    (install / "PROFILE" / "KDP.ini").c_str());
  return value;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One launcher run: the boxes ticked, "Only &Download"; `whileBoxUp`
// looks at the dialog while the launcher shows its failure box.
bool RunLauncher(const fs::path& install, const Env& environment, const std::vector<int>& boxes,
                 const std::function<void(testdriver::Driver&)>& whileBoxUp) {
  std::string error;
  platform::Process launcher = Start(install, "KDP Launcher", environment, &error);
  KDP_ROLE_CHECK(launcher.Valid(), error);
  testdriver::Driver driver(launcher.Id(), (install.parent_path() / "inspect").string());
  const auto at = [](int id) { return testdriver::Target{kLauncher, kBox, id}; };
  KDP_ROLE_CHECK(driver.WaitWindow(at(1042), e2e::RoadWait()), driver.Error());
  for (int box : boxes) KDP_ROLE_COUNT(failures, driver.Press(at(box)));
  KDP_ROLE_COUNT(failures, driver.Press(at(1042)));
  if (whileBoxUp) whileBoxUp(driver);
  // kdp is not installed here: "Could not Start KDP. Run manually", then the end.
  KDP_ROLE_COUNT(failures, launcher.Wait(std::chrono::duration_cast<platform::Duration>(e2e::RoadWait())));
  if (launcher.Running()) launcher.End();
  KDP_ROLE_COUNT(failures, launcher.ExitCode() == 0);
  return true;
}

KDP_CHILD_ROLE(VerifiedPlacementRoad) {
  const fs::path work = fs::temp_directory_path() / ("kdp-placement-road-" + std::to_string(getpid()));
  fs::remove_all(work);
  const fs::path server = work / "server", install = work / "install", inspect = work / "inspect";
  testdownloads::TreePlan plan;
  plan.market.date = {2026, 12, 15};
  const testdownloads::TreeFacts facts = testdownloads::WriteDownloadTree(plan, server);
  std::string error;
  KDP_ROLE_CHECK(testdownloads::StageForDownloadServer(plan, server, install, "127.0.0.1", &error), error);
  for (const char* name : {"scrip.mas", "scripdet.mas", "Series_D.mas"})
    fs::copy_file(install / "Master files" / name, install / name, fs::copy_options::overwrite_existing);
  fs::create_directories(inspect);
  fs::create_directories(install / "Sub Systems");
  fs::copy_file(fs::path(KDP_INSTALL_DIR) / "yemra", install / "yemra", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(KDP_INSTALL_DIR) / "Sub Systems" / "KDP Launcher", install / "Sub Systems" / "KDP Launcher",
                fs::copy_options::overwrite_existing);
  // A whole scrip master that arrives corrupt: its stream ends early.
  const std::string goodScripMas = e2e::ReadText(facts.root / "SCRIPMAS");
  {
    std::ofstream(facts.root / "SCRIPMAS", std::ios::binary | std::ios::trunc)
        << goodScripMas.substr(0, goodScripMas.size() / 2);
  }

  testdownloads::DownloadHostOptions options;
  options.root = facts.root;
  options.usersFile = facts.usersFile;
  options.work = work / "host";
  options.stall = {"NOTICE"};
  options.lifetime = std::chrono::seconds(240);
  testdownloads::DownloadHost host(options);
  KDP_ROLE_CHECK(host.Port() > 0);

  const std::string ns = testsupport::UniqueNamespace();
  ::setenv("KDP_NAMESPACE", ns.c_str(), 1);
  const Env environment = {{"KDP_FTP_PORT", std::to_string(host.Port())},
                           {"KDP_MSGBOX_LOG", (work / "boxes.log").string()},
                           {"KDP_MSGBOX_SCRIPT", (work / "boxes.script").string()},
                           {"KDP_TODAY", "2026-12-15"},
                           {"KDP_INSPECT", inspect.string()},
                           {"KDP_WAIT_YEMRA_SHUTDOWN_MS", "10000"},
                           {"KDP_DISPLAY", "offscreen"},
                           {"QT_QPA_PLATFORM", "offscreen"}};
  // The launcher's failure box stays up a while, so its row can be read.
  std::ofstream(work / "boxes.script") << "box \"ERROR\" \"Could not download Equity Master Files\" -> OK after 4000ms\n";
  const auto wait = e2e::RoadWait();

  // ---- yemra --------------------------------------------------------------
  {
    platform::Process yemra = Start(install, "yemra", environment, &error);
    KDP_ROLE_CHECK(yemra.Valid(), error);
    testdriver::Driver driver(yemra.Id(), inspect.string());
    const testdriver::Target drive{"", kBox, 1000}, ok{"", kBox, 1002};
    KDP_ROLE_CHECK(driver.WaitWindow(ok, wait) && driver.SetText(drive, "C") && driver.Press(ok), driver.Error());
    KDP_ROLE_CHECK(driver.WaitText({kYemra, 1000}, "Double Click To Download Files", wait), driver.Error());
    const auto idle = [&](const std::function<bool(const std::string&)>& done) {
      return e2e::WaitUntil([&] {
        const auto dump = driver.DumpText({kYemra});
        return dump && e2e::Contains(*dump, "downloading=0") && done(*dump);
      }, wait);
    };

    // Signed: the expanded bytes placed, executable.
    const std::optional<std::string> zelm = platform::ExpandLz(e2e::ReadText(facts.root / facts.zelmName));
    KDP_ROLE_CHECK(zelm.has_value());
    KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kYemra, 1005}, kZelmRow));
    KDP_ROLE_COUNT(failures, idle([](const std::string& d) { return e2e::Contains(d, "downloaded Zelm"); }));
    KDP_ROLE_COUNT(failures, e2e::ReadText(install / "Zelm") == *zelm);
    KDP_ROLE_COUNT(failures, (fs::status(install / "Zelm").permissions() & fs::perms::owner_exec) != fs::perms::none);
    KDP_ROLE_COUNT(failures, e2e::Contains(host.Journal(), "RETR " + facts.zelmName + ".SIG"));

    // Wrongly signed: refused, the placed one kept, FAILBOX and the status line say so.
    KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kYemra, 1005}, kZelmBadRow));
    KDP_ROLE_COUNT(failures, driver.WaitText({kYemra, 1000}, "File Download Failed : Zelm", wait));
    KDP_ROLE_COUNT(failures, e2e::ReadText(install / "Zelm") == *zelm);
    KDP_ROLE_COUNT(failures, fs::exists(install / "newrels" / "Zelm"));
    const auto failed = driver.Rows({kFailBox, 1027});
    KDP_ROLE_COUNT(failures, failed && failed->size() == 1 && failed->front().cells == std::vector<std::string>{"Zelm"});
    KDP_ROLE_COUNT(failures, driver.Text({kYemra, 1034}).value_or("") == "1");

    // Closed during a transfer the host never answers: it ends within its bound.
    KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kYemra, 1005}, kStalledRow));
    KDP_ROLE_COUNT(failures, e2e::WaitUntil([&] { return e2e::Contains(host.Journal(), "RETR NOTICE"); }, wait));
    KDP_ROLE_COUNT(failures, e2e::Contains(driver.DumpText({kYemra}).value_or(""), "downloading=1"));
    KDP_ROLE_COUNT(failures, driver.Press({kYemra, 1006}));
    KDP_ROLE_COUNT(failures, yemra.Wait(std::chrono::duration_cast<platform::Duration>(std::chrono::seconds(20))));
    if (yemra.Running()) yemra.End();
    KDP_ROLE_COUNT(failures, yemra.ExitCode() == 0);
  }

  // ---- the launcher -----------------------------------------------------------
  const std::string oldMaster = e2e::ReadText(install / "Master files" / "scrip.mas");
  KDP_ROLE_CHECK(RunLauncher(install, environment, {1034}, [&](testdriver::Driver& driver) {
    KDP_ROLE_COUNT(failures, driver.WaitText({kLauncher, kBox, 1013}, "                     Error", wait));
  }));
  KDP_ROLE_COUNT(failures, Count(host.Journal(), "RETR SCRIPMAS") == 1);
  KDP_ROLE_COUNT(failures, e2e::ReadText(install / "Master files" / "scrip.mas") == oldMaster);
  // Never fetched before, so still the never-date: the kind stays due.
  KDP_ROLE_COUNT(failures, UserKey(install, "Download Settings", "EQUITYDATE") == "01/01/1900");
  KDP_ROLE_COUNT(failures, e2e::Contains(e2e::ReadText(work / "boxes.log"), "Could not download Equity Master Files"));
  std::string log;
  for (const auto& e : fs::directory_iterator(install / "LogFiles" / "Launcher")) log += e2e::ReadText(e.path());
  KDP_ROLE_COUNT(failures, e2e::Contains(log, "File SCRIPMAS not placed"));

  // The next run finds the kind due again and, with the host's master mended, renews it.
  {
    std::ofstream(facts.root / "SCRIPMAS", std::ios::binary | std::ios::trunc) << goodScripMas;
  }
  const int listsBefore = Count(host.Journal(), "RETR EQMAS");
  KDP_ROLE_CHECK(RunLauncher(install, environment, {1034}, {}));
  KDP_ROLE_COUNT(failures, Count(host.Journal(), "RETR EQMAS") == listsBefore + 1);
  KDP_ROLE_COUNT(failures, Count(host.Journal(), "RETR SCRIPMAS") == 2);
  const std::optional<std::string> whole = platform::ExpandLz(goodScripMas);
  KDP_ROLE_COUNT(failures, whole && e2e::ReadText(install / "Master files" / "scrip.mas") == *whole);
  KDP_ROLE_COUNT(failures, UserKey(install, "Download Settings", "EQUITYDATE") == "15/12/2026");
  KDP_ROLE_COUNT(failures, !e2e::Contains(e2e::ReadText(work / "boxes.log"), testdownloads::kFtpPassword));
  if (failures == 0) fs::remove_all(work);
  return failures;
}

TEST(VerifiedPlacementRoad, SignedPlacedWrongRefusedCorruptMasterFailsItsRowAndAStalledCloseEnds) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("VerifiedPlacementRoad", {}, std::chrono::seconds(240)), 0);
}

}  // namespace
}  // namespace verified_placement_road
