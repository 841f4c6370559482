// The profiles with every real program. The launcher has just brought new
// release notes: the first start shows them on the main window; "Do not
// display this message in future" and "&Continue" write "1", and the next
// start shows none. The sample trader opens the profiles window (1427) and
// "C&lients": adds ABC for C001, applies the list (the staged client without
// a short id is skipped) and saves it ("Save &Def"). "&Colours" takes a
// colour for the trades' buy rows and "&Save Def" writes it to default.cpr;
// "C&olumns" removes the touchline's first column, and its "&Save Def"
// writes default.clp and gives up the saved widths (Column.rsp).
// A Limit order for ABC reaches the exchange as C001. The next start, with
// "./Narv.ini*", has ABC in force from Default.ctp, and a mouse release over
// the main window shows "Queue Status" with the positions the answers moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/stager/profile_files.h"
#include "testing/stager/stager.h"
#include "testing/support/child_process.h"

namespace profiles_settings_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;

constexpr int kNotesText = 995, kNotesNoMore = 1254, kNotesContinue = 1252;
constexpr int kProfilesCommand = 1427, kClientsButton = 1921;
constexpr const char* kClientProfiling = "Client Profiling";
constexpr int kShortId = 1907, kCompleteId = 1908, kFirstName = 1922, kLastName = 2980;
constexpr const char* kQueueStatus = "Queue Status";
constexpr const char* kColourProfiling = "Colour Profiling";
constexpr int kColoursButton = 1575, kColourWindows = 1555, kColourElements = 1556, kSelectColour = 1811;
constexpr int kColourSaveDef = 137;
constexpr const char* kColumnProfiling = "Column Profiling";
constexpr int kColumnsButton = 1577, kSelectedColumns = 1806, kRemoveColumn = 134, kColumnSaveDef = 137;
constexpr const char* kAlertsProfile = "ALERTS PROFILE";
constexpr int kAlertsButton = 1576, kOrderDeleteBox = 1568, kAlertsSaveDef = 137;
constexpr const char* kConfigurationSettings = "Configuration Settings";
constexpr int kSettingsButton = 9042, kChange = 9044, kSaveSettings = 9045, kUpdateFrequency = 8035;
// The site keys in the order the window numbers their fields (8100 on).
constexpr const char* kSiteKeys[] = {
    "EQTHOST1", "EQTHOST2", "EQTHOST3", "EQTHOST4", "EQTPORT1", "EQTPORT2", "EQTPORT3", "EQTPORT4",
    "Primary", "PortNo1", "Secondary", "PortNo2", "EQTMultiCastAdd", "EQTUDPPort", "EQTMultiCastAdd2",
    "EQTUDPPort2", "DERHOST1", "DERHOST2", "DERHOST3", "DERHOST4", "DERPORT1", "DERPORT2", "DERPORT3",
    "DERPORT4", "DERMultiCastAdd", "DERUDPPort", "QELHOST1", "QELHOST2", "QELHOST3", "QELHOST4", "QELPORT1",
    "QELPORT2", "QELPORT3", "QELPORT4", "QELMultiCastAdd", "QELUDPPort", "GAQPort", "PrimaryYEMRA",
    "SecondaryYEMRA"};
constexpr const char* kAnswers =
    "colour \"*\" -> #ff8000\n"
    "box \"Message\" -> OK\n"
    "box \"WARNING!!!\" \"Do you want to save this as Default\" -> YES\n"
    "box \"WARNING!!!\" \"Do you want to save as default \" -> YES\n"
    "box \"Info\" \"Order Entry Profile Setting Applied Successfully.!!\" -> OK\n"
    "box \"ERROR!\" \"Client Code: *is not present in Short Client List.*\" -> OK\n";
constexpr const char* kOrderEntrySettings = "Order Entry Settings";
constexpr int kOrderButton = 9150, kModifyApply = 9153, kMarketProtection = 9152, kNotAllowedBox = 9185;
constexpr int kOrderEntryProtection = 204;
constexpr int kZelmWrite = 9402, kOtherRead = 9408;
constexpr int kAdd = 1912, kSaveDef = 1916, kApply = 1918, kReply = 1920, kClientList = 2979;

