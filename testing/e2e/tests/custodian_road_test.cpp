// The custodian's road with every real program: trader 155 of member 1001,
// a log-on of user category 5 (its error codes asked of the older host),
// opens "6A7A AUTHORIZATION" (command 1438): the six records downloaded, an
// update of 70006 pushed during the download applied at its end; sorted by
// member, the first record (70001) gets its split (all 100 in CDS) and a
// comment code, "Yes" and "&Submit" (the question answered by the script):
// the host's text in "Reply"; in the "&Unconf" view it has left the list.
// "S&ave" -> "&Unconfirmed" writes the five others, equal to the golden lines.
// The batch half: a ".CON" made from that file (flags 'Y', comment codes, the
// whole quantity in CDS, the third line one character short) loads through
// "&Batch Load" and "&Load File" with that line's error in "6a7a - Load File
// Errors"; "&Submit File" sends the four, the host refuses 70005 by script:
// " 2 Bank and 1 PMS  6a7a(s) submitted", 70005 still listed, and "S&ave B6a7a"
// writes it to a ".REJ" file as it was loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace custodian_road {
namespace {

constexpr const char* kWindow = "6A7A AUTHORIZATION";
constexpr int kOpenCommand = 1438, kList = 2706, kCount = 2702, kReply = 909, kQuantity = 2718, kMember = 2716;
constexpr int kPhysical = 2727, kDepra = 2729, kCds = 2728, kCodes = 2747, kComment = 2700, kYes = 2711;
constexpr int kAll = 2710, kConf = 2708;
constexpr int kSubmit = 2705, kSortMember = 2713, kUnconf = 2709, kSaveUnconfirmed = 1215, kBatchLoad = 2734;
constexpr const char* kBatchWindow = "Batch Confirmation";
constexpr const char* kErrorsWindow = "6a7a - Load File Errors";
constexpr int kBatchList = 2731, kLoadFile = 2732, kSubmitFile = 2733, kBatchReply = 77, kSaveRejected = 1217;
constexpr int kErrorsList = 440, kErrorsTotal = 441, kErrorsCount = 442, kErrorsOk = 443;

// The five unconfirmed records as the file holds them: member 1001 reporting,
// the comment's code "00" (no comment), 70006 with the pushed quantity 40.
const char* const kGolden[] = {
    "100300070002500103INE500103A0110011003HS0000000502026-12-14000000000000062550                  CN70002"
    "      INST2 N0020262450004002N RL2026-12-160000000000000000000000000000",
    "100200070003500104INE500104A0110011002BB0006000002026-12-14000000009000000000                  CN70003"
    "      INST3 N0020262450004003N RL2026-12-160000000000000000000000000001",
    "100300070004599999INE599999A0110011003BS0000000102026-12-14-00000000000001000                  CN70004"
    "      INST4 N0020262450004004N RL2026-12-160000000000000000000000000000",
    "100200070005500102INE500102A0110011002HS0000000202026-12-14000000000000250000                  CN70005"
    "      INST5 N0020262450004005N RL2026-12-160000000000000000000000000000",
    "100300070006500103INE500103A0110011003BB0000000402026-12-14000000000000012500                  CN70006"
    "      INST6 N0020262450004006N RL2026-12-160000000000000000000000000000",
};

// An unconfirmed line as the custodian fills it: confirmed ('Y', column 114),
// comment code "01", the whole quantity (columns 40-48) in CDS (163-171).
std::string ConfirmedLine(std::string line) {
  line[114] = 'Y';
  line.replace(115, 2, "01");
  line.replace(163, 9, line.substr(40, 9));
  return line;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

constexpr const char* kSubmitAnswer = "\"Message\" \"Are you sure you want to submit this record?\" -> YES\n";

// The custodian on the older host, its exchange's control socket, the box rules.
e2e::RoadOptions CustodianOptions(const std::string& control, std::string boxScript) {
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "155";
  options.exchangeArguments = {"--control", control};
  options.boxScript = std::move(boxScript);
  return options;
}

// Whether the exchange took a control command.
bool Told(const std::string& control, const std::string& line) {
  std::string error;
  return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error").rfind("ok", 0) == 0;
}

KDP_CHILD_ROLE(CustodianRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path saved = run.Folder() / "CUSTODIAN.UNC";
  const std::filesystem::path confirmed = run.Folder() / "CUSTODIAN.CON";
  const std::filesystem::path rejected = run.Folder() / "CUSTODIAN.REJ";
  const std::string control = std::string("@cu-") + std::getenv("KDP_NAMESPACE");
  ROAD_CHECK(run.Start(CustodianOptions(control, std::string(kSubmitAnswer) + "save \"*\" -> \"" + saved.string() +
                                                      "\" once\nsave \"*\" -> \"" + rejected.string() +
                                                      "\"\nopen \"LOAD FILE\" -> \"" + confirmed.string() + "\"\n")),
             run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 5)"), run, "the custodian's session did not become ready");
  auto told = [&](const std::string& line) { return Told(control, line); };
  ROAD_CHECK(told("zub custodial update-in-download 70006 40"), run, "no update for the download");

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, "the main window: " + driver.Error());
  ROAD_CHECK(driver.Command(main, kOpenCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kReply}, "Download Successful !!", e2e::RoadWait()), run,
             "the download: " + driver.Error() + "\n" + run.KdpLog());
  ROAD_CHECK(driver.WaitText({kWindow, kCount}, "6", e2e::RoadWait()), run, driver.Error());

