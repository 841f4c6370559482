// The typed row formatter with the conversions the reports use.
#include "common/row_format.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* format;
  std::vector<RowValue> values;
  std::string expected;
};

TEST(RowFormat, ConversionsTheReportsUse) {
  const std::vector<Case> cases = {
      // A character in a width right-aligns; "%4lc" of a blank is four blanks.
      {"%1c%6c%4lc|", {int64_t{'|'}, int64_t{'|'}, int64_t{' '}}, "|     |    |"},
      // A wider text prints whole; "%-6s" left-aligns.
      {"[%3s][%-6s][%6s]", {std::string("ABCDEFG"), std::string("OWN"), std::string("OWN")},
       "[ABCDEFG][OWN   ][   OWN]"},
      // "h" and "l" lengths, "I64" and the "F" prefix are read and ignored.
      {"%02hd:%ld:%11I64d:%Fs", {int64_t{7}, int64_t{-3}, int64_t{123456789012}, std::string("x")},
       "07:-3:123456789012:x"},
      // The precision of an integer is its least digits.
      {"%12I64d.%0.2I64d", {int64_t{15}, int64_t{5}}, "          15.05"},
      {"%0.2I64d", {int64_t{-5}}, "-05"},
      // A '%' before the line end prints nothing.
      {"%1c%\n", {int64_t{'|'}}, "|\n"},
      {"100%%", {}, "100%"},
      // Decimals: exact halves away from zero, the binary value decides.
      {"%.2f|%.2f|%.2f|%.2f", {0.125, -0.125, 2.675, 1.005}, "0.13|-0.13|2.67|1.00"},
      {"%8.2f|%10.2f|%15.2lf", {12.5, -0.5, 860.0}, "   12.50|     -0.50|         860.00"},
      {"%.2f", {int64_t{3}}, "3.00"},
      {"%.0f|%.0f|%.1f", {0.5, 2.5, 0.25}, "1|3|0.3"},
      {"%08.2f", {-1.5}, "-0001.50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRow(c.format, c.values), c.expected) << c.format;
    // A format read once makes the same rows, again and again.
    const RowFormat once(c.format);
    for (int row = 0; row < 2; ++row) {
      std::string out;
      once.Append(out, c.values);
      EXPECT_EQ(out, c.expected) << c.format;
    }
    EXPECT_EQ(once.Conversions(), CountConversions(c.format)) << c.format;
  }
}

TEST(RowFormat, AValueIsNeverReadAsAFormatAndMissingValuesPrintNothing) {
  EXPECT_EQ(FormatRow("%s|%d|%f", {std::string("%n%s")}), "%n%s||");
  EXPECT_EQ(CountConversions("%1c%\n%s%%%.2f"), 3);
}

}  // namespace
