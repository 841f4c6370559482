// The index trend: live points by thirds of a minute, fill points, half-hour
// thinning, the capacity, the downloaded list's gaps, the scale, the saved
// file, the drawing and a picture of the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt/display.h"
#include "platform/window/canvas.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "workstation/market/trend/index_trend.h"
#include "workstation/market/trend/index_trend_window.h"

namespace {

namespace fs = std::filesystem;

// The default kind is one that the half-hour thinning leaves alone and that is drawn and saved, so
// a test names a kind only when it matters.
IndexTrendPoint Point(uint8_t hour, uint8_t minute, int32_t value, uint16_t kind = kTrendKept, bool filled = false) {
  IndexTrendPoint p;
  p.Hour = hour;
  p.Minute = minute;
  p.Value = value;
  p.Kind = kind;
  p.Filled = filled ? 1 : 0;
  return p;
}

// With the default flag and session a minute is expected to get up to three points; the
// one-a-minute test passes others.
IndexTrendTick Tick(uint8_t hour, uint8_t minute, uint8_t second, int32_t value = 2000000, char flag = 'O',
                    int32_t session = 3) {
  IndexTrendTick t;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.value = value;
  t.flag = flag;
  t.session = session;
  return t;
}

class IndexTrendTest : public ::testing::Test {
 protected:
  // Each test starts with one point at 7:59 in slot 0, so the expected counts include it and the
  // points a test adds begin at index 1. Some tests call this again to start over between cases.
  // The reference of 2000000 stands for 20000.00.
  void SetUp() override {
    ResetIndexTrendState();
    trend_ = &IndexTrend();
    trend_->reference = 2000000;
    Add(Point(7, 59, 2000000));
  }
  void TearDown() override { ResetIndexTrendState(); }
  // Writes straight into the list, past the live rules and without a capacity check. It leaves
  // lastMinute alone, so tests of live points set that themselves to match the last point added.
  void Add(const IndexTrendPoint& p) { trend_->list.points[static_cast<size_t>(trend_->list.count++)] = p; }
  const IndexTrendPoint& At(int i) const { return trend_->list.points[static_cast<size_t>(i)]; }
  std::string Saved() {
    std::FILE* file = std::tmpfile();
    EXPECT_TRUE(WriteIndexTrendFile(*trend_, file));
    std::rewind(file);
    std::string text;
    // c is an int because a char could not tell EOF from a valid byte.
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
  }
  IndexTrendState* trend_ = nullptr;
};

TEST_F(IndexTrendTest, ABroadcastLateInAMinuteAddsItsThreeThirds) {
  Add(Point(9, 59, 2001000, kTrendDetail));
  trend_->normal.lastMinute = 9 * 60 + 59;
  // Second 45 lies in the last third, so the two earlier thirds of 10:00 are made up for in the
  // same call and the count goes from 2 to 5. The middle one is kept and the outer two are detail
  // points that thin out later.
  AddIndexTrendPoint(*trend_, Tick(10, 0, 45, 2002000));
  ASSERT_EQ(trend_->list.count, 5);
  const uint16_t kinds[] = {kTrendDetail, kTrendKept, kTrendDetail};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(At(2 + i).Kind, kinds[i]) << i;
    EXPECT_EQ(At(2 + i).Hour, 10);
    EXPECT_EQ(At(2 + i).Minute, 0);
    EXPECT_EQ(At(2 + i).Filled, 0u);
  }
  EXPECT_EQ(trend_->normal.lastMinute, 600);
  // Back at 20, the phase is ready for the first third of the next minute.
  EXPECT_EQ(trend_->minutePhase, 20);
  // The minute is complete: a later broadcast of it adds nothing.
  AddIndexTrendPoint(*trend_, Tick(10, 0, 50));
  EXPECT_EQ(trend_->list.count, 5);
}

