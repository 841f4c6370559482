/*
 * Checks the text side of the exchange's control commands in three steps: cutting incoming pieces
 * into lines, reading and writing prices, and answering a line from a command table. The cutter is
 * fed through Cut, which mimics a reader receiving data in arbitrary pieces. The length limit
 * kMaxControlLine is tested both in the cutter, which flags an overlong line, and in the table,
 * which answers it with an error.
 */
#include "testing/exchange/control_lines.h"

#include <gtest/gtest.h>

namespace testexchange {
namespace {

// Lines are drained after each piece, as a live reader would do, so the cutter has to remember an
// unfinished line between pieces. With `finish` set, the text left at the end of input is asked
// for as well.
std::vector<ControlLineCutter::Line> Cut(const std::vector<std::string>& pieces, bool finish) {
  ControlLineCutter cutter;
  std::vector<ControlLineCutter::Line> lines;
  for (const std::string& piece : pieces) {
    cutter.Append(piece);
    while (auto line = cutter.Next()) lines.push_back(*line);
  }
  if (finish) {
    while (auto line = cutter.Finish()) lines.push_back(*line);
  }
  return lines;
}

TEST(ControlLines, LinesAreCutFromAnyPiecesAndBounded) {
  const std::string longest(kMaxControlLine, 'a');
  const std::string over(kMaxControlLine + 1, 'b');
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool finish;
    std::vector<std::pair<bool, std::string>> lines;  // too long, text
  };
  // The line end, CRLF included, does not count towards the limit. An overlong line is reported
  // once with empty text, even when it comes in two pieces, and the line after it is still read.
  const Case cases[] = {
      {"two lines in one piece", {"fill 1\nstatus\n"}, false, {{false, "fill 1"}, {false, "status"}}},
      {"a line across pieces, CRLF", {"fi", "ll 1\r", "\n"}, false, {{false, "fill 1"}}},
      {"the longest line", {longest + "\r\n"}, false, {{false, longest}}},
      {"one byte over: once, then the next line", {over.substr(0, 300), over.substr(300) + "\nstatus\n"}, false,
       {{true, ""}, {false, "status"}}},
      {"a last line without its end", {"status"}, true, {{false, "status"}}},
      {"a last overlong line without its end", {over}, true, {{true, ""}}},
      {"empty lines are lines", {"\n\n"}, false, {{false, ""}, {false, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ControlLineCutter::Line> lines = Cut(c.pieces, c.finish);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].tooLong, c.lines[i].first) << i;
      EXPECT_EQ(lines[i].text, c.lines[i].second) << i;
    }
  }
}

TEST(ControlLines, PricesAreRupeesInTheScripsUnit) {
  struct Case {
    const char* text;
    int64_t unit;
    std::optional<int64_t> value;
  };
  // The unit is the number of price steps in a rupee and bounds the decimals: 100 takes two, 10000
  // four. So 82.1 at 10000 is 821000, and 101.255 at 100 is refused. The top value is 2147483647:
  // 21474836.47 just fits, while 21474837 would be 2147483700.
  const Case cases[] = {
      {"101", 100, 10100},       {"101.25", 100, 10125},      {"101.2", 100, 10120},
      {"0.05", 100, 5},          {"82.1234", 10000, 821234},  {"82.1", 10000, 821000},
      {"101.255", 100, {}},      {"0", 100, {}},              {"0.00", 100, {}},
      {"-1", 100, {}},           {"1.", 100, {}},             {".5", 100, {}},
      {"1e3", 100, {}},          {"21474837", 100, {}},       {"", 100, {}},
      {"1.-5", 100, {}},         {"21474836.47", 100, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A value that no case expects, so that a refused text which still wrote its output would be
    // noticed.
    int64_t value = -7;
    EXPECT_EQ(ParseControlPrice(c.text, c.unit, value), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(value, *c.value);
    } else {
      EXPECT_EQ(value, -7);  // left alone
    }
  }
  EXPECT_EQ(FormatControlPrice(10125, 100), "101.25");
  EXPECT_EQ(FormatControlPrice(5, 100), "0.05");
  EXPECT_EQ(FormatControlPrice(821000, 10000), "82.1000");
}

TEST(ControlLines, TheTableAnswersWordCountsAndHelpItself) {
  ControlTable table;
  int runs = 0;
  // The two numbers bound the words after the command: "go" alone has none and "go a b c" has
  // three, so both get the usage answer. The handler's w[0] is the first word after the command
  // itself.
  table.Add({"go", "go WHERE [HOW]", "goes", 1, 2, [&runs](const ControlWords& w, std::string_view) {
               ++runs;
               return "ok going " + std::string(w[0]);
             }});
  EXPECT_EQ(table.Answer("go home"), "ok going home");
  EXPECT_EQ(table.Answer("  go\thome  fast "), "ok going home");
  EXPECT_EQ(table.Answer("go"), "error usage: go WHERE [HOW]");
  EXPECT_EQ(table.Answer("go a b c"), "error usage: go WHERE [HOW]");
  EXPECT_EQ(table.Answer("stay"), "error unknown command \"stay\" (help lists the commands)");
  EXPECT_EQ(table.Answer("help"), "ok commands: go help (help COMMAND tells more)");
  EXPECT_EQ(table.Answer("help go"), "ok go WHERE [HOW]: goes");
  // The explicit length of 8 keeps the text beyond the embedded zero, which a plain C string would
  // lose.
  EXPECT_EQ(table.Answer(std::string("go ho\0me", 8)), "error the line holds a control character; nothing was done");
  EXPECT_EQ(table.Answer(std::string(kMaxControlLine + 1, 'g')), ControlTable::TooLong());
  // Blank lines and those starting with # get no answer at all, as opposed to an error.
  EXPECT_EQ(table.Answer("   "), std::nullopt);
  EXPECT_EQ(table.Answer("# go home"), std::nullopt);
  // Two of the lines above were well-formed go commands; the refused ones and the help requests
  // must not have reached the handler.
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace testexchange
