// The real yemra driven through the window driver against the test
// exchange's download host, in a network namespace of its own: DRIVEBOX
// "C" and GENERAL, the scrip master item (code 13, brought forward by its
// increment file, "SCRIP.MAS" in 1008), the list of today's dated masters
// (code 1, into "Master files"), a file the host lacks (FAILBOX), EXIT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kernel/process.h"
#include "platform/lz/lz_expand.h"
#include "testing/downloads/download_host.h"
#include "testing/downloads/download_tree.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMain = "YEMRA32   DOWNLOAD PROGRAM FOR WINDOWS 2000, VERSION 8.00";
constexpr const char* kFailBox = "YEMRA32 Version 8.00 ";
int failures = 0;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

KDP_CHILD_ROLE(YemraRoad) {
  const fs::path work = fs::temp_directory_path() / ("kdp-yemra-road-" + std::to_string(getpid()));
  fs::remove_all(work);
  const fs::path server = work / "server", install = work / "install", inspect = work / "inspect";
  testdownloads::TreePlan plan;
  plan.market.date = {2026, 12, 15};
  const testdownloads::TreeFacts facts = testdownloads::WriteDownloadTree(plan, server);
  std::string error;
  KDP_ROLE_CHECK(testdownloads::StageForDownloadServer(plan, server, install, "127.0.0.1", &error), error);
  for (const char* name : {"scrip.mas", "scripdet.mas", "Series_D.mas"})
    fs::copy_file(install / "Master files" / name, install / name, fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(KDP_INSTALL_DIR) / "yemra", install / "yemra", fs::copy_options::overwrite_existing);
  fs::create_directories(inspect);

  testdownloads::DownloadHostOptions options;
  options.root = facts.root;
  options.usersFile = facts.usersFile;
  options.work = work / "host";
  options.lifetime = std::chrono::seconds(120);
  testdownloads::DownloadHost host(options);
  KDP_ROLE_CHECK(host.Port() > 0);

  const std::string ns = testsupport::UniqueNamespace();
  ::setenv("KDP_NAMESPACE", ns.c_str(), 1);
  ::setenv("KDP_INSPECT", inspect.c_str(), 1);
  platform::StartOptions start;
  start.installFolder = install;
  start.environment = {{"KDP_FTP_PORT", std::to_string(host.Port())},
                       {"KDP_MSGBOX_LOG", (work / "boxes.log").string()},
                       {"KDP_TODAY", "2026-12-15"},
                       {"KDP_DISPLAY", "offscreen"},
                       {"QT_QPA_PLATFORM", "offscreen"}};
  KDP_ROLE_CHECK(chdir(install.c_str()) == 0);
  platform::StartResult started = platform::StartProgram("yemra", {}, start);
  KDP_ROLE_CHECK(started.Started(), started.detail);
  platform::Process& yemra = started.process;
  testdriver::Driver driver(yemra.Id(), inspect.string());
  const auto wait = e2e::RoadWait();

  // DRIVEBOX: drive C, GENERAL (selected at start).
  KDP_ROLE_CHECK(driver.WaitWindow({"", "#32770", 1002}, wait), driver.Error());
  KDP_ROLE_COUNT(failures, driver.SetText({"", "#32770", 1000}, "C"));
  KDP_ROLE_COUNT(failures, driver.Press({"", "#32770", 1002}));
  KDP_ROLE_CHECK(driver.WaitText({kMain, 1000}, "Double Click To Download Files", wait), driver.Error());

  // Code 13: the scrip master by its increment file, recorded in 1008.
  KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kMain, 1005}, 0));
  KDP_ROLE_COUNT(failures, e2e::WaitUntil([&] {
    const auto dump = driver.DumpText({kMain});
    return dump && Has(*dump, "downloaded SCRIP.MAS") && Has(*dump, "downloading=0");
  }, wait));
  const std::optional<std::string> whole = platform::ExpandLz(e2e::ReadText(facts.root / "SCRIPMAS"));
  KDP_ROLE_COUNT(failures, whole && e2e::ReadText(install / "scrip.mas") == *whole);
  KDP_ROLE_COUNT(failures, Has(host.Journal(), "RETR " + facts.scripIncrement) && !Has(host.Journal(), "RETR SCRIPMAS"));

  // Code 1: today's dated masters into "Master files".
  KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kMain, 1005}, 1));
  KDP_ROLE_COUNT(failures, e2e::WaitUntil([&] {
    const auto dump = driver.DumpText({kMain});
    return dump && Has(*dump, "downloaded YEMRANOTE.TXT") && Has(*dump, "downloading=0");
  }, wait));
  KDP_ROLE_COUNT(failures,
                 e2e::ReadText(install / "Master files" / "SCRIP_151226.MAS") == e2e::ReadText(facts.root / "SCRIP_151226.MAS"));

  // A file the host lacks: FAILBOX lists it, the status line says so.
  KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kMain, 1005}, 3));
  KDP_ROLE_COUNT(failures, driver.WaitText({kMain, 1000}, "File Download Failed : MISSING.TXT", wait));
  const auto failed = driver.Rows({kFailBox, 1027});
  KDP_ROLE_COUNT(failures, failed && failed->size() == 1 && failed->front().cells == std::vector<std::string>{"MISSING.TXT"});
  KDP_ROLE_COUNT(failures, driver.Text({kMain, 1034}).value_or("") == "1");

  // EXIT ends the program.
  KDP_ROLE_COUNT(failures, driver.Press({kMain, 1006}));
  KDP_ROLE_COUNT(failures, yemra.Wait(std::chrono::duration_cast<platform::Duration>(wait)));
  if (yemra.Running()) yemra.End();
  KDP_ROLE_COUNT(failures, !Has(e2e::ReadText(work / "boxes.log"), testdownloads::kFtpPassword));
  if (failures == 0) fs::remove_all(work);
  return failures;
}

TEST(YemraRoad, DriveBoxScripMasterListAndAMissingFile) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("YemraRoad", {}, std::chrono::seconds(150)), 0);
}

}  // namespace