TEST_F(IndexTrendTest, MinutesWithoutABroadcastAreFilled) {
  struct Case {
    uint8_t lastHour, lastMinute, hour, minute, second;
    std::vector<std::pair<int, int>> fills;  // hour, minute of each fill point
  };
  const Case cases[] = {
      {10, 0, 10, 5, 10, {{10, 1}, {10, 2}, {10, 3}, {10, 4}}},
      {10, 59, 11, 3, 5, {{11, 0}, {11, 1}, {11, 2}}},  // minute 59 goes on at minute 0
      {10, 0, 10, 2, 5, {{10, 1}}},
  };
  for (const Case& c : cases) {
    // Every case needs a fresh list and minute state, or the points of the case before would be
    // counted.
    SetUp();
    Add(Point(c.lastHour, c.lastMinute, 2001500, kTrendDetail));
    trend_->normal.lastMinute = c.lastHour * 60 + c.lastMinute;
    AddIndexTrendPoint(*trend_, Tick(c.hour, c.minute, c.second, 2003000));
    // Two points were there, then come the fills and one live point, since every tick here falls
    // in the first third. For 10:00 to 10:05 that is 2 + 4 + 1 = 7.
    ASSERT_EQ(trend_->list.count, static_cast<int32_t>(2 + c.fills.size() + 1));
    for (size_t i = 0; i < c.fills.size(); ++i) {
      const IndexTrendPoint& p = At(static_cast<int>(2 + i));
      EXPECT_EQ(p.Hour, c.fills[i].first);
      EXPECT_EQ(p.Minute, c.fills[i].second);
      EXPECT_EQ(p.Filled, 1u);
      EXPECT_EQ(p.Kind, kTrendKept);
      // A fill repeats the last value before the gap, not the 2003000 of the tick that ends it.
      EXPECT_EQ(p.Value, 2001500);
    }
    const IndexTrendPoint& first = At(trend_->list.count - 1);
    EXPECT_EQ(first.Minute, c.minute);
    EXPECT_EQ(first.Filled, 0u);
    // After a gap the first third is expected as kept, whereas
    // ABroadcastLateInAMinuteAddsItsThreeThirds, without a gap, expects a detail point there.
    EXPECT_EQ(first.Kind, kTrendKept);  // the first third of the new minute
    EXPECT_EQ(first.Value, 2003000);
  }
}

TEST_F(IndexTrendTest, DetailPointsAgeAtEachHalfHourAndHiddenOnesAreNotSaved) {
  Add(Point(10, 28, 2001000, kTrendAgedDetail));
  Add(Point(10, 29, 2001100, kTrendDetail));
  Add(Point(10, 29, 2001200, kTrendKept));
  trend_->normal.lastMinute = 10 * 60 + 29;
  // The first tick of 10:30 moves each detail kind on by one step: aged detail becomes hidden,
  // detail becomes aged. A detail point thus outlives one half hour and disappears at the next.
  AddIndexTrendPoint(*trend_, Tick(10, 30, 5, 2001300));
  EXPECT_EQ(At(1).Kind, kTrendHidden);
  EXPECT_EQ(At(2).Kind, kTrendAgedDetail);
  EXPECT_EQ(At(3).Kind, kTrendKept);
  // The latch holds for the rest of the minute.
  AddIndexTrendPoint(*trend_, Tick(10, 30, 25, 2001400));
  // A second ageing within the same minute would have hidden this point.
  EXPECT_EQ(At(2).Kind, kTrendAgedDetail);
  // Six points are in the list by now; the hidden one of 10:28 is missing from the text.
  EXPECT_EQ(Saved(),
            "|  07: 59  |   20000.00|\n"
            "|  10: 29  |   20011.00|\n"
            "|  10: 29  |   20012.00|\n"
            "|  10: 30  |   20013.00|\n"
            "|  10: 30  |   20014.00|\n");
}

TEST_F(IndexTrendTest, TheListNeverPassesItsCapacity) {
  // Adds 4989 points to the one from SetUp, which leaves ten free slots. The jump from 9:00 to
  // 23:59 skips 898 minutes, far more than fit, so filling has to stop at the limit.
  for (int i = 1; i < kIndexTrendCapacity - 10; ++i) Add(Point(9, 0, 2000000));
  trend_->normal.lastMinute = 9 * 60;
  AddIndexTrendPoint(*trend_, Tick(23, 59, 50));  // a clock jump of fifteen hours
  EXPECT_EQ(trend_->list.count, kIndexTrendCapacity);
  AddIndexTrendPoint(*trend_, Tick(23, 59, 55));
  EXPECT_EQ(trend_->list.count, kIndexTrendCapacity);
  // A clock going backwards adds nothing either.
  SetUp();
  Add(Point(10, 0, 2000000));
  trend_->normal.lastMinute = 600;
  AddIndexTrendPoint(*trend_, Tick(9, 0, 10));
  EXPECT_EQ(trend_->list.count, 2);
}

