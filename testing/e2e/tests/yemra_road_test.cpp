// The real yemra driven through the window driver against the test
// exchange's download host, each case in a network namespace of its own.
//
// General downloads: DRIVEBOX "C" and GENERAL, the scrip master item (code
// 13, brought forward by its increment file, "SCRIP.MAS" in 1008), the list
// of today's dated masters (code 1, into "Master files"), a file the host
// lacks (FAILBOX), EXIT.
//
// Settlement and the workstation: in a staged installation the day's dated
// masters come by yemra (code 1); then a SETTLEMENT download logs broker 123
// in (code 3: SETTLBOX, the expired password changed in CHNGPASS, the FTP
// log-in on the settlement host at 127.0.0.3) and codes 6, 4, 7, 5, 8 and 10
// fill the settlement folders; then the real kdp, Zelm, Kolvin and Gaqd log on
// from that installation with yemra's masters to "session ready".
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/exchange_clock.h"
#include "platform/kernel/process.h"
#include "platform/lz/lz_expand.h"
#include "testing/downloads/download_host.h"
#include "testing/downloads/download_tree.h"
#include "testing/downloads/settlement_tree.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/hook_lists.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/settlement/settlement_server.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"
#include "yemra/settlement/settlement_ids.h"
#include "yemra/settlement/tests/password_server_run.h"

namespace yemra_road {
namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kMain = "YEMRA32   DOWNLOAD PROGRAM FOR WINDOWS 2000, VERSION 8.00";
constexpr const char* kFailBox = "YEMRA32 Version 8.00 ";
constexpr const char* kBox = "#32770";  // the boxes have no caption
int failures = 0;

testdriver::Target InBox(int id) { return {"", kBox, id}; }

// yemra copied into `install` and started there (its working folder).
platform::Process StartYemra(const fs::path& install, const Env& environment, std::string* error) {
  std::error_code ec;
  fs::copy_file(fs::path(KDP_INSTALL_DIR) / "yemra", install / "yemra", fs::copy_options::overwrite_existing, ec);
  platform::StartOptions start;
  start.installFolder = install;
  start.environment = environment;
  if (ec || chdir(install.c_str()) != 0) {
    *error = "yemra cannot be placed in " + install.string();
    return {};
  }
  platform::StartResult started = platform::StartProgram("yemra", {}, start);
  if (!started.Started()) *error = "yemra did not start: " + started.detail;
  return std::move(started.process);
}

// DRIVEBOX: drive C, the kind of download, OK; then MAINBOX's menu.
bool ChooseDrive(testdriver::Driver& driver, bool settlement) {
  const auto wait = e2e::RoadWait();
  return driver.WaitWindow(InBox(1002), wait) && driver.SetText(InBox(1000), "C") &&
         (!settlement || driver.Press(InBox(1062))) && driver.Press(InBox(1002)) &&
         driver.WaitText({kMain, 1000}, "Double Click To Download Files", wait);
}

// Waits until no download runs and yemra's inspection section shows `done`.
bool WaitIdle(testdriver::Driver& driver, const std::function<bool(const std::string&)>& done) {
  return e2e::WaitUntil([&] {
    const auto dump = driver.DumpText({kMain});
    return dump && e2e::Contains(*dump, "downloading=0") && done(*dump);
  }, e2e::RoadWait());
}

// EXIT, and the program ends.
bool Exit(testdriver::Driver& driver, platform::Process& yemra) {
  const bool ended = driver.Press({kMain, 1006}) &&
                     yemra.Wait(std::chrono::duration_cast<platform::Duration>(e2e::RoadWait()));
  if (yemra.Running()) yemra.End();
  return ended;
}

// ---- General downloads --------------------------------------------------------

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
  platform::Process yemra = StartYemra(install,
                                       {{"KDP_FTP_PORT", std::to_string(host.Port())},
                                        {"KDP_MSGBOX_LOG", (work / "boxes.log").string()},
                                        {"KDP_TODAY", "2026-12-15"},
                                        {"KDP_INSPECT", inspect.string()},
                                        {"KDP_DISPLAY", "offscreen"},
                                        {"QT_QPA_PLATFORM", "offscreen"}},
                                       &error);
  KDP_ROLE_CHECK(yemra.Valid(), error);
  testdriver::Driver driver(yemra.Id(), inspect.string());
  const auto wait = e2e::RoadWait();

