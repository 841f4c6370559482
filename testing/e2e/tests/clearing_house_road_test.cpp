// The clearing house's road with every real program and the older host.
//
// The entry and view: trader 160 of member 1001 logs on with user category
// 10; command 2221 opens "OPTIONS" and "&ENTRY" (scripted) opens "Clearing
// House Entry". A single trade is accepted with the host's transaction id; on
// "Batch Entry" a fast-entry line and a four-line ".SDT" file with one bad
// line (the error window counts it) are listed in black under a dark blue
// header; the right button on more than one selected trade says it shows one
// only. The host refuses one trade by script, so Submit ends "3   Trade(s)
// submitted" with that trade still listed, its host text shown while the
// right button is held on it, and "Sa&ve" writes it as the golden line.
// "&VIEW" then lists the four accepted trades of the scrip in blue with the
// total in the count box, and "&Save" writes them as '|' lines.
//
// The demat break-up: trader 101 opens 1431: three scrips listed green; a
// detail change of the first is stored and turns its row black, the detail
// window's Submit is accepted and turns it red; Select All and Submit end
// "1 Scrips submitted" (the second fails the netting, the third has more
// ISIN codes than one request carries), and the right button on each shows
// why. The lists are drawn by their windows: the driver reads the texts and
// colours drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace clearing_house_road {
namespace {

namespace fs = std::filesystem;

// Windows are found by these titles, so the two blanks in "CH  View" count. Both tabs of the entry
// window are addressed under the one title and told apart by control number.
constexpr const char* kEntry = "Clearing House Entry";
constexpr const char* kView = "CH  View";
constexpr const char* kErrors = "Load File Errors";
constexpr int kMenuCommand = 2221;
constexpr int kMember = 2284, kSettlement = 2285, kScrip = 2287, kQuantity = 2288, kClient = 2289, kSubmit = 1006,
              kSingleReply = 909;
constexpr int kHeader = 2299, kPopup = 2311;
constexpr int kTabs = 2298, kList = 2297, kFastEntry = 2296, kSelectAll = 2304, kLoadFile = 2307, kBatchSubmit = 2308,
              kSave = 2309, kBatchReply = 77;
constexpr int kErrorsTotal = 441, kErrorsCount = 442, kErrorsOk = 443;
constexpr int kViewSettlement = 2230, kViewScrip = 2245, kViewData = 2243, kViewSave = 2256, kViewCount = 2226,
              kViewReply = 2249, kViewList = 2229, kViewHeader = 2257;
// COLORREF values hold blue in the high byte and red in the low one (0x00BBGGRR), so 0xFF0000 is
// blue and 0x0000FF is red. Reading them as web colours would swap the two.
constexpr uint32_t kBlack = 0x000000, kDarkBlue = 0x800000, kBlue = 0xFF0000, kGreen = 0x00B900, kRed = 0x0000FF,
                   kMagenta = 0xFF00FF, kGrey = 0x808080;

// Every cell of the row drawn in `colour` (COLORREF).
bool DrawnIn(const testdriver::Row& row, uint32_t colour) {
  // A row that reports no colours fails here; the loop below would otherwise run zero times and
  // pass it for any colour.
  if (row.textColors.empty()) return false;
  for (uint32_t c : row.textColors)
    if (c != colour) return false;
  return true;
}

// Held on row `row` of `list`, the right button shows `text` in `popup`; let
// go, the popup is empty and hidden again. False with what was seen in `why`.
bool RightButtonShows(testdriver::Driver& driver, const testdriver::Target& list, int row, const testdriver::Target& popup,
                      const std::string& text, std::string& why) {
  // The comma form stores the reason and then returns false. Nothing needs letting go here,
  // because the press itself failed.
  if (!driver.RightPress(list, row)) return why = driver.Error(), false;
  // The text is waited for first and the visibility asked once after it, so a popup that holds the
  // right text but stays hidden still counts as not shown. A failed visibility read counts as
  // hidden.
  const bool shown = driver.WaitText(popup, text, e2e::RoadWait()) && driver.Visible(popup).value_or(false);
  // The result is only noted, not returned: the button has to be released whatever was seen, or it
  // would still be down for the steps that follow. The release checks below append to this text.
  why = shown ? std::string() : "held: " + driver.Error();
  if (!driver.RightRelease(list, row)) return why += driver.Error(), false;
  if (!driver.WaitText(popup, "", e2e::RoadWait())) return why += " let go: " + driver.Error(), false;
  // Here a failed read counts as still visible, the opposite default to the one above, so an
  // unreadable popup can never pass for a hidden one.
  if (!e2e::WaitUntil([&] { return !driver.Visible(popup).value_or(true); }, e2e::RoadWait()))
    return why += " let go: the popup stays", false;
  return shown;
}

// Binary mode keeps the "\r\n" of the text as it is on any platform. The explicit flush brings a
// write error out while the stream can still report it; a file that did not open also ends as
// false, since the failed state stays set.
bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

// Runs as a child process started by name from the test at the end. The order of steps is fixed by
// three things: the "once" rules of the box script, the host's running transaction ids (7001 to
// 7004) and the refusal that has to be scripted before the batch is submitted. E2E_FOLDER and
// KDP_NAMESPACE must both be set, as their values are used without a null check.
KDP_CHILD_ROLE(ClearingHouseEntryRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  // The namespace in the name keeps roads that run under different namespaces apart. The same
  // string goes to the host as "--control" and to `ask`, and the two must agree.
  const std::string control = std::string("@ch-") + std::getenv("KDP_NAMESPACE");
  // A failed request comes back as "error ..." instead of an empty optional, so callers need only
  // test whether the answer begins with "ok".
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(control, line, platform::seconds(10), &error).value_or("error " + error);
  };
  // The paths are settled before the start because the box script names them; TRADES.SDT itself is
  // written later, just before "Load File" is pressed.
  const fs::path trades = run.Folder() / "TRADES.SDT", saved = run.Folder() / "CLEAR.SDT",
                 viewed = run.Folder() / "VIEW.SDC";
  e2e::RoadOptions options;
  options.olderHost = true;
  options.traderId = "160";
  options.exchangeArguments = {"--control", control};
  // The rules marked "once" are used up by their first match. The first menu is therefore answered
  // "&ENTRY" and the next "&VIEW"; the first save goes to CLEAR.SDT and the next to VIEW.SDC.
  // Opening the view before the entry, or saving it before the batch, would take the wrong answer.
  options.boxScript = "menu \"*\" -> \"&ENTRY\" once\nmenu \"*\" -> \"&VIEW\"\nopen \"LOAD FILE\" -> \"" +
                      trades.string() + "\"\nsave \"*\" -> \"" + saved.string() + "\" once\nsave \"*\" -> \"" +
                      viewed.string() + "\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  // The category's log-on on a busy machine may take longer than one wait.
  ROAD_CHECK(run.WaitForLog("session ready (user category 10)") || run.WaitForLog("session ready (user category 10)"),
             run,
             "the clearing house's user did not become ready\n" + run.Boxes() + "\n" + run.KdpLog());
  const std::optional<orderroad::Pick> pick = orderroad::PickEquity(orderroad::StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity");
  // Refusals are scripted by scrip code, so the one trade entered on `other` can be refused while
  // those on `scrip` go through. It only has to differ from `scrip`.
  const std::string scrip = std::to_string(pick->equity.code), other = std::to_string(pick->equity.code + 1);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  // The main window is addressed by its window class, with the title left empty.
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Command(main, kMenuCommand), run, driver.Error());
  // Waits for the Submit control and not just for the window, so that the fields are written once
  // the form is there.
  ROAD_CHECK(driver.WaitWindow({kEntry, kSubmit}, e2e::RoadWait()), run,
             "no entry window from \"&ENTRY\": " + driver.Error() + "\n" + run.Boxes() + "\n" + run.KdpLog());

