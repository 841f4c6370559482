// The scrip details window with every real program. Before the feed starts
// no scrip is pictured by the broadcast: the window driver shows the market
// watch (1405), selects its first row and presses Enter; the exchange is asked
// one market picture and the large-font details window shows "Details -- ..."
// with the exchange's last traded price and five best-five rows. "&R" within
// the two seconds that follow sends nothing more. The feed then starts and
// pictures every scrip but that one (kdp-feed --unpictured), so it goes on
// being asked of the exchange. "&BuyBack" lists the older
// host's 25 sample orders, and an end record counting one order more than
// came gives the mismatch box. "<" three times folds every pane and leaves
// ">" alone at the right edge; ">" three times brings them back.
// "&Statistics" asks the test report server (kdp-report-server) for the
// scrip's hourly statistics with the exact request, lists its rows and
// "S&ave HourlyStatistics" writes them; a stalled server ends the next fetch
// after its bounded wait (KDP_WAIT_REPORT_FETCH_MS) as "Data not available "
// while kdp goes on answering, and the rows stay. The watch's second row,
// which the feed pictures, opens without a query, its "LTP" moving between
// dumps; the first row is asked again. The classic view (system
// command 9613) becomes the current window and shows the same scrip. After
// two seconds "&R" asks again, and a picture the exchange holds ends after
// the bounded wait (KDP_WAIT_MARKET_PICTURE_MS) as "Query For Market Picture
// Failed". At exit [MKT PIC] keeps the classic view, and the next log-on
// opens the classic window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_reports.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/reports/hourly_stats_pages.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace scrip_details_road {
namespace {

constexpr int kMarketWatchCommand = 1405;
constexpr int kTouchlineList = 8036;
constexpr int kBestFiveList = 341;
constexpr int kLastTradedPrice = 339;
constexpr int kRefreshButton = 347;
constexpr int kClassicView = 9613;
constexpr int kBuyBackButton = 2632;
constexpr int kBuyBackList = 2634;
constexpr int kFoldButton = 9647;
constexpr int kUnfoldButton = 9604;
constexpr int kStatisticsButton = 2612;
constexpr int kStatisticsList = 2615;
constexpr int kSaveStatistics = 2616;
constexpr const char* kReplyWaitMs = "3000";
constexpr const char* kFetchWaitMs = "3000";

// The visible details window's control `id` in a dump (the hidden ones may
// carry the same caption); nullptr without one. Id 0: the window itself.
const platform::InspectRecord* ShownDetails(const std::vector<platform::InspectRecord>& screen, int id = 0) {
  bool inside = false;
  for (const platform::InspectRecord& r : screen) {
    if (r.depth == 0) {
      inside = r.kind == "window" && r.Field("visible") == "1" && r.Field("text").rfind("Details -- ", 0) == 0;
      if (inside && id == 0) return &r;
    } else if (inside && r.kind == "window" && r.Field("id") == std::to_string(id)) {
      return &r;
    }
  }
  return nullptr;
}

bool ShownControl(const std::vector<platform::InspectRecord>& screen, int id) {
  const platform::InspectRecord* r = ShownDetails(screen, id);
  return r && r->Field("visible") == "1";
}

// The visible top-level window whose caption begins with `prefix`, and its list `id`'s item count ("" none).
std::string ListItems(const std::vector<platform::InspectRecord>& screen, const std::string& prefix, int id) {
  for (const platform::InspectRecord& r : screen) {
    if (r.depth != 0 || r.Field("visible") != "1" || r.Field("text").rfind(prefix, 0) != 0) continue;
    if (const platform::InspectRecord* list = e2e::Control(screen, r.Field("text"), id)) return list->Field("items");
  }
  return "";
}

// The ".hrs" lines the sample page of `code` gives: the date and time, the scrip, then one line a row.
bool SavedStatisticsHoldThePage(const std::string& text, int32_t code, int rows, std::string* why) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() != static_cast<size_t>(2 + rows)) {
    *why = "the saved file has " + std::to_string(lines.size()) + " lines:\n" + text;
    return false;
  }
  if (lines[1].find("|" + std::to_string(code) + "|") == std::string::npos) {
    *why = "the saved file names another scrip:\n" + text;
    return false;
  }
  for (int i = 0; i < rows; ++i) {
    const testreports::HourlyRowValues r = testreports::SampleHourlyRow(code, i);
    char head[96];
    std::snprintf(head, sizeof head, "%02d:%02d - %02d:%02d|%ld|%ld|%ld|%ld|%ld|", r.fromHour, r.fromMinute, r.toHour,
                  r.toMinute, static_cast<long>(r.open), static_cast<long>(r.high), static_cast<long>(r.low),
                  static_cast<long>(r.close), static_cast<long>(r.quantity));
    if (lines[static_cast<size_t>(2 + i)].rfind(head, 0) != 0) {
      *why = "row " + std::to_string(i) + " is not \"" + head + "...\":\n" + text;
      return false;
    }
  }
  return true;
}