TEST_F(IndexTrendTest, OutsideTheEarlySessionsOnePointAMinute) {
  Add(Point(15, 40, 2000000));
  trend_->normal.lastMinute = 15 * 60 + 40;
  // With flag 'C' and session 4 a single ordinary point completes the minute at once, even at
  // second 5: the phase is 0 and lastMinute moves on to 15:41.
  AddIndexTrendPoint(*trend_, Tick(15, 41, 5, 2000500, 'C', 4));
  ASSERT_EQ(trend_->list.count, 3);
  EXPECT_EQ(At(2).Kind, kTrendOrdinary);
  EXPECT_EQ(trend_->minutePhase, 0);
  EXPECT_EQ(trend_->normal.lastMinute, 15 * 60 + 41);
  // The PCAS entry marks its points "P" in session 1, with its own minute.
  SetUp();
  Add(Point(9, 0, 2000000));
  trend_->normal.lastMinute = 9 * 60;
  AddIndexTrendPointEx(*trend_, Tick(9, 1, 10, 2000600, ' ', 1));
  ASSERT_EQ(trend_->list.count, 3);
  EXPECT_EQ(At(2).Mark[0], 'P');
  // Second 10 does not complete 9:01, so the minute stays at 9:00. pcas began at 0 after the
  // reset, and the entry must not touch the normal minute.
  EXPECT_EQ(trend_->pcas.lastMinute, 9 * 60);
  EXPECT_EQ(trend_->normal.lastMinute, 9 * 60);
}

TEST_F(IndexTrendTest, DownloadedGapsAreFilled) {
  for (const auto& [m, v] : std::vector<std::pair<int, int>>{{15, 2000100}, {18, 2000200}, {19, 2000300}})
    ASSERT_TRUE(AppendDownloadedTrendPoint(*trend_, v, 9, static_cast<uint8_t>(m)));
  FillIndexTrendGaps(*trend_);
  ASSERT_EQ(trend_->list.count, 6);
  const int minutes[] = {59, 15, 16, 17, 18, 19};
  // The flag is expected on 9:15, the downloaded point before the gap, as well as on the added
  // 9:16 and 9:17. The long stretch from 7:59 to 9:15 gets no fill points.
  const uint32_t filled[] = {0, 1, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(At(i).Minute, minutes[i]) << i;
    EXPECT_EQ(At(i).Filled, filled[i]) << i;
    if (i > 0) {
      EXPECT_EQ(At(i).Kind, kTrendKept);
    }
  }
  EXPECT_EQ(At(3).Value, 2000100);
}

TEST_F(IndexTrendTest, ScaleAndSavingToAFileThatFails) {
  // 49.99 points above the reference still fit into 50. The 123.45 points below it then round up
  // to 150, so the distance counts on both sides.
  Add(Point(9, 15, 2000000 + 4999));
  EXPECT_EQ(ComputeIndexTrendScale(*trend_), 50);
  Add(Point(9, 16, 2000000 - 12345));
  EXPECT_EQ(ComputeIndexTrendScale(*trend_), 150);
  // On Linux each write to this device fails as if the disk were full. So little text stays in the
  // stdio buffer, so the error can be reported only if the function flushes before it returns.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(WriteIndexTrendFile(*trend_, full));
  std::fclose(full);
}

