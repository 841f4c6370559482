// The targets of a copy of limits and the copy run against its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "workstation/limits/windows/copy_targets.h"
#include "workstation/limits/windows/limits_copy_run.h"

namespace {

// The order is deliberately not numeric, and 4 and 6 are left out, so "4-8,3" names unlisted
// traders inside a range. The 25 consecutive ids 300 to 324 serve the growth test below.
std::vector<int32_t> Listed() {
  std::vector<int32_t> ids{101, 200, 5, 7, 8, 9, 3};
  for (int32_t id = 300; id < 325; ++id) ids.push_back(id);
  return ids;
}

// A refused text must yield no targets at all, even when an earlier item was good: "5,6-6" drops
// the listed 5 too. A range with one end missing counts as the single trader it names ("7-" gives
// 7), while a lone "-" is refused. In "3-0" the zero is reported rather than the falling order,
// and "6-6" fails as a range before anyone asks whether 6 is listed.
TEST(CopyTargets, TextsAndTargetsInOrder) {
  struct Case {
    const char* text;
    std::vector<int32_t> targets;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"5,7-9", {5, 7, 8, 9}, ""},
      {"9-7", {}, "Specified range is either not proper or cotains '0'"},
      {"5, 7", {}, "Invalid chars in place of trader no."},
      {"0", {}, "Limits can not be set for trader no.'0'"},
      {"3-0", {}, "trader no.'0' specified in range"},
      {"", {}, "Please specify traders"},
      {"   ", {}, "Please specify traders"},
      {"5,,7", {}, "trader no. can not be null"},
      {"5,", {}, "trader no. can not be null"},
      {"1234567890", {}, "Invalid trader no."},
      {"3-5-7", {}, "Specified range contains ilvalid information"},
      {"-", {}, "improper range"},
      {"7-", {7}, ""},
      {"-9", {9}, ""},
      {"6", {}, "Invalid traders specified in request"},  // not in the list
      {"5,6-6", {}, "Specified range is either not proper or cotains '0'"},
      // Every trader of a range must be listed: 4 and 6 are not traders, nor are most of 1-99999.
      {"4-8,3", {}, "Invalid traders specified in request"},
      {"1-99999", {}, "Invalid traders specified in request"},
      {"400-500", {}, "Invalid traders specified in request"},  // a range past the list
  };
  const std::vector<int32_t> listed = Listed();
  for (const Case& c : cases) {
    const CopyTargets r = ParseCopyTargets(c.text, listed);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.targets, c.targets) << c.text;
  }
}

// The range 300-324 is inclusive, which makes 324 - 300 + 1 = 25 targets.
TEST(CopyTargets, TwentyFiveTargetsGrowTheArrayPastTwenty) {
  const CopyTargets r = ParseCopyTargets("300-324", Listed());
  // The assertion ends the test on a refusal, because front() and back() below are undefined on an
  // empty vector.
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.targets.size(), 25u);
  // Room for 40 is wanted, so an array sized to exactly 25 would fail here.
  EXPECT_GE(r.targets.capacity(), 40u);
  EXPECT_EQ(r.targets.front(), 300);
  EXPECT_EQ(r.targets.back(), 324);
}

// The request is little-endian: 0xFE, 0x55 is 0x55FE, or 22014. The third argument, 7, takes the
// two bytes at offset 6, the source 101 (0x65) starts at offset 8 and the target 5 at offset 12.
TEST(LimitsCopyRequest, GoldenBytesAndTheReplysBigEndianStatus) {
  const std::array<uint8_t, 16> expected = {0xFE, 0x55, 0, 0, 0, 0, 0x07, 0, 0x65, 0, 0, 0, 0x05, 0, 0, 0};
  EXPECT_EQ(BuildLimitsCopyRequest(101, 5, 7), expected);
  std::vector<uint8_t> reply(60, 0);
  // The high byte comes first. Read in the request's byte order, the same two bytes would give
  // 0x0201 instead of 0x0102.
  reply[4] = 0x01, reply[5] = 0x02;
  // Exactly 13 characters are copied, without a terminator; the zeroed buffer ends the text.
  std::memcpy(reply.data() + 12, "Limits copied", 13);
  const LimitsCopyReply r = ReadLimitsCopyReply(reply.data(), reply.size());
  EXPECT_TRUE(r.readable);
  EXPECT_EQ(r.status, 0x0102);
  EXPECT_EQ(r.text, "Limits copied");
  // Five bytes stop in the middle of the status, so the reply must be reported as unreadable.
  EXPECT_FALSE(ReadLimitsCopyReply(reply.data(), 5).readable);
}