  // DRIVEBOX: drive C, GENERAL (selected at start).
  KDP_ROLE_CHECK(ChooseDrive(driver, false), driver.Error());

  // Code 13: the scrip master by its increment file, recorded in 1008.
  KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kMain, 1005}, 0));
  KDP_ROLE_COUNT(failures, WaitIdle(driver, [](const std::string& dump) { return e2e::Contains(dump, "downloaded SCRIP.MAS"); }));
  const std::optional<std::string> whole = platform::ExpandLz(e2e::ReadText(facts.root / "SCRIPMAS"));
  KDP_ROLE_COUNT(failures, whole && e2e::ReadText(install / "scrip.mas") == *whole);
  KDP_ROLE_COUNT(failures, e2e::Contains(host.Journal(), "RETR " + facts.scripIncrement) && !e2e::Contains(host.Journal(), "RETR SCRIPMAS"));

  // Code 1: today's dated masters into "Master files".
  KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kMain, 1005}, 1));
  KDP_ROLE_COUNT(failures,
                 WaitIdle(driver, [](const std::string& dump) { return e2e::Contains(dump, "downloaded YEMRANOTE.TXT"); }));
  KDP_ROLE_COUNT(failures,
                 e2e::ReadText(install / "Master files" / "SCRIP_151226.MAS") == e2e::ReadText(facts.root / "SCRIP_151226.MAS"));

  // A file the host lacks: FAILBOX lists it, the status line says so.
  KDP_ROLE_COUNT(failures, driver.DoubleClickRow({kMain, 1005}, 3));
  KDP_ROLE_COUNT(failures, driver.WaitText({kMain, 1000}, "File Download Failed : MISSING.TXT", wait));
  const auto failed = driver.Rows({kFailBox, 1027});
  KDP_ROLE_COUNT(failures, failed && failed->size() == 1 && failed->front().cells == std::vector<std::string>{"MISSING.TXT"});
  KDP_ROLE_COUNT(failures, driver.Text({kMain, 1034}).value_or("") == "1");

  // Its dump lists the hooks it leaves unset: those of its list.
  std::vector<std::string> unsetHooks;
  std::string hookError;
  KDP_ROLE_CHECK(e2e::ProgramUnsetHooks(yemra.Id(), inspect, unsetHooks, hookError), hookError);
  hookError = e2e::CheckHookList("yemra", unsetHooks);
  KDP_ROLE_CHECK(hookError.empty(), hookError);

  // EXIT ends the program.
  KDP_ROLE_COUNT(failures, Exit(driver, yemra));
  KDP_ROLE_COUNT(failures, !e2e::Contains(e2e::ReadText(work / "boxes.log"), testdownloads::kFtpPassword));
  if (failures == 0) fs::remove_all(work);
  return failures;
}

TEST(YemraRoad, DriveBoxScripMasterListAndAMissingFile) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("YemraRoad", {}, std::chrono::seconds(150)), 0);
}

// ---- Settlement, then the workstation -------------------------------------------

// The first step of the yemra legs that failed (the road reports it).
std::string legFailure;

#define LEG_CHECK(condition, what)                                                      \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      legFailure = std::string(#condition) + ": " + std::string(what) + " (line " +     \
                   std::to_string(__LINE__) + ")";                                      \
      return false;                                                                     \
    }                                                                                   \
  } while (0)

constexpr const char* kBroker = "123";
constexpr const char* kNewPassword = "Setl@456";

