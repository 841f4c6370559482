// The market watch's page refresh from the host, with every real program and
// no feed: the window driver shows the market watch (1405) and presses Page
// Down on its list; the exchange is asked one market picture 10046 per
// visible row, one at a time, and the rows then show the exchange's figures.
// "S&ave..." (system command 143), its file dialog answered by the box
// script, writes the saved touchline file, equal to the golden text with the
// exchange's date and time fixed, and says so. With the exchange throttling
// the pictures every row is asked again, then skipped, and the run ends by
// itself; with a picture held unanswered the run's bounded wait ends it as a
// failed request, the list disabled until then and enabled after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace watch_query_road {
namespace {

namespace fs = std::filesystem;

constexpr int kMarketWatchCommand = 1405;
constexpr int kSaveCommand = 143;
constexpr int kTouchlineList = 8036;
constexpr int kBusyRepeats = 2;
constexpr const char* kReplyWaitMs = "4000";

// The cells of the market watch list's rows, from a dump.
std::vector<std::vector<std::string>> ListRows(const std::vector<platform::InspectRecord>& screen,
                                               const std::string& window) {
  std::vector<std::vector<std::string>> rows;
  const platform::InspectRecord* list = e2e::Control(screen, window, kTouchlineList);
  if (!list) return rows;
  bool inside = false;
  for (const platform::InspectRecord& r : screen) {
    if (&r == list) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (r.depth <= list->depth) break;
    if (r.kind == "row") rows.push_back(platform::InspectList(r.Field("cells")));
  }
  return rows;
}

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 4) +
                                std::chrono::seconds(30));
}

KDP_CHILD_ROLE(WatchQueryRoad) {
  // The exchange's date and time, fixed for every program: the saved file's first line.
  setenv("KDP_TODAY", "2026-03-14", 1);
  setenv("KDP_NOW", "10:30:30", 1);
  setenv("KDP_WATCH_BUSY_REPEATS", std::to_string(kBusyRepeats).c_str(), 1);
  setenv("KDP_WAIT_MARKET_PICTURE_MS", kReplyWaitMs, 1);
  const std::string control = std::string("@wq-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.exchangeArguments = {"--control", control};
  options.boxScript = "save \"*\" -> \"TOUCH\"\n";
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");

  testdriver::Driver driver(run.KdpPid());
  ROAD_CHECK(driver.Command(testdriver::Target("", "NARVWndClass", 0), kMarketWatchCommand), run, driver.Error());
  const size_t rows = std::min<size_t>(run.StagedEquities(), 10);
  const std::string caption = "Advance Touchline -- MW # 1 (Count :" + std::to_string(rows) + ")";
  const testdriver::Target list(caption, kTouchlineList);
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* w = e2e::TopWindow(s, caption);
    return w && w->Field("visible") == "1";
  }),
             run, "no visible market watch captioned " + caption);
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == 0, run, "market pictures asked before Page Down");

  // Page Down from the first row: one picture per visible row, then the list
  // is free again. The exchange's count is of the equity rows (the others are
  // asked of the derivative and currency segments).
  // Home puts the focus on the first row without a click (a click also
  // hands the row's scrip to the order windows), then Page Down.
  auto pageDown = [&] { return driver.Key(list, platform::VK_HOME) && driver.Key(list, platform::VK_NEXT); };
  auto listEnabled = [&] { return driver.Enabled(list).value_or(false); };
  ROAD_CHECK(pageDown(), run, driver.Error());
  // kdp's log names each run's end.
  auto runEnded = [&](int n) { return run.WaitForLog("market watch: market picture run " + std::to_string(n) + " ended"); };
  ROAD_CHECK(runEnded(1), run, "the page run did not end: " + ask("pictures"));
  const int visible = e2e::EquityPicturesAsked(ask("pictures"));
  ROAD_CHECK(visible > 0 && listEnabled(), run, "no picture asked, or the list still disabled");
  ROAD_CHECK(visible <= static_cast<int>(rows), run, "more pictures than rows: " + std::to_string(visible));
  const std::vector<std::vector<std::string>> shown = ListRows(run.Screen(), caption);
  ROAD_CHECK(shown.size() == rows, run, "the dump shows " + std::to_string(shown.size()) + " rows");
  for (int r = 0; r < visible; ++r) {
    bool figure = false;
    for (const std::string& cell : shown[static_cast<size_t>(r)]) figure |= cell.find('.') != std::string::npos;
    ROAD_CHECK(figure, run, "row " + std::to_string(r) + " shows no rate after its picture");
  }

  // "S&ave...": the saved touchline file in the Profile folder, as the golden has it.
  ROAD_CHECK(driver.Command(testdriver::Target(caption), kSaveCommand), run, driver.Error());
  const fs::path saved = run.Staged().folder / "PROFILE" / "TOUCH.SAV";
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Touchline data saved in file : ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "no saved-file box");
  ROAD_CHECK(run.Boxes().find("PROFILE/TOUCH.SAV\"") != std::string::npos, run, "the box names another file");
  const std::string golden = e2e::ReadText(fs::path(KDP_SOURCE_DIR) / "testing/e2e/tests/watch_query_road.SAV");
  ROAD_CHECK(!golden.empty() && e2e::ReadText(saved) == golden, run,
             "the saved file differs from the golden:\n" + e2e::ReadText(saved));

  // Throttled: every row is asked 1 + kBusyRepeats times, then skipped; the run ends by itself.
  ROAD_CHECK(ask("picture EQ throttle -1").rfind("ok", 0) == 0, run, "the exchange took no throttle");
  ROAD_CHECK(pageDown(), run, driver.Error());
  const int throttledTotal = visible + visible * (1 + kBusyRepeats);
  ROAD_CHECK(runEnded(2), run, "the throttled run did not end: " + ask("pictures"));
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == throttledTotal && listEnabled(), run,
             "the throttled run did not ask each row 1 + repeats times: " + ask("pictures"));
  ROAD_CHECK(run.Boxes().find("Query For Market Picture Failed") == std::string::npos, run,
             "a throttled run ended as a failure");

  // Held: the list stays disabled until the bounded wait ends the run as a failure.
  ROAD_CHECK(ask("picture EQ hold 1").rfind("ok", 0) == 0, run, "the exchange took no hold");
  ROAD_CHECK(pageDown(), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* l = e2e::Control(s, caption, kTouchlineList);
    return l && l->Field("enabled") == "0";
  }),
             run, "the list was not disabled while its picture was out");
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Query For Market Picture Failed") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the held run did not end");
  ROAD_CHECK(runEnded(3), run, "the held run did not end");
  ROAD_CHECK(listEnabled(), run, "the list stayed disabled");
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == throttledTotal + 1, run, "more asked after the held picture");
  run.Stop();
  return 0;
}

TEST(WatchQueryRoad, PageDownRefreshesTheRowsSavesThemAndEndsEveryRun) { EXPECT_EQ(RunRoad("WatchQueryRoad"), 0); }

}  // namespace
}  // namespace watch_query_road
