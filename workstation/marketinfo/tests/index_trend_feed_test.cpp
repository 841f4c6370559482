// The index trend feed: when flagship broadcasts become points, the reset and
// the reference, the host's index download and its end, and list 301's double
// click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"
#include "workstation/market/trend/index_trend.h"
#include "workstation/market/trend/index_trend_window.h"
#include "workstation/marketinfo/index_ticker_window.h"
#include "workstation/marketinfo/index_trend_feed.h"

namespace {

namespace fs = std::filesystem;

// A 16-byte broadcast block with the index value at offset 8 and hour, minute and second at 12 to
// 14; the other bytes stay zero. The value is in hundredths, so 2001000 stands for 20010.00.
struct Block {
  uint8_t bytes[16] = {};
  Block(int32_t value, uint8_t h, uint8_t m, uint8_t s) {
    std::memcpy(bytes + 8, &value, 4);
    bytes[12] = h;
    bytes[13] = m;
    bytes[14] = s;
  }
  // Passes the address of the block's own bytes, so the block must outlive the call it is handed
  // to. A temporary written inside the call expression lives until the end of that statement,
  // which is enough.
  platform::WParam Handle() const { return reinterpret_cast<platform::WParam>(bytes); }
};

// Builds one download record: the code at offset 0, the claimed count at 4, then from offset 12
// four bytes a point, which gives 12 + 190 * 4 = 772 bytes. The claimed count is separate from the
// points written, so a test can claim more than the record holds. Values run 20000, 20001 and so
// on in whole index points.
std::vector<uint8_t> DownloadRecord(int32_t claimed, int points, int firstMinute) {
  std::vector<uint8_t> record(772, 0);
  const int32_t code = 1113;
  std::memcpy(record.data(), &code, 4);
  std::memcpy(record.data() + 4, &claimed, 4);
  for (int i = 0; i < points && i < 190; ++i) {
    const int16_t value = static_cast<int16_t>(20000 + i);
    const int minute = firstMinute + i;
    std::memcpy(record.data() + 12 + 4 * i, &value, 2);
    // Minutes are counted from 9:00, so minute 190 becomes 12:10 and minute 399 becomes 15:39.
    record[static_cast<size_t>(12 + 4 * i + 2)] = static_cast<uint8_t>(9 + minute / 60);
    record[static_cast<size_t>(12 + 4 * i + 3)] = static_cast<uint8_t>(minute % 60);
  }
  return record;
}

class IndexTrendFeedTest : public ::testing::Test {
 protected:
  // Gives the test its own folder for the message box log and starts from reset trend and feed
  // state. DownloadThenItsEnd also calls this by hand, so it has to work more than once on the
  // same fixture.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp-feed-" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
    ResetIndexTrendState();
    ResetIndexTrendFeed();
    IndexTrendFeedState& feed = IndexTrendFeed();
    // The hooks read the fixture's fields when they are called, so a test can change reload_ or
    // session_ halfway through and the next broadcast sees the new value.
    feed.reloadValue = [this] { return reload_; };
    feed.logonOffset = [] { return int16_t{-150}; };
    feed.marketSession = [this] { return session_; };
  }
  void TearDown() override {
    if (IndexTrendWindowHandle()) platform::DestroyWindow(IndexTrendWindowHandle());
    platform::Message m;
    // Drains the messages left in the queue, so none of them reaches the next test or the next
    // round of a loop.
    while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
    }
    ResetIndexTrendFeed();
    ResetIndexTrendState();
    unsetenv("KDP_MSGBOX_LOG");
    platform::ResetMessageBoxScript();
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the teardown.
    fs::remove_all(folder_, ignored);
  }
  std::string Boxes() {
    std::ifstream in(folder_ / "boxes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder_;
  int32_t reload_ = 2000000;
  int32_t session_ = 3;
};

// Follows one day: a broadcast before the trend starts, the reset, the first accepted broadcast,
// then the pre-open session rules. The steps build on each other's state, so their order matters.
TEST_F(IndexTrendFeedTest, BroadcastsBecomePointsOnlyOnceTheTrendStarted) {
  const Block first(2001000, 9, 15, 5);
  ProcessMorvalDetail(0, first.Handle());
  EXPECT_FALSE(IndexTrendFeed().trendStarted);
  EXPECT_EQ(IndexTrend().list.count, 0);
  EXPECT_EQ(IndexTickerLine().value, "20010.00 ");
  EXPECT_EQ(IndexTickerLine().arrow, 0);  // before the trend starts: name and value only

  // ResetIndexTrend is expected to keep this one point and stamp it 7:59.
  IndexTrend().list.count = 1;  // the reference point of the day
  ResetIndexTrend();
  EXPECT_EQ(IndexTrend().list.points[0].Hour, 7);
  EXPECT_EQ(IndexTrend().list.points[0].Minute, 59);
  EXPECT_EQ(IndexTrend().list.count, 1);
  // Differs from both the starting value and the broadcasts, so the checks below prove that the
  // reference and point 0 come from the reloadValue hook.
  reload_ = 1999000;
  SetIndexFlag('O');
  const Block second(2001500, 9, 16, 5);
  EXPECT_EQ(ProcessMorvalDetail(0, second.Handle()), 1);
  EXPECT_TRUE(IndexTrendFeed().trendStarted);
  EXPECT_EQ(IndexTrend().reference, 1999000);
  EXPECT_EQ(IndexTrend().list.points[0].Value, 1999000);
  EXPECT_GT(IndexTrend().list.count, 1);

  // Pre-open: 1146 needs the flag "O"/"P" or session 3; 2276 any session from 1.
  const int32_t before = IndexTrend().list.count;
  // Session 1 with flag 'C' meets neither of the conditions for the first handler, so its
  // broadcast must leave the count alone, while the second handler takes its broadcast in the same
  // session.
  session_ = 1;
  SetIndexFlag('C');
  ProcessMorvalDetail(0, Block(2001600, 9, 20, 5).Handle());
  EXPECT_EQ(IndexTrend().list.count, before);
  ProcessPcasMorvalDetail(0, Block(2001700, 9, 21, 5).Handle());
  EXPECT_GT(IndexTrend().list.count, before);
}

// With no reset beforehand, the reference is point 0 plus the logon offset: 2000000 - 150 =
// 1999850.
TEST_F(IndexTrendFeedTest, TheTrendRuleWithoutAReset) {
  IndexTrend().list.points[0].Value = 2000000;
  IndexTrend().list.count = 1;
  ApplyIndexTrendRule();
  EXPECT_EQ(IndexTrendFeed().indexTrendReference, 2000000 - 150);
}

// Feeds three records of 190 + 190 + 20 = 400 points, then an end whose total agrees or is one
// short. Agreement opens the trend window and starts the trend; a mismatch drops the points and
// shows a message box.
TEST_F(IndexTrendFeedTest, DownloadThenItsEnd) {
  struct Case {
    int32_t total;
    bool matches;
  };
  for (const Case c : {Case{400, true}, Case{399, false}}) {
    SCOPED_TRACE(c.total);
    // The framework has already run SetUp, so each round first tears that down and then begins
    // from clean state. This also keeps the first round's window and points out of the second.
    TearDown();
    SetUp();
    AppendIndexDownloadRecord(DownloadRecord(190, 190, 0).data());
    AppendIndexDownloadRecord(DownloadRecord(190, 190, 190).data());
    AppendIndexDownloadRecord(DownloadRecord(20, 20, 380).data());
    ASSERT_EQ(IndexTrendPointCount(), 400);
    // The record carries 20000 in whole points and the list keeps hundredths, hence 2000000.
    EXPECT_EQ(IndexTrend().list.points[0].Value, 2000000);  // the first downloaded point takes point 0
    uint8_t end[12] = {};
    const int32_t code = 1114;
    std::memcpy(end, &code, 4);
    std::memcpy(end + 4, &c.total, 4);
    EXPECT_EQ(HandleIndexEnd(0, end), c.matches);
    if (c.matches) {
      EXPECT_NE(IndexTrendWindowHandle(), 0u);
      EXPECT_TRUE(IndexTrendFeed().trendStarted);
    } else {
      EXPECT_EQ(IndexTrendWindowHandle(), 0u);
      EXPECT_EQ(IndexTrendPointCount(), 0);
      EXPECT_NE(Boxes().find("Mismatch in downloaded and received No. of Records"), std::string::npos);
    }
  }
  // A record claiming more than it can hold is taken as 190 points.
  IndexTrend().list.count = 0;
  AppendIndexDownloadRecord(DownloadRecord(5000, 190, 0).data());
  EXPECT_EQ(IndexTrendPointCount(), 190);
}

// The change is the distance from the reference in whole points, halves rounded up, with no sign;
// the arrow alone tells the direction. 2001250 is 12.50 above and shows 13, 2001249 is 12.49 above
// and shows 12, and 1998750 is 12.50 below and shows 13 with arrow -1. A value equal to the
// reference counts as up.
TEST_F(IndexTrendFeedTest, TheTickerComparesTheFlagshipWithTheReferenceOnceTheTrendStarted) {
  IndexTrendFeed().trendStarted = true;
  IndexTrendFeed().indexTrendReference = 2000000;
  struct Case {
    int32_t value;
    const char* shown;
    int arrow;
    const char* change;
  } cases[] = {{2001250, "20012.50 ", 1, " 13"},
               {2001249, "20012.49 ", 1, " 12"},
               {1998750, "19987.50 ", -1, " 13"},
               {2000000, "20000.00 ", 1, " 0"},
               {0, "", 0, ""}};  // no value: the name alone
  for (const Case& c : cases) {
    ProcessMorvalDetail(0, Block(c.value, 10, 0, 0).Handle());
    const IndexStripLine line = IndexTickerLine();
    EXPECT_EQ(line.value, c.shown) << c.value;
    EXPECT_EQ(line.arrow, c.arrow) << c.value;
    // A shown change is followed by eleven spaces; when there is no value the whole text is empty.
    EXPECT_EQ(line.change, *c.change ? c.change + std::string(11, ' ') : std::string()) << c.value;
  }
}

// Sends the same double click three times: before the link starts, after it, and with the trend
// window already open.
TEST_F(IndexTrendFeedTest, DoubleClickOnTheIndexTickerOpensTheTrendOnceTheLinkStarted) {
  ResetIndexTicker();
  int indexWindowsMade = 0;
  // The hook holds a reference to a local counter, so it must not be called once this test has
  // returned.
  IndexTicker().createIndexWindow = [&] { ++indexWindowsMade; };
  platform::WndClass wc;
  wc.lpszClassName = "IndexTickerOwner";
  wc.lpfnWndProc = platform::DefWindowProc;
  platform::RegisterClass(wc);
  const platform::Hwnd main =
      platform::CreateWindowEx(0, "IndexTickerOwner", "", platform::WS_POPUP, 0, 0, 800, 600, 0, 0, 0, nullptr);
  const platform::Hwnd ticker = CreateIndexTickerWindow(main);
  ASSERT_NE(ticker, 0u);
  // Placed at the main window's lower right corner.
  platform::Rect outer{}, own{};
  platform::GetWindowRect(main, &outer);
  platform::GetWindowRect(ticker, &own);
  EXPECT_EQ(own.right, outer.right);
  EXPECT_EQ(own.bottom, outer.bottom);
  EXPECT_GT(own.right - own.left, 0);
  const platform::Hwnd list = platform::GetDlgItem(ticker, kIndexTickerList);
  EXPECT_FALSE(platform::IsWindowEnabled(list));
  // WM_COMMAND carries the notification code in the high word and the control id in the low word.
  const platform::WParam doubleClick = (static_cast<platform::WParam>(platform::LBN_DBLCLK) << 16) | kIndexTickerList;
  // A message sent directly still reaches the ticker although its list is disabled, so this tests
  // the ticker's own handling and not merely the greyed control.
  platform::SendMessage(ticker, platform::WM_COMMAND, doubleClick, static_cast<platform::LParam>(list));
  EXPECT_EQ(IndexTrendWindowHandle(), 0u);  // before the link starts nothing opens
  EnableIndexTicker(true);
  EXPECT_TRUE(platform::IsWindowEnabled(list));
  platform::SendMessage(ticker, platform::WM_COMMAND, doubleClick, static_cast<platform::LParam>(list));
  EXPECT_EQ(indexWindowsMade, 1);
  const platform::Hwnd trend = IndexTrendWindowHandle();
  ASSERT_NE(trend, 0u);
  // A further double click must keep the existing window rather than make a second one.
  platform::SendMessage(ticker, platform::WM_COMMAND, doubleClick, static_cast<platform::LParam>(list));
  EXPECT_EQ(IndexTrendWindowHandle(), trend);
  platform::DestroyWindow(main);
  ResetIndexTicker();
}

}  // namespace
