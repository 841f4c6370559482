// The trader limits administration with every real program: administrator
// 200 logs on; "Trade Limits" -> "&ShowAll" -> "Trade Limits Access". With
// the limits password expired on the exchange, the change box comes and
// closing it leaves no access. With the password current, "Trader Limit
// Details" lists the sample trader and the exchange's added traders, exports
// the TRD file, and "&ResetPassWd" resets the sample trader's password; the
// exchange then asks that trader to change it at the next log-on: a second
// kdp logging on as the trader with the new password gets the change box,
// and the session goes on once it is changed. Closing the administrator's
// kdp writes the day's .adl with the download and the reset.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace trader_admin_road {
namespace {

constexpr int kTradeLimitsCommand = 1439;
constexpr const char* kTradeLimits = "Trade Limits";
constexpr int kShowAll = 324;
constexpr const char* kAccess = "Trade Limits Access";
constexpr int kPassword = 154, kOk = 1, kAccessReply = 77;
constexpr const char* kDetails = "Trader Limit Details";
constexpr int kDetailsReply = 392, kExport = 9256;
constexpr const char* kChangeBox = "Change Password";
constexpr int kChangeClose = 76;
constexpr const char* kNewTraderPassword = "Kdp@2099";
constexpr const char* kChangedTraderPassword = "Kdp@2100";
constexpr const char* kLogonBox = "System Access";
constexpr int kLogonPassword = 153, kLogonButton = 154;
constexpr int kChangeOld = 153, kChangeNew = 156, kChangeAgain = 157, kChangeReply = 77, kChangeButton = 158;

std::string FindAdl(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".adl") return e.path().string();
  }
  return {};
}

KDP_CHILD_ROLE(TraderAdminRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@ta-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  const std::filesystem::path exportName = run.Folder() / "limits";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.exchangeArguments = {"--control", control};
  options.boxScript = "save \"*\" -> \"" + exportName.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  const std::string added = ask("zub traders 3");
  const std::string expired = ask("zub expire-limits-password 200");
  ROAD_CHECK(e2e::Contains(added, "ok") && e2e::Contains(expired, "ok"), run, "exchange: " + added + " / " + expired);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  auto openAccess = [&] {
    return driver.Command(main, kTradeLimitsCommand) && driver.WaitWindow({kTradeLimits, kShowAll}, e2e::RoadWait()) &&
           driver.Press({kTradeLimits, kShowAll}) && driver.WaitWindow({kAccess, kPassword}, e2e::RoadWait()) &&
           driver.SetText({kAccess, kPassword}, e2e::kSamplePassword) && driver.Press({kAccess, kOk});
  };
  // Expired: the change box; closing it leaves no access.
  ROAD_CHECK(openAccess(), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kChangeBox, kChangeClose}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press({kChangeBox, kChangeClose}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kAccess, kAccessReply}, "Password not changed: no access", e2e::RoadWait()), run,
             driver.Error());
  ROAD_CHECK(!driver.WaitWindow({kDetails, kDetailsReply}, std::chrono::milliseconds(200)), run,
             "the details window opened without a changed password");
  ROAD_CHECK(e2e::Contains(ask("zub limits-password 200 Kdp@2026"), "ok"), run, "limits-password");
  ROAD_CHECK(driver.SetText({kAccess, kPassword}, e2e::kSamplePassword) && driver.Press({kAccess, kOk}), run,
             driver.Error());

  // 101, 200 and the three added traders.
  ROAD_CHECK(driver.WaitText({kDetails, kDetailsReply}, "5 records downloaded successfully", e2e::RoadWait()), run,
             driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.Press({kDetails, kExport}), run, driver.Error());
  const std::filesystem::path trd = exportName.string() + ".trd";
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(e2e::ReadText(trd.string()), "\n101|KDPTRADER|"); }, e2e::RoadWait()),
             run, "no TRD export: " + e2e::ReadText(trd.string()));
  ROAD_CHECK(e2e::Contains(e2e::ReadText(trd.string()), "TraderWise Limits|1001|"), run, e2e::ReadText(trd.string()));

  std::string why;
  ROAD_CHECK(e2e::ResetTraderPassword(driver, "101", kNewTraderPassword, why), run, why + "\n" + run.KdpLog());
  ROAD_CHECK(run.WaitForScreen([](const std::vector<platform::InspectRecord>& s) {
               const platform::InspectRecord* d = e2e::TopWindow(s, kDetails);
               return !d || d->Field("visible") != "1";
             }),
             run, "the details window did not close");
  // A second workstation: the sample trader logs on with the new password
  // and must change it before the session goes on.
  {
    const std::string adminNamespace = std::getenv("KDP_NAMESPACE");
    e2e::RoadRun second(run.Folder() / "trader", adminNamespace + "-t");
    e2e::RoadOptions traderOptions;
    traderOptions.joinExchange = run.Folder() / "ports";
    traderOptions.feedPorts = run.Staged().feedPorts;
    traderOptions.olderHost = true;
    traderOptions.launcherToken = false;
    ROAD_CHECK(second.Start(traderOptions), second, second.Error());
    ROAD_CHECK(second.WaitForLog("start-up complete"), second, "the trader's kdp did not finish its start-up");
    // The driver reaches the programs of its own namespace: the trader's, for now.
    ::setenv("KDP_NAMESPACE", (adminNamespace + "-t").c_str(), 1);
    testdriver::Driver trader(second.KdpPid(), (second.Folder() / "inspect").string());
    ROAD_CHECK(trader.WaitWindow({kLogonBox, kLogonButton}, e2e::RoadWait()) &&
                   trader.SetText({kLogonBox, kLogonPassword}, kNewTraderPassword) &&
                   trader.Press({kLogonBox, kLogonButton}),
               second, trader.Error());
    ROAD_CHECK(trader.WaitText({kChangeBox, kChangeReply}, "Password expired, please change ...", e2e::RoadWait()),
               second, "the new password was not asked to change: " + trader.Error() + "\n" + second.Boxes());
    ROAD_CHECK(trader.SetText({kChangeBox, kChangeOld}, kNewTraderPassword) &&
                   trader.SetText({kChangeBox, kChangeNew}, kChangedTraderPassword) &&
                   trader.SetText({kChangeBox, kChangeAgain}, kChangedTraderPassword) &&
                   trader.Press({kChangeBox, kChangeButton}),
               second, trader.Error());
    ROAD_CHECK(second.WaitForLog("session ready"), second, "the trader's session did not become ready after the change");
    second.Stop();
    ::setenv("KDP_NAMESPACE", adminNamespace.c_str(), 1);
  }
  run.Stop();
  const std::filesystem::path admin = run.Staged().folder / "LogFiles" / "Admin";
  const std::string adl = e2e::ReadText(FindAdl(admin));
  ROAD_CHECK(e2e::Contains(adl, "Download successful") && e2e::Contains(adl, "RESET PASSWORD") && e2e::Contains(adl, "Password Reset successfully"),
             run, "the .adl lacks the download or the reset (" + FindAdl(admin) + ")");
  ROAD_CHECK(std::filesystem::exists(admin / "AdLog1001.adf"), run, "no .adf");
  ROAD_CHECK(!e2e::Contains(adl, kNewTraderPassword) && !e2e::Contains(run.KdpLog(), kNewTraderPassword), run,
             "the new password was written down");
  return 0;
}

TEST(TraderAdminRoad, AdministratorListsExportsAndResetsThroughTheLimitsPassword) {
  EXPECT_EQ(e2e::RunRoad("TraderAdminRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace trader_admin_road
