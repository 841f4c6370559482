// The index road with every real program: once the session is ready the
// older host's index history (pages of 190, 190 and 20 points, an end of
// 400) opens the flagship trend "VRX MORVAL"; a second one whose end says
// 399 gives the mismatch box. The same history sent behind a log-on fills
// the trend before the session starts; with an end of 399 the log-on's
// mismatch box shows and the trend keeps no point. Once the feed runs the ticker shows the
// flagship's name and value with its arrow against the trend's reference,
// 1421 shows "INDEX    DETAILS" with a row for every index of the staged
// index master, named from the master, its current value from the feed's
// index detail broadcasts (1947, 1948) and moving between dumps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/inspect.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace indices_news_road {
namespace {

constexpr int kIndexCommand = 1421, kIndexList = 1536;
constexpr const char* kMismatch = "Mismatch in downloaded and received No. of Records";
constexpr const char* kLogonMismatch = "Index Download : Mismatch in downloaded";

// The points' count of the dump's "index trend" line ("points=N ..."); -1 when none.
int TrendPoints(const std::string& line) {
  if (line.rfind("points=", 0) != 0) return -1;
  return std::atoi(line.c_str() + 7);
}

// The items of a section of kdp's dump (the lines it draws, not held as item texts).
std::vector<std::string> SectionTexts(testdriver::Driver& driver, const std::string& section) {
  std::vector<std::string> texts;
  bool inSection = false;
  for (const platform::InspectRecord& r : platform::ParseInspectDump(driver.DumpText().value_or(""))) {
    if (r.kind == "section") inSection = r.Field("name") == section;
    else if (inSection && r.kind == "item") texts.push_back(r.Field("text"));
  }
  return texts;
}

// The cells of the INDEX window's rows (drawn: the list holds no strings).
std::vector<std::vector<std::string>> IndexRows(testdriver::Driver& driver) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& text : SectionTexts(driver, "index window rows")) {
    std::vector<std::string> cells;
    for (size_t at = 0;;) {
      const size_t bar = text.find('|', at);
      cells.push_back(text.substr(at, bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

std::string Shown(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (const std::string& cell : row) text += "[" + cell + "]";
    text += "\n";
  }
  return text;
}

KDP_CHILD_ROLE(IndicesNewsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@ix-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  e2e::RoadOptions options;
  options.olderHost = true;
  options.exchangeArguments = {"--control", control};
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  testdriver::Driver atStart(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target mainWindow{"", "NARVWndClass", 0};

  // The index history before any live point: 190 + 190 + 20 against an end
  // of 400 opens the trend; a second history whose end says 399 does not
  // match the 800 points then held: the box, and the history is dropped.
  ROAD_CHECK(ask("zub index-history 400 190 190 20").rfind("ok", 0) == 0, run, "no index history");
  ROAD_CHECK(atStart.WaitWindow(testdriver::Target{"VRX MORVAL"}, e2e::RoadWait()), run,
             "the trend did not open after a whole history: " + atStart.Error() + "\n" + run.Boxes());
  ROAD_CHECK(run.Boxes().find(kMismatch) == std::string::npos, run, "a mismatch on a whole history:\n" + run.Boxes());
  ROAD_CHECK(ask("zub index-history 399 190 190 20").rfind("ok", 0) == 0, run, "no second index history");
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find(kMismatch) != std::string::npos; }, e2e::RoadWait()), run,
             "no mismatch box:\n" + run.Boxes());

  // The history the older host sends behind the log-on: kdp logs on again
  // and the end (2043) finds the 400 points in the trend; then one whose end
  // says 399 gives the log-on's mismatch box and leaves no point.
  ROAD_CHECK(ask("zub index-history logon 400 190 190 20").rfind("ok", 0) == 0, run, "no log-on history");
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver second(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string why;
  ROAD_CHECK(e2e::LogOnThroughBox(run, second, why), run, why);
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "no session after a log-on with its history");
  std::string trend;
  ROAD_CHECK(e2e::WaitUntil([&] {
               const std::vector<std::string> lines = SectionTexts(second, "index trend");
               trend = lines.empty() ? std::string() : lines[0];
               return TrendPoints(trend) >= 400;
             },
                            e2e::RoadWait()),
             run, "the trend after a log-on history: \"" + trend + "\"");
  ROAD_CHECK(run.Boxes().find(kLogonMismatch) == std::string::npos, run, "a mismatch at log-on:\n" + run.Boxes());
  ROAD_CHECK(ask("zub index-history logon 399 190 190 20").rfind("ok", 0) == 0, run, "no second log-on history");
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver third(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(e2e::LogOnThroughBox(run, third, why), run, why);
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "no session after a log-on history that mismatched");
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find(kLogonMismatch) != std::string::npos; }, e2e::RoadWait()),
             run, "no log-on mismatch box:\n" + run.Boxes());
  const std::vector<std::string> trendLines = SectionTexts(third, "index trend");
  ROAD_CHECK(!trendLines.empty() && TrendPoints(trendLines[0]) == 0, run,
             "the trend after a mismatch at log-on: " + (trendLines.empty() ? std::string("none") : trendLines[0]));
  ROAD_CHECK(ask("zub index-history logon off").rfind("ok", 0) == 0, run, "the log-on history stays on");
  testdriver::Driver& driver = third;

  // The ticker: the flagship's name and, once the feed runs, its value with
  // the arrow against the trend's reference (the feed's close lies below).
  ROAD_CHECK(run.StartFeed(), run, run.Error());
  std::string ticker;
  ROAD_CHECK(e2e::WaitUntil([&] {
               const std::vector<std::string> lines = SectionTexts(driver, "index ticker");
               ticker = lines.empty() ? std::string() : lines[0];
               return ticker.rfind(" MORVAL SENSITIVE", 0) == 0 && ticker.find("|MORVALUP| ") != std::string::npos;
             },
                            e2e::RoadWait()),
             run, "the ticker shows \"" + ticker + "\"");

  const testdriver::Target indexWindow{"INDEX    DETAILS"};
  const testdriver::Target indexList{"INDEX    DETAILS", "", kIndexList};
  ROAD_CHECK(driver.Command(mainWindow, kIndexCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(indexWindow, e2e::RoadWait()), run, "no index window: " + driver.Error());

  // The staged master's four indices, each with the feed's values.
  const std::vector<std::string> names = {"MORVAL SENSITIVE", "MORVAL 100", "METAL && MINING", "BANKING"};
  std::vector<std::vector<std::string>> rows;
  auto valued = [&] {
    rows = IndexRows(driver);
    if (rows.size() != names.size()) return false;
    for (const auto& row : rows)
      if (row.size() != 7 || e2e::Trimmed(row[5]).empty()) return false;
    return true;
  };
  ROAD_CHECK(e2e::WaitUntil(valued, e2e::RoadWait()), run, "the index rows never all had values:\n" + Shown(rows));
  for (size_t i = 0; i < names.size(); ++i)
    ROAD_CHECK(e2e::Trimmed(rows[i][0]) == names[i], run, "row " + std::to_string(i) + " is " + rows[i][0]);
  // The feed's close lies below its current value: a rise, with its sign.
  ROAD_CHECK(e2e::Trimmed(rows[0][6]).rfind('+', 0) == 0, run, "MORVAL's change is " + rows[0][6]);
  const std::string first = rows[0][5];
  ROAD_CHECK(e2e::WaitUntil([&] { return (rows = IndexRows(driver)).size() == names.size() && rows[0][5] != first; },
                            e2e::RoadWait()),
             run, "MORVAL's current value stayed at " + first);
  // The start-of-day downloads' end (3026) listed rows 1 to 3 in the strip,
  // each with a value, the up arrow (the feed's close lies below) and a change.
  std::vector<std::string> lines;
  ROAD_CHECK(e2e::WaitUntil([&] {
               lines = SectionTexts(driver, "all indices strip");
               return lines.size() == 3 && lines[0].rfind(" MORVAL 100", 0) == 0 &&
                      lines[2].find("|MORVALUP| ") != std::string::npos;
             },
                            e2e::RoadWait()),
             run, "the all-indices strip lists " + std::to_string(lines.size()) + " lines" +
                      (lines.empty() ? std::string() : ", the first: " + lines[0]));
  run.Stop();
  return 0;
}

TEST(IndicesNewsRoad, TheHistoryTickerAndIndexWindowFollowTheHostAndTheFeed) {
  EXPECT_EQ(e2e::RunRoad("IndicesNewsRoad", std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) +
                                                std::chrono::seconds(30)),
            0);
}

}  // namespace
}  // namespace indices_news_road
