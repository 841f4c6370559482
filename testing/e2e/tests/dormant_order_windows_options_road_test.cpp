// The option position, pending-order deletion and client-wise exposure
// windows with every real program and the older host.
//
// Trader 101: "More &Windows" / "Option &Position", "&Refresh" lists the three
// positions the older host holds in one stock call; the "Option Exercise"
// tab, "Select All with Bal Qty" and "&Submit" send three exercises, the
// host refuses the second: "3 Record(s) submitted successfully,1 Record(s)
// have incurred Error"; "Export" writes the exercise list.
//
// Administrator 200: F4 opens "Admin Pending Order"; trader ids
// "101,102,101" ask for two traders' four orders; "&Filter" lists them;
// three are deleted and the host refuses one: " 2  Order(s) Deleted."; after
// the log-off the deletion log holds the three answers. "Client&wise
// Exposure" shows 33.333 per cent of the member's collateral used and the
// member's two clients (another member's left out), and "&Export" writes them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/window/input.h"
#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace dormant_order_windows_options_road {
namespace {

namespace fs = std::filesystem;

// Two child-process roles each start the real programs through a RoadRun, load the older host with
// data and refusals over a control channel of their own, then work kdp's windows through a Driver.
// Box answers and save paths are put in the options before Start, and the host is loaded before
// the window that asks for the data is used. Each step waits for a text, row or file the previous
// one causes, since the programs run on their own. The written files are compared last, and the
// test at the end runs the roles one after the other and expects 0 from both.
constexpr const char* kOptionWindow = "Open Position";
constexpr const char* kExerciseWindow = "Option Exercise";
constexpr int kOptionTabs = 1971, kRefresh = 347, kPositionList = 1957, kSelectAllBalance = 8099;
constexpr int kSubmit = 1006, kExport = 8097, kStatus = 77;
constexpr const char* kDeletionWindow = "Admin Pending Order";
constexpr int kTraderEdit = 2973, kQueryButton = 2969, kFilterButton = 2984, kOrderList = 2968;
constexpr int kDeleteButton = 2971, kReply = 2975;
constexpr const char* kExposureWindow = "ClientWise Limit";
// The same id 77 serves as a status line in more than one window, so a control is always addressed
// by caption and id together.
constexpr int kPercent = 9103, kExposureList = 2002, kExposureExport = 501, kExposureStatus = 77;

// Opens a "More &Windows" item: its system-menu command as kdp's screen
// lists it, else the pop-up's commands in turn (0x7A00, one every 16) until
// the window with `caption` shows.
bool OpenMoreWindowsItem(e2e::RoadRun& run, testdriver::Driver& driver, const std::string& item,
                         const testdriver::Target& window) {
  const testdriver::Target main{"", "NARVWndClass", 0};
  // When the screen dump lists the item, its id decides the result: a failed command or a window
  // that does not show returns false without trying the range below.
  for (const platform::InspectRecord& r : run.Screen())
    if (r.kind == "menu" && r.Field("text") == item)
      return driver.Command(main, int(std::strtoul(r.Field("id").c_str(), nullptr, 10))) &&
             driver.WaitWindow(window, e2e::RoadWait());
  // Sixteen commands at most, 0x7A00, 0x7A10 and so on to 0x7AF0.
  for (int command = 0x7A00; command <= 0x7AF0; command += 0x10) {
    if (!driver.Command(main, command)) return false;
    // A wrong command shows up only as a window that does not come, so the wait is a short 3
    // seconds, about 48 for the whole range. Windows opened by other items on the way are not
    // closed here.
    if (driver.WaitWindow(window, std::chrono::milliseconds(3000))) return true;
  }
  return false;
}

// The returned function keeps its own copy of the control name, so it stays usable after the
// argument is gone.
std::function<std::string(const std::string&)> Asker(const std::string& control) {
  return [control](const std::string& line) {
    std::string error;
    // A failed exchange comes back as text starting with "error", so a caller's test for a leading
    // "ok" covers both a refusal and a lost connection. The call fills the error text before the
    // fallback string is built from it.
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
}

KDP_CHILD_ROLE(DormantOptionsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  // The namespace in the name keeps simultaneous runs apart, and the prefix differs from the other
  // role's. Both environment variables must be set, as their values go straight into strings.
  const std::string control = std::string("@op-") + std::getenv("KDP_NAMESPACE");
  const auto ask = Asker(control);
  const fs::path saved = run.Folder() / "exercise.csv";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.exchangeArguments = {"--control", control};
  // The first rule answers the question that follows "&Submit", the second gives the save dialog
  // the path this role reads back at the end.
  options.boxScript = "\"Option Exercise\" \"*Record(s) selected, Click on OK to submit\" -> OK\nsave \"*\" -> \"" +
                      saved.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready"), run, "no session\n" + run.Boxes() + "\n" + run.KdpLog());

  // A stock call: exercised any day.
  const testexchange::GeneratedMarket market = orderroad::StagedMarket(run);
  std::optional<testexchange::GeneratedContract> call;
  for (const testexchange::GeneratedContract& c : market.derivativeContracts)
    if (c.instrument == "SO" && c.optionType == "CE") {
      call = c;
      break;
    }
  ROAD_CHECK(call.has_value(), run, "the staged market has no stock call");
  // Two market lots per position: with a lot of 250 this is "500", the figure expected again in
  // the list and in the exported file.
  const std::string code = std::to_string(call->code), lots = std::to_string(2 * call->marketLot);
  for (const char* client : {"CLA", "CLB", "CLC"}) {
    const std::string line = std::string("zub option-position 101 ") + client + " " + code + " " + lots + " 0 0 12345";
    ROAD_CHECK(ask(line).rfind("ok", 0) == 0, run, "the older host did not take \"" + line + "\"");
  }
  // The refusal has to be in place before the exercises are submitted. It names one client, so the
  // other two positions show the accepted case in the same submission.
  ROAD_CHECK(ask("zub option-exercise-refuse CLB Exercise Not Allowed").rfind("ok", 0) == 0, run, "no refusal");

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(OpenMoreWindowsItem(run, driver, "Option &Position", {kOptionWindow, kRefresh}), run,
             "no option position window: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.Press({kOptionWindow, kRefresh}), run, driver.Error());
  // The count equals the three positions loaded above, so the list is complete before the tab is
  // changed.
  ROAD_CHECK(driver.WaitText({kOptionWindow, kStatus}, "Total no of records displayed - 3", e2e::RoadWait()), run,
             "the download: " + driver.Text({kOptionWindow, kStatus}).value_or("?") + "\n" + run.Boxes());

  // From here on the controls are looked up under the "Option Exercise" caption.
  ROAD_CHECK(driver.Choose({kOptionWindow, kOptionTabs}, 1), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kExerciseWindow, kSelectAllBalance}, e2e::RoadWait()), run,
             "no exercise view: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.Press({kExerciseWindow, kSelectAllBalance}), run, driver.Error());
  std::string seen;
  std::string price;
  // "&Submit" must wait until the quantities are in the list. The row and cell counts are tested
  // first because the list may still be filling when it is read, and cells 4 and 7 are indexed
  // after that.
  ROAD_CHECK(orderroad::WaitForRows(driver, {kExerciseWindow, kPositionList},
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      if (rows.size() != 3 || rows[0].cells.size() < 8) return false;
                                      // The price is taken from the screen for the file comparison
                                      // below, where it is rounded to hundredths: 19.99 times 100
                                      // falls just under 1999 in binary, and cutting it off would
                                      // give 1998.
                                      price = rows[0].cells[4];
                                      return rows[0].cells[7] == "* " + lots;
                                    },
                                    seen),
             run, "the quantities are not taken:\n" + seen);
  ROAD_CHECK(driver.Press({kExerciseWindow, kSubmit}), run, driver.Error());
  // The 3 counts all the requests sent, the refused one included; it does not mean three
  // acceptances.
  ROAD_CHECK(driver.WaitText({kExerciseWindow, kStatus},
                             "3 Record(s) submitted successfully,1 Record(s) have incurred Error", e2e::RoadWait()),
             run, "the submission: " + driver.Text({kExerciseWindow, kStatus}).value_or("?") + "\n" + run.Boxes());

  ROAD_CHECK(driver.Press({kExerciseWindow, kExport}), run, driver.Error());
  // The condition ignores the screen records and looks only for the file, using the call for its
  // repeated polling.
  ROAD_CHECK(run.WaitForScreen([&](const std::vector<platform::InspectRecord>&) { return fs::exists(saved); }), run,
             "no exercise file\n" + run.Boxes());
  // The settlement price column shows "%5ld.%02ld": the file holds it in hundredths.
  const long hundredths = std::lround(std::stod(price) * 100);
  // A row takes 60 characters of padded columns, six commas, the last number and a newline, well
  // within 160 for quantities of ordinary size.
  char line[160];
  std::string expected = "Series Id,Client   ID,Cl Type,Sett.Price,Open Qty,BalanceQty,ExerciseQty\n";
  // Cut to the column's 11 characters; a shorter id is filled with blanks by the format.
  const std::string series = call->contractId.substr(0, 11);
  // An accepted exercise leaves nothing to exercise, so CLA and CLC end with 0 and 0 while their
  // open quantity stays. The refused CLB keeps both figures: with a lot of 250 its row ends in
  // 500, 500 and 500.
  for (const auto& [client, balance, exercise] :
       std::vector<std::tuple<std::string, long, long>>{{"CLA", 0, 0}, {"CLB", 2L * call->marketLot, 2L * call->marketLot},
                                                        {"CLC", 0, 0}}) {
    std::snprintf(line, sizeof line, "%-11s,%-11s,%-8s,%10ld,%10ld,%10ld,%ld\n", series.c_str(), client.c_str(),
                  "CLIENT", hundredths, 2L * call->marketLot, balance, exercise);
    expected += line;
  }
  // The comparison is exact, so the row order, the padding and the unpadded last column count too.
  ROAD_CHECK(e2e::ReadText(saved) == expected, run,
             "the exercise file:\n" + e2e::ReadText(saved) + "\nexpected:\n" + expected);
  run.Stop();
  return 0;
}

KDP_CHILD_ROLE(DormantAdminExposureRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@ad-") + std::getenv("KDP_NAMESPACE");
  const auto ask = Asker(control);
  const fs::path saved = run.Folder() / "exposure.csv";
  e2e::RoadOptions options;
  options.olderHost = true;
  // This trader id returns as the extension of the deletion log's name, "Adel1001.200".
  options.traderId = "200";
  options.exchangeArguments = {"--control", control};
  options.boxScript = "\"Delete----\" -> YES\nsave \"*\" -> \"" + saved.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready"), run, "no session\n" + run.Boxes() + "\n" + run.KdpLog());
  const std::optional<orderroad::Pick> pick = orderroad::PickEquity(orderroad::StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "no equity");
  const std::string scrip = std::to_string(pick->equity.code);
  // Orders 7300000001 to 7300000004; the second cannot be deleted.
  for (const std::string& line :
       {"zub pending-order 101 " + scrip + " B 10 12350 CLA", "zub pending-order 101 " + scrip + " S 20 12400 CLB",
        "zub pending-order 102 " + scrip + " B 30 12300 CLC", "zub pending-order 102 " + scrip + " B 40 12250 CLD",
        std::string("zub pending-order-delete-refuse 7300000002 Order Under Modification"),
        std::string("zub cm-member 1002 30000 10000"), std::string("zub cm-member 1003 0 0"),
        std::string("zub cm-member 1004 0 0"), std::string("zub client-exposure 1001 CLA N 150000"),
        std::string("zub client-exposure 1002 OTHER O 5"), std::string("zub client-exposure 1001 CLB I 90000")}) {
    // The lines go in one at a time and in this order, because the expected order numbers follow
    // the order of the pending-order lines.
    ROAD_CHECK(ask(line).rfind("ok", 0) == 0, run, "the older host did not take \"" + line + "\"");
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, driver.Error());
  // The key is sent only once the main window accepts input.
  ROAD_CHECK(orderroad::WaitEnabled(driver, main) && driver.Key(main, platform::VK_F4), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kDeletionWindow, kQueryButton}, e2e::RoadWait()), run,
             "no deletion window: " + driver.Error() + "\n" + run.Boxes());
  // Trader 101 is named twice on purpose: the four rows expected next, not six, show that a
  // repeated id does not bring its orders in again.
  ROAD_CHECK(driver.SetText({kDeletionWindow, kTraderEdit}, "101,102,101") &&
                 driver.Press({kDeletionWindow, kQueryButton}),
             run, driver.Error());
  std::string seen;
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDeletionWindow, kOrderList},
                                    [](const std::vector<testdriver::Row>& rows) { return rows.size() == 4; }, seen),
             run, "the two traders' orders:\n" + seen + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitWindow({kDeletionWindow, kFilterButton}, e2e::RoadWait()) &&
                 driver.Press({kDeletionWindow, kFilterButton}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDeletionWindow, kReply}, " 4  Order(s) Present", e2e::RoadWait()), run,
             "the filter: " + driver.Text({kDeletionWindow, kReply}).value_or("?"));
  // The first selection is plain and the next two hold Control, which adds to it instead of
  // replacing it. The fourth order is left out to show that unselected orders stay.
  ROAD_CHECK(driver.SelectRow({kDeletionWindow, kOrderList}, 0) &&
                 driver.SelectRow({kDeletionWindow, kOrderList}, 1, platform::kControl) &&
                 driver.SelectRow({kDeletionWindow, kOrderList}, 2, platform::kControl),
             run, driver.Error());
  ROAD_CHECK(driver.Press({kDeletionWindow, kDeleteButton}), run, driver.Error());
  // Three were asked for and one is refused, so the reply counts 2, and 4 - 2 = 2 rows must remain
  // in the list.
  ROAD_CHECK(driver.WaitText({kDeletionWindow, kReply}, " 2  Order(s) Deleted.", e2e::RoadWait()), run,
             "the deletions: " + driver.Text({kDeletionWindow, kReply}).value_or("?") + "\n" + run.Boxes());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDeletionWindow, kOrderList},
                                    [](const std::vector<testdriver::Row>& rows) { return rows.size() == 2; }, seen),
             run, "the refused order and the fourth stay:\n" + seen);

  ROAD_CHECK(OpenMoreWindowsItem(run, driver, "Client&wise Exposure", {kExposureWindow, kExposureList}), run,
             "no exposure window: " + driver.Error() + "\n" + run.Boxes());
  // 10000 of 30000, the only non-zero figures in the cm-member lines, gives 33.333 per cent.
  ROAD_CHECK(driver.WaitText({kExposureWindow, kPercent}, "33.333", e2e::RoadWait()), run,
             "the utilisation: " + driver.Text({kExposureWindow, kPercent}).value_or("?") + "\n" + run.Boxes());
  // Three exposures were loaded, but the one under member 1002 does not belong to this member.
  ROAD_CHECK(driver.WaitText({kExposureWindow, kExposureStatus}, "2 Records Downloaded successfully", e2e::RoadWait()),
             run, "the exposures: " + driver.Text({kExposureWindow, kExposureStatus}).value_or("?") + "\n" + run.Boxes());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kExposureWindow, kExposureList},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 2 && rows[0].cells.size() == 3 &&
                                             rows[0].cells[0] == "CLA" && rows[0].cells[1] == "Normal" &&
                                             rows[1].cells[2] == "90000";
                                    },
                                    seen),
             run, "the exposure rows:\n" + seen);
  ROAD_CHECK(driver.WaitWindow({kExposureWindow, kExposureExport}, e2e::RoadWait()) &&
                 driver.Press({kExposureWindow, kExposureExport}),
             run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const std::vector<platform::InspectRecord>&) { return fs::exists(saved); }), run,
             "no exposure file\n" + run.Boxes());
  // The file words the client type differently from the list: type N is "Normal" on screen and
  // "Client" here. The first two columns are 12 wide, the id set to the left and the type to the
  // right.
  const std::string exposure = "Client Id,Cl Type,Client Exposure\nCLA         ,      Client,150000\n"
                               "CLB         , Institution,90000\n";
  ROAD_CHECK(e2e::ReadText(saved) == exposure, run, "the exposure file:\n" + e2e::ReadText(saved));

  // The programs are stopped before the log is read, since its contents are expected after the
  // log-off.
  run.Stop();
  // The deletion log "Adel<member>.<trader>": its checksum word, the 24-byte
  // header, then the three answers of 142 bytes: deleted, refused, deleted.
  const fs::path log = run.Staged().folder / "Adel1001.200";
  const std::string bytes = e2e::ReadText(log);
  // 4 + 24 + 426 = 454 bytes. The exact size is checked before the loop, which reads at fixed
  // offsets up to the end of the third entry.
  ROAD_CHECK(bytes.size() == 4 + 24 + 3 * 142, run,
             "the deletion log " + log.string() + " holds " + std::to_string(bytes.size()) + " bytes");
  const int64_t orders[3] = {7300000001, 7300000002, 7300000003};
  // 0 stands for a deleted order and 1 for the refused one, in the order the rows were selected.
  const int16_t statuses[3] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    // The entries start at bytes 28, 170 and 312.
    const char* entry = bytes.data() + 28 + i * 142;
    int64_t order = 0;
    int16_t status = 0;
    int32_t trader = 0;
    // The fields are copied out because they need not be aligned: the first order number lies at
    // byte 52, which is no multiple of 8.
    std::memcpy(&order, entry + 24, 8);
    std::memcpy(&status, entry + 44, 2);
    std::memcpy(&trader, entry + 110, 4);
    // The first two orders are trader 101's and the third is 102's, so an entry must carry the
    // order's owner and not administrator 200.
    ROAD_CHECK(order == orders[i] && status == statuses[i] && trader == (i < 2 ? 101 : 102), run,
               "deletion log entry " + std::to_string(i) + ": order " + std::to_string(order) + " status " +
                   std::to_string(status) + " trader " + std::to_string(trader));
    // The text is read up to its zero byte. For the second entry it must be the very reason given
    // to the host with the refusal.
    ROAD_CHECK(std::string(entry + 70) == (i == 1 ? "Order Under Modification" : "Order Deleted"), run,
               "deletion log entry " + std::to_string(i) + " text: " + std::string(entry + 70));
  }
  return 0;
}

TEST(DormantOrderWindowsRoad, OptionsAdminExposure) {
  // The names must match the roles declared above. EXPECT lets the second role run even when the
  // first fails.
  EXPECT_EQ(e2e::RunRoad("DormantOptionsRoad", orderroad::RoadLimit()), 0);
  EXPECT_EQ(e2e::RunRoad("DormantAdminExposureRoad", orderroad::RoadLimit()), 0);
}

}  // namespace
}  // namespace dormant_order_windows_options_road
