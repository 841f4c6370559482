// The broker's 6A7A windows with every real program and the older host.
// The sample trader (101 of member 1001, user category 0) sends 1438:
// "6A / 7A Entry" downloads the member's three records ("Download Successful
// !!"), two listed and the non-updatable one in the view (1076); a fast-entry
// line with 12.5 and "Sub&mit" reach the host as a 162-byte 21504 and the row
// gets the host's number; the custodian's update (21503) making it
// non-updatable moves it to the view with "Confirmation From Custodian....".
// Tab 1 loads a ".UID" (the file dialog answered by the box script) whose
// fourth line is refused ("4 : Qty should be greater than 0"), and submits
// the three others with the host refusing the first: "Selected : 3
// Submitted : 2 Bank and 0 PMS". Back in tab 0, sorted by custodian,
// "Sa&ve" writes the golden ".UPD".
// The administrator (trader 200) sends 1438: "6A7A Admin View" downloads the
// three records; a pushed 21603 page confirms 80002; "S&ave" -> "Con&firmed"
// writes the golden ".CON".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace dormant_6a7a_road {
namespace {

// Window titles. Paired with a control id from the constants below they form a driver target, so
// an altered title breaks each step that reaches into that window, not just the check that it
// opened.
constexpr const char* kEntry = "6A / 7A Entry";
constexpr const char* kView = "6A/7A NON UPDATABLE RECORDS";
constexpr const char* kErrors = "6A7A - Load File Errors";
constexpr const char* kAdmin = "6A7A Admin View";
// Command 1438 serves both roles: the logged-on trader decides whether the entry window or the
// administrator's view opens.
constexpr int kOpenCommand = 1438, kTabs = 2636, kList = 255, kFastLine = 1056, kSubmit = 2316, kReply = 909;
constexpr int kShowView = 1076, kViewList = 39, kLoad = 1005, kSelectAll = 2639, kSortClient = 1033;
constexpr int kSortCustodian = 1077, kSave = 501, kErrorsList = 440, kErrorsOk = 443;
constexpr int kMessagePopup = 2748;
// kSaveConfirmed goes to the window through Command as a menu choice, while the other three are
// controls whose rows or text are read.
constexpr int kAdminList = 2664, kAdminCount = 2669, kAdminReply = 2674, kSaveConfirmed = 2675;

// The third field is the quantity, so only the last line, with 0, is refused on loading. The fifth
// field reaches the saved file unchanged (200000 for BCL2), unlike the 12.5 typed on the
// fast-entry line, which the host holds as 1250.
const char* const kUidLines[] = {
    "2001|B|10|500102|100000|2026-12-14|B|BCL1|BCN1|0",
    "2001|B|20|500102|200000|2026-12-14|B|BCL2|BCN2|0",
    "2002|B|30|500102|300000|2026-12-14|B|BCL3|BCN3|0",
    "2001|B|0|500102|400000|2026-12-14|B|BCL4|BCN4|0",
};

// The listed records by custodian, then 6A7A number; an empty comment saved as one blank.
const char* const kUpdGolden[] = {
    "500102|2001| |5001|B|B|100|1250000|2026-12-14|CLNT1|N|80001|CN80001| |0|",
    "500102|2001| |0|B|B|20|200000|2026-12-14|BCL2|N|80102|BCN2| |0|",
    "500103|2002| |5002|S|H|50|62550|2026-12-14|CLNT2|N|80002|CN80002| |0|",
    "500102|2002| |0|B|B|30|300000|2026-12-14|BCL3|N|80103|BCN3| |0|",
};

// The confirmed records in store order: the comment's last character a full stop.
const char* const kConGolden[] = {
    "0000|2002|00080002|500103|INE500103A01|2002|1001|H|S|000000050|2026-12-14|             62550|"
    "                  CN80002|      CLNT2|Y|         DELIVERY O.|2026|245|0005002|D| RL|2026-12-16|"
    "000000000|000000000|000000000|0|",
    "0000|2001|00080003|500104|INE500104A01|2001|1001|B|B|000600000|2026-12-14|        9000000000|"
    "                  CN80003|      CLNT3|Y|         DELIVERY O.|2026|245|0005003|D| RL|2026-12-16|"
    "000000000|000000000|000000000|0|",
};

// Settings shared by both roles. `control` must be the same name that is later handed to Told,
// because the exchange is started with it and listens for the "zub ..." lines there.
e2e::RoadOptions Options(const std::string& control, const std::string& trader, std::string boxScript) {
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = trader;
  options.exchangeArguments = {"--control", control};
  options.boxScript = std::move(boxScript);
  return options;
}

// Sends one control line and reports whether the answer begins with "ok". No answer within 10
// seconds becomes "error" and so counts as a refusal; the error text itself is dropped, and
// callers supply their own message.
bool Told(const std::string& control, const std::string& line) {
  std::string error;
  return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error").rfind("ok", 0) == 0;
}

// A list that can't be read gives the largest size_t instead of 0, so a wait for an empty list
// can't be satisfied by a failed read.
size_t RowCount(testdriver::Driver& driver, const testdriver::Target& list) {
  const auto rows = driver.Rows(list);
  return rows ? rows->size() : size_t(-1);
}

// Polls until the count is exactly `n`. A list that has already grown past `n` doesn't pass, and a
// failed read is simply tried again until the wait runs out.
bool WaitRows(testdriver::Driver& driver, const testdriver::Target& list, size_t n) {
  return e2e::WaitUntil([&] { return RowCount(driver, list) == n; }, e2e::RoadWait());
}

// A row of `list` whose drawn cells hold every one of `texts`.
bool HasRow(testdriver::Driver& driver, const testdriver::Target& list, const std::vector<std::string>& texts) {
  // Cells are compared whole, so padding counts: " Y " doesn't match "Y". The texts may stand in
  // any column, but all in the same row; a match spread over two rows is no match.
  const auto rows = driver.Rows(list);
  if (!rows) return false;
  for (const auto& row : *rows) {
    bool all = true;
    for (const std::string& text : texts)
      all = all && std::find(row.cells.begin(), row.cells.end(), text) != row.cells.end();
    if (all) return true;
  }
  return false;
}

// Text for failure messages: one line per row with "|" after each cell. An empty or unreadable
// list gives the driver's error instead.
std::string RowsText(testdriver::Driver& driver, const testdriver::Target& list) {
  std::string text;
  if (const auto rows = driver.Rows(list))
    for (const auto& row : *rows) {
      for (const std::string& cell : row.cells) text += cell + "|";
      text += "\n";
    }
  return text.empty() ? driver.Error() : text;
}

// Splits at CR LF only. A last piece without its line end is kept but marked, so "a\r\nb" gives
// "a" and "b<no line end>" and can't equal a golden line. A text that ends properly adds no empty
// line, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The trader's road, run in a child process under this name; the TEST at the end passes the same
// name as a string, so the two must change together. Both environment variables must be set, since
// their values are used without a null test. Each step builds on the list counts left by the one
// before, so a step can't be moved or dropped without reworking the numbers after it.
KDP_CHILD_ROLE(DormantRoad6A7AEntry) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path uid = run.Folder() / "BATCH.UID";
  const std::filesystem::path upd = run.Folder() / "ENTRY.UPD";
  {
    // Binary mode keeps "\r\n" as written; text mode on Windows would turn it into "\r\r\n". The
    // enclosing block closes the stream, so the file is complete before the program starts.
    std::ofstream out(uid, std::ios::binary);
    for (const char* line : kUidLines) out << line << "\r\n";
  }
  // The namespace keeps the name apart from other runs, and the prefix keeps it apart from the
  // administrator's road.
  const std::string control = std::string("@d6-") + std::getenv("KDP_NAMESPACE");
  ROAD_CHECK(run.Start(Options(control, "101",
                               "open \"*\" -> \"" + uid.string() + "\"\nsave \"*\" -> \"" + upd.string() + "\"\n")),
             run, run.Error());
  // The driver is built only after this wait, as it needs the process id of the started program.
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the trader's session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, "the main window: " + driver.Error());
  ROAD_CHECK(driver.Command(main, kOpenCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kEntry, kReply}, "Download Successful !!", e2e::RoadWait()), run,
             "the download: " + driver.Error() + "\n" + run.KdpLog() + run.PeerLogTails());
  // Starting point for the later counts. List and view hold 2 and 1; the fast entry makes it 3 and
  // 1, the custodian's update 2 and 2, and the two accepted batch records bring tab 0 to 4.
  ROAD_CHECK(WaitRows(driver, {kEntry, kList}, 2), run, "the listed records: " + driver.Error());
  ROAD_CHECK(driver.Press({kEntry, kShowView}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kView, 0}, e2e::RoadWait()) && WaitRows(driver, {kView, kViewList}, 1), run,
             "the non-updatable view: " + driver.Error());

  // One record on the fast-entry line.
  ROAD_CHECK(driver.SetText({kEntry, kFastLine}, "2001 B 100 500102 12.5 2026-12-14 B CLNT7 CN7 0") &&
                 driver.Press({kEntry, kSubmit}),
             run, driver.Error());
  // The reply line is awaited before the row count, so a refused entry shows up here with the log
  // and not as a missing row.
  ROAD_CHECK(driver.WaitText({kEntry, kReply}, "6A7A Entry Added Successfully", e2e::RoadWait()), run,
             "the fast entry: " + driver.Error() + "\n" + run.KdpLog());
  ROAD_CHECK(WaitRows(driver, {kEntry, kList}, 3), run, "the new record is not listed");
  // Its row shows the host's 6A7A number and 12.5 as typed; the host holds 1250 paise.
  ROAD_CHECK(e2e::WaitUntil([&] { return HasRow(driver, {kEntry, kList}, {"80101", "12.50", "CLNT7", "CN7"}); },
                            e2e::RoadWait()),
             run, "no row of 80101 with 12.50: " + RowsText(driver, {kEntry, kList}));
  // Asks the host itself, since the row above only proves what the window displays: 12.5 x 100 =
  // 1250.
  ROAD_CHECK(Told(control, "zub custodial value-is 80101 1250"), run, "the host does not hold 1250 paise for 80101");
  // The journal counts the 4-byte key word too: 162 + 4 = 166. It is polled because the line may
  // be written a little after the window has its reply.
  ROAD_CHECK(e2e::WaitUntil([&] { return run.PeerLogTails().find("code 21504 length 166") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the host's journal has no 21504 of 162 bytes (and its key word):\n" + run.PeerLogTails());

  // The custodian makes it non-updatable.
  ROAD_CHECK(Told(control, "zub custodial push-update 80101 Y 2"), run, "the update was not pushed");
  ROAD_CHECK(driver.WaitText({kEntry, kReply}, "Confirmation From Custodian....", e2e::RoadWait()), run,
             "the custodian's update: " + driver.Error());
  // Both counts are needed: the list falling to 2 alone would also fit a deleted record, and the
  // view rising to 2 alone would fit a copied one.
  ROAD_CHECK(WaitRows(driver, {kEntry, kList}, 2) && WaitRows(driver, {kView, kViewList}, 2), run,
             "the confirmed record did not move to the view");

  // The batch tab.
  ROAD_CHECK(driver.Choose({kEntry, kTabs}, 1), run, driver.Error());
  // The load button belongs to the batch tab, so it must be visible before it is pressed. A failed
  // read counts as not yet visible.
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Visible({kEntry, kLoad}).value_or(false); }, e2e::RoadWait()), run,
             "the batch tab did not show: " + driver.Error());
  ROAD_CHECK(driver.Press({kEntry, kLoad}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kEntry, kReply}, "3 Bank and 0 PMS 6A7A(s) loaded from file", e2e::RoadWait()), run,
             "the load: " + driver.Error() + "\n" + run.Boxes());
  // The number in the message is the line's place in the file counted from 1, so "4" is
  // kUidLines[3]. The size and empty tests come first because cells[0] is read without a bounds
  // check.
  const auto errors = driver.Rows({kErrors, kErrorsList});
  ROAD_CHECK(errors && errors->size() == 1 && !errors->front().cells.empty() &&
                 errors->front().cells[0] == "4 : Qty should be greater than 0",
             run, "the errors list: " + driver.Error());
  ROAD_CHECK(driver.Press({kErrors, kErrorsOk}), run, driver.Error());
  // Submit is disabled for a while around the load, so pressing it without this wait could have no
  // effect.
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kEntry, kSubmit}).value_or(false); }, e2e::RoadWait()), run,
             "Submit stayed disabled");
  // Must be scripted before Submit, as it applies to the next record the host receives. The text
  // after the number comes back as the message checked in the pop-up below.
  ROAD_CHECK(Told(control, "zub custodial refuse-next 1 Client Not Registered"), run, "no refusal scripted");
  // Sorting by client comes first so that BCL1 is sent first and takes the refusal. BCL2 and BCL3
  // then get 80102 and 80103, the numbers in the golden file; another order would refuse a
  // different record.
  ROAD_CHECK(driver.Press({kEntry, kSortClient}) && driver.Press({kEntry, kSelectAll}) &&
                 driver.Press({kEntry, kSubmit}),
             run, driver.Error());
  // Three selected less one refused gives 2 submitted, and only the refused record stays in the
  // batch list.
  ROAD_CHECK(driver.WaitText({kEntry, kReply}, "Selected : 3  Submitted : 2 Bank and 0 PMS", e2e::RoadWait()) &&
                 WaitRows(driver, {kEntry, kList}, 1),
             run, "the submission: " + driver.Error() + "\n" + run.Boxes());
  // The tabs are disabled while records are being submitted, and the return to tab 0 below needs
  // them enabled.
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kEntry, kTabs}).value_or(false); }, e2e::RoadWait()), run,
             "the tabs stayed disabled after the run");
  // The refused record stays listed, unselected, with the host's text under the right button.
  ROAD_CHECK(driver.SelectRow({kEntry, kList}, 0) && driver.RightPress({kEntry, kList}, 0) &&
                 driver.WaitText({kEntry, kMessagePopup}, "Client Not Registered", e2e::RoadWait()),
             run, "the refused record's message: " + driver.Error());
  // Here a failed read counts as still visible, the reverse of the other waits, so that an
  // unreadable pop-up can't pass for a closed one.
  ROAD_CHECK(driver.RightRelease({kEntry, kList}, 0) &&
                 e2e::WaitUntil([&] { return !driver.Visible({kEntry, kMessagePopup}).value_or(true); },
                                e2e::RoadWait()),
             run, "the message pop-up stayed: " + driver.Error());

  // Tab 0 by custodian, saved.
  ROAD_CHECK(driver.Choose({kEntry, kTabs}, 0) && WaitRows(driver, {kEntry, kList}, 4), run,
             "tab 0 after the run: " + driver.Error());
  // The sort must precede the save, because the golden lines follow the list's order: custodian
  // 2001 with 80001 and 80102, then 2002 with 80002 and 80103. Record 80101 is absent since it
  // moved to the view.
  ROAD_CHECK(driver.Press({kEntry, kSortCustodian}) && driver.Press({kEntry, kSave}), run, driver.Error());
  // The file is read only after the announcement; reading earlier could find it absent or half
  // written.
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("6A7A Records saved in file : ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the save was not announced:\n" + run.Boxes());
  const std::vector<std::string> lines = Lines(e2e::ReadText(upd));
  std::vector<std::string> golden(std::begin(kUpdGolden), std::end(kUpdGolden));
  // The count is tested first, so lines[0] exists when it is indexed. That first line is checked
  // by shape alone, 15 characters like "xx-xxxxx|xx:xx|" with x unchecked, and the rest must equal
  // the golden lines exactly.
  ROAD_CHECK(lines.size() == golden.size() + 1 && lines[0].size() == 15 && lines[0][2] == '-' &&
                 lines[0][8] == '|' && lines[0][11] == ':' && lines[0].back() == '|' &&
                 std::vector<std::string>(lines.begin() + 1, lines.end()) == golden,
             run, "the .UPD file:\n" + e2e::ReadText(upd));
  run.Stop();
  return 0;
}