bool IsAddressKey(const std::string& key) {
  return e2e::Contains(key, "HOST") || e2e::Contains(key, "MultiCast") || key == "Primary" || key == "Secondary" ||
         e2e::Contains(key, "YEMRA");
}

bool Digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fields a site leaves without a value are filled, as its operator would
// (the staged site names only the hosts the exchange serves).
bool FillMissingSettings(testdriver::Driver& driver) {
  for (size_t i = 0; i < std::size(kSiteKeys); ++i) {
    const std::string key = kSiteKeys[i];
    const testdriver::Target field{kConfigurationSettings, int(8100 + i)};
    const std::string text = driver.Text(field).value_or("");
    if (IsAddressKey(key)) {
      if (std::count(text.begin(), text.end(), '.') == 3 && text.size() >= 7 && text != "0.0.0.0") continue;
      if (!driver.SetText(field, "127.0.0.1")) return false;
    } else if (!(Digits(text) && text.size() >= 4 && std::atoi(text.c_str()) > 0 && std::atoi(text.c_str()) <= 65535)) {
      if (!driver.SetText(field, "6001")) return false;
    }
  }
  return true;
}

// As the launcher leaves the user file when it downloads new release notes.
bool NotesNotYetRead(const fs::path& userFile) {
  std::string text = e2e::ReadText(userFile);
  const std::string read = "DNTSHWRELNOTE=1";
  const size_t at = text.find(read);
  if (at == std::string::npos) return false;
  text.replace(at, read.size(), "DNTSHWRELNOTE=0");
  std::ofstream(userFile, std::ios::trunc) << text;
  return true;
}

