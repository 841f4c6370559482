// Scrip-wise limits lines of the batch load and the .TSL text written back.
#include <gtest/gtest.h>

#include "workstation/limits/batches/sw_limit_lines.h"

namespace {

// Only traders 5 and 101 and scrips 500112 and 500325 pass here, so in the table below trader 6
// gives code 7 and scrip 500113 gives code 8.
SwLineChecks Checks() {
  return {[](int32_t trader) { return trader == 5 || trader == 101; },
          [](int32_t scrip) { return scrip == 500112 || scrip == 500325; }};
}

TEST(SwLimitLines, LinesToRecordsOrTheirFirstError) {
  struct Case {
    SwLineMode mode;
    std::string line;
    int code;
  };
  const SwLineMode F = SwLineMode::kFile, T = SwLineMode::kTyped;
  // A file line that is too short gets the code of the field where it breaks off, such as 3 for
  // "A|5|", while a typed line of four fields gets 12. Typed lines may mix commas, bars and blanks
  // as separators. The scrip of 120 digits is refused for the line's length, not for its value.
  const std::vector<Case> cases = {
      {F, "a|5|500112|100|-1|\n", 0},
      {F, "A|5|500112|100|200\n", 5},           // no '|' before the line feed
      {F, "A|5|500112|100|200|x|y|\n", 6},
      {F, "A|5|500112|100|200|x|  |\n", 0},     // a 7th field of blanks
      {F, "A|5|500112|1000000000|0|\n", 10},
      {F, "A|5|500112|0|1000000000|\n", 11},
      {F, "\n", 1},
      {F, "X|5|500112|1|1|\n", 1},
      {F, "A|5x|500112|1|1|\n", 2},
      {F, "A|6|500112|1|1|\n", 7},
      {F, "A|0|500112|1|1|\n", 7},
      {F, "A|5|50011a|1|1|\n", 3},
      {F, "A|5|500113|1|1|\n", 8},
      {F, "A|5|500112|1-|1|\n", 14},            // a misplaced minus
      {F, "A|5|500112|-2|1|\n", 14},
      {F, "A|5|500112|-|1|\n", 14},
      {F, "A|5|500112|1|--1|\n", 15},
      {F, "A|5|500112|1.5|1|\n", 4},
      {F, "A|5|500112\n", 3},                   // the line feed stays in the last field
      {F, "A|5|500112|\n", 4},
      {F, "A|5|\n", 3},
      {F, "U|5|" + std::string(120, '1') + "|1|1|\n", kSwLineTooLong},
      {T, "A 5 500112 100", 12},
      {T, "d,5|500325 -1 -1", 0},
      {T, "A 5 500112 100 200 x y", 6},
  };
  // A new record for each line keeps the fields of one parse out of the next.
  for (const Case& c : cases) {
    BatchLimitRecord r;
    EXPECT_EQ(ParseSwLimitLine(c.line, c.mode, Checks(), r), c.code) << c.line;
  }
  // The code alone does not show what was stored: a lower-case action must arrive as 'A', and a
  // good record must be in state 'V'.
  BatchLimitRecord r;
  ASSERT_EQ(ParseSwLimitLine("a|5|500112|100|-1|\n", SwLineMode::kFile, Checks(), r), 0);
  EXPECT_EQ(r.action, 'A');
  EXPECT_EQ(r.trader, 5);
  EXPECT_EQ(r.scripCode, 500112);
  EXPECT_EQ(r.buyLimit, 100);
  EXPECT_EQ(r.sellLimit, -1);
  EXPECT_EQ(r.state, 'V');
  EXPECT_EQ(SwLimitLineText(5), "Sell Limit Qty non numeric");
  EXPECT_EQ(SwLimitLineText(12), "Improper no of data");
  EXPECT_EQ(SwLimitLineText(0), "");
}

TEST(SwLimitLines, TheFileWrittenReadsBackLineForLine) {
  BatchLimitRecord a;
  // The sell limit of -7 is written as -1 in the text expected below.
  a.action = 'A', a.trader = 5, a.scripCode = 500112, a.buyLimit = 100, a.sellLimit = -7;
  BatchLimitRecord d;
  d.action = 'D', d.trader = 101, d.scripCode = 500325, d.buyLimit = -1, d.sellLimit = 250;
  const std::string text = SwLimitsFileHeader(1001, 5, 3, 2026) + SwLimitsFileLine(a) + SwLimitsFileLine(d);
  EXPECT_EQ(text,
            "Scripwise Limits|1001|05-03-26|\n"
            "Flag|TraderId|ScripCode|BuyLim|SellLim|\n"
            "A|5|500112|100|-1|\n"
            "D|101|500325|-1|250|\n");
  // The texts are compared, not the fields, so a line that is read and written again must come out
  // unchanged.
  BatchLimitRecord back;
  ASSERT_EQ(ParseSwLimitLine("D|101|500325|-1|250|\n", SwLineMode::kFile, Checks(), back), 0);
  EXPECT_EQ(SwLimitsFileLine(back), SwLimitsFileLine(d));
}

}  // namespace
