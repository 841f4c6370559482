// The market watch road with every real program: once the session is ready
// the window driver sends the main window's market watch command (1405); the
// TOUCHLINE window shows the staged profile MW # 1 and, while the test
// exchange's feed moves the market, its "LTP" and "BQty" cells change between
// two dumps (only the broadcast marks, timer 9401 and the list's cell texts
// make them move). Once the feed has ended, "Top Gainers" chosen in the movers
// combo ranks the scrips of group "A" by "% Change", and when kdp closes
// "PROFILE/Column.rsp" holds the list's column order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace market_watch_road {
namespace {

constexpr int kMarketWatchCommand = 1405;
constexpr int kTouchlineList = 8036;
constexpr int kMoversCombo = 8043;
constexpr int kTopGainers = 1;
constexpr uint64_t kFeedDatagrams = 6'000;
constexpr std::chrono::seconds kFeedSending{30};  // the count at the feed's 200 a second
constexpr const char* kGainersCaption = "Advance Touchline - Top Gainers : A Group - Count ";

// The texts of column `caption` of the market watch list, one per row; empty when not shown.
std::vector<std::string> ColumnCells(const std::vector<platform::InspectRecord>& screen, const std::string& window,
                                     const std::string& caption) {
  const platform::InspectRecord* list = e2e::Control(screen, window, kTouchlineList);
  std::vector<std::string> cells;
  if (!list) return cells;
  bool inside = false;
  int position = -1;
  for (const platform::InspectRecord& r : screen) {
    if (&r == list) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (r.depth <= list->depth) break;
    if (r.kind == "column" && r.Field("text") == caption) position = std::atoi(r.Field("order").c_str());
    if (r.kind == "row" && position >= 0) {
      const std::vector<std::string> row = platform::InspectList(r.Field("cells"));
      cells.push_back(position < static_cast<int>(row.size()) ? row[static_cast<size_t>(position)] : "");
    }
  }
  return cells;
}

// The top-level window whose caption starts with `prefix` (nullptr when none).
const platform::InspectRecord* WindowStartingWith(const std::vector<platform::InspectRecord>& screen,
                                                  const std::string& prefix) {
  for (const platform::InspectRecord& r : screen)
    if (r.kind == "window" && r.depth == 0 && r.Field("text").rfind(prefix, 0) == 0) return &r;
  return nullptr;
}

// The list's column order as "Column.rsp" writes it: the column shown at each
// position, each followed by '|'.
std::string ColumnOrderLine(const std::vector<platform::InspectRecord>& screen, const std::string& window) {
  const platform::InspectRecord* list = e2e::Control(screen, window, kTouchlineList);
  if (!list) return "";
  std::map<int, int> byPosition;
  bool inside = false;
  for (const platform::InspectRecord& r : screen) {
    if (&r == list) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (r.depth <= list->depth) break;
    if (r.kind == "column")
      byPosition[std::atoi(r.Field("order").c_str())] = std::atoi(r.Field("index").c_str());
  }
  std::string line;
  for (const auto& [position, column] : byPosition) line += std::to_string(column) + "|";
  return line;
}

// "+1.23 %" as 123 hundredths; nullopt for any other text.
std::optional<long> PercentHundredths(const std::string& cell) {
  long whole = 0, hundredths = 0;
  char sign = 0;
  if (std::sscanf(cell.c_str(), " %c%ld.%2ld %%", &sign, &whole, &hundredths) != 3 || (sign != '+' && sign != '-'))
    return std::nullopt;
  const long value = whole * 100 + hundredths;
  return sign == '-' ? -value : value;
}

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 4) +
                                std::chrono::seconds(30));
}

