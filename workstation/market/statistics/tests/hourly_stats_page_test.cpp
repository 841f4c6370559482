// The hourly statistics page parser on the pages the report server sends
// and on the broken ones it may.
#include <gtest/gtest.h>

#include <string>

#include "workstation/market/statistics/hourly_stats_page.h"

namespace {

// The date and code the parser is asked for. A page whose head names another date or code ends in
// kOtherDay or kOtherScrip.
constexpr char kPageDate[] = "2008-05-12";
constexpr int32_t kPageCode = 500325;

// A page is made of pieces split by '#': the head, the rows and a closing END. The cases further
// down that leave out the name in the head still have their date read, so the date need not be the
// third field.
std::string Page(const std::string& rows) { return "500325|RELIANCE|2008-05-12#" + rows + "#END"; }

// The '#' goes before each row but the first, because Page adds the ones around the whole block.
std::string Rows(int n) {
  std::string rows;
  for (int i = 0; i < n; ++i) rows += (i ? "#" : "") + std::string("09:15,10:15,1,2,3,4,5,6,7");
  return rows;
}

// The search goes on behind the text it has just written and never looks at it again. In "1,,,2"
// the first two commas become one, the third stands alone, and the result is "1,,2"; a repeated
// pass would give "1,2". An empty search text leaves the input as it is.
TEST(HourlyStatsPage, ReplaceAllTextMakesOnePassWithoutOverlap) {
  struct Case {
    std::string text, find, replacement, expected;
  } cases[] = {
      {"a,null,b", ",null,", ",", "a,b"},
      {"a,null,null,b", ",null,", ",", "a,null,b"},  // the second lost its comma to the first
      {"1,,,2", ",,", ",", "1,,2"},
      {"aaaa", "aa", "a", "aa"},
      {"abc", "b", "", "ac"},
      {"abc", "b", "xx", "abc"},  // a longer replacement changes nothing
      {"abc", "", "x", "abc"},
      {"", "a", "", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceAllText(text, c.find, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.find;
  }
}

TEST(HourlyStatsPage, NumbersDatesAndBodyStarts) {
  // The check looks at the characters and not at the form of the number: an empty text, a lone dot
  // and two dots pass, while a sign, an exponent, a letter or a blank fails.
  for (const char* good : {"", "0", "123.45", "123.45.6", "."}) EXPECT_TRUE(CheckStatsNumber(good)) << good;
  for (const char* bad : {"-1", "1e5", "null", " 1", "+2"}) EXPECT_FALSE(CheckStatsNumber(bad)) << bad;
  // The separators may differ and a time behind the date is ignored, but an empty date matches no
  // day.
  EXPECT_TRUE(IsSameTradingDate("2008-05-12", "2008/05/12"));
  EXPECT_TRUE(IsSameTradingDate("2008-05-12 00:00:00", "2008-05-12"));
  EXPECT_FALSE(IsSameTradingDate("2008-05-13", "2008-05-12"));
  EXPECT_FALSE(IsSameTradingDate("", "2008-05-12"));
  // The status line takes 15 characters, its line end 2, the header 4 and the two closing line
  // ends 4, so the body starts at 25. Line ends written as \n\r give the same offset, and -1 means
  // that no blank line was found.
  EXPECT_EQ(FindHttpBodyStart("HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody"), 25);
  EXPECT_EQ(FindHttpBodyStart("HTTP/1.0 200 OK\n\rA: b\n\r\n\rbody"), 25);
  EXPECT_EQ(FindHttpBodyStart("HTTP/1.0 200 OK\r\n"), -1);
  EXPECT_EQ(FindHttpBodyStart(""), -1);
}

TEST(HourlyStatsPage, ThreeRowsAreReadFieldByField) {
  HourlyStatsTable table;
  // The fields are from, to, open, high, low, close, trades, quantity and value. Prices are kept
  // in hundredths, so 125.00 is stored as 12500.
  const std::string body = Page("09:15,10:15,123.456,125.00,120.10,124.50,57,1200,148200.50#"
                                "9:5,10:15:00,123.45.6,1,1,1,1,1,1#"
                                "11:15,12:15,1,2,3,4,5,6,7");
  ASSERT_EQ(ParseHourlyStatsPage(body, kPageCode, kPageDate, table), HourlyStatsOutcome::kRows);
  ASSERT_EQ(table.count, 3);
  const HourlyStatRow a = table.rows[0];
  EXPECT_EQ(a.scripCode, kPageCode);
  EXPECT_EQ(a.fromHour, 9);
  EXPECT_EQ(a.fromMinute, 15);
  EXPECT_EQ(a.toHour, 10);
  EXPECT_EQ(a.open, 12346);  // half up at the third decimal
  EXPECT_EQ(a.high, 12500);
  EXPECT_EQ(a.low, 12010);
  EXPECT_EQ(a.close, 12450);
  EXPECT_EQ(a.trades, 57);
  EXPECT_EQ(a.quantity, 1200);
  EXPECT_DOUBLE_EQ(a.value, 148200.50);
  const HourlyStatRow b = table.rows[1];
  EXPECT_EQ(b.fromHour, 9);
  EXPECT_EQ(b.fromMinute, 5);
  EXPECT_EQ(b.toMinute, 0);  // the last token wins
  EXPECT_EQ(b.open, 12345);  // the dots after the first are ignored
  EXPECT_DOUBLE_EQ(b.value, 0);  // a last field of one character is empty
  EXPECT_DOUBLE_EQ(table.rows[2].value, 0);
}

// A lone null is accepted. With two in a row, a single pass over ",null," uses up the comma the
// second one needs, and a null left in place fails the number check. Ten rows are the most a page
// may hold here, and a piece of 24 + 76 = 100 characters is already too long.
TEST(HourlyStatsPage, OutcomesOfThePagesTheServerMaySend) {
  struct Case {
    const char* name;
    std::string body;
    HourlyStatsOutcome outcome;
    int rows;
  } cases[] = {
      {"a missing value alone", Page("09:15,10:15,null,2,3,4,5,6,7.50"), HourlyStatsOutcome::kRows, 1},
      {"a row ending in a missing value", Page("09:15,10:15,1,2,3,4,5,6,null"), HourlyStatsOutcome::kRows, 1},
      {"two missing values together", Page("09:15,10:15,null,null,3,4,5,6,7"), HourlyStatsOutcome::kBadNumber, 0},
      {"a negative value", Page("09:15,10:15,-1,2,3,4,5,6,7"), HourlyStatsOutcome::kBadNumber, 0},
      {"an HTML page", "<html><body>Error</body></html>", HourlyStatsOutcome::kHtml, 0},
      {"a head without a date", "500325#END", HourlyStatsOutcome::kNotTraded, 0},
      {"another day", "500325|2008-05-11#09:15,10:15,1,2,3,4,5,6,7#END", HourlyStatsOutcome::kOtherDay, 0},
      {"another scrip", "500112|2008-05-12#09:15,10:15,1,2,3,4,5,6,7#END", HourlyStatsOutcome::kOtherScrip, 0},
      {"the head alone", "500325|2008-05-12", HourlyStatsOutcome::kRows, 0},
      {"the head and its closing piece", "500325|2008-05-12#END", HourlyStatsOutcome::kRows, 0},
      {"an empty page", "", HourlyStatsOutcome::kNotAvailable, 0},
      {"only separators", "###", HourlyStatsOutcome::kNotAvailable, 0},
      {"eleven rows", Page(Rows(11)), HourlyStatsOutcome::kNotAvailable, 0},
      {"ten rows", Page(Rows(10)), HourlyStatsOutcome::kRows, 10},
      {"a piece of 100 characters", Page("09:15,10:15,1,2,3,4,5,6," + std::string(76, '7')),
       HourlyStatsOutcome::kNotAvailable, 0},
      {"a code of eight characters", "50032500|2008-05-12#END", HourlyStatsOutcome::kNotAvailable, 0},
  };
  for (const Case& c : cases) {
    HourlyStatsTable table;
    // No page gives a count of -7, so a parser that cleared the table to 0 before failing would be
    // caught too.
    table.count = -7;  // untouched unless the page was good
    const HourlyStatsOutcome outcome = ParseHourlyStatsPage(c.body, kPageCode, kPageDate, table);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(table.count, outcome == HourlyStatsOutcome::kRows ? c.rows : -7) << c.name;
  }
  // This text ends in a blank and the one for kHtml does not; the window's tests compare it with
  // the blank.
  EXPECT_EQ(HourlyStatsMessage(HourlyStatsOutcome::kNotAvailable), "Data not available ");
  EXPECT_EQ(HourlyStatsMessage(HourlyStatsOutcome::kHtml), "Data not available");
  EXPECT_EQ(HourlyStatsMessage(HourlyStatsOutcome::kBadNumber), "Please try again later");
  EXPECT_EQ(HourlyStatsMessage(HourlyStatsOutcome::kOtherDay), "");
}

TEST(HourlyStatsPage, AFailedPageLeavesTheRowsOfTheLastGoodOne) {
  HourlyStatsTable table;
  ASSERT_EQ(ParseHourlyStatsPage(Page("09:15,10:15,1,2,3,4,5,6,7#10:15,11:15,1,2,3,4,5,6,7"), kPageCode, kPageDate, table),
            HourlyStatsOutcome::kRows);
  // The first row of this page is good and the second is bad. A parser that stored rows as it read
  // them would leave an open of 900 here instead of the 100 of the earlier page.
  ASSERT_EQ(ParseHourlyStatsPage(Page("09:15,10:15,9,9,9,9,9,9,9#10:15,11:15,-1,2,3,4,5,6,7"), kPageCode, kPageDate, table),
            HourlyStatsOutcome::kBadNumber);
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(table.rows[0].open, 100);
}

}  // namespace
