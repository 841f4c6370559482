// The INDEX window made from its template: its show lists every row of the
// index table with the buttons the show leaves, "&Previous" and "&Next" swap,
// a broadcast changes the row it names, a history page reaches the trend's
// points, and closing only hides the window.
#include "workstation/marketinfo/indices/index_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/market/trend/index_trend.h"
#include "workstation/market/trend/index_trend_window.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/marketinfo/indices/index_table_apply.h"
#include "workstation/shell/name_tables.h"

using namespace platform;

namespace {

// Two rows with codes 1 and 2 and short names but no master entries, and a window made anew for
// each test. The tables and the window's state are reset first because both outlive a test.
class IndexWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNameTables();
    ResetIndexWindow();
    InitIndexWindowRows();
    IndexTable& t = NameTables().indexTable;
    const char* names[] = {"MORVAL", "METAL"};
    for (int i = 0; i < 2; ++i) {
      t.rows[size_t(i)].indexCode = i + 1;
      std::strcpy(t.rows[size_t(i)].shortName, names[i]);
    }
    t.count = 2;
    window = CreateIndexWindow(0);
    ASSERT_NE(window, Hwnd{0});
  }
  void TearDown() override { DestroyWindow(window); }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(window, id)); }

  // A member, so it is in place before SetUp creates the window and goes away only after TearDown
  // has destroyed it.
  ScopedWindowSystem windows;
  Hwnd window = 0;
};

TEST_F(IndexWindowTest, ShowListsEveryRowAndLeavesPreviousDisabled) {
  EXPECT_FALSE(IsWindowVisible(window));
  SendMessage(window, ipc::AM_SHOW_WINDOW, 0, 0);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(IndexWindow().indexListReady);
  EXPECT_EQ(ListBox(GetDlgItem(window, kIndexValueList)).Count(), 2);
  EXPECT_FALSE(Enabled(kIndexPreviousButton));
  EXPECT_TRUE(Enabled(kIndexNextButton) && Enabled(kIndexCloseButton) && Enabled(kIndexShowTrendButton));
  EXPECT_EQ(IndexListShownTexts()[1].rfind("METAL|", 0), 0u);  // no master: the short name
  // Next disables itself and enables Previous; the list must still hold 2 rows afterwards, none of
  // them doubled.
  SendMessage(window, WM_COMMAND, kIndexNextButton, 0);
  EXPECT_TRUE(Enabled(kIndexPreviousButton));
  EXPECT_FALSE(Enabled(kIndexNextButton));
  EXPECT_EQ(ListBox(GetDlgItem(window, kIndexValueList)).Count(), 2);
  // WM_CLOSE must leave the window alive: it is only hidden, and its list no longer counts as
  // ready.
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(IndexWindow().indexListReady);
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(IndexWindowTest, ABroadcastChangesItsRowAndAHistoryPageAddsPoints) {
  std::vector<uint8_t> record(2048, 0);
  // Laid out as the older records are: code at 0, count at 6, and from 16 on one entry of six
  // numbers with its name 24 bytes in. The 2 in front is the index code of row 1.
  const int32_t code = 1948, values[6] = {2, 110000, 90000, 95000, 100000, 105000};
  const int16_t count = 1;
  std::memcpy(record.data(), &code, 4);
  std::memcpy(record.data() + 6, &count, 2);
  std::memcpy(record.data() + 16, values, sizeof values);
  std::memcpy(record.data() + 16 + 24, "METAL", 5);
  // Applied while the window is still hidden: the table takes the values, and the later show lists
  // them.
  IndexWindowRecord(kAllIndicesDetailMessage, record.data());
  EXPECT_EQ(int32_t(NameTables().indexTable.rows[1].current), 105000);
  SendMessage(window, ipc::AM_SHOW_WINDOW, 0, 0);
  // Prices are in hundredths, so 110000 reads 1100.00 in a width of 11. The change is (105000 -
  // 100000) / 100000 = +5.00 %, 7 characters at the right end of a width of 33.
  EXPECT_EQ(IndexListShownTexts()[1], "METAL|    1100.00|     900.00|     950.00|    1000.00|    1050.00|" +
                                          std::string(33 - 7, ' ') + "+5.00 %");

  ResetIndexTrend();
  const int32_t before = IndexTrendPointCount();
  std::vector<uint8_t> page(772, 0);
  // Only the page's code and the point count at 4 are set; the rest of the page is zeros, and its
  // two points still count.
  const int32_t pageCode = 1113, points = 2;
  std::memcpy(page.data(), &pageCode, 4);
  std::memcpy(page.data() + 4, &points, 4);
  SendMessage(window, kIndexDownloadMessage, 0, reinterpret_cast<LParam>(page.data()));
  EXPECT_EQ(IndexTrendPointCount(), before + 2);
}

// A whole history (a request's page, 1975, counts as an unasked one) ends
// with "&Show Trend" enabled and the strips repainted; an end one off
// empties the history and leaves both alone.
TEST_F(IndexWindowTest, AHistoryEndThatMatchesEnablesTheTrendAndRepaintsTheStrips) {
  const std::string boxes = testing::TempDir() + "index-window-boxes-" + std::to_string(getpid()) + ".txt";
  setenv("KDP_MSGBOX_LOG", boxes.c_str(), 1);
  int repaints = 0;
  IndexWindow().hooks.repaintStrips = [&] { ++repaints; };
  struct Case {
    // Added to the total that the end message states, so 1 claims 4 points where the page brought
    // 3.
    int32_t offBy;
    bool matches;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    // Each case starts from an empty history, no repaints and a disabled button, so nothing the
    // first case left can pass for the second one's result.
    IndexTrend().list.count = 0;
    repaints = 0;
    EnableWindow(GetDlgItem(window, kIndexShowTrendButton), false);
    std::vector<uint8_t> page(772, 0);
    const int32_t pageCode = 1113, points = 3;
    std::memcpy(page.data(), &pageCode, 4);
    std::memcpy(page.data() + 4, &points, 4);
    SendMessage(window, kIndexDownloadReplyMessage, 0, reinterpret_cast<LParam>(page.data()));
    std::vector<uint8_t> end(12, 0);
    const int32_t endCode = 1114, total = points + c.offBy;
    std::memcpy(end.data(), &endCode, 4);
    std::memcpy(end.data() + 4, &total, 4);
    SendMessage(window, kIndexEndMessage, 0, reinterpret_cast<LParam>(end.data()));
    EXPECT_EQ(Enabled(kIndexShowTrendButton), c.matches) << c.offBy;
    EXPECT_EQ(repaints, c.matches ? 1 : 0) << c.offBy;
    EXPECT_EQ(IndexTrendPointCount(), c.matches ? points : 0) << c.offBy;
  }
  // The fixture destroys only the INDEX window, so a trend window that is still open is destroyed
  // here.
  if (IndexTrendWindowHandle()) DestroyWindow(IndexTrendWindowHandle());
  unsetenv("KDP_MSGBOX_LOG");
}

}  // namespace