class IndexTrendWindowTest : public IndexTrendTest {
 protected:
  void SetUp() override {
    IndexTrendTest::SetUp();
    folder_ = fs::temp_directory_path() / ("kdp-trend-" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  void TearDown() override {
    // The window goes first, while the trend state behind it is still set up. Messages left in the
    // queue are then removed without being dispatched, so that none reaches the next test.
    if (IndexTrendWindowHandle()) platform::DestroyWindow(IndexTrendWindowHandle());
    platform::Message m;
    while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
    }
    unsetenv("KDP_MSGBOX_SCRIPT");
    unsetenv("KDP_MSGBOX_LOG");
    platform::ResetMessageBoxScript();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    IndexTrendTest::TearDown();
  }
  void Script(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the variable points to it.
    std::ofstream(folder_ / "script.txt") << text;
    setenv("KDP_MSGBOX_SCRIPT", (folder_ / "script.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  // Gives an empty string when no log file exists yet.
  std::string Boxes() {
    std::ifstream in(folder_ / "boxes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Two hours of points from 9:00 to 10:59 that swing around a slowly rising level, so that bars
  // fall on both sides of the reference. Minutes 5, 28, 51, 74 and 97 are fill points.
  void Day() {
    for (int m = 0; m < 120; ++m) {
      const int32_t value = 2000000 + (m % 17 - 8) * 900 + m * 40;
      Add(Point(static_cast<uint8_t>(9 + m / 60), static_cast<uint8_t>(m % 60), value, kTrendKept, m % 23 == 5));
    }
    // Slot 0 holds the point from SetUp, so slot 60 is 9:59. Its value of 2002360 lies above the
    // reference and it is not a fill point, which gives one bar in a "P" colour.
    trend_->list.points[60].Mark[0] = 'P';
  }
  fs::path folder_;
};

TEST_F(IndexTrendWindowTest, BarsAndLinesInTheirColours) {
  Day();
  IndexTrendWindowState window;
  platform::Canvas canvas(0, platform::Rect{0, 0, 500, 300});
  DrawIndexTrend(canvas, 500, 300, *trend_, window);
  int blue = 0, red = 0, green = 0, pUp = 0, pDown = 0;
  for (const platform::CanvasOp& op : canvas.Ops()) {
    if (op.kind == platform::CanvasOp::Kind::kPixel && op.color == platform::RGB(0, 255, 0)) ++green;
    if (op.kind != platform::CanvasOp::Kind::kLine) continue;
    blue += op.color == platform::RGB(0, 0, 255);
    // The reference line is red as well; asking for pen style 0, a solid pen, leaves the dotted
    // line out of the count.
    red += op.color == platform::RGB(255, 0, 0) && op.penStyle == 0;
    pUp += op.color == platform::RGB(30, 144, 255);
    pDown += op.color == platform::RGB(255, 106, 108);
  }
  EXPECT_GT(blue, 0);
  EXPECT_GT(red, 0);
  EXPECT_EQ(green, 5);  // the filled points are dots
  EXPECT_EQ(pUp + pDown, 1);
  // Too small a window shows only its message.
  platform::Canvas small(0, platform::Rect{0, 0, 500, 60});
  DrawIndexTrend(small, 500, 60, *trend_, window);
  ASSERT_EQ(small.Ops().size(), 1u);
  EXPECT_EQ(small.Ops()[0].text, "Window is too small to display trend");
}

TEST_F(IndexTrendWindowTest, SaveIndexTellsOnlyAfterAGoodWrite) {
  Day();
  CreateIndexTrendWindow();
  const platform::Hwnd window = IndexTrendWindowHandle();
  ASSERT_NE(window, 0u);
  const fs::path good = folder_ / "day.IND";
  // A file whose every write fails.
  const fs::path full = folder_ / "full.IND";
  fs::create_symlink("/dev/full", full);
  // The three save answers are used up in this order, one for each command below. The box rule
  // agrees to replacing a file, as the link full.IND exists already.
  Script("save \"*\" -> \"" + good.string() +
         "\" once\nsave \"*\" -> \"" + full.string() + "\" once\nsave \"*\" -> CANCEL\nbox \"*\" \"*replace*\" -> YES\n");
  platform::SendMessage(window, platform::WM_SYSCOMMAND, kSaveIndexCommand, 0);
  EXPECT_TRUE(fs::exists(good));
  EXPECT_NE(Boxes().find("Index saved in file : " + good.string()), std::string::npos);
  platform::SendMessage(window, platform::WM_SYSCOMMAND, kSaveIndexCommand, 0);
  EXPECT_NE(Boxes().find("Can't write Index Save file :  " + full.string()), std::string::npos) << Boxes();
  EXPECT_EQ(Boxes().find("Index saved in file : " + full.string()), std::string::npos);
  const std::string before = Boxes();
  platform::SendMessage(window, platform::WM_SYSCOMMAND, kSaveIndexCommand, 0);  // cancelled: nothing
  // The search starts where the earlier log ended, so the boxes of the first two saves do not
  // count.
  EXPECT_EQ(Boxes().find("box", before.size()), std::string::npos);
}

TEST_F(IndexTrendWindowTest, ScreenshotOfTheTrend) {
  char program[] = "workstation_market_trend_tests";
  char* argv[] = {program, nullptr};
  // The display has to be running before the window is created, and the session object must live
  // until the pictures are written.
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Day();
  CreateIndexTrendWindow();
  ASSERT_NE(IndexTrendWindowHandle(), 0u);
  EXPECT_EQ(platform::GetWindowText(IndexTrendWindowHandle()), "VRX MORVAL");
  // Creating the window only queues its painting; without this the picture could be taken before
  // WM_PAINT has drawn the chart.
  platform::PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An empty variable counts as unset, so the pictures then go to the build folder.
  const fs::path shots = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program;
  fs::create_directories(shots);
  const auto written = display.WriteScreenshots(shots);
  // One picture means one open window, so a window left behind by another test would show up here.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_GT(fs::file_size(written[0]), 4000u);
}

}  // namespace
