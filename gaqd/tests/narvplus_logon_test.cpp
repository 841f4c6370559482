// The NARVPlus log-on through real loopback sockets: connection gateway,
// actual host, the session sequence by user type and session mode, and the
// answer the workstation gets, including the refusals of each segment.
#include <gtest/gtest.h>

#include "narvplus_fixture.h"

namespace {

using gaqdtest::NarvPlusGateway;
using gaqdtest::TextAt;
using gaqdtest::WordAt;

using gaqdtest::Half;

// The count of 10025 requests depends on both inputs. A trader sends three more than the
// administrator in the same session mode, and LF-Standard sends one more than HF-Lean, which gives
// the 4, 5, 1 and 2 of the table.
TEST(NarvPlusLogon, SequenceByUserTypeAndSessionModeEndsInTheLogonAnswer) {
  struct Case {
    const char* what;
    int32_t traderId;
    uint8_t mode;
    size_t subscriptions;  // the 10025 requests of the sequence
    const char* event;
  };
  const Case cases[] = {
      {"trader HF-Lean", 101, 1, 4, "Sending Session(HF-Lean) Logon Request for: 0"},
      {"trader LF-Standard", 101, 0, 5, "Sending Session(LF-Standard) Logon Request for: 0"},
      {"administrator HF-Lean", 200, 1, 1, "Sending Session(HF-Lean) Logon Request for: 0"},
      {"administrator LF-Standard", 200, 0, 2, "Sending Session(LF-Standard) Logon Request for: 0"},
  };
  // A gateway and a peer are built anew for each case, so the peer's counts start at zero and can
  // be compared exactly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NarvPlusGateway t;
    t.peer.sessionMode = c.mode;
    t.Connect();
    const auto frames = t.Logon('E', c.traderId);
    ASSERT_FALSE(frames.empty());
    const std::vector<uint8_t>& reply = frames.back();
    ASSERT_EQ(WordAt(reply, 8), 1131);
    EXPECT_EQ(reply.size(), 560u);
    EXPECT_EQ(WordAt(reply, 0), 1);  // the log-on request's channel
    // The length word leaves out the channel word and itself: 560 bytes in the frame less 8 gives
    // 552.
    EXPECT_EQ(WordAt(reply, 4), 552);
    EXPECT_EQ(Half(reply, 12), 0);
    EXPECT_EQ(TextAt(reply, 24, 40), "NARVPlus Login Successful");
    EXPECT_EQ(TextAt(reply, 64, 400), "Welcome to NARVPlus");
    EXPECT_EQ(TextAt(reply, 481, 7), "MORVAL");
    EXPECT_EQ(WordAt(reply, 556), c.traderId);  // the message tag
    EXPECT_EQ(t.peer.Count(10020), 1u);
    EXPECT_EQ(t.peer.Count(10000), 1u);
    EXPECT_EQ(t.peer.Count(10018), 1u);
    EXPECT_EQ(t.peer.Count(10025), c.subscriptions);
    EXPECT_TRUE(t.HasEvent(c.event));
    EXPECT_TRUE(t.HasEvent("NARVPlus Default Socket Connected"));
    EXPECT_TRUE(t.HasEvent("NARVPlus Actual Socket Connected"));
    EXPECT_TRUE(t.HasEvent("Equity Logged On"));
    EXPECT_EQ(t.slot().Logged, 2);
    EXPECT_EQ(t.slot().memberId, 1001);

    // The order rate follows: rate 50 gives the equity pacing 1000 / 45.
    const std::optional<std::vector<uint8_t>> rate = t.NextFrame();
    // Logon() stops reading at the 1131, so the rate is still waiting for NextFrame(), which comes
    // back empty if nothing arrives within its limit.
    ASSERT_TRUE(rate.has_value());
    EXPECT_EQ(WordAt(*rate, 8), 9051);
    EXPECT_EQ(WordAt(*rate, 12), 50);
    EXPECT_EQ(WordAt(*rate, 16), 48);
    EXPECT_EQ(WordAt(*rate, 20), 9);
    EXPECT_EQ(Half(*rate, 24), c.mode);
    EXPECT_EQ(Half(*rate, 26), 1);
    // The fraction is dropped: 1000 / 45 is 22.2 and the slot holds 22.
    EXPECT_EQ(t.slot().pacingDelayMs, 22);
  }
}

// Letter 'F' asks for equity and derivatives. Each segment sends its own 10020, and the
// workstation gets one 1131 for both, then the two rates in segment order. The half word at +26
// tells the rates apart: 1 for equity, 2 for derivatives.
TEST(NarvPlusLogon, TwoSegmentsLogOnInTurnAndEachGetsItsOrderRate) {
  NarvPlusGateway t;
  t.Connect();
  const auto frames = t.Logon('F', 101);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Half(frames.back(), 12), 0);
  EXPECT_TRUE(t.HasEvent("Derivative Logged On"));
  EXPECT_TRUE(t.HasEvent("Equity & Derivative success"));
  EXPECT_EQ(t.peer.Count(10020), 2u);
  const auto equityRate = t.NextFrame();
  const auto derivativeRate = t.NextFrame();
  ASSERT_TRUE(equityRate && derivativeRate);
  EXPECT_EQ(Half(*equityRate, 26), 1);
  EXPECT_EQ(Half(*derivativeRate, 26), 2);
}

