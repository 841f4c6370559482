// The feed script: each step becomes the datagram it names (decoded back from
// the wire form), on its feed; a line that does not parse names its line.
#include "testing/exchange/feed_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "protocol/byte_reader.h"
#include "testing/support/build_paths.h"

namespace testexchange {
namespace {

// Five equities on a fixed date; everything else keeps the plan's defaults, so a test that needs
// derivative contracts checks for one first.
GeneratedMarket Market() {
  MarketPlan plan;
  plan.date = {2024, 3, 15};
  plan.equities = 5;
  return GenerateMarket(plan);
}

// Offsets in these two helpers count bytes from the datagram's start and are not checked against
// its size, so the record must reach past them. The casts restore the sign.
int32_t Be32(const Datagram& d, size_t at) { return static_cast<int32_t>(protocol::LoadBe32(d.data() + at)); }
int16_t Be16(const Datagram& d, size_t at) { return static_cast<int16_t>(protocol::LoadBe16(d.data() + at)); }

// Nine script lines make eleven steps: the comment and the blank line make none, and the first
// time line makes three. So s[2] to s[4] are its clock steps, and s[5] is the second time line.
TEST(FeedScript, EachStepIsItsDatagram) {
  const GeneratedMarket market = Market();
  // The script's $c0 and the checks below both index the first contract, so the test stops here if
  // there is none.
  ASSERT_GE(market.derivativeContracts.size(), 1u);
  const FeedScript script = ParseFeedScript(
      "# a comment\n"
      "\n"
      "session 1905 3\n"
      "session 2002 5 20 E @4\n"
      "time 1908 09:59:59 500 3\n"
      "time 1908 00:00:00.100 -200\n"
      "news 1902 114 Hello there\n"
      "openinterest 1949 $c0 10 $c0 12\n"
      "margins 2016 $e1 E 1250 500\n"
      "market 7\n"
      "wait 20\n",
      market);
  ASSERT_TRUE(script.ok()) << script.error;
  ASSERT_EQ(script.steps.size(), 11u);
  const auto& s = script.steps;
  EXPECT_EQ(Be32(s[0].datagram.bytes, 0), 1905);
  EXPECT_EQ(Be16(s[0].datagram.bytes, 4), 3);
  // The @4 at the line's end picks the feed and leaves no field in the datagram.
  EXPECT_EQ(s[1].datagram.feed, 4);
  // The script gives 5 before 20, but the record holds them the other way round: 20 at byte 28, 5
  // at byte 30.
  EXPECT_EQ(Be16(s[1].datagram.bytes, 28), 20);
  EXPECT_EQ(Be16(s[1].datagram.bytes, 30), 5);
  EXPECT_EQ(s[1].datagram.bytes[36], 'E');
  // 09:59:59.000, 09:59:59.500, 10:00:00.000
  const int16_t times[3][4] = {{9, 59, 59, 0}, {9, 59, 59, 500}, {10, 0, 0, 0}};
  // Hour, minute, second and millisecond are 16-bit fields at bytes 6, 8, 10 and 12. The last of
  // the three times shows the carry: 09:59:59.500 plus 500 ms gives 10:00:00.000.
  for (int k = 0; k < 3; ++k)
    for (int f = 0; f < 4; ++f) EXPECT_EQ(Be16(s[2 + k].datagram.bytes, 6 + 2 * f), times[k][f]) << k << "," << f;
  // Without a count the line makes one datagram, and it carries the start time itself, so the -200
  // is not yet applied and the hour stays 0.
  EXPECT_EQ(Be16(s[5].datagram.bytes, 6), 0) << "a negative step from midnight wraps only on later steps";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s[6].datagram.bytes.data()) + 16, 11), "Hello there");
  EXPECT_EQ(Be16(s[6].datagram.bytes, 8), 114);
  EXPECT_EQ(Be32(s[7].datagram.bytes, 8), market.derivativeContracts[0].code);
  // Entries start at byte 8 and are 24 bytes long, so the second is at byte 32. It names $c0
  // again: a repeated contract keeps an entry of its own.
  EXPECT_EQ(Be32(s[7].datagram.bytes, 8 + 24), market.derivativeContracts[0].code);
  // $e counts from zero, so $e1 is the second equity.
  EXPECT_EQ(Be32(s[8].datagram.bytes, 28), market.equities[1].code);
  EXPECT_EQ(s[8].datagram.bytes[28 + 21], 'E');
  EXPECT_EQ(s[9].kind, ScriptStep::Kind::kMarket);
  EXPECT_EQ(s[9].amount, 7u);
  EXPECT_EQ(s[10].kind, ScriptStep::Kind::kWait);
}