  // One trade on "Single Entry".
  ROAD_CHECK(driver.SetText({kEntry, kMember}, "1001") && driver.SetText({kEntry, kSettlement}, "245") &&
                 driver.SetText({kEntry, kScrip}, scrip) && driver.SetText({kEntry, kQuantity}, "100") &&
                 driver.SetText({kEntry, kClient}, "CL1") && driver.Press({kEntry, kSubmit}),
             run, driver.Error());
  // This must be the first trade the host accepts: the view's first row and the golden lines below
  // count on from 7001.
  ROAD_CHECK(driver.WaitText({kEntry, kSingleReply}, "Transaction Successful Id is 7001", e2e::RoadWait()), run,
             "the single entry: " + driver.Text({kEntry, kSingleReply}).value_or("?") + "\n" + run.KdpLog());

  // "Batch Entry": a fast-entry line, then a file of four lines, the third refused.
  ROAD_CHECK(driver.Choose({kEntry, kTabs}, 1), run, driver.Error());
  // The batch controls are reached only after the tab has changed, so the edit is waited for
  // before it is written to.
  ROAD_CHECK(driver.WaitWindow({kEntry, kFastEntry}, e2e::RoadWait()), run, driver.Error());
  // The two blanks after the member do not make an empty field: the row expected below still has
  // five cells. The minus sign of the quantity is kept as well.
  ROAD_CHECK(driver.SetText({kEntry, kFastEntry}, "1001  245 " + scrip + " -50 CL2") &&
                 driver.Click({kEntry, kFastEntry}) && driver.Key({kEntry, kFastEntry}, platform::VK_RETURN),
             run, driver.Error());
  // Filled by each wait with the rows it last read, so that a failure message can show what was on
  // the screen.
  std::string seen;
  ROAD_CHECK(orderroad::WaitForRows(driver, {kEntry, kList},
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      // The row count is tested before rows[0] is touched, because
                                      // the list may still be empty on the first polls.
                                      return rows.size() == 1 &&
                                             rows[0].cells == std::vector<std::string>{"1001", "245", scrip, "-50", "CL2"} &&
                                             DrawnIn(rows[0], kBlack);
                                    },
                                    seen),
             run, "the fast entry was not listed in black:\n" + seen + "\n" +
                      driver.Text({kEntry, kBatchReply}).value_or("?"));
  // The header is a drawn window of its own and is read as a list of one row.
  ROAD_CHECK(orderroad::WaitForRows(driver, {kEntry, kHeader},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 1 &&
                                             rows[0].cells == std::vector<std::string>{"Member Id", "Sett No", "Scrip Code",
                                                                                       "Recvd Qty", "Client Id"} &&
                                             DrawnIn(rows[0], kDarkBlue);
                                    },
                                    seen),
             run, "the trade list's header:\n" + seen);
  // The third line has an empty settlement and is the one refused, so the file gives 4 lines, 1
  // error and 3 trades. The client id of the last line is in small letters on purpose: the view's
  // file below expects it as "CL6".
  ROAD_CHECK(WriteFile(trades, "1001|245|" + scrip + "|200|CL3|\r\n1001|245|" + other + "|300|CL4|\r\n1001||" + scrip +
                                   "|10|CL5|\r\n1001|245|" + scrip + "|400|cl6|\r\n"),
             run, "the .SDT file was not written");
  ROAD_CHECK(driver.Press({kEntry, kLoadFile}), run, driver.Error());
  // The error window is still open while its counts and the entry window's reply are read; OK
  // closes it before the batch buttons are used.
  ROAD_CHECK(driver.WaitWindow({kErrors, kErrorsOk}, e2e::RoadWait()), run,
             "no load-error window: " + driver.Error() + "\n" + run.Boxes());
  ROAD_CHECK(driver.WaitText({kErrors, kErrorsTotal}, "4", e2e::RoadWait()) &&
                 driver.WaitText({kErrors, kErrorsCount}, "1", e2e::RoadWait()),
             run, "the error counts: " + driver.Error());
  ROAD_CHECK(driver.WaitText({kEntry, kBatchReply}, "3 Trade(s) loaded from file", e2e::RoadWait()), run,
             driver.Error());
  ROAD_CHECK(driver.Press({kErrors, kErrorsOk}), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kEntry, kSelectAll}, e2e::RoadWait()), run, "the batch buttons: " + driver.Error());

  // Has to reach the host before Submit. The text given here is the one the popup must show for
  // the refused trade further down.
  ROAD_CHECK(ask("zub clearing-refuse " + other + " Scrip Not In Settlement").rfind("ok", 0) == 0, run,
             "no refusal scripted");
  ROAD_CHECK(driver.Press({kEntry, kSelectAll}), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kEntry, kList},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      // Four rows are the fast entry and the three trades loaded
                                      // from the file. Being selected must not change the text
                                      // colour reported, which stays black.
                                      if (rows.size() != 4) return false;
                                      for (const testdriver::Row& r : rows)
                                        if (!r.selected || !DrawnIn(r, kBlack)) return false;
                                      return true;
                                    },
                                    seen),
             run, "Select All did not select the four trades:\n" + seen);
  // The right button on more than one selected trade shows no reply, it says so.
  ROAD_CHECK(driver.RightPress({kEntry, kList}, 0) && driver.RightRelease({kEntry, kList}, 0), run, driver.Error());
  // The box log writes a line break as a backslash and an "n", hence the doubled backslash in the
  // text looked for.
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   return run.Boxes().find("caption=\"! Error !\" text=\"Message for only one \\nitem can be shown\"") !=
                          std::string::npos;
                 },
                 e2e::RoadWait()),
             run, "no box for the right button on four trades:\n" + run.Boxes());
  ROAD_CHECK(driver.Press({kEntry, kBatchSubmit}), run, driver.Error());
  // Four trades were sent and one was refused, which leaves 3. The three blanks after the number
  // belong to the program's text.
  ROAD_CHECK(driver.WaitText({kEntry, kBatchReply}, "3   Trade(s) submitted", e2e::RoadWait()), run,
             "the batch: " + driver.Text({kEntry, kBatchReply}).value_or("?") + "\n" + run.Boxes() + "\n" + run.KdpLog());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kEntry, kList},
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      // Checks only that a single unselected row is left; that it
                                      // is the trade on `other` is proved by the saved file below.
                                      return rows.size() == 1 && !rows[0].selected;
                                    },
                                    seen),
             run, "the refused trade is not the one listed:\n" + seen);

  ROAD_CHECK(driver.WaitWindow({kEntry, kSave}, e2e::RoadWait()) && driver.Press({kEntry, kSave}), run,
             driver.Error());
  ROAD_CHECK(driver.WaitText({kEntry, kBatchReply}, "1 Trade(s) stored in file :  " + saved.string(), e2e::RoadWait()),
             run, "the save: " + driver.Text({kEntry, kBatchReply}).value_or("?"));
  // The whole file is compared, so a second line or a missing "\r\n" fails too. The line is the
  // same as the second one of TRADES.SDT: a saved batch has the format that is loaded.
  ROAD_CHECK(e2e::ReadText(saved) == "1001|245|" + other + "|300|CL4|\r\n", run,
             "the saved batch:\n" + e2e::ReadText(saved));
  // The refused trade, selected alone, shows the host's text while the right button is held on it.
  ROAD_CHECK(driver.SelectRow({kEntry, kList}, 0), run, driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kEntry, kList},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 1 && rows[0].selected;
                                    },
                                    seen),
             run, "the refused trade was not selected:\n" + seen);
  std::string why;
  ROAD_CHECK(RightButtonShows(driver, {kEntry, kList}, 0, {kEntry, kPopup}, "Scrip Not In Settlement", why), run,
             "the refused trade's reply under the right button: " + why);

  // "&VIEW": the four accepted trades of the scrip.
  ROAD_CHECK(driver.Command(main, kMenuCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kView, kViewData}, e2e::RoadWait()), run,
             "no view from \"&VIEW\": " + driver.Error() + "\n" + run.KdpLog());
  // The four trades are the single entry of 100, the fast entry of -50 and the file's 200 and 400.
  // The refused trade is on the other scrip and could not appear here in any case.
  ROAD_CHECK(driver.SetText({kView, kViewSettlement}, "245") && driver.SetText({kView, kViewScrip}, scrip) &&
                 driver.Press({kView, kViewData}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitText({kView, kViewReply}, "Download Successful ", e2e::RoadWait()), run,
             "the view: " + driver.Text({kView, kViewReply}).value_or("?") + "\n" + run.KdpLog());
  ROAD_CHECK(e2e::Trimmed(driver.Text({kView, kViewCount}).value_or("?")) == "4", run,
             "the count: " + driver.Text({kView, kViewCount}).value_or("?"));
  ROAD_CHECK(orderroad::WaitForRows(driver, {kView, kViewList},
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      // Seven cells are required but six compared, since the last
                                      // one is the host's time and differs from run to run. The
                                      // cells of the other three rows are left to the saved file;
                                      // here they are checked for colour.
                                      if (rows.size() != 4 || rows[0].cells.size() != 7) return false;
                                      const std::vector<std::string> first(rows[0].cells.begin(), rows[0].cells.begin() + 6);
                                      if (first != std::vector<std::string>{"1001", "245", scrip, "100", "CL1", "7001"})
                                        return false;
                                      for (const testdriver::Row& r : rows)
                                        if (!DrawnIn(r, kBlue)) return false;
                                      return true;
                                    },
                                    seen),
             run, "the view's rows in blue:\n" + seen);
  ROAD_CHECK(orderroad::WaitForRows(driver, {kView, kViewHeader},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 1 &&
                                             rows[0].cells == std::vector<std::string>{"MemberId", "SetlNo", "Scripcode",
                                                                                       "Quantity", "ClientId",
                                                                                       "TransactionId", "Time"} &&
                                             DrawnIn(rows[0], kDarkBlue);
                                    },
                                    seen),
             run, "the view's header:\n" + seen);
  // The "once" rule for saving was used by the batch, so this save is answered with VIEW.SDC.
  ROAD_CHECK(driver.Press({kView, kViewSave}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kView, kViewReply}, "SD/EP Trades save in file: " + viewed.string(), e2e::RoadWait()),
             run, "the view's save: " + driver.Text({kView, kViewReply}).value_or("?"));
  // Member, settlement, scrip, quantity, client id, transaction id, then the host's time.
  const std::vector<std::string> golden = {"1001|245|" + scrip + "|100|CL1|7001|", "1001|245|" + scrip + "|-50|CL2|7002|",
                                           "1001|245|" + scrip + "|200|CL3|7003|", "1001|245|" + scrip + "|400|CL6|7004|"};
  // std::getline takes off the "\n" but leaves the "\r", so a line reads as the golden start, the
  // time, then "|\r". The size test asks for more than start plus those two characters, which
  // fails a line whose time is empty.
  std::istringstream lines(e2e::ReadText(viewed));
  std::string line;
  for (const std::string& start : golden)
    ROAD_CHECK(std::getline(lines, line) && line.rfind(start, 0) == 0 && line.size() > start.size() + 2 &&
                   line.substr(line.size() - 2) == "|\r",
               run, "the .SDC file:\n" + e2e::ReadText(viewed));
  // A fifth line would mean that the view saved more than the four accepted trades.
  ROAD_CHECK(!std::getline(lines, line), run, "the .SDC file has more lines:\n" + e2e::ReadText(viewed));
  run.Stop();
  return 0;
}