KDP_CHILD_ROLE(ProfilesSettingsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const fs::path journal = Journal(run);
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, std::string(kAnswers) + kOrderQuestionAnswers, why, {}, true,
                            [&] { return NotesNotYetRead(run.Staged().folder / "PROFILE" / "KDP.INI"); }),
             run, why);
  const fs::path profile = run.Staged().folder / "PROFILE";
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};

  // The release notes, as staged.
  const testdriver::Target notes{"", "NARVWndClass", kNotesText};
  ROAD_CHECK(driver.WaitWindow(notes, e2e::RoadWait()), run, "no release notes: " + driver.Error());
  ROAD_CHECK(e2e::Contains(driver.Text(notes).value_or(""), "Release 68.06"), run,
             "the notes show: " + driver.Text(notes).value_or(driver.Error()));
  ROAD_CHECK(driver.Press({"", "NARVWndClass", kNotesNoMore}) && driver.Press({"", "NARVWndClass", kNotesContinue}), run,
             driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(e2e::ReadText(profile / "KDP.INI"), "DNTSHWRELNOTE=1"); },
                            e2e::RoadWait()),
             run, "the notes were not marked read:\n" + e2e::ReadText(profile / "KDP.INI"));

  // The short client list: ABC for C001, applied.
  ROAD_CHECK(WaitEnabled(driver, main) && driver.Command(main, kProfilesCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({"", kClientsButton}, e2e::RoadWait()) && driver.Press({"", kClientsButton}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitWindow({kClientProfiling, kShortId}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.SetText({kClientProfiling, kShortId}, "ABC") &&
                 driver.SetText({kClientProfiling, kCompleteId}, "C001") &&
                 driver.SetText({kClientProfiling, kFirstName}, "JOHN") &&
                 driver.SetText({kClientProfiling, kLastName}, "SMITH") && driver.Press({kClientProfiling, kAdd}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitText({kClientProfiling, kReply}, "New ClientID Added", e2e::RoadWait()), run,
             "Add: " + driver.Text({kClientProfiling, kReply}).value_or(driver.Error()));
  ROAD_CHECK(driver.Press({kClientProfiling, kApply}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kClientProfiling, kReply},
                             "Records with Blank Short Client Id have been skipped,Profile changed", e2e::RoadWait()),
             run, "Apply: " + driver.Text({kClientProfiling, kReply}).value_or(driver.Error()));
  std::string seen;
  ROAD_CHECK(WaitForRows(
                 driver, {kClientProfiling, kClientList},
                 [](const std::vector<testdriver::Row>& rows) {
                   return rows.size() == 2 && rows[0].cells.size() == 4 && rows[0].cells[1] == "C000" &&
                          rows[1].cells == std::vector<std::string>{"ABC", "C001", "JOHN", "SMITH"};
                 },
                 seen),
             run, "the client list shows:\n" + seen);
  ROAD_CHECK(driver.Press({kClientProfiling, kSaveDef}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kClientProfiling, kReply}, "Client profile saved to default.ctp", e2e::RoadWait()), run,
             "Save Def: " + driver.Text({kClientProfiling, kReply}).value_or(driver.Error()));
  const std::string saved = e2e::ReadText(profile / "Default.ctp");  // the file in force, as spelled on disk
  ROAD_CHECK(saved == " |C000|STAGED              CLIENT|\r\nABC|C001|JOHN                SMITH|\r\n", run,
             "Default.ctp holds:\n" + saved);

  // "&Colours": Trades' "Buy Trade" from the colour chooser, Save Def.
  ROAD_CHECK(driver.Close({kClientProfiling}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({"", kColoursButton}, e2e::RoadWait()) && driver.Press({"", kColoursButton}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitWindow({kColourProfiling, kColourWindows}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Choose({kColourProfiling, kColourWindows}, 2) && driver.Choose({kColourProfiling, kColourElements}, 1) &&
                 driver.Press({kColourProfiling, kSelectColour}) && driver.Press({kColourProfiling, kColourSaveDef}),
             run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::string cpr = e2e::ReadText(profile / "default.cpr");
                   size_t at = 0;
                   for (int line = 0; line < 31 && at != std::string::npos; ++line) at = cpr.find('\n', at + 1);
                   return at != std::string::npos && cpr.compare(at + 1, 7, "33023\r\n") == 0;  // #ff8000
                 },
                 e2e::RoadWait()),
             run, "default.cpr lacks the new Buy Trade colour:\n" + e2e::ReadText(profile / "default.cpr") + run.Boxes());
  ROAD_CHECK(driver.Close({kColourProfiling}), run, driver.Error());

  // "C&olumns": the first selected column removed, Save Def.
  ROAD_CHECK(driver.WaitWindow({"", kColumnsButton}, e2e::RoadWait()) && driver.Press({"", kColumnsButton}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitWindow({kColumnProfiling, kSelectedColumns}, e2e::RoadWait()) &&
                 driver.Choose({kColumnProfiling, kSelectedColumns}, 0) && driver.Press({kColumnProfiling, kRemoveColumn}) &&
                 driver.Press({kColumnProfiling, kColumnSaveDef}),
             run, driver.Error());
  std::string clp;
  const std::vector<uint16_t> shipped = teststager::ShippedTouchlineColumnProfile();
  for (size_t i = 1; i < shipped.size(); ++i) clp += std::string{char(shipped[i] & 0xFF), char(shipped[i] >> 8)};
  clp += "\xFF\xFF";
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(profile / "default.clp") == clp; }, e2e::RoadWait()), run,
             "default.clp is not the shipped profile without its first column" + run.Boxes());
  ROAD_CHECK(!fs::exists(profile / "Column.rsp"), run, "Column.rsp is still there");
  ROAD_CHECK(driver.Close({kColumnProfiling}), run, driver.Error());

  // "&Alerts": the first scrip's order delete confirmation, Save Def: in
  // force and in default.apr, one 114-byte row per scrip.
  ROAD_CHECK(driver.WaitWindow({"", kAlertsButton}, e2e::RoadWait()) && driver.Press({"", kAlertsButton}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitWindow({kAlertsProfile, kOrderDeleteBox}, e2e::RoadWait()) &&
                 driver.Press({kAlertsProfile, kOrderDeleteBox}) && driver.Press({kAlertsProfile, kAlertsSaveDef}),
             run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::string apr = e2e::ReadText(profile / "default.apr");
                   return apr.size() >= 114 && apr.size() % 114 == 0 && apr[80] == 1;
                 },
                 e2e::RoadWait()),
             run, "default.apr lacks the first scrip's confirmation (" +
                      std::to_string(e2e::ReadText(profile / "default.apr").size()) + " bytes)" + run.Boxes());
  ROAD_CHECK(driver.Close({kAlertsProfile}), run, driver.Error());

  // "O&rder": a market protection of 2.5 and "Not Allowed" applied.
  ROAD_CHECK(driver.WaitWindow({"", kOrderButton}, e2e::RoadWait()) && driver.Press({"", kOrderButton}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitWindow({kOrderEntrySettings, kModifyApply}, e2e::RoadWait()) &&
                 WaitEnabled(driver, {kOrderEntrySettings, kModifyApply}) &&
                 driver.Press({kOrderEntrySettings, kModifyApply}),
             run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Text({kOrderEntrySettings, kModifyApply}).value_or("") == "&Apply"; },
                            e2e::RoadWait()),
             run, "\"&Modify\" did not edit: " + driver.DumpText({kOrderEntrySettings}).value_or(driver.Error()));
  ROAD_CHECK(driver.SetText({kOrderEntrySettings, kMarketProtection}, "2.5") &&
                 driver.Press({kOrderEntrySettings, kNotAllowedBox}) && driver.Press({kOrderEntrySettings, kModifyApply}),
             run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Order Entry Profile Setting Applied Successfully.!!"); },
                            e2e::RoadWait()),
             run, "no applied box:\n" + run.Boxes() + driver.DumpText({kOrderEntrySettings}).value_or(driver.Error()));
  const std::string traderFile = e2e::ReadText(profile / "KDPPRO1001101.ini");
  ROAD_CHECK(e2e::Contains(traderFile, "Market Protection=2.5") && e2e::Contains(traderFile, "CLIENT NOT ALLOWED=Y"), run,
             "the trader's file:\n" + traderFile);
  ROAD_CHECK(driver.Close({kOrderEntrySettings}), run, driver.Error());

  // A Limit order for ABC goes out for C001, with no question about the client.
  const testexchange::GeneratedMarket market = StagedMarket(run);
  const std::optional<Pick> pick = PickEquity(market, false);
  ROAD_CHECK(pick.has_value(), run, "the staged market lacks an ordinary equity with a reference price");
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, pick->equity, false), run, "the order entry did not show " + pick->equity.id);
  ROAD_CHECK(EnterBuy(driver, {.quantity = "10", .rate = Rupees(pick->reference.price), .client = "ABC"}), run,
             driver.Error());
  const std::optional<std::string> line = WaitForJournalLine(journal, 0);
  ROAD_CHECK(line && Has(*line, "client=C001") && Has(*line, "qty=10"), run,
             "the order for ABC: " + e2e::ReadText(journal) + "\nstatus: " + Status(driver));
  ROAD_CHECK(!e2e::Contains(run.Boxes(), "Client Code: \"ABC\""), run, "the applied client was asked about:\n" + run.Boxes());
  // The order window shows the applied protection; a client not in the list is refused.
  ROAD_CHECK(TrimRight(driver.Text({kOrderEntry, kOrderEntryProtection}).value_or("")) == "2.5", run,
             "the order entry's protection: " + driver.Text({kOrderEntry, kOrderEntryProtection}).value_or(driver.Error()));
  ROAD_CHECK(WaitForAnswer(driver), run, "the answer to the order for ABC did not reach the order entry");
  ROAD_CHECK(EnterBuy(driver, {.quantity = "10", .rate = Rupees(pick->reference.price), .client = "ZZZ"}), run,
             driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Client Code: \\\"ZZZ\\\" is not present"); },
                            e2e::RoadWait()),
             run, "the unlisted client was not refused:\n" + run.Boxes());
  ROAD_CHECK(JournalLines(journal).size() == 1, run, "the unlisted client's order went out:\n" + e2e::ReadText(journal));

  // The next start, with a '*' in the argument: no notes, ABC in force from
  // default.ctp, and the queue status window on a mouse release.
  run.SetKdpArgument("./Narv.ini*");
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver again(run.KdpPid(), (run.Folder() / "inspect").string());
  // The log-on box asks this time: the trader types the password.
  ROAD_CHECK(e2e::LogOnThroughBox(run, again, why), run, "the second log-on: " + why);
  ROAD_CHECK(!again.Find(notes).has_value(), run, "the release notes came again");
  ROAD_CHECK(OpenOrderEntry(again), run, again.Error());
  ROAD_CHECK(ChooseScrip(again, pick->equity, false), run, "the order entry did not show " + pick->equity.id);
  ROAD_CHECK(EnterBuy(again, {.quantity = "20", .rate = Rupees(pick->reference.price), .client = "ABC"}), run,
             again.Error());
  const std::optional<std::string> second = WaitForJournalLine(journal, 1);
  ROAD_CHECK(second && Has(*second, "client=C001") && Has(*second, "qty=20"), run,
             "the order for ABC after the restart: " + e2e::ReadText(journal));

  // The order's answer came through USHMQ and OUQ: the positions have moved.
  ROAD_CHECK(WaitForAnswer(again), run, "the answer did not reach the order entry");
  ROAD_CHECK(again.Click(main), run, again.Error());
  const testdriver::Target zelmWrite{kQueueStatus, kZelmWrite}, otherRead{kQueueStatus, kOtherRead};
  ROAD_CHECK(e2e::WaitUntil([&] { return again.Visible({kQueueStatus}).value_or(false); }, e2e::RoadWait()), run,
             "no queue status on a mouse release: " + again.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   return std::atoi(again.Text(zelmWrite).value_or("0").c_str()) > 0 &&
                          std::atoi(again.Text(otherRead).value_or("0").c_str()) > 0;
                 },
                 e2e::RoadWait()),
             run, "the queue positions did not move: " + again.DumpText({kQueueStatus}).value_or(again.Error()));

  // "S&ettings": "Fast" saved; the restart box after the writes, the repaint timer at 100 ms.
  ROAD_CHECK(again.Command(main, kProfilesCommand), run, again.Error());
  ROAD_CHECK(again.WaitWindow({"", kSettingsButton}, e2e::RoadWait()) && again.Press({"", kSettingsButton}), run,
             again.Error());
  ROAD_CHECK(again.WaitWindow({kConfigurationSettings, kChange}, e2e::RoadWait()) &&
                 again.Press({kConfigurationSettings, kChange}),
             run, again.Error());
  ROAD_CHECK(FillMissingSettings(again), run, again.Error());
  ROAD_CHECK(again.Choose({kConfigurationSettings, kUpdateFrequency}, 2) &&
                 again.Press({kConfigurationSettings, kSaveSettings}),
             run, again.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Please Restart the NARV again."); }, e2e::RoadWait()),
             run, "no restart box:\n" + run.Boxes());
  ROAD_CHECK(e2e::Contains(e2e::ReadText(profile / "KDP.INI"), "MARKET UPDATE FREQUENCY=2"), run,
             "the user file:\n" + e2e::ReadText(profile / "KDP.INI"));
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.KdpLog(), "timer 9401 every 100 ms"); }, e2e::RoadWait()), run,
             "the repaint timer was not set again");
  return 0;
}

TEST(ProfilesSettingsRoad, ReleaseNotesOnceAndAnAppliedShortClientCarriesItsCompleteId) {
  EXPECT_EQ(e2e::RunRoad("ProfilesSettingsRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace profiles_settings_road
