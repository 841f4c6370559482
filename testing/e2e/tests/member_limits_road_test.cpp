// The member limits roads with the real kdp, Zelm, Kolvin and Gaqd against
// the test exchange and its older host. Administrator 200 opens "CM Limits":
// the older host's trading members sorted by limit used; "&Change" and Enter
// set one limit ("Limit Set Successfully"); "&Load" reads a CSV of three
// members and SUBMIT sends them, each marked "Success"; the NARVPlus capital
// notice of `capital DER 8500 0 0 1` opens "Caution!!" and moves the trading
// member's "Limit Used(%)". The sample trader's "Trade Limits" shows his ids
// and limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace member_limits_road {
namespace {

// These captions and control ids pair up as driver targets: the CM Limits ids are used with
// kCmLimits, the 375 and 376 ids with kUpload.
constexpr const char* kCmLimits = "CM Limits";
constexpr int kCmLimitsCommand = 9131, kTradeLimitsCommand = 1439;
constexpr int kList = 2004, kStatus = 77, kEdit = 1814, kChange = 1078, kSubmit = 1006, kLoad = 1973;
constexpr const char* kUpload = "Upload";
constexpr int kUploadList = 375, kUploadSubmit = 376;

// The limit for the whole child run is three road waits plus 20 seconds, so a wait of 10 seconds
// would give 50. The call is qualified because this wrapper has the same name.
int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) +
                                std::chrono::seconds(20));
}

// A row too short for the column gives "" instead of being skipped, so the result keeps one entry
// per row and a missing cell fails the comparison.
std::vector<std::string> Column(const std::vector<testdriver::Row>& rows, size_t column) {
  std::vector<std::string> out;
  for (const testdriver::Row& r : rows) out.push_back(r.cells.size() > column ? r.cells[column] : "");
  return out;
}

KDP_CHILD_ROLE(CmLimitsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  // The name carries the namespace, and the same string must reach both the exchange's "--control"
  // argument and the later capital request.
  const std::string control = std::string("@ml-") + std::getenv("KDP_NAMESPACE");
  const std::filesystem::path upload = run.Folder() / "cm_upload.csv";
  // The temporary stream closes at the end of this statement, so the CSV is complete on disk
  // before kdp is started. Its last record gives member 1004 no limit, yet is expected to succeed
  // as well.
  std::ofstream(upload) << "Member Code,Limit\n1002,60000000000\n1003,25000000000\n1004\n";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "200";
  options.exchangeArguments = {"--control", control, "--clearing-member"};
  // The answers are fixed before the start: the file dialog opened by the load button gets the
  // CSV's path, and both alert dialogs are closed by their button 1982.
  options.boxScript = "open \"*\" -> \"" + upload.string() + "\"\n" +
                      "dialog \"Caution!!\" -> 1982\ndialog \"*Collateral Alert\" -> 1982\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kCmLimitsCommand), run, driver.Error());
  // The rows are read only after this status text, since the list fills when the host's answers
  // arrive.
  ROAD_CHECK(driver.WaitText({kCmLimits, kStatus}, "3 Records Downloaded successfully", e2e::RoadWait()), run,
             driver.Error() + "\n" + driver.DumpText({kCmLimits, 0}).value_or("no dump"));
  std::optional<std::vector<testdriver::Row>> rows = driver.Rows({kCmLimits, kList});
  // Row 0 being member 1003 is also what the selection by index below relies on.
  ROAD_CHECK(rows && Column(*rows, 0) == (std::vector<std::string>{"1003", "1002", "1004"}), run,
             "the rows are not sorted by limit used");
  // The first row (1003) gets 1.20 lakhs.
  ROAD_CHECK(driver.SelectRow({kCmLimits, kList}, 0), run, driver.Error());
  ROAD_CHECK(driver.Press({kCmLimits, kChange}), run, driver.Error());
  // The edit appears in answer to the change button, so the text is set only once it is visible.
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Visible({kCmLimits, kEdit}).value_or(false); }, e2e::RoadWait()), run,
             "the in-place edit did not open");
  ROAD_CHECK(driver.SetText({kCmLimits, kEdit}, "12000000"), run, driver.Error());
  ROAD_CHECK(driver.Press({kCmLimits, kSubmit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kCmLimits, kStatus}, "Limit Set Successfully", e2e::RoadWait()), run, driver.Error());
  // The earlier rows are a snapshot, so the list is read again. The typed 12000000 appears divided
  // by 10,000,000 as 1.20, padded with blanks to eight characters.
  rows = driver.Rows({kCmLimits, kList});
  ROAD_CHECK(rows && !rows->empty() && rows->front().cells.size() > 1 && rows->front().cells[1] == "    1.20", run,
             "the set limit is not shown");
  // The upload of three members, one SUBMIT: each answer sends the next record.
  ROAD_CHECK(driver.Press({kCmLimits, kLoad}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kUpload, kUploadSubmit}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press({kUpload, kUploadSubmit}), run, driver.Error());
  // Comparing the whole column demands exactly three rows, so an empty or partly answered list
  // keeps the wait going.
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   rows = driver.Rows({kUpload, kUploadList});
                   return rows && Column(*rows, 2) == (std::vector<std::string>{"Success", "Success", "Success"});
                 },
                 e2e::RoadWait()),
             run, "the upload's records were not all set");
  // The capital notice of the trading member 1002 at 85 %.
  const std::string answer = testexchange::AskControlOrError(control, "capital DER 8500 0 0 1");
  ROAD_CHECK(e2e::Contains(answer, "ok capital notice to 1"), run, "capital: " + answer);
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "template=\"CAPITAL708090\""); }, e2e::RoadWait()), run,
             "no caution box:\n" + run.Boxes());
  // The member is looked up by code, not by position, and the list is read afresh at each try; a
  // failed read or an absent member just means another try.
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   rows = driver.Rows({kCmLimits, kList});
                   if (!rows) return false;
                   for (const testdriver::Row& r : *rows)
                     if (r.cells.size() > 4 && r.cells[0] == "1002") return r.cells[4] == "85.00";
                   return false;
                 },
                 e2e::RoadWait()),
             run, "the member's Limit Used(%) did not move");
  run.Stop();
  return 0;
}

// This road starts with default options, so the sample trader logs on without the older host, a
// control name or scripted answers.
KDP_CHILD_ROLE(TradeLimitsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  ROAD_CHECK(run.Start({}), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.Command(main, kTradeLimitsCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitText({"Trade Limits", 262}, "1001", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.WaitText({"Trade Limits", 152}, "101", e2e::RoadWait()), run, driver.Error());
  // The two id waits come first, so this single read finds a filled window. Only the presence of a
  // limit is checked, not its amount.
  const std::optional<std::string> grossBuy = driver.Text({"Trade Limits", 9550});
  ROAD_CHECK(grossBuy && !grossBuy->empty(), run, "no equity gross buy limit");
  ROAD_CHECK(driver.Press({"Trade Limits", 75}), run, driver.Error());
  run.Stop();
  return 0;
}

// The string must match the name of the child role above, whose return value of 0 is the pass.
TEST(MemberLimitsRoad, TheAdministratorSetsAndUploadsTradingMemberLimitsAndSeesTheCaution) {
  EXPECT_EQ(RunRoad("CmLimitsRoad"), 0);
}

TEST(MemberLimitsRoad, TheTraderSeesHisTradeLimits) { EXPECT_EQ(RunRoad("TradeLimitsRoad"), 0); }

}  // namespace
}  // namespace member_limits_road
