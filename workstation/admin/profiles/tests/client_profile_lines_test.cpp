/*
 * Checks the client profile file in both directions: splitting its text into lines, parsing a line
 * into a record with a result code, and writing a line back. The name field carries two names, the
 * first in a fixed 20 characters and the last after it, and many of the cases turn on that.
 */
#include "workstation/admin/profiles/client_profile_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One input line with its expected result code and fields; the fields are compared only when
// ClientLineTaken accepts the code.
struct LineCase {
  const char* line;
  int result;
  const char* shortId;
  const char* completeId;
  const char* firstName;
  const char* lastName;
};

TEST(ParseClientLine, TakesRefusesAndWarnsAsTheLoadErrorsListSays) {
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQ";  // 43 characters
  const std::string longNameLine = "X1|C9|" + longName + "|";
  // Ids and names come out in upper case. "john smith" fits within the first 20 characters, so it
  // is all first name. The 43-character name splits into 20 and 19, dropping the last 4. When the
  // first 20 are blank, SMITH becomes the first name. The 13-character short id is expected cut to
  // 11 with code 2.
  const LineCase cases[] = {
      {"ABC|C001|JOHN                SMITH|", 0, "ABC", "C001", "JOHN", "SMITH"},
      {"abc|c001|john smith|", 0, "ABC", "C001", "JOHN SMITH", ""},
      {" |C002|PADDED              |", 0, "", "C002", "PADDED", ""},
      {"ABC|C001|", 1, "ABC", "C001", "", ""},
      {"", 1, "", "", "", ""},
      {"ABC||JOHN|", 5, "ABC", "", "", ""},
      {"ABC| |JOHN|", 5, "ABC", "", "", ""},
      {"ABC|C 01|JOHN|", 5, "ABC", "", "", ""},
      {"own|C001|JOHN|", 9, "", "", "", ""},
      {"ABCDEFGHIJKLM|C001|JOHN|", 2, "ABCDEFGHIJK", "C001", "JOHN", ""},
      {"ABC|C00100100100|JOHN|", 3, "ABC", "", "", ""},
      {longNameLine.c_str(), 4, "X1", "C9", "ABCDEFGHIJKLMNOPQRST", "UVWXYZABCDEFGHIJKLM"},
      {"ABC|C001|                    SMITH|", 0, "ABC", "C001", "SMITH", ""},
      {"ABC|C001|NAME|EXTRA|FIELDS|", 0, "ABC", "C001", "NAME", ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    ShortClientRecord row;
    EXPECT_EQ(ParseClientLine(c.line, ClientIdsTaken{}, row), c.result);
    if (!ClientLineTaken(c.result)) continue;
    EXPECT_EQ(ClientField(row.ShortId), c.shortId);
    EXPECT_EQ(ClientField(row.ClientId), c.completeId);
    EXPECT_EQ(ClientField(row.Name), c.firstName);
    EXPECT_EQ(ClientField(row.Type), c.lastName);
    const int32_t link = row.Link;
    EXPECT_EQ(link, -1);
  }
}

TEST(ParseClientLine, IdsMustBeUniqueAmongRowsThatHoldThem) {
  // One existing row holds ABC and C001; the cases change only its state. Loaded, applied, new and
  // changed rows block their ids, with 6 for the short id and 7 for the client id, while dead and
  // removed rows free them. Case makes no difference: "abc" collides with ABC.
  std::vector<ShortClientRecord> rows(1);
  ParseClientLine("ABC|C001|JOHN|", ClientIdsTaken{}, rows[0]);
  const struct {
    uint16_t state;
    const char* line;
    int result;
  } cases[] = {
      {SCS_LOADED, "ABC|C002|X|", 6}, {SCS_APPLIED, "XYZ|C001|X|", 7}, {SCS_NEW, "abc|C003|X|", 6},
      {SCS_CHANGED, "Q|c001|X|", 7},  {SCS_DEAD, "ABC|C001|X|", 0},     {SCS_REMOVED, "ABC|C001|X|", 0},
      // A blank short id collides with nothing.
      {SCS_APPLIED, " |C004|X|", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    rows[0].State = c.state;
    ShortClientRecord row;
    EXPECT_EQ(ParseClientLine(c.line, rows, row), c.result);
  }
}

TEST(SplitClientFileLines, RemovesOnlyRealLineEndsAndMarksLongLines) {
  // The lengths sit on either side of the limit: 100 characters are marked too long, 99 are not.
  // Both "\r\n" and a lone "\n" end a line.
  const std::string longLine(100, 'A');
  const std::string text = "A|B|C|\r\nD|E|F|\n" + longLine + "\r\n" + std::string(99, 'B') + "\nG|H|I|";
  const std::vector<ClientFileLine> lines = SplitClientFileLines(text);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "A|B|C|");
  EXPECT_EQ(lines[1].text, "D|E|F|");
  EXPECT_TRUE(lines[2].tooLong);
  EXPECT_FALSE(lines[3].tooLong);
  // The last line has no line end and keeps its closing '|'.
  EXPECT_EQ(lines[4].text, "G|H|I|");
}

// JOHN is padded to 20 characters so that SMITH starts where ParseClientLine looks for the last
// name. Empty fields are written as blanks, never as two bars side by side.
TEST(FormatClientProfileLine, PadsTheFirstNameAndBlanksEmptyFields) {
  EXPECT_EQ(FormatClientProfileLine("ABC", "C001", "JOHN", "SMITH"), "ABC|C001|JOHN                SMITH|\r\n");
  EXPECT_EQ(FormatClientProfileLine("", "C002", "", ""), " |C002|                     |\r\n");
}

}  // namespace