  ROAD_CHECK(driver.Press({kWindow, kSortMember}), run, driver.Error());
  ROAD_CHECK(driver.SelectRow({kWindow, kList}, 0), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kMember}, "1002", e2e::RoadWait()) &&
                 driver.WaitText({kWindow, kQuantity}, "100", e2e::RoadWait()),
             run, "the first record by member: " + driver.Error());
  // Physical Qty stays disabled (and 0): the split goes to the depositories.
  ROAD_CHECK(driver.WaitText({kWindow, kPhysical}, "0", e2e::RoadWait()) && driver.SetText({kWindow, kDepra}, "0") &&
                 driver.SetText({kWindow, kCds}, "100"),
             run, driver.Error());
  ROAD_CHECK(driver.Choose({kWindow, kCodes}, 1), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kComment}, "SHORT DELIVERY", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press({kWindow, kYes}) && driver.Press({kWindow, kSubmit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kReply}, "6A7A Record Updated Successfully", e2e::RoadWait()), run,
             "the confirmation: " + driver.Error() + "\n" + run.KdpLog());

  ROAD_CHECK(driver.Press({kWindow, kUnconf}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kCount}, "5", e2e::RoadWait()), run,
             "the confirmed record is still in the Unconfirmed view: " + driver.Error());

  ROAD_CHECK(driver.Command({kWindow, 0}, kSaveUnconfirmed), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Unconfirmed Records saved in file : ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the save was not announced:\n" + run.Boxes());
  std::string golden;
  for (const char* line : kGolden) golden += std::string(line) + "\r\n";
  const std::string text = e2e::ReadText(saved);
  ROAD_CHECK(text == golden, run, "the unconfirmed file:\n" + text + "\nexpected:\n" + golden);

  // The batch half.
  std::vector<std::string> lines;
  for (const char* line : kGolden) lines.push_back(ConfirmedLine(line));
  lines[2].pop_back();  // 70004: one character short
  std::string con;
  for (const std::string& line : lines) con += line + "\r\n";
  ROAD_CHECK(WriteFile(confirmed, con), run, "the .CON file was not written");
  ROAD_CHECK(told("zub custodial refuse 70005 Client Code Mismatch"), run, "no refusal scripted");

  const testdriver::Target batch{kBatchWindow, 0}, errors{kErrorsWindow, 0};
  ROAD_CHECK(driver.Press({kWindow, kBatchLoad}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(batch, e2e::RoadWait()), run, "the batch window: " + driver.Error());
  ROAD_CHECK(driver.Press({kBatchWindow, kLoadFile}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBatchWindow, kBatchReply}, "2 Bank and 2 PMS 6a7a(s) loaded from file", e2e::RoadWait()),
             run, "the load: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kErrorsWindow, kErrorsTotal}, "5", e2e::RoadWait()) &&
                 driver.WaitText({kErrorsWindow, kErrorsCount}, "1", e2e::RoadWait()),
             run, "the load's counts: " + driver.Error());
  const auto errorRows = driver.Rows({kErrorsWindow, kErrorsList});
  ROAD_CHECK(errorRows && errorRows->size() == 1 && !errorRows->front().cells.empty() &&
                 errorRows->front().cells[0] == "3 : Invalid number of parameters in record",
             run, "the load's errors list: " + driver.Error());
  // The buttons come back when the errors box is closed.
  ROAD_CHECK(driver.Press({kErrorsWindow, kErrorsOk}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kBatchWindow, kSubmitFile}).value_or(false); },
                            e2e::RoadWait()),
             run, "Submit File stayed disabled");

  for (int row = 0; row < 4; ++row) ROAD_CHECK(driver.SelectRow({kBatchWindow, kBatchList}, row), run, driver.Error());
  ROAD_CHECK(driver.Press({kBatchWindow, kSubmitFile}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kBatchWindow, kBatchReply}, " 2 Bank and 1 PMS  6a7a(s) submitted", e2e::RoadWait()), run,
             "the submission: " + driver.Error() + "\n" + run.Boxes());
  const auto left = driver.Rows({kBatchWindow, kBatchList});
  ROAD_CHECK(left && left->size() == 1 && !left->front().selected, run, "the refused record is not the one left");
  // The accepted 'Y' confirmations left the Unconfirmed view: 70004 (not loaded) and 70005 stay.
  ROAD_CHECK(driver.WaitText({kWindow, kCount}, "2", e2e::RoadWait()), run, "the Unconfirmed view: " + driver.Error());

  ROAD_CHECK(driver.Command(batch, kSaveRejected), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Rejected 6a7as saved in file : ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the rejected save was not announced:\n" + run.Boxes());
  const std::string rej = e2e::ReadText(rejected);
  ROAD_CHECK(rej == lines[3] + "\r\n", run, "the rejected file:\n" + rej + "\nexpected:\n" + lines[3]);
  run.Stop();
  return 0;
}