// In these cases a mixed outcome counts as logged on only when equity was asked for and came up;
// the status is then negative and names the combination that failed. Derivatives up with currency
// down still gives 1, as does a single segment that fails.
TEST(NarvPlusLogon, RefusalsPerSegmentGiveTheOutcomeCodes) {
  struct Case {
    const char* what;
    char letter;
    bool equity, derivative, currency;  // which segments' connection gateways answer
    int16_t status;                     // in the answer: the code on success, 1 on failure
    const char* text;                   // in the answer
    const char* event;                  // the outcome's own text
  };
  const Case cases[] = {
      {"equity only, unreachable", 'E', false, true, true, 1, "Equity connection failed", "Equity connection failed"},
      {"derivatives only, unreachable", 'D', true, false, true, 1, "Derivative connection failed",
       "Derivative connection failed"},
      {"currency only, unreachable", 'C', true, true, false, 1, "Currency connection failed",
       "Currency connection failed"},
      {"F: equity up, derivatives down", 'F', true, false, true, -3, "NARVPlus Login Successful",
       "Equity success & Derivative failed"},
      {"G: equity up, currency down", 'G', true, true, false, -2, "NARVPlus Login Successful",
       "Equity success & Currency failed"},
      {"H: derivatives up, currency down", 'H', true, true, false, 1, "Derivative success & Currency failed",
       "Derivative success & Currency failed"},
      {"A: only equity up", 'A', true, false, false, -5, "NARVPlus Login Successful",
       "Equity success & Derivative,Currency failed"},
      {"A: nothing up", 'A', false, false, false, 1, "All three failed", "All three failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NarvPlusGateway t;
    // The fixture points all three segments at the peer, so they are pointed again before the
    // log-on uses the settings. An unreachable segment gets a port that is bound but not
    // listening, so its connect is refused.
    t.PointAt(Segment::kEquity, c.equity);
    t.PointAt(Segment::kDerivative, c.derivative);
    t.PointAt(Segment::kCurrency, c.currency);
    t.Connect();
    const auto frames = t.Logon(c.letter, 101);
    ASSERT_FALSE(frames.empty());
    const std::vector<uint8_t>& reply = frames.back();
    ASSERT_EQ(WordAt(reply, 8), 1131);
    EXPECT_EQ(Half(reply, 12), c.status);
    // After a partial success the workstation still reads the success text. Which segment failed
    // shows only in the status and in the event.
    EXPECT_EQ(TextAt(reply, 24, 40), c.text);
    EXPECT_TRUE(t.HasEvent(c.event));
    // This checks both directions: a status of 1 must leave the slot not logged on, and any other
    // status must leave it logged on.
    EXPECT_EQ(t.slot().Logged == 2, c.status != 1);
  }
}

// Both connections work here and only the session request 10000 is refused, so the text in the
// answer is the host's own and not one of the connection texts above.
TEST(NarvPlusLogon, AHostRefusingTheSessionEndsTheSegmentWithItsText) {
  NarvPlusGateway t;
  t.peer.refuseId = 10000;
  t.peer.refuseText = "Invalid trader id or password for this session";
  t.Connect();
  const auto frames = t.Logon('E', 101);
  ASSERT_FALSE(frames.empty());
  const std::vector<uint8_t>& reply = frames.back();
  ASSERT_EQ(WordAt(reply, 8), 1131);
  EXPECT_EQ(Half(reply, 12), 1);
  // The host's text cut to 37 characters.
  EXPECT_EQ(TextAt(reply, 24, 40), std::string("Invalid trader id or password for this session").substr(0, 37));
  // The refusal must leave the equity flag at 0 and the slot short of logged on, or later requests
  // would be taken for a live session.
  EXPECT_EQ(t.g.CHKQELFLAG, 0);
  EXPECT_NE(t.slot().Logged, 2);
}

// The text searched for is the password that the fixture's Logon() sends. The two literals must
// stay the same: if only the fixture's changes, this test passes whatever the logs hold.
TEST(NarvPlusLogon, ThePasswordNeverReachesTheLogs) {
  NarvPlusGateway t;
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 101).empty());
  // The logs are closed before the files are measured and read below.
  t.g.logs.CloseLogFiles();
  size_t logged = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(t.install.Root())) {
    if (!entry.is_regular_file()) continue;
    // Only files with LogFiles in their path add to the total, while the search covers every
    // regular file under the installation. Without the total, a gateway that logged nothing would
    // pass too.
    if (entry.path().string().find("LogFiles") != std::string::npos) logged += entry.file_size();
    const std::string contents = t.install.Read(std::filesystem::relative(entry.path(), t.install.Root()).string());
    EXPECT_EQ(contents.find("Kdp@2026"), std::string::npos) << entry.path();
  }
  EXPECT_GT(logged, 0u);  // the host messages were logged, masked
}

}  // namespace