KDP_CHILD_ROLE(MarketWatchRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  ROAD_CHECK(run.Start({}), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  ROAD_CHECK(run.StartFeed({"--count", std::to_string(kFeedDatagrams)}), run, run.Error());

  testdriver::Driver driver(run.KdpPid());
  ROAD_CHECK(driver.Command(testdriver::Target("", "NARVWndClass", 0), kMarketWatchCommand), run, driver.Error());
  const size_t rows = std::min<size_t>(run.StagedEquities(), 10);
  const std::string caption = "Advance Touchline -- MW # 1 (Count :" + std::to_string(rows) + ")";
  std::vector<platform::InspectRecord> screen;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    screen = s;
    const platform::InspectRecord* w = e2e::TopWindow(s, caption);
    return w && w->Field("visible") == "1";
  }),
             run, "no visible market watch captioned " + caption);

  // Two dumps apart, a few repaint periods later, the figures moved.
  const std::vector<std::string> ltp = ColumnCells(screen, caption, "LTP");
  const std::vector<std::string> bqty = ColumnCells(screen, caption, "BQty");
  ROAD_CHECK(ltp.size() == rows && bqty.size() == rows, run, "the list has no LTP and BQty cells for every row");
  std::vector<std::string> ltpLater, bqtyLater;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    ltpLater = ColumnCells(s, caption, "LTP");
    bqtyLater = ColumnCells(s, caption, "BQty");
    return ltpLater.size() == rows && ltpLater != ltp && bqtyLater != bqty;
  }),
             run, "the LTP and BQty cells did not change");
  bool someFigure = false;
  for (const std::string& cell : ltpLater) someFigure |= cell.find('.') != std::string::npos;
  ROAD_CHECK(someFigure, run, "no LTP cell shows a rate");

  // A still market, then the top gainers of group "A", highest change first.
  ROAD_CHECK(run.WaitForFeedEnd(kFeedSending), run, "the feed did not end by itself: " + run.FeedOutput());
  // (The window's 8067 is also its system menu's "&Color Profile", so the
  // driver's command 8067 would land there; the combo is the trader's way.)
  ROAD_CHECK(driver.Choose(testdriver::Target(caption, kMoversCombo), kTopGainers), run, driver.Error());
  std::string gainers, seen;
  std::vector<std::string> changes;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* w = WindowStartingWith(s, kGainersCaption);
    if (const platform::InspectRecord* any = WindowStartingWith(s, "Advance Touchline")) seen = any->Field("text");
    if (!w) return false;
    gainers = w->Field("text");
    changes = ColumnCells(s, gainers, "% Change");
    screen = s;
    return w->Field("visible") == "1" && !changes.empty();
  }),
             run, "no top gainers of group A captioned \"" + std::string(kGainersCaption) + "n\", the window reads \"" + seen + "\"");
  ROAD_CHECK(gainers == kGainersCaption + std::to_string(changes.size()), run,
             "the caption " + gainers + " does not count the " + std::to_string(changes.size()) + " rows");
  std::optional<long> previous;
  for (const std::string& cell : changes) {
    const std::optional<long> change = PercentHundredths(cell);
    ROAD_CHECK(change && *change > 0, run, "a top gainer shows \"" + cell + "\"");
    ROAD_CHECK(!previous || *change <= *previous, run, "the gainers are not highest first at \"" + cell + "\"");
    previous = change;
  }

  // Closing kdp keeps the list's column order.
  const std::string order = ColumnOrderLine(screen, gainers);
  ROAD_CHECK(!order.empty(), run, "the dump shows no columns of the list");
  run.Stop();
  std::ifstream file(run.Staged().userFile.parent_path() / "Column.rsp", std::ios::binary);
  std::stringstream saved;
  saved << file.rdbuf();
  ROAD_CHECK(file && saved.str() == order, run, "Column.rsp holds \"" + saved.str() + "\", not \"" + order + "\"");
  return 0;
}

TEST(MarketWatchRoad, TheMarketWatchShowsTheProfileAndItsCellsMove) { EXPECT_EQ(RunRoad("MarketWatchRoad"), 0); }

}  // namespace
}  // namespace market_watch_road
