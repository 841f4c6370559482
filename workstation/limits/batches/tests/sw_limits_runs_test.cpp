// The scrip-wise batch's submission run and report download against their calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "workstation/limits/batches/sw_limits_report_run.h"
#include "workstation/limits/batches/sw_limits_submit_run.h"

namespace {

// Both limits are the same in each record, so the tests tell records apart by trader, scrip and
// action alone.
BatchLimitRecord Record(int32_t trader, int32_t scrip, char action = 'A') {
  BatchLimitRecord r;
  r.trader = trader, r.scripCode = scrip, r.buyLimit = 100, r.sellLimit = -1, r.action = action;
  return r;
}

// Keeps what the run asks, sends and shows, so a test can compare whole sequences. The lambdas
// hold `this`, so the object must stay in place and outlive the run that was given its calls.
struct SubmitSide {
  std::vector<std::string> asked, sent, statuses, logs;
  // Both lists hold positions in the store, not trader or scrip numbers.
  std::vector<int> deselected, unlisted;
  bool controlsOn = true, queueFails = false;
  SwSubmitCalls Calls() {
    // The calls are matched by position, so their order here must follow the members of
    // SwSubmitCalls. A question is kept as its key letter and number, such as "T5" or "S500112".
    return {[this](SubmitKey key, int32_t v) { asked.push_back((key == SubmitKey::kTrader ? "T" : "S") + std::to_string(v)); },
            [this](const BatchLimitRecord& r) {
              sent.push_back(std::to_string(r.trader) + "/" + std::to_string(r.scripCode));
              return !queueFails;
            },
            [this](std::string_view t) { statuses.emplace_back(t); },
            [this](int n) { deselected.push_back(n); },
            [this](int n) { unlisted.push_back(n); },
            [this](bool on) { controlsOn = on; },
            [this](int action, std::string_view t) { logs.push_back(std::to_string(action) + " " + std::string(t)); },
            [](int) {}};
  }
};

// One answer covers all the selected records with the same key. No for trader 5 drops records 0
// and 1 and brings up the question for trader 7 within the same call.
TEST(SwLimitsSubmitRun, NoForTheFirstTraderSubmitsOnlyTheSecondsRecords) {
  std::vector<BatchLimitRecord> store = {Record(5, 500112), Record(5, 500325), Record(7, 500112, 'U')};
  SubmitSide side;
  SwLimitsSubmitRun run(store, side.Calls());
  ASSERT_TRUE(run.Start({0, 1, 2}, SubmitKey::kTrader));
  EXPECT_FALSE(side.controlsOn);
  run.OnAnswer(SubmitAnswer::kNo);  // trader 5: both records skipped
  EXPECT_EQ(side.asked, (std::vector<std::string>{"T5", "T7"}));
  EXPECT_EQ(side.deselected, (std::vector<int>{0, 1}));
  run.OnAnswer(SubmitAnswer::kYes);
  EXPECT_EQ(side.sent, (std::vector<std::string>{"7/500112"}));
  // Status 0 means the host took the record: it leaves the list, its state turns to 'D' and the
  // reply text goes to the log under 10, the number seen here for a 'U' record.
  run.OnReply(false, 0, "Scripwise Limits Updated");
  EXPECT_FALSE(run.Running());
  EXPECT_TRUE(side.controlsOn);
  EXPECT_EQ(side.statuses.back(), "3 items selected and 1 items submitted");
  EXPECT_EQ(side.unlisted, (std::vector<int>{2}));
  EXPECT_EQ(store[2].state, 'D');
  EXPECT_EQ(side.logs, (std::vector<std::string>{"10 Scripwise Limits Updated"}));
}

// After Yes to all no further trader is asked about, and each reply sends the next record. The
// refusal with status 9 does not stop the run; it only leaves its record out of the submitted
// count, hence 2 of 3.
TEST(SwLimitsSubmitRun, YesToAllThenYesSendsEverythingAndARefusalStaysListedWithItsText) {
  std::vector<BatchLimitRecord> store = {Record(5, 500112), Record(7, 500112), Record(8, 500112, 'D')};
  SubmitSide side;
  SwLimitsSubmitRun run(store, side.Calls());
  ASSERT_TRUE(run.Start({0, 1, 2}, SubmitKey::kTrader));
  run.OnAnswer(SubmitAnswer::kYesToAll);
  run.OnReply(false, 0, "Done");
  run.OnReply(false, 9, "Scrip not allowed");
  run.OnReply(false, 0, "Done");
  EXPECT_EQ(side.asked.size(), 1u);
  EXPECT_EQ(side.sent.size(), 3u);
  // The refused record stays in state 'V' with the host's text, and is deselected but not taken
  // off the list.
  EXPECT_EQ(store[1].state, 'V');
  EXPECT_STREQ(store[1].replyText, "Scrip not allowed");
  EXPECT_EQ(side.deselected, (std::vector<int>{1}));
  EXPECT_EQ(side.statuses.back(), "3 items selected and 2 items submitted");
  EXPECT_EQ(side.logs.back(), "11 Done");
}

TEST(SwLimitsSubmitRun, StopsOnNoAfterYesToAllCancelAFailureOnTheWayOrAFullQueue) {
  // `reply` tells whether a host reply follows the answer, and `failed` is the flag it carries. An
  // empty `lastStatus` means that the status line is not compared.
  struct Case {
    SubmitAnswer answer;
    bool reply, failed, queueFails;
    const char* lastStatus;
  };
  const std::vector<Case> cases = {
      {SubmitAnswer::kNoAfterYesToAll, false, false, false, ""},
      {SubmitAnswer::kCancel, false, false, false, ""},
      {SubmitAnswer::kYes, true, true, false, "Host Error. Apply Failed"},
      {SubmitAnswer::kYes, false, false, true, "Request could not be sent: 2 items selected and 0 items submitted"},
  };
  for (const Case& c : cases) {
    std::vector<BatchLimitRecord> store = {Record(5, 500112), Record(5, 500325)};
    SubmitSide side;
    side.queueFails = c.queueFails;
    // `queueFails` must be set before the answer, since the send happens inside OnAnswer. A full
    // queue then ends the run there, with no reply to wait for.
    SwLimitsSubmitRun run(store, side.Calls());
    ASSERT_TRUE(run.Start({0, 1}, SubmitKey::kScripCode));
    // Both records belong to trader 5, but the key is the scrip, so the first question names
    // 500112 alone.
    EXPECT_EQ(side.asked, (std::vector<std::string>{"S500112"}));
    run.OnAnswer(c.answer);
    if (c.reply) run.OnReply(c.failed, 0, "");
    EXPECT_FALSE(run.Running()) << int(c.answer);
    EXPECT_TRUE(side.controlsOn) << int(c.answer);
    // The test also keeps back() from being called on a list that may be empty.
    if (*c.lastStatus) {
      EXPECT_EQ(side.statuses.back(), c.lastStatus);
    }
  }
  // An empty selection makes Start return false and report it at once, with no question asked.
  SubmitSide none;
  std::vector<BatchLimitRecord> empty;
  SwLimitsSubmitRun idle(empty, none.Calls());
  EXPECT_FALSE(idle.Start({}, SubmitKey::kTrader));
  EXPECT_EQ(none.statuses.back(), "No items selected");
}

// Plays the window and the host's queue for the download. `locked` is the reverse of the flag
// passed in, and each request is accepted, so a run can stop only through its replies and totals.
struct ReportSide {
  std::vector<int32_t> sent;
  std::vector<int32_t> segments;
  std::vector<std::string> statuses;
  size_t listed = 0;
  bool locked = false, refreshOn = true;
  SwReportCalls Calls() {
    return {[this](int32_t t, int32_t segment) {
              sent.push_back(t);
              segments.push_back(segment);
              return true;
            },
            [this](std::string_view s) { statuses.emplace_back(s); },
            [this](const std::vector<BatchLimitRecord>& r) { listed = r.size(); },
            [this](bool on) { locked = !on; },
            [this](bool on) { refreshOn = on; },
            [](int) {},
            nullptr};
  }
};

TEST(SwLimitsReportRun, ThreeTradersOneAfterAnotherListedAsUpdates) {
  ReportSide side;
  SwLimitsReportRun run(side.Calls());
  // Start must begin its count afresh. If this early row still counted, trader 5 would have three
  // rows against the total of 2 and the run would stop as a mismatch.
  const SwReportEntry early[] = {{1, 1, 1}};
  run.OnPage(early);  // before any request: only counted, not kept
  run.Start({5, 7, 8}, {601});
  EXPECT_TRUE(side.locked);
  EXPECT_FALSE(side.refreshOn);
  const SwReportEntry two[] = {{500112, 100, -1}, {500325, -1, 50}};
  const SwReportEntry one[] = {{500112, 10, 10}};
  // Each query goes through reply, pages and end in that order, and the end of one sends the next.
  // Trader 7 has no page and a total of 0, which is a complete answer and not an error.
  run.OnReply(false, 0);
  run.OnPage(two);
  run.OnEnd(2);
  run.OnReply(false, 0);
  run.OnEnd(0);
  run.OnReply(false, 0);
  run.OnPage(one);
  run.OnEnd(1);
  EXPECT_EQ(side.sent, (std::vector<int32_t>{5, 7, 8}));
  EXPECT_FALSE(run.Running());
  // Two rows for trader 5, none for 7 and one for 8 make three. The entries carry no trader
  // number, so the run has to add the one it asked for.
  ASSERT_EQ(run.Report().size(), 3u);
  EXPECT_EQ(side.listed, 3u);
  EXPECT_EQ(run.Report()[2].trader, 8);
  EXPECT_TRUE(std::all_of(run.Report().begin(), run.Report().end(), [](const BatchLimitRecord& r) { return r.action == 'U'; }));
  EXPECT_EQ(side.statuses.back(), "Refresh Successfull");
  EXPECT_FALSE(side.locked);
  EXPECT_TRUE(side.refreshOn);
}

// Whatever the cause, trader 7 must not be asked after trader 5 has failed, and the controls must
// come back.
TEST(SwLimitsReportRun, AMismatchARefusalOrAFailureStopsTheDownload) {
  struct Case {
    bool failed;
    int16_t status;
    int32_t total;
    const char* text;
  };
  const std::vector<Case> cases = {{false, 0, 3, "Download mismatch : request aborted"},
                                   {false, 17, 0, "Query could not be processed for trader no : 5"},
                                   {true, 0, 0, "Host Error. Refresh Failed"}};
  for (const Case& c : cases) {
    ReportSide side;
    SwLimitsReportRun run(side.Calls());
    run.Start({5, 7}, {601});
    run.OnReply(c.failed, c.status);
    // The refusal and the host failure end the run in OnReply, so only the mismatch case gets this
    // far: one row arrives against a stated total of 3.
    if (run.Running()) {
      const SwReportEntry one[] = {{500112, 1, 1}};
      run.OnPage(one);
      run.OnEnd(c.total);
    }
    EXPECT_FALSE(run.Running()) << c.text;
    EXPECT_EQ(side.statuses.back(), c.text);
    EXPECT_EQ(side.sent, (std::vector<int32_t>{5}));
    EXPECT_TRUE(side.refreshOn);
    EXPECT_FALSE(side.locked);
  }
}

TEST(SwLimitsReportRun, EachTraderIsAskedForEveryLoggedOnSegment) {
  ReportSide side;
  SwLimitsReportRun run(side.Calls());
  run.Start({5, 7}, {601, 602});
  // Two traders and two segments make four queries. The segments change fastest: 5 on 601, 5 on
  // 602, then 7 on 601 and 602.
  for (int query = 0; query < 4; ++query) {
    run.OnReply(false, 0);
    const SwReportEntry one[] = {{500112 + query, 1, 1}};
    run.OnPage(one);
    run.OnEnd(1);
  }
  EXPECT_EQ(side.sent, (std::vector<int32_t>{5, 5, 7, 7}));
  EXPECT_EQ(side.segments, (std::vector<int32_t>{601, 602, 601, 602}));
  ASSERT_EQ(run.Report().size(), 4u);
  // Rows are appended in query order, so rows 0 and 1 belong to trader 5 and rows 2 and 3 to
  // trader 7.
  EXPECT_EQ(run.Report()[1].trader, 5);
  EXPECT_EQ(run.Report()[2].trader, 7);
  EXPECT_EQ(side.statuses.back(), "Refresh Successfull");
  // No logged-on segment: nothing to ask, an empty report.
  ReportSide idle;
  SwLimitsReportRun none(idle.Calls());
  none.Start({5}, {});
  EXPECT_TRUE(idle.sent.empty());
  EXPECT_EQ(idle.statuses.back(), "Refresh Successfull");
}

}  // namespace