// A headline's news id, when the line gives one, at the record's id field.
TEST(FeedScript, AHeadlineCarriesItsNewsId) {
  const FeedScript script =
      ParseFeedScript("news 1902 114 id=701 Board meeting\nnews 2004 114 id=703 Call auction\n", Market());
  ASSERT_TRUE(script.ok()) << script.error;
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_EQ(Be32(script.steps[0].datagram.bytes, 12), 701);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(script.steps[0].datagram.bytes.data()) + 16, 13), "Board meeting");
  // The id's place depends on the message: byte 12 in a 1902, byte 32 in a 2004.
  EXPECT_EQ(Be32(script.steps[1].datagram.bytes, 32), 703);
  // An id that is no number fails the line; it is not taken as the headline's first word.
  EXPECT_FALSE(ParseFeedScript("news 1902 114 id=x Board\n", Market()).ok());
}

// The workstation reads an index entry's current value 20 bytes into it.
TEST(FeedScript, AnIndexValueIsItsEntrysCurrentValue) {
  const FeedScript script = ParseFeedScript("index 1947 1250000\nindex 1948 1234500\nindex 2011 1250100\n", Market());
  ASSERT_TRUE(script.ok()) << script.error;
  const auto& s = script.steps;
  ASSERT_EQ(s.size(), 3u);
  struct Case {
    size_t step;
    // The script line gives no index code: the parser supplies 1 for a 1947 and 11 for a 1948.
    int32_t code, indexCode, value;
  } const cases[] = {{0, 1947, 1, 1250000}, {1, 1948, 11, 1234500}};
  for (const Case& c : cases) {
    const Datagram& d = s[c.step].datagram.bytes;
    EXPECT_EQ(Be32(d, 0), c.code);
    EXPECT_EQ(Be16(d, 6), 1) << "one entry";
    EXPECT_EQ(Be32(d, 16), c.indexCode);
    // The entry starts at byte 16, so its value is read at byte 36.
    EXPECT_EQ(Be32(d, 16 + 20), c.value) << c.code;
  }
  EXPECT_EQ(Be32(s[2].datagram.bytes, 0), 2011);
}

TEST(FeedScript, ABadLineIsNamed) {
  const GeneratedMarket market = Market();
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"session 1905 3\nsession 1905\n", "line 2: a number is missing"},
      {"time 1908 25:00:00\n", "line 1: a time hh:mm:ss[.mmm] is needed"},
      {"openinterest 1949 $c999 1\n", "line 1: the market has no $c999"},
      {"dance 1\n", "line 1: unknown step 'dance'"},
      {"session 1905 3 @9\n", "line 1: no feed @9"},
      {"session 1905 3 4\n", "line 1: '4' is too much"},
  };
  for (const auto& c : cases) {
    const FeedScript script = ParseFeedScript(c.text, market);
    EXPECT_EQ(script.error, c.error) << c.text;
    // The first case has a good line before the bad one, so this also shows that an error leaves
    // no steps from earlier lines.
    EXPECT_TRUE(script.steps.empty());
  }
}

// Only the date is set, so the shipped script is parsed against a market of the plan's default
// size. A script file that cannot be opened gives an empty text, which the step count below
// catches.
TEST(FeedScript, TheShippedDayParses) {
  std::ifstream in(std::string(KDP_SOURCE_DIR) + "/testing/exchange/scripts/broadcast_day.feed");
  std::stringstream text;
  text << in.rdbuf();
  MarketPlan plan;
  plan.date = {2024, 3, 15};
  const FeedScript script = ParseFeedScript(text.str(), GenerateMarket(plan));
  EXPECT_TRUE(script.ok()) << script.error;
  EXPECT_GT(script.steps.size(), 20u);
}

}  // namespace
}  // namespace testexchange
