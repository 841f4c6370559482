/*
 * Pins the byte layout of the two news requests, the box texts of refused statuses, and the limits
 * kept when a headlines answer or a detail text is taken apart. The tests call the free functions
 * directly, so no window is made and no service hook is set.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "workstation/dormant/newsheadlines/news_headlines.h"

using namespace protocol;

TEST(NewsHeadlines, RequestsHaveTheirGoldenBytes) {
  const NewsHeadlinesRequest h = NewsHeadlinesQuery(3, 7, 'N', 0x01020304);
  // The code 1121 is 0x0461, so in little-endian order 0x61 comes first; the news id 0x01020304
  // likewise ends the request as 4, 3, 2, 1.
  const uint8_t headlines[16] = {0x61, 0x04, 0, 0, 0, 0, 3, 0, 7, 0, 'N', 0, 4, 3, 2, 1};
  EXPECT_EQ(0, std::memcmp(&h, headlines, 16));
  const NewsDetailRequest d = NewsDetailQuery(3, 7, 0x01020304);
  const uint8_t detail[14] = {0x62, 0x04, 0, 0, 0, 0, 3, 0, 7, 0, 4, 3, 2, 1};
  EXPECT_EQ(0, std::memcmp(&d, detail, 14));
}

TEST(NewsHeadlines, StatusesAndPages) {
  EXPECT_EQ(NewsStatusText(361), "Invalid User");
  EXPECT_EQ(NewsStatusText(362), "Invalid Session");
  EXPECT_EQ(NewsStatusText(364), "Invalid News Id");
  EXPECT_EQ(NewsStatusText(363), "");

  NewsHeadlinesReply r{};
  r.code = 1121;
  r.count = 16;  // one more than a page holds
  for (int i = 0; i < 15; ++i) {
    r.entries[i].newsId = uint32_t(100 + i);
    std::memset(r.entries[i].text, 'H', sizeof r.entries[i].text);  // 40 characters, no NUL
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  std::vector<HeadlinePageEntry> rows = NewsHeadlinesOf(bytes, sizeof r);
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows[14].newsId, 114u);
  EXPECT_EQ(rows[0].text, std::string(39, 'H'));
  // 117 bytes hold two entries of 50 after the first 14 and leave 3 over, so the cut-off third
  // entry is dropped although the count says 16.
  EXPECT_EQ(NewsHeadlinesOf(bytes, 14 + 2 * 50 + 3).size(), 2u);
  r.count = -1;
  EXPECT_TRUE(NewsHeadlinesOf(bytes, sizeof r).empty());
}

TEST(NewsHeadlines, DetailTextsSplitAtSemicolons) {
  EXPECT_EQ(NewsDetailLines("a;;b;c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(NewsDetailLines(";x;"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(NewsDetailLines("").empty());
  const std::string long_(450, 'z');
  const auto lines = NewsDetailLines(long_);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 399u);
}