// A settlement file the test host served for broker 123.
bool SettlementFile(const fs::path& path) { return e2e::Contains(e2e::ReadText(path), "|mbr123|settlement test data"); }

// One settlement item: a double click on `row`, the boxes it asks answered
// (id and text, then the button), until no download runs and `done` holds.
struct BoxAnswer {
  int okButton;
  std::vector<std::pair<int, std::string>> fields;
};
bool RunItem(testdriver::Driver& driver, int row, const std::vector<BoxAnswer>& boxes,
             const std::function<bool()>& done) {
  if (!driver.DoubleClickRow({kMain, 1005}, row)) return false;
  for (const BoxAnswer& box : boxes) {
    if (!driver.WaitWindow(InBox(box.okButton), e2e::RoadWait())) return false;
    for (const auto& [id, text] : box.fields)
      if (!driver.SetText(InBox(id), text)) return false;
    if (!driver.Press(InBox(box.okButton))) return false;
  }
  return WaitIdle(driver, [&](const std::string&) { return done(); });
}

// yemra's two runs in the staged installation, before kdp starts.
bool YemraLegs(const e2e::RoadRun& run) {
  const fs::path install = run.Staged().folder, work = run.Folder() / "yemra", inspect = work / "inspect";
  testdownloads::TreePlan plan;
  const auto date = ParseExchangeDate(run.Staged().exchangeDate);
  LEG_CHECK(date.has_value(), run.Staged().exchangeDate);
  plan.market.date = {date->year, date->month, date->day};
  plan.market.seed = run.StagedSeed();
  plan.market.equities = run.StagedEquities();
  const testdownloads::TreeFacts facts = testdownloads::WriteDownloadTree(plan, work / "server");
  std::string error;
  LEG_CHECK(testdownloads::StageForDownloadServer(plan, work / "server", install, "127.0.0.1", &error), error);
  const testexchange::MasterFileNames todays = testexchange::MasterFileNamesFor(plan.market.date);
  const fs::path masters = install / "Master files";
  LEG_CHECK(!fs::exists(masters / todays.scripMas), "today's masters are there before yemra");
  const testdownloads::SettlementTreeFacts setl =
      testdownloads::WriteSettlementTree(work / "settlement", kBroker, testexchange::kSampleSettlementFtpPassword);
  fs::create_directories(inspect);
  fs::create_directories(install / "S");  // the settlement drive's folder

  testdownloads::DownloadHostOptions main;
  main.root = facts.root;
  main.usersFile = facts.usersFile;
  main.work = work / "host";
  testdownloads::DownloadHost host(main);
  LEG_CHECK(host.Port() > 0, "the download host did not start");
  testdownloads::DownloadHostOptions settlement;
  settlement.root = setl.root;
  settlement.usersFile = setl.usersFile;
  settlement.work = work / "settlement-host";
  settlement.address = testdownloads::kYemraSettlementAddress;
  settlement.port = host.Port();  // yemra's FTP port is one for every host
  testdownloads::DownloadHost settlementHost(settlement);
  LEG_CHECK(settlementHost.Port() == host.Port(), "the settlement host did not start");
  // Broker 123's password has expired: the log-in asks for a new one.
  yemra::PasswordServerRun passwords({"--member", std::string(testexchange::kSampleSettlementMember) + ":" +
                                                      testexchange::kSampleSettlementPassword + ":" +
                                                      testexchange::kSampleSettlementFtpPassword + ":3"});
  LEG_CHECK(passwords.ok, "the password server did not start");

  const Env environment = {{"KDP_FTP_PORT", std::to_string(host.Port())},
                           {"KDP_MSGBOX_LOG", (work / "boxes.log").string()},
                           {"KDP_TODAY", run.Staged().exchangeDate},
                           {"KDP_INSPECT", inspect.string()},
                           {"KDP_DISPLAY", "offscreen"},
                           {"QT_QPA_PLATFORM", "offscreen"}};

  // GENERAL: the day's dated masters (code 1) where kdp reads them.
  {
    platform::Process yemra = StartYemra(install, environment, &error);
    LEG_CHECK(yemra.Valid(), error);
    testdriver::Driver driver(yemra.Id(), inspect.string());
    LEG_CHECK(ChooseDrive(driver, false), driver.Error());
    LEG_CHECK(driver.DoubleClickRow({kMain, 1005}, 1), driver.Error());
    LEG_CHECK(WaitIdle(driver, [](const std::string& dump) { return e2e::Contains(dump, "downloaded YEMRANOTE.TXT"); }),
              "the day's masters did not come");
    for (const std::string* name : {&todays.scripMas, &todays.scripDet, &todays.eqdContracts, &todays.vfxContracts}) {
      std::string served = *name;
      for (char& c : served) c = char(std::toupper(static_cast<unsigned char>(c)));
      LEG_CHECK(e2e::ReadText(masters / *name) == e2e::ReadText(facts.root / served), *name);
    }
    LEG_CHECK(fs::exists(masters / todays.scripTxt), todays.scripTxt);
    LEG_CHECK(Exit(driver, yemra), "yemra did not end");
  }

  // SETTLEMENT: the host's "SETTMENU"; its item logs broker 123 in.
  platform::Process yemra = StartYemra(install, environment, &error);
  LEG_CHECK(yemra.Valid(), error);
  testdriver::Driver driver(yemra.Id(), inspect.string());
  LEG_CHECK(ChooseDrive(driver, true), driver.Error());
  LEG_CHECK(e2e::Contains(host.Journal(), "RETR SETTMENU"), host.Journal());
  const fs::path setlrels = install / "S" / "setlrels", setlFolder = install / "S" / "setl";

  // Code 3: SETTLBOX, then CHNGPASS in its expired form, then the FTP log-in.
  LEG_CHECK(driver.DoubleClickRow({kMain, 1005}, 0), driver.Error());
  LEG_CHECK(driver.WaitWindow(InBox(yemra::kSettlOk), e2e::RoadWait()), driver.Error());
  LEG_CHECK(driver.SetText(InBox(yemra::kSettlDriveEdit), "S") && driver.SetText(InBox(yemra::kSettlBrokerEdit), kBroker) &&
                driver.SetText(InBox(yemra::kSettlPasswordEdit), testexchange::kSampleSettlementPassword) &&
                driver.Press(InBox(yemra::kSettlOk)),
            driver.Error());
  LEG_CHECK(driver.WaitWindow(InBox(yemra::kChngChange), e2e::RoadWait()), "no CHNGPASS: " + driver.Error());
  LEG_CHECK(driver.Text(InBox(yemra::kChngBrokerEdit)).value_or("") == kBroker, "CHNGPASS lacks the broker");
  LEG_CHECK(driver.Enabled(InBox(yemra::kChngClose)) == false, "the expired form can be closed");
  LEG_CHECK(driver.SetText(InBox(yemra::kChngOldEdit), testexchange::kSampleSettlementPassword) &&
                driver.SetText(InBox(yemra::kChngNewEdit), kNewPassword) &&
                driver.SetText(InBox(yemra::kChngReenterEdit), kNewPassword) &&
                driver.Press(InBox(yemra::kChngChange)),
            driver.Error());
  LEG_CHECK(WaitIdle(driver, [](const std::string& dump) { return e2e::Contains(dump, "menu=1") && e2e::Contains(dump, "caption=Settlement Files"); }),
            "the settlement menu did not open: " + driver.DumpText({kMain}).value_or(""));
  LEG_CHECK(fs::exists(setlrels / "SETLMENU"), "SETLMENU not in setlrels");
  LEG_CHECK(e2e::Contains(settlementHost.Journal(), "RETR SETLMENU"), settlementHost.Journal());

  // Code 6: SETTLDRIVE, the settlement submenu into the setl folder.
  LEG_CHECK(RunItem(driver, 0, {{yemra::kSetlDriveOk, {{yemra::kSetlDriveEdit, "S"}}}},
                    [&] { return fs::exists(setlFolder / "SETLSUB.DAT"); }),
            "code 6");
  LEG_CHECK(e2e::Contains(driver.DumpText({kMain}).value_or(""), "menu=2"), "the submenu did not open");
  // Code 4: SEBOX, the settlement-number file, expanded into setlrels.
  LEG_CHECK(RunItem(driver, 0, {{yemra::kSeOk, {{yemra::kSeNumberEdit, testdownloads::kSettlementNumber},
                                                  {yemra::kSeGroupEdit, "a"}}}},
                    [&] { return SettlementFile(setlrels / setl.numberFile); }),
            "code 4");
  LEG_CHECK(SettlementFile(setlFolder / setl.numberFile), setl.numberFile);
  // Code 7: GRPBOX (one-digit month and day padded), then a second dated file
  // with the values kept.
  LEG_CHECK(RunItem(driver, 1, {{yemra::kGrpOk, {{yemra::kGrpGroupEdit, "a"}, {yemra::kGrpMonthEdit, "3"},
                                                   {yemra::kGrpDayEdit, "5"}}}},
                    [&] { return SettlementFile(setlrels / setl.valuationFile); }),
            "code 7");
  LEG_CHECK(RunItem(driver, 2, {}, [&] { return SettlementFile(setlrels / setl.groupFile); }), "code 7 again");
  // Code 5: the list from "othdata" into the setl folder.
  LEG_CHECK(RunItem(driver, 3, {}, [&] {
              for (const std::string& name : setl.othdataFiles)
                if (!SettlementFile(setlFolder / name)) return false;
              return true;
            }),
            "code 5");
  // Code 8: the member list from the member folder.
  LEG_CHECK(RunItem(driver, 4, {}, [&] {
              for (const std::string& name : setl.memberFiles)
                if (!SettlementFile(setlFolder / name)) return false;
              return true;
            }),
            "code 8");
  // BACK to the settlement menu; code 10: the list from "setlrels".
  LEG_CHECK(driver.Press({kMain, 1007}), driver.Error());
  LEG_CHECK(WaitIdle(driver, [](const std::string& dump) { return e2e::Contains(dump, "menu=1"); }), "BACK");
  LEG_CHECK(RunItem(driver, 1, {}, [&] {
              for (const std::string& name : setl.setlrelsFiles)
                if (!SettlementFile(setlrels / name)) return false;
              return true;
            }),
            "code 10");
  LEG_CHECK(driver.Text({kMain, 1034}).value_or("") == "0", "a settlement file failed");
  LEG_CHECK(Exit(driver, yemra), "yemra did not end");

  // No password reached a box, the transcript or the hosts' journals.
  const std::string boxes = e2e::ReadText(work / "boxes.log");
  for (const char* secret : {testexchange::kSampleSettlementPassword, kNewPassword,
                             testexchange::kSampleSettlementFtpPassword, testdownloads::kFtpPassword})
    LEG_CHECK(!e2e::Contains(boxes, secret) && !e2e::Contains(settlementHost.Journal(), secret), "a password in the transcript");
  return true;
}

KDP_CHILD_ROLE(YemraSettlementRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.beforeKdp = [&run] { return YemraLegs(run); };
  ROAD_CHECK(run.Start(options), run, run.Error() + ": " + legFailure);
  // kdp loads the dated masters yemra put into "Master files" and logs on.
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  run.Stop();
  return 0;
}

TEST(YemraSettlementRoad, SettlementFoldersFilledThenKdpLogsOnWithYemrasMasters) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(e2e::RunRoad("YemraSettlementRoad",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 4) + std::chrono::seconds(60)),
            0);
}

}  // namespace
}  // namespace yemra_road