// The host's refusals by script and a download past the store's first 3000:
// a refused download says the host's text and leaves no window; a total one
// off says "Mismatch in downloaded and received No. of Records" and closes
// the window; a refused confirmation shows the host's text and leaves the
// record unconfirmed, one the host leaves unanswered keeps " Please Wait..."
// with Submit disabled; with 2995 records more the download lists all 3001.
KDP_CHILD_ROLE(CustodianRefusalsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@cr-") + std::getenv("KDP_NAMESPACE");
  ROAD_CHECK(run.Start(CustodianOptions(control, kSubmitAnswer)), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 5)"), run, "the custodian's session did not become ready");
  auto told = [&](const std::string& line) { return Told(control, line); };
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, "the main window: " + driver.Error());
  auto gone = [&] { return !driver.Visible({kWindow, 0}).value_or(false); };
  auto boxed = [&](const std::string& text) {
    return e2e::WaitUntil([&] { return run.Boxes().find(text) != std::string::npos; }, e2e::RoadWait());
  };

  ROAD_CHECK(told("zub custodial refuse-download Download Not Allowed Now"), run, "no refusal");
  ROAD_CHECK(driver.Command(main, kOpenCommand), run, driver.Error());
  ROAD_CHECK(boxed("caption=\"ERROR : DOWNLOAD REPLY\" text=\"Download Not Allowed Now\""), run,
             "the refused download:\n" + run.Boxes());
  ROAD_CHECK(e2e::WaitUntil(gone, e2e::RoadWait()), run, "the window stayed after the refusal");

  ROAD_CHECK(told("zub custodial total-off 1"), run, "no wrong total");
  ROAD_CHECK(driver.Command(main, kOpenCommand), run, driver.Error());
  ROAD_CHECK(boxed("Mismatch in downloaded and received No. of Records"), run, "the wrong total:\n" + run.Boxes());
  ROAD_CHECK(e2e::WaitUntil(gone, e2e::RoadWait()), run, "the window stayed after the wrong total");

  // 70001, the first by member, confirmed whole in CDS: refused, then left unanswered.
  ROAD_CHECK(told("zub custodial refuse 70001 Contract Not Found"), run, "no refusal");
  ROAD_CHECK(driver.Command(main, kOpenCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kReply}, "Download Successful !!", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press({kWindow, kSortMember}) && driver.SelectRow({kWindow, kList}, 0), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kQuantity}, "100", e2e::RoadWait()), run, driver.Error());
  auto submit = [&] {
    return driver.SetText({kWindow, kDepra}, "0") && driver.SetText({kWindow, kCds}, "100") &&
           driver.Press({kWindow, kYes}) && driver.Press({kWindow, kSubmit});
  };
  ROAD_CHECK(submit(), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kReply}, "Contract Not Found", e2e::RoadWait()), run,
             "the refused confirmation: " + driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kWindow, kSubmit}).value_or(false); }, e2e::RoadWait()), run,
             "Submit stayed disabled after the refusal");
  // Still unconfirmed: the Confirmed view is empty.
  ROAD_CHECK(driver.Press({kWindow, kConf}) && driver.WaitText({kWindow, kCount}, "0", e2e::RoadWait()), run,
             "the refused record was confirmed: " + driver.Error());
  ROAD_CHECK(driver.Press({kWindow, kAll}) && driver.WaitText({kWindow, kCount}, "6", e2e::RoadWait()) &&
                 driver.SelectRow({kWindow, kList}, 0) && driver.WaitText({kWindow, kQuantity}, "100", e2e::RoadWait()),
             run, driver.Error());
  ROAD_CHECK(told("zub custodial silent 70001"), run, "no silence");
  ROAD_CHECK(submit(), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kReply}, " Please Wait...", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(!driver.Enabled({kWindow, kSubmit}).value_or(true), run, "Submit is enabled with a confirmation in flight");
  ROAD_CHECK(driver.Close({kWindow, 0}) && e2e::WaitUntil(gone, e2e::RoadWait()), run, "the window did not close");

  ROAD_CHECK(told("zub custodial more 2995"), run, "no more records");
  ROAD_CHECK(driver.Command(main, kOpenCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kReply}, "Download Successful !!", e2e::RoadWait() * 2), run,
             "the long download: " + driver.Error() + "\n" + run.KdpLog());
  ROAD_CHECK(driver.WaitText({kWindow, kCount}, "3001", e2e::RoadWait()), run, driver.Error());
  run.Stop();
  return 0;
}

TEST(CustodianRoad, TheCustodianDownloadsConfirmsOneRecordSavesTheUnconfirmedAndConfirmsTheRestByFile) {
  EXPECT_EQ(e2e::RunRoad("CustodianRoad", std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 5) +
                                              std::chrono::seconds(20)),
            0);
}

TEST(CustodianRoad, TheHostsRefusalsAndADownloadPastTheFirst3000) {
  EXPECT_EQ(e2e::RunRoad("CustodianRefusalsRoad",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 5) + std::chrono::seconds(20)),
            0);
}

}  // namespace
}  // namespace custodian_road
