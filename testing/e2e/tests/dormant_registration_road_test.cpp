// The user register's road with every real program: the sample trader
// (member 1001, trader 101) on the older host presses Shift+F4; "KDP/GAQ User
// Registration" downloads the member's four registrations (pages of two);
// a typed form goes out with "&Add" as one 418-byte request the gateway
// passes whole (the trader's slot stays open: the next requests are
// answered); "De&lete" hands the selected registration to the deletion box
// (DELBOX), whose "&Submit" (the question answered by the script) marks it
// 'D' in the list; "S&ave Reg.Users" writes the ".urg" file, equal to the
// golden lines but for the host's stamps of the two changed today.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/input.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"

namespace dormant_registration_road {
namespace {

constexpr const char* kWindow = "KDP/GAQ User Registration";
constexpr const char* kDeletion = "KDP/GAQ User Registration Deletion";
constexpr int kStatus = 1739, kDownload = 1728, kList = 1733, kAdd = 1725, kDelete = 7003, kSaveUsers = 1224;
constexpr int kNext = 2711, kDelSubmit = 7007, kDelClose = 7004, kDelStatus = 7008, kDelList = 7006;

// The member's registrations as the host keeps them, in the list's order
// (branch, user id), then the one added; the stamps of the last two lines
// (the added and the deleted) are the host's clock and are compared apart.
const char* const kGolden[] = {
    "KDP|4000010001003005|Rotunda Building, Dalal Street|Mumbai|MAHARASHTRA|400001|Head|2222721233|Vikram|K|Shah||"
    "|Dealer|1979-08-15|2026-04-01||14 Carmichael Road|Mumbai|MAHARASHTRA|400026|Y|LAN|2026-04-01:09:15:00|",
    "GAQ|4000010002011205|Rotunda Building, Dalal Street|Mumbai|MAHARASHTRA|400001|Branch|2222721233|Meera|K|Iyer||"
    "|Dealer|1979-08-15|2026-04-01||14 Carmichael Road|Mumbai|MAHARASHTRA|400026|N|Vsat|2026-04-01:09:15:00|",
    "KDP|4000010003009002|1 MG Road|Bangalore|KARNATAKA|560001|Branch||Ravi|S|Iyer|||AuthPerson|1975-03-04|",
    "KDP|4000010012002005|Rotunda Building, Dalal Street|Mumbai|MAHARASHTRA|400001|Branch|2222721233|Kiran|K|Desai||"
    "|Dealer|1979-08-15|2026-04-01||14 Carmichael Road|Mumbai|MAHARASHTRA|400026|Y|LAN|2026-04-01:09:15:00|",
    "KDP|4000010012007005|Rotunda Building, Dalal Street|Mumbai|MAHARASHTRA|400001|Branch|2222721233|Asha|K|Rao||"
    "|Dealer|1979-08-15|2026-04-01|",
};

// A list's rows as text, for a failure's message.
std::string RowsText(const std::optional<std::vector<testdriver::Row>>& rows) {
  if (!rows) return "(no rows)";
  std::string text;
  for (const testdriver::Row& r : *rows) {
    for (const std::string& cell : r.cells) text += cell + " | ";
    text += r.selected ? " (selected)\n" : "\n";
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

KDP_CHILD_ROLE(DormantRegistrationRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::filesystem::path saved = run.Folder() / "REGISTERED.urg";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.boxScript = "\"WARNING\" \"Do you want to delete the selected records?\" -> YES\n"
                      "save \"*\" -> \"" + saved.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready"), run, "the session did not become ready");

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, "the main window: " + driver.Error());
  ROAD_CHECK(driver.Key(main, platform::VK_F4, platform::kShift), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kWindow, 0}, e2e::RoadWait()), run, "Shift+F4 opened no window: " + driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Visible({kWindow, 0}).value_or(false); }, e2e::RoadWait()), run,
             "the window is not shown: " + driver.DumpText({kWindow, 0}).value_or(driver.Error()));

  ROAD_CHECK(driver.Press({kWindow, kDownload}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kStatus}, " 4 Records Downloaded", e2e::RoadWait()), run,
             "the download: " + driver.Error() + "\n" + run.PeerLogTails());
  auto rows = driver.Rows({kWindow, kList});
  ROAD_CHECK(rows && rows->size() == 4, run, "the downloaded list:\n" + RowsText(rows));

  // The form: first page, then the second.
  struct Field {
    int id;
    const char* text;
  };
  for (const Field& f : {Field{2697, "400001"}, Field{2702, "3"}, Field{2703, "9"}, Field{2704, "2"},
                         Field{2689, "1 MG Road"}, Field{2690, "Bangalore"}, Field{2706, "560001"},
                         Field{2701, "Ravi"}, Field{2708, "S"}, Field{2709, "Iyer"}})
    ROAD_CHECK(driver.SetText({kWindow, f.id}, f.text), run, driver.Error());
  ROAD_CHECK(driver.Choose({kWindow, 2705}, 13), run, driver.Error());  // KARNATAKA
  ROAD_CHECK(driver.Press({kWindow, kNext}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Visible({kWindow, 2694}).value_or(false); }, e2e::RoadWait()), run,
             "\"Ne&xt  ->\" showed no second page");
  for (const Field& f : {Field{2694, "1 MG Road"}, Field{2696, "Bangalore"}, Field{2692, "560001"},
                         Field{2685, "1975-03-04"}})
    ROAD_CHECK(driver.SetText({kWindow, f.id}, f.text), run, driver.Error());
  ROAD_CHECK(driver.Choose({kWindow, 2723}, 13), run, driver.Error());
  ROAD_CHECK(driver.Press({kWindow, kAdd}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kStatus}, "User Registered Successfully", e2e::RoadWait()), run,
             "the addition: " + driver.Error() + "\n" + run.PeerLogTails());
  // The host had the request whole (418 bytes and the length word's 4).
  const std::string journal = e2e::ReadText((run.Folder() / "zub.journal").string());
  ROAD_CHECK(journal.find(" code 1161 length 422") != std::string::npos, run, "the host's journal:\n" + journal);
  rows = driver.Rows({kWindow, kList});
  // Its place in the list (the third, by branch 3) shows in the saved file below.
  ROAD_CHECK(rows && rows->size() == 5, run, "the list after the addition:\n" + RowsText(rows));

  // The last (branch 12, user 7) goes through the deletion box.
  ROAD_CHECK(driver.SelectRow({kWindow, kList}, 4), run, driver.Error());
  ROAD_CHECK(driver.Press({kWindow, kDelete}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kDeletion, 0}, e2e::RoadWait()), run, "no deletion box: " + driver.Error());
  const auto listed = driver.Rows({kDeletion, kDelList});
  ROAD_CHECK(listed && listed->size() == 1 && listed->front().selected, run, "the deletion box's list");
  ROAD_CHECK(driver.Press({kDeletion, kDelSubmit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDeletion, kDelStatus}, "Selected : 1  Submitted : 1", e2e::RoadWait()), run,
             "the deletion: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.Press({kDeletion, kDelClose}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return !driver.Visible({kDeletion, 0}).value_or(false); }, e2e::RoadWait()), run,
             "the deletion box stayed open");

  ROAD_CHECK(driver.Command({kWindow, 0}, kSaveUsers), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Registered Users saved in file : ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the save was not announced:\n" + run.Boxes());
  const std::vector<std::string> lines = Lines(e2e::ReadText(saved));
  ROAD_CHECK(lines.size() == 5, run, "the saved file has " + std::to_string(lines.size()) + " lines");
  for (size_t i = 0; i < 5; ++i) {
    const std::string golden = kGolden[i];
    // The added line and the deleted one carry today's dates and stamps after the golden part.
    ROAD_CHECK(lines[i].rfind(golden, 0) == 0, run, "line " + std::to_string(i + 1) + ":\n" + lines[i] + "\nexpected:\n" + golden);
  }
  // The list shows the deleted registration with 'D', as its line in the file does.
  ROAD_CHECK(lines[4].find("|D|LAN|") != std::string::npos, run, "the deleted line: " + lines[4]);
  run.Stop();
  return 0;
}

TEST(DormantRoad, UserRegistration) {
  EXPECT_EQ(e2e::RunRoad("DormantRegistrationRoad",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 4) + std::chrono::seconds(20)),
            0);
}

}  // namespace
}  // namespace dormant_registration_road
