// The hourly statistics fetch against the test exchange's real report server
// on loopback, in each of its answer modes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "testing/exchange/reports/hourly_stats_pages.h"
#include "testing/exchange/reports/report_server.h"
#include "workstation/market/statistics/hourly_stats_fetch.h"

using testreports::AnswerMode;

namespace {

// Code and date go into the requests, and the date into the server's options too, so a page passes
// the date check unless the mode alters it.
constexpr int32_t kCode = 500325;
constexpr char kDate[] = "2026-12-16";

// Each test gets a new fixture and so a server of its own; the count of received requests relies
// on that.
class HourlyStatsFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testreports::ReportServerOptions options;
    options.tradingDate = kDate;
    options.rows = 4;
    server_ = std::make_unique<testreports::ReportServer>(options);
    std::string error;
    // A fatal failure in SetUp keeps the test body from running against a server that did not
    // start.
    ASSERT_TRUE(server_->Start(error)) << error;
  }

  HourlyStatsRequest Request() {
    HourlyStatsRequest r;
    r.scripCode = kCode;
    r.address = "127.0.0.1";
    // The port comes from the running server, so NoServerIsNoAccess builds its request before it
    // stops the server.
    r.port = server_->Port();
    r.tradingDate = kDate;
    r.limits.connect = std::chrono::seconds(5);
    // Short, so that an answer that stalls ends its case after about a second.
    r.limits.fetch = std::chrono::seconds(1);
    r.limits.maxBytes = kHourlyStatsAnswerCap;
    return r;
  }

  std::unique_ptr<testreports::ReportServer> server_;
};

TEST_F(HourlyStatsFetchTest, TheSamplePageArrivesWholeHoweverItIsSent) {
  for (AnswerMode mode : {AnswerMode::kNormal, AnswerMode::kByteWise, AnswerMode::kLfCrHeader}) {
    server_->SetMode(mode);
    HourlyStatsRequest request = Request();
    // Widened from one second, because this test is about the content of the answer and not the
    // time limit.
    request.limits.fetch = std::chrono::seconds(20);
    const HourlyStatsResult result = FetchHourlyStats(request);
    ASSERT_EQ(result.outcome, HourlyStatsOutcome::kRows) << int(mode) << " " << result.message;
    // Fatal, so that the loop below does not compare rows that were not filled.
    ASSERT_EQ(result.table.count, 4);
    EXPECT_EQ(result.message, "");
    for (int i = 0; i < 4; ++i) {
      const testreports::HourlyRowValues sent = testreports::SampleHourlyRow(kCode, i);
      const HourlyStatRow got = result.table.rows[size_t(i)];
      EXPECT_EQ(got.open, sent.open);
      EXPECT_EQ(got.high, sent.high);
      EXPECT_EQ(got.close, sent.close);
      EXPECT_EQ(got.quantity, sent.quantity);
      EXPECT_EQ(got.trades, sent.trades);
      EXPECT_EQ(got.fromHour, sent.fromHour);
      // The sample holds the value in hundredths and the row in rupees, hence the division and the
      // small tolerance; prices are hundredths on both sides and must match exactly.
      EXPECT_NEAR(got.value, sent.value / 100.0, 0.001);
    }
  }
  const auto requests = server_->Requests();
  // Three modes, three requests: a fetch asks once and does not retry.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], "GET /kdpreports/HourlyStat.aspx?scripcode=500325 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(HourlyStatsFetchTest, EachBrokenAnswerEndsInItsMessage) {
  struct Case {
    AnswerMode mode;
    HourlyStatsOutcome outcome;
    // The closing blank counts: it is all that tells the text of kNotAvailable from that of kHtml.
    const char* message;
  } cases[] = {
      {AnswerMode::kNotFound, HourlyStatsOutcome::kNotAvailable, "Data not available "},
      {AnswerMode::kHtml, HourlyStatsOutcome::kHtml, "Data not available"},
      {AnswerMode::kNulls, HourlyStatsOutcome::kRows, ""},
      {AnswerMode::kOtherDate, HourlyStatsOutcome::kOtherDay, ""},
      {AnswerMode::kNoDate, HourlyStatsOutcome::kNotTraded, "Not Traded today"},
      {AnswerMode::kStall, HourlyStatsOutcome::kNotAvailable, "Data not available "},
      {AnswerMode::kSilentClose, HourlyStatsOutcome::kNotAvailable, "Data not available "},
      {AnswerMode::kOversized, HourlyStatsOutcome::kNotAvailable, "Data not available "},
  };
  for (const Case& c : cases) {
    server_->SetMode(c.mode);
    const auto started = std::chrono::steady_clock::now();
    const HourlyStatsResult result = FetchHourlyStats(Request());
    // The server was reached in each of these modes, so even a stall or an early close is not a
    // failed connection.
    EXPECT_FALSE(result.connectionFailed) << int(c.mode);
    EXPECT_EQ(result.outcome, c.outcome) << int(c.mode);
    EXPECT_EQ(result.message, c.message) << int(c.mode);
    // Far above the fetch limit of one second, which leaves room for a slow machine but still
    // catches a fetch that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << int(c.mode);
  }
}

TEST_F(HourlyStatsFetchTest, NoServerIsNoAccess) {
  HourlyStatsRequest request = Request();
  // Stopped after the request was built, so the address and port are valid but nobody listens
  // there.
  server_->Stop();
  HourlyStatsResult result = FetchHourlyStats(request);
  EXPECT_TRUE(result.connectionFailed);
  EXPECT_EQ(result.message, "You does not have access rights for 127.0.0.1");
  request.address = "";  // no address set: nothing is tried
  result = FetchHourlyStats(request);
  EXPECT_TRUE(result.connectionFailed);
  EXPECT_EQ(result.message, "You does not have access rights for ");
}

}  // namespace
