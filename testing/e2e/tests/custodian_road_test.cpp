// The custodian's road with every real program: trader 155 of member 1001,
// a log-on of user category 5 (its error codes asked of the older host),
// opens "6A7A AUTHORIZATION" (command 1438): the six records downloaded, an
// update of 70006 pushed during the download applied at its end; sorted by
// member, the first record (70001) gets its split (all 100 in CDS) and a
// comment code, "Yes" and "&Submit" (the question answered by the script):
// the host's text in "Reply"; in the "&Unconf" view it has left the list.
// "S&ave" -> "&Unconfirmed" writes the five others, equal to the golden lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace {

constexpr const char* kWindow = "6A7A AUTHORIZATION";
constexpr int kOpenCommand = 1438, kList = 2706, kCount = 2702, kReply = 909, kQuantity = 2718, kMember = 2716;
constexpr int kPhysical = 2727, kDepra = 2729, kCds = 2728, kCodes = 2747, kComment = 2700, kYes = 2711;
constexpr int kSubmit = 2705, kSortMember = 2713, kUnconf = 2709, kSaveUnconfirmed = 1215;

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

KDP_CHILD_ROLE(CustodianRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path saved = run.Folder() / "CUSTODIAN.UNC";
  const std::string control = std::string("@cu-") + std::getenv("KDP_NAMESPACE");
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "155";
  options.exchangeArguments = {"--control", control};
  options.boxScript = "\"Message\" \"Are you sure you want to submit this record?\" -> YES\n"
                      "save \"*\" -> \"" + saved.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 5)"), run, "the custodian's session did not become ready");
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  ROAD_CHECK(ask("zub custodial update-in-download 70006 40").rfind("ok", 0) == 0, run, "no update for the download");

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
  run.Stop();
  return 0;
}

TEST(CustodianRoad, TheCustodianDownloadsConfirmsOneRecordAndSavesTheUnconfirmed) {
  EXPECT_EQ(e2e::RunRoad("CustodianRoad", std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) +
                                              std::chrono::seconds(20)),
            0);
}

}  // namespace