// Runs as a child process like the role above, but needs neither a control connection nor a box
// script. Progress is read mostly from the colour of the first scrip's row, which goes from green
// to black to red while the other two stay green.
KDP_CHILD_ROLE(DematBreakupRoad) {
  constexpr const char* kDemat = "Demat Breakup";
  // The asterisk leaves the end of the title open, so only its beginning has to match.
  constexpr const char* kDetail = "Demat Details -- *";
  constexpr int kOpen = 1431, kDematList = 1370, kDematSelectAll = 1371, kDematSubmit = 1368, kDematReply = 1367,
                kDematHeader = 1366, kDematPopup = 1389;
  constexpr int kDetailHeader = 1373, kDetailList = 1372, kDetailDepra = 1377, kDetailCds = 1592, kDetailChange = 1383,
                kDetailSubmit = 1382, kDetailReply = 1386;
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready"), run, "the broker's session did not become ready\n" + run.KdpLog());
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  // This command opens its window directly, with no menu to answer in between.
  ROAD_CHECK(driver.WaitWindow(main, e2e::RoadWait()) && driver.Command(main, kOpen), run, driver.Error());
  std::string seen;
  // Sorted by scrip code, each as downloaded: green.
  auto scrips = [&](uint32_t first) {
    // `first` is captured by value because the predicate returned here is used after the outer
    // call has ended.
    return [first](const std::vector<testdriver::Row>& rows) {
      return rows.size() == 3 && !rows[0].cells.empty() && rows[0].cells[0] == "500102" && rows[1].cells[0] == "500103" &&
             rows[2].cells[0] == "500104" && DrawnIn(rows[0], first) && DrawnIn(rows[1], kGreen) &&
             DrawnIn(rows[2], kGreen);
    };
  };
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDemat, kDematList}, scrips(kGreen), seen), run,
             "the scrips were not listed green:\n" + seen + "\n" + run.Boxes() + "\n" + run.KdpLog());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDemat, kDematHeader},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      // The colours of the first header row are compared cell by
                                      // cell, as they differ within the row; for the second row
                                      // only the texts are checked.
                                      return rows.size() == 2 &&
                                             rows[0].cells == std::vector<std::string>{"Scrip", "Scrip", "  Net Position"} &&
                                             rows[0].textColors == std::vector<uint32_t>{kBlue, kBlue, kMagenta} &&
                                             rows[1].cells == std::vector<std::string>{"Code", "Id", "Delivery", "Receive",
                                                                                       "Share Badla"};
                                    },
                                    seen),
             run, "the scrips' header:\n" + seen);
  std::string why;
  // Must come before any row is selected. With no selection the message appears in the popup
  // itself, unlike the clearing house's list, which opens a box when several trades are selected.
  ROAD_CHECK(RightButtonShows(driver, {kDemat, kDematList}, 0, {kDemat, kDematPopup}, "No Scrips Selected !!", why), run,
             "the right button on no selection: " + why);

  // The first scrip's break-up: its first ISIN's delivery moved from DEPRA to CDS.
  ROAD_CHECK(driver.DoubleClickRow({kDemat, kDematList}, 0), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kDetail, kDetailList}, e2e::RoadWait()), run, "no detail window: " + driver.Error());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDetail, kDetailHeader},
                                    [](const std::vector<testdriver::Row>& rows) {
                                      return rows.size() == 2 &&
                                             rows[0].cells == std::vector<std::string>{"ISIN", "Normal Delivery", "Receive",
                                                                                       "Share Badla Delivery"} &&
                                             rows[0].textColors == std::vector<uint32_t>{kBlue, kMagenta, kRed, kGrey};
                                    },
                                    seen),
             run, "the detail header's colours:\n" + seen);
  ROAD_CHECK(driver.SelectRow({kDetail, kDetailList}, 0), run, driver.Error());
  // Selecting the row fills the edits. Waiting for the 200 makes sure this has happened, so that
  // it cannot overwrite the new values set next: DEPRA goes from 200 to 100 and CDS is set to 300.
  ROAD_CHECK(driver.WaitText({kDetail, kDetailDepra}, "200", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.SetText({kDetail, kDetailDepra}, "100") && driver.SetText({kDetail, kDetailCds}, "300") &&
                 driver.Press({kDetail, kDetailChange}),
             run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDetail, kDetailReply}, "Breakup Change Successful", e2e::RoadWait()), run,
             "the change: " + driver.Text({kDetail, kDetailReply}).value_or("?"));
  // The change was made in the detail window, but it is the scrip list behind it that is checked:
  // black stands for changed and not yet submitted.
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDemat, kDematList}, scrips(kBlack), seen), run,
             "the changed scrip's row is not black:\n" + seen);
  ROAD_CHECK(driver.Press({kDetail, kDetailSubmit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDetail, kDetailReply}, "Demat Breakup Accepted", e2e::RoadWait()), run,
             "the detail submission: " + driver.Text({kDetail, kDetailReply}).value_or("?") + "\n" + run.KdpLog());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDemat, kDematList}, scrips(kRed), seen), run,
             "the accepted scrip's row is not red:\n" + seen);

  // Select All takes in the first scrip too, although the detail window has already submitted it.
  // Of the three, the second and third are held back, which gives the 1 in the reply.
  ROAD_CHECK(driver.Press({kDemat, kDematSelectAll}) && driver.Press({kDemat, kDematSubmit}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kDemat, kDematReply}, "1 Scrips submitted", e2e::RoadWait()), run,
             "the submission: " + driver.Text({kDemat, kDematReply}).value_or("?") + "\n" + run.Boxes());
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDemat, kDematList},
                                    [&](const std::vector<testdriver::Row>& rows) {
                                      // The loop below relies on starting with nothing selected,
                                      // because choosing a row a second time clears it.
                                      return rows.size() == 3 && !rows[0].selected && !rows[1].selected &&
                                             !rows[2].selected;
                                    },
                                    seen),
             run, "the rows after the submission:\n" + seen);
  ROAD_CHECK(orderroad::WaitForRows(driver, {kDemat, kDematList}, scrips(kRed), seen), run,
             "the colours after the submission:\n" + seen);
  // Each scrip the submission passed over keeps why, shown under the right button.
  const struct {
    int row;
    const char* why;
  } kept[] = {{1, "Mismatch in net Delivery Position"}, {2, "More than 9 ISIN codes: cannot be submitted in one request"}};
  for (const auto& k : kept) {
    ROAD_CHECK(driver.SelectRow({kDemat, kDematList}, k.row), run, driver.Error());
    ROAD_CHECK(orderroad::WaitForRows(driver, {kDemat, kDematList},
                                      [&](const std::vector<testdriver::Row>& rows) {
                                        // Exactly one row may be selected, and it must be this
                                        // one; a selection left over from the round before would
                                        // fail here and not later as a wrong message.
                                        int selected = 0;
                                        for (const testdriver::Row& r : rows) selected += r.selected;
                                        return rows.size() == 3 && rows[k.row].selected && selected == 1;
                                      },
                                      seen),
               run, "row " + std::to_string(k.row) + " alone not selected:\n" + seen);
    ROAD_CHECK(RightButtonShows(driver, {kDemat, kDematList}, k.row, {kDemat, kDematPopup}, k.why, why), run,
               "the message of row " + std::to_string(k.row) + ": " + why);
    // A second SelectRow on the same row takes the selection off again. Without it the next round
    // would have two rows selected.
    ROAD_CHECK(driver.SelectRow({kDemat, kDematList}, k.row), run, driver.Error());
    ROAD_CHECK(orderroad::WaitForRows(driver, {kDemat, kDematList},
                                      [&](const std::vector<testdriver::Row>& rows) {
                                        return rows.size() == 3 && !rows[k.row].selected;
                                      },
                                      seen),
               run, "row " + std::to_string(k.row) + " stays selected:\n" + seen);
  }
  run.Stop();
  return 0;
}

// The name passed must be the same as that of the child role above. A result of 0 means that the
// road ran through to its last line.
TEST(ClearingHouseRoad, TheCategoryTenUserEntersBatchesAndViewsSdEpTrades) {
  EXPECT_EQ(e2e::RunRoad("ClearingHouseEntryRoad", std::chrono::seconds(300)), 0);
}

// Runs apart from the entry road, with a child process, programs and older host of its own, so
// neither test depends on the other having run.
TEST(ClearingHouseRoad, TheBrokerSubmitsItsDematBreakup) {
  EXPECT_EQ(e2e::RunRoad("DematBreakupRoad", std::chrono::seconds(300)), 0);
}

}  // namespace
}  // namespace clearing_house_road