// Writes the calls of a run into one list, so a test can compare the order between different kinds
// of call and not just their contents. The callbacks hold a pointer to this object, which must
// therefore stay in place and outlive the run.
struct CopyTranscript {
  std::vector<std::string> lines;
  // Read at the moment of a send, so it can be set after the callbacks are made. A refused send
  // still leaves its "send" line.
  bool queueFails = false;
  LimitsCopyCalls Calls() {
    return {[this](int32_t s, int32_t t) {
              lines.push_back("send " + std::to_string(s) + ">" + std::to_string(t));
              return !queueFails;
            },
            [this](std::string_view text) { lines.push_back("status " + std::string(text)); },
            [this](bool on) { lines.push_back(on ? "button on" : "button off"); },
            [this](int32_t s, int32_t t) { lines.push_back("copy " + std::to_string(s) + ">" + std::to_string(t)); },
            [this](int action, int32_t t, std::string_view text) {
              lines.push_back("log " + std::to_string(action) + " " + std::to_string(t) + " " + std::string(text));
            },
            [this](int times) { lines.push_back("beep " + std::to_string(times)); }};
  }
};

LimitsCopyReply Answer(int16_t status, const char* text) { return {status, text, true}; }

// The next target is sent only after the reply to the one before. Status 12 for trader 7 gives a
// beep and a log entry but no "copy" line, and the run goes on to 8. The closing status names 7,
// and the button comes back last.
TEST(LimitsCopyRun, ARefusedTargetIsReportedAndTheOthersAreCopied) {
  CopyTranscript t;
  LimitsCopyRun run(t.Calls());
  run.Start(101, {5, 7, 8});
  run.OnReply(false, Answer(0, "Done"));
  run.OnReply(false, Answer(12, "Trader suspended"));
  run.OnReply(false, Answer(0, "Done"));
  EXPECT_FALSE(run.Running());
  // A copied target gives its lines in a fixed order: the host's text, the copy, then two log
  // entries with the actions 1 and 13.
  const std::vector<std::string> expected = {
      "button off",
      "send 101>5",
      "status Sending Set same limits for trader no. 5",
      "status Done",
      "copy 101>5",
      "log 1 5 Set same limits successful",
      "log 13 5 Set same limits successful",
      "send 101>7",
      "status Sending Set same limits for trader no. 7",
      "status Trader suspended",
      "beep 1",
      "log 22 7 Set same limits Unsuccessful",
      "send 101>8",
      "status Sending Set same limits for trader no. 8",
      "status Done",
      "copy 101>8",
      "log 1 8 Set same limits successful",
      "log 13 8 Set same limits successful",
      "status Same Limits could not be set for 7 ",
      "button on",
  };
  EXPECT_EQ(t.lines, expected);
}

// Three short runs: one that succeeds, one whose reply failed on the way, and one whose first
// request can't be queued. The last two must end the run instead of moving on to the next target.
TEST(LimitsCopyRun, EveryTargetCopiedSaysSoAndAFailureOnTheWayStops) {
  CopyTranscript t;
  LimitsCopyRun run(t.Calls());
  run.Start(101, {5});
  run.OnReply(false, Answer(0, "Done"));
  // The closing status is the last line but one, since "button on" follows it.
  EXPECT_EQ(t.lines[t.lines.size() - 2], "status Set same limits for all given traders - successful ");

  CopyTranscript lost;
  LimitsCopyRun broken(lost.Calls());
  broken.Start(101, {5, 7});
  // The flag true marks the failure, so an empty reply is enough. Target 7 is never sent, which
  // the count of one "send" line proves.
  broken.OnReply(true, {});
  EXPECT_FALSE(broken.Running());
  EXPECT_EQ(lost.lines.back(), "button on");
  EXPECT_NE(std::find(lost.lines.begin(), lost.lines.end(), "log 22 5 Host Error,Set Same Limits Failed"),
            lost.lines.end());
  EXPECT_EQ(std::count_if(lost.lines.begin(), lost.lines.end(), [](const std::string& l) { return l.starts_with("send"); }), 1);

  CopyTranscript full;
  // Set before Start, so the very first send is refused and the run is over when Start returns,
  // without a reply.
  full.queueFails = true;
  LimitsCopyRun stalled(full.Calls());
  stalled.Start(101, {5, 7});
  EXPECT_FALSE(stalled.Running());
  EXPECT_EQ(full.lines[full.lines.size() - 2], "status couldn't send set same limits request");
}

}  // namespace
