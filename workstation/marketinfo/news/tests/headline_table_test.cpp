// The headline table and the news window's list: newest first below
// "ALL VRX NEWS", growth by 100, texts bounded by their fields, and the
// pages a double click opens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipc/broadcast_records.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/marketinfo/news/news_window.h"

namespace headline_table_test {

// A layout 0 record: ticker word 7 at 8, news id at 12 and up to 40 text bytes from 16. A longer
// text is cut here and fills the field with no NUL in it.
std::vector<uint8_t> Headline(uint32_t id, const std::string& text) {
  std::vector<uint8_t> r(sizeof(ipc::NewsHeadlineRecord), 0);
  protocol::StoreLe32(r.data(), 1902);
  protocol::StoreLe16(r.data() + 8, 7);
  protocol::StoreLe32(r.data() + 12, id);
  std::memcpy(r.data() + 16, text.data(), std::min<size_t>(text.size(), 40));
  return r;
}

// A layout 1 record: header words 11 to 14 at offsets 14 to 20, ticker word 9 at 28, news id at 32
// and up to 44 text bytes from 36.
std::vector<uint8_t> PcasHeadline(uint32_t id, const std::string& text) {
  std::vector<uint8_t> r(sizeof(ipc::PcasNewsRecord), 0);
  protocol::StoreLe32(r.data(), 2004);
  for (int i = 0; i < 4; ++i) protocol::StoreLe16(r.data() + 14 + 2 * i, uint16_t(11 + i));
  protocol::StoreLe16(r.data() + 28, 9);
  protocol::StoreLe32(r.data() + 32, id);
  std::memcpy(r.data() + 36, text.data(), std::min<size_t>(text.size(), 44));
  return r;
}

TEST(HeadlineTable, GrowsByAHundredAndReadsBothLayoutsWithinTheirFields) {
  HeadlineTable t;
  ASSERT_TRUE(t.Allocate());
  EXPECT_EQ(t.Capacity(), 100u);
  for (uint32_t i = 0; i < 100; ++i) {
    ASSERT_NE(t.Add(Headline(i, "N" + std::to_string(i)).data(), 0), nullptr);
    // Only the last of the 100 calls finds the table full and adds a block.
    ASSERT_TRUE(t.GrowWhenFull());
  }
  EXPECT_EQ(t.Capacity(), 200u);  // the 100th headline grew the table
  const HeadlineEntry* pcas = t.Add(PcasHeadline(500, std::string(60, 'P')).data(), 1);
  ASSERT_NE(pcas, nullptr);
  // The 101st headline is entry 0 of the second block.
  EXPECT_EQ(&t.Entry(100), pcas);
  EXPECT_EQ(pcas->header[0], 11);
  EXPECT_EQ(pcas->header[3], 14);
  EXPECT_EQ(pcas->tickerWord, 9);
  // The field holds 44 letters and no NUL, so the reader has to stop at the field's length and the
  // entry supplies the terminator.
  EXPECT_EQ(std::string(pcas->text), std::string(44, 'P'));
  const HeadlineEntry& first = t.Entry(0);
  EXPECT_EQ(first.header[0], 0);
  EXPECT_EQ(first.tickerWord, 7);
  const HeadlineEntry* full = t.Add(Headline(600, std::string(60, 'F')).data(), 0);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(std::string(full->text), std::string(40, 'F'));
  EXPECT_EQ(t.Add(Headline(1, "x").data(), 2), nullptr);  // no such layout: nothing stored
  // That is 100 from the loop and one of each layout after it; the refused record is not counted.
  EXPECT_EQ(t.count, 102u);
}

// Each test gets a new window over an empty table. The reset after the window's destruction drops
// the headlines, which the shared state would otherwise carry past the test.
class NewsList : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNewsWindow();
    window = CreateNewsWindow(0);
    ASSERT_NE(window, 0u);
  }
  void TearDown() override {
    platform::DestroyWindow(window);
    ResetNewsWindow();
  }
  std::vector<std::string> Rows() const {
    const platform::ListBox list(platform::GetDlgItem(window, kNewsHeadlineList));
    std::vector<std::string> rows;
    for (int i = 0; i < list.Count(); ++i) rows.push_back(list.Text(i));
    return rows;
  }
  platform::Hwnd window = 0;
};

TEST_F(NewsList, HeadlinesStandNewestFirstAndADoubleClickNamesTheirPage) {
  AddNewsHeadline(Headline(41, "A").data(), 0);
  AddNewsHeadline(Headline(42, "B").data(), 0);
  AddNewsHeadline(PcasHeadline(43, "C").data(), 1);
  // A second "A" with another id: both stand in the list, but the lookup runs from the oldest
  // entry and ends at 41.
  AddNewsHeadline(Headline(44, "A").data(), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"ALL VRX NEWS", "A", "C", "B", "A"}));
  EXPECT_EQ(NewsPagePath("C", 1234, 101), "/kdpreports/exchangeAnn_news.aspx?id=43");
  EXPECT_EQ(NewsPagePath("A", 1234, 101), "/kdpreports/exchangeAnn_news.aspx?id=41");  // the older one
  EXPECT_EQ(NewsPagePath("ALL VRX NEWS", 1234, 101), "/kdpreports/exchangeAnn.aspx?&memid=1234&trdid=101");
}

}  // namespace headline_table_test