KDP_CHILD_ROLE(ScripDetailsRoad) {
  setenv("KDP_WAIT_MARKET_PICTURE_MS", kReplyWaitMs, 1);
  setenv("KDP_WAIT_REPORT_FETCH_MS", kFetchWaitMs, 1);
  const std::string control = std::string("@sd-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadReportServer reports;
  const std::filesystem::path saved = std::filesystem::path(std::getenv("E2E_FOLDER")) / "statistics.hrs";
  e2e::RoadOptions options;
  options.exchangeArguments = {"--control", control};
  options.olderHost = true;
  options.boxScript = "save \"*\" -> \"" + saved.string() + "\"\n";
  ROAD_CHECK(std::filesystem::create_directories(std::getenv("E2E_FOLDER")) || true, run, "no road folder");
  ROAD_CHECK(reports.Start(std::getenv("E2E_FOLDER")), run, reports.Error());
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");

  testdriver::Driver driver(run.KdpPid());
  ROAD_CHECK(driver.Command(testdriver::Target("", "NARVWndClass", 0), kMarketWatchCommand), run, driver.Error());
  const size_t rows = std::min<size_t>(run.StagedEquities(), 10);
  const std::string caption = "Advance Touchline -- MW # 1 (Count :" + std::to_string(rows) + ")";
  const testdriver::Target list(caption, kTouchlineList);
  ROAD_CHECK(driver.WaitWindow(testdriver::Target(caption), e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == 0, run, "market pictures asked before Enter");

  // Enter on the first row: one picture asked, the details window shown with its figures.
  ROAD_CHECK(driver.SelectRow(list, 0) && driver.Key(list, platform::VK_RETURN), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::EquityPicturesAsked(ask("pictures")) == 1; }, e2e::RoadWait()), run,
             "Enter asked no picture: " + ask("pictures"));
  const testdriver::Target details("Details -- *");
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* ltp = ShownDetails(s, kLastTradedPrice);
    const platform::InspectRecord* best = ShownDetails(s, kBestFiveList);
    return ltp && ltp->Field("text").find('.') != std::string::npos && best && best->Field("items") == "5";
  }),
             run, "no details window with the exchange's last traded price and five best-five rows");

  // "&R" at once: within the two seconds nothing is sent, the window stays.
  ROAD_CHECK(driver.Press(testdriver::Target("Details -- *", kRefreshButton)), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(details, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == 1, run, "\"&R\" within 2 s asked again: " + ask("pictures"));

  // The feed from now on pictures every scrip but the one shown.
  auto shownCode = [&] {
    const std::string title = driver.Text(details).value_or("");
    const size_t at = title.find('[');
    return at == std::string::npos ? -1 : std::atoi(title.c_str() + at + 1);
  };
  const int32_t unpictured = shownCode();
  ROAD_CHECK(unpictured > 0, run, "no scrip code in " + driver.Text(details).value_or(""));
  ROAD_CHECK(run.StartFeed({"--unpictured", std::to_string(unpictured)}), run, run.Error());

  // "&BuyBack": the older host's 25 sample orders listed in "Buy Back for <id>[<code>]".
  ROAD_CHECK(driver.Press(testdriver::Target("Details -- *", kBuyBackButton)), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    for (const platform::InspectRecord& r : s) {
      if (r.depth != 0 || r.Field("visible") != "1" || r.Field("text").rfind("Buy Back for ", 0) != 0) continue;
      const platform::InspectRecord* list = e2e::Control(s, r.Field("text"), kBuyBackList);
      return list && list->Field("items") == "25";
    }
    return false;
  }),
             run, "no buy-back window listing 25 orders");

  // An end record that counts one order more than came: the mismatch box.
  const testdriver::Target buyBack("Details -- *", kBuyBackButton);
  ROAD_CHECK(ask("zub buyback total-off -1").rfind("ok", 0) == 0, run, "the older host took no total-off");
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled(buyBack).value_or(false); }, e2e::RoadWait()), run,
             "\"&BuyBack\" stayed disabled");
  ROAD_CHECK(driver.Press(buyBack), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   return run.Boxes().find("Query For Buy Back Orders Failed (No of Records don't match)") !=
                          std::string::npos;
                 },
                 e2e::RoadWait()),
             run, "a short buy-back list gave no mismatch box");

  // "<" three times folds every pane; ">" alone is left, at the right edge.
  for (int press = 0; press < 3; ++press)
    ROAD_CHECK(driver.Press(testdriver::Target("Details -- *", kFoldButton)), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    return ShownControl(s, kBestFiveList) && ShownControl(s, kUnfoldButton) && !ShownControl(s, kFoldButton) &&
           !ShownControl(s, kLastTradedPrice) && !ShownControl(s, 1541) && !ShownControl(s, 9606) &&
           !ShownControl(s, kRefreshButton);
  }),
             run, "\"<\" three times did not fold the panes");
  for (int press = 0; press < 3; ++press)
    ROAD_CHECK(driver.Press(testdriver::Target("Details -- *", kUnfoldButton)), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    return ShownControl(s, kFoldButton) && !ShownControl(s, kUnfoldButton) && ShownControl(s, kLastTradedPrice) &&
           ShownControl(s, 1541) && ShownControl(s, 9606) && ShownControl(s, kRefreshButton);
  }),
             run, "\">\" three times did not bring every pane back");

  // "&Statistics": the exact request, the rows listed and saved.
  const testdriver::Target statistics("Details -- *", kStatisticsButton);
  const int32_t code = shownCode();
  ROAD_CHECK(code == unpictured, run, "the details left scrip " + std::to_string(unpictured));
  ROAD_CHECK(driver.Press(statistics), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) { return ListItems(s, "Hourly Statistics -- ", kStatisticsList) == "6"; }),
             run, "no statistics window listing six rows; boxes: " + run.Boxes());
  const std::string request = "GET /kdpreports/HourlyStat.aspx?scripcode=" + std::to_string(code) +
                              " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  ROAD_CHECK(reports.Journal() == request, run, "the report server took another request: " + reports.Journal());
  const testdriver::Target statsWindow("Hourly Statistics -- *");
  ROAD_CHECK(driver.Command(statsWindow, kSaveStatistics), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Hourly Statistics saved in file : ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the statistics were not saved: " + run.Boxes());
  std::string why;
  ROAD_CHECK(SavedStatisticsHoldThePage(e2e::ReadText(saved), code, 6, &why), run, why);

  // A stalled server: the fetch ends after its wait, kdp answering meanwhile, and the rows stay.
  ROAD_CHECK(reports.SetMode("stall"), run, "the report server took no stall");
  ROAD_CHECK(driver.Press(statistics), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return reports.Journal().size() == 2 * request.size(); }, e2e::RoadWait()), run,
             "the second fetch was not asked: " + reports.Journal());
  ROAD_CHECK(!run.Screen().empty(), run, "kdp did not answer a dump during the fetch");
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Data not available ") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the stalled fetch did not end as \"Data not available \": " + run.Boxes());
  ROAD_CHECK(ListItems(run.Screen(), "Hourly Statistics -- ", kStatisticsList) == "6", run,
             "the rows did not stay after the stalled fetch");
  ROAD_CHECK(reports.SetMode("normal"), run, "the report server did not go back to normal");

  // The second row, which the feed pictures, opens without a query once the
  // feed has been round it a few times (its pictures go out with its
  // touchlines), and its "LTP" moves between dumps.
  const int asked = e2e::EquityPicturesAsked(ask("pictures"));
  std::vector<std::string> secondRow;
  int turns = 0;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::vector<std::vector<std::string>> rows = e2e::ListRowCells(run.Screen(), caption, kTouchlineList);
                   if (rows.size() < 2 || rows[1] == secondRow) return false;
                   secondRow = rows[1];
                   return ++turns > 3;
                 },
                 e2e::RoadWait()),
             run, "the feed did not move the watch's second row");
  const std::string unpicturedTitle = driver.Text(details).value_or("");
  ROAD_CHECK(driver.SelectRow(list, 1) && driver.Key(list, platform::VK_RETURN), run, driver.Error());
  std::string firstLtp;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* w = ShownDetails(s);
    const platform::InspectRecord* ltp = ShownDetails(s, kLastTradedPrice);
    if (!w || !ltp || w->Field("text") == unpicturedTitle) return false;
    firstLtp = ltp->Field("text");
    return firstLtp.find('.') != std::string::npos;
  }),
             run, "Enter on the second row did not show its details");
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* ltp = ShownDetails(s, kLastTradedPrice);
    return ltp && ltp->Field("text") != firstLtp;
  }),
             run, "the pictured scrip's \"LTP\" did not move from " + firstLtp);
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == asked, run,
             "the pictured scrip was asked of the exchange: " + ask("pictures"));
  // Enter on the first row again: still unpictured, it is asked of the exchange.
  ROAD_CHECK(driver.SelectRow(list, 0) && driver.Key(list, platform::VK_RETURN), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::EquityPicturesAsked(ask("pictures")) == asked + 1; }, e2e::RoadWait()),
             run, "Enter on the unpictured row asked no picture: " + ask("pictures"));
  ROAD_CHECK(e2e::WaitUntil([&] { return shownCode() == unpictured; }, e2e::RoadWait()), run,
             "Enter on the first row did not show it again: " + driver.Text(details).value_or(""));

  // The classic view becomes current and shows the same scrip.
  const std::string title = driver.Text(details).value_or("");
  ROAD_CHECK(driver.Command(details, kClassicView), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
    const platform::InspectRecord* w = ShownDetails(s);
    return w && w->Field("text") == title && ShownDetails(s, 1541) && !ShownDetails(s, 320);
  }),
             run, "the classic view did not show " + title);

  // Once the two seconds are over "&R" asks again; a picture the exchange
  // holds ends after the bounded wait as a failed query, "&R" enabled again.
  const testdriver::Target refresh("Details -- *", kRefreshButton);
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Press(refresh) && e2e::EquityPicturesAsked(ask("pictures")) >= asked + 2; },
                            e2e::RoadWait()),
             run, "\"&R\" never asked again: " + ask("pictures"));
  ROAD_CHECK(e2e::EquityPicturesAsked(ask("pictures")) == asked + 2, run, "more than one picture asked: " + ask("pictures"));
  ROAD_CHECK(ask("picture EQ hold 1").rfind("ok", 0) == 0, run, "the exchange took no hold");
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Press(refresh) && e2e::EquityPicturesAsked(ask("pictures")) >= asked + 3; },
                            e2e::RoadWait()),
             run, "the held picture was not asked: " + ask("pictures"));
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find("Query For Market Picture Failed") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the held picture did not end as a failure");
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled(refresh).value_or(false); }, e2e::RoadWait()), run,
             "\"&R\" stayed disabled after the failure");

  // [MKT PIC] keeps the classic view at exit, and the next log-on opens the classic window.
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  const std::string ini = e2e::ReadText(run.Staged().folder / "PROFILE" / "KDP.INI");
  ROAD_CHECK(ini.find("[MKT PIC]") != std::string::npos && ini.find("VIEW=1") != std::string::npos &&
                 ini.find("FONT=") != std::string::npos,
             run, "[MKT PIC] was not written at exit:\n" + ini);
  testdriver::Driver again(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string logOn;
  ROAD_CHECK(e2e::LogOnThroughBox(run, again, logOn), run, "the second log-on: " + logOn);
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the second session did not become ready");
  ROAD_CHECK(again.Command(testdriver::Target("", "NARVWndClass", 0), kMarketWatchCommand), run, again.Error());
  ROAD_CHECK(again.WaitWindow(testdriver::Target(caption), e2e::RoadWait()), run, again.Error());
  ROAD_CHECK(again.SelectRow(list, 0) && again.Key(list, platform::VK_RETURN), run, again.Error());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) { return ShownDetails(s, 1541) && !ShownDetails(s, 320); }), run,
             "the next log-on did not open the classic window");
  run.Stop();
  reports.Stop();
  return 0;
}

TEST(ScripDetailsRoad, EnterOnAWatchRowShowsTheExchangesPicture) {
  EXPECT_EQ(e2e::RunRoad("ScripDetailsRoad",
                         std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 5) + std::chrono::seconds(60)),
            0);
}

}  // namespace
}  // namespace scrip_details_road