// The administrator's road: download, one pushed confirmation, then the save. Its box script
// answers only a save dialog, as nothing is loaded from a file here.
KDP_CHILD_ROLE(DormantRoad6A7AAdmin) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path con = run.Folder() / "ADMIN.CON";
  const std::string control = std::string("@d7-") + std::getenv("KDP_NAMESPACE");
  ROAD_CHECK(run.Start(Options(control, "200", "save \"*\" -> \"" + con.string() + "\"\n")), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the administrator's session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, "the main window: " + driver.Error());
  ROAD_CHECK(driver.Command(main, kOpenCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kAdmin, kAdminReply}, "Download Successful !!", e2e::RoadWait()) &&
                 driver.WaitText({kAdmin, kAdminCount}, "3", e2e::RoadWait()),
             run, "the administrator's download: " + driver.Error() + "\n" + run.KdpLog());
  // The record pushed is one of the three already downloaded, so the count must still read 3
  // afterwards; 4 would mean the page was added instead of merged. The push must come before the
  // save, or 80002 would be missing from the golden file.
  ROAD_CHECK(Told(control, "zub custodial push-record 80002 Y"), run, "the record was not pushed");
  // The pushed page confirms 80002 (its row shows it) before the ".CON" is saved.
  ROAD_CHECK(e2e::WaitUntil([&] { return HasRow(driver, {kAdmin, kAdminList}, {"80002", " Y "}); }, e2e::RoadWait()) &&
                 driver.WaitText({kAdmin, kAdminCount}, "3", e2e::RoadWait()),
             run, "the pushed page did not confirm 80002: " + RowsText(driver, {kAdmin, kAdminList}));
  // Id 0 addresses the window itself and not one of its controls.
  ROAD_CHECK(driver.Command({kAdmin, 0}, kSaveConfirmed), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Confirmed Records saved in file : ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the save was not announced:\n" + run.Boxes());
  const std::vector<std::string> lines = Lines(e2e::ReadText(con));
  // Unlike the ".UPD" there is no leading line to skip, so the whole file is compared. It holds
  // 80002 and 80003 and leaves out 80001, which was not confirmed.
  ROAD_CHECK(lines == std::vector<std::string>(std::begin(kConGolden), std::end(kConGolden)), run,
             "the .CON file:\n" + e2e::ReadText(con));
  run.Stop();
  return 0;
}

// The second argument covers the whole role, not one step: with a RoadWait of 10 seconds it comes
// to 5 x 10 + 20 = 70. The role has more than five waits, so it can't spend the full wait on each
// of them.
TEST(DormantRoad, TheTraderReports6A7ARecordsOneByOneAndByFileAndSavesThem) {
  EXPECT_EQ(e2e::RunRoad("DormantRoad6A7AEntry",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 5) + std::chrono::seconds(20)),
            0);
}

// Starts its own child with its own control name, so it needs nothing left behind by the trader's
// test and the two can run in either order.
TEST(DormantRoad, TheAdministratorViewsConfirmsByPushAndSavesTheConfirmed) {
  EXPECT_EQ(e2e::RunRoad("DormantRoad6A7AAdmin",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 5) + std::chrono::seconds(20)),
            0);
}

}  // namespace
}  // namespace dormant_6a7a_road
