// The HTTP GET against the test exchange's real report server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/http/http_get.h"
#include "testing/exchange/reports/report_server.h"

using platform::HttpFetchLimits;
using platform::HttpFetchStatus;
using platform::HttpGet;
using testreports::AnswerMode;
using testreports::ReportServer;

namespace {

constexpr char kPath[] = "/kdpreports/HourlyStat.aspx?scripcode=500325";

// The 800 ms fetch wait keeps the stalling case quick and the 64 KiB cap is the one the oversized
// answer must hit. Tests that expect a whole answer raise the fetch wait themselves.
HttpFetchLimits ShortLimits() {
  HttpFetchLimits limits;
  limits.connect = std::chrono::seconds(5);
  limits.fetch = std::chrono::milliseconds(800);
  limits.maxBytes = 64 * 1024;
  return limits;
}

// Each test gets its own started server, so the request list begins empty. The trading date is
// fixed because a test looks for it in the body, and a failed Start in SetUp keeps the test body
// from running.
struct ServerFixture : ::testing::Test {
  void SetUp() override {
    testreports::ReportServerOptions options;
    options.tradingDate = "2026-12-16";
    server = std::make_unique<ReportServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
  }
  std::unique_ptr<ReportServer> server;
};

using HttpGetTest = ServerFixture;

TEST_F(HttpGetTest, SendsExactlyTheRequestTextAndReturnsTheWholeAnswer) {
  HttpFetchLimits limits = ShortLimits();
  limits.fetch = std::chrono::seconds(10);
  const auto result = HttpGet("127.0.0.1", server->Port(), kPath, limits);
  ASSERT_EQ(result.status, HttpFetchStatus::kOk) << result.error;
  // Must hold before Requests()[0] is read below, and shows that one HttpGet makes one request.
  ASSERT_EQ(server->Requests().size(), 1u);
  EXPECT_EQ(server->Requests()[0],
            "GET /kdpreports/HourlyStat.aspx?scripcode=500325 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  // rfind with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(result.response.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << result.response;
  // The blank line is part of the search text: the body has to begin right after the headers.
  EXPECT_NE(result.response.find("\r\n\r\n500325|2026-12-16#"), std::string::npos) << result.response;
}

TEST_F(HttpGetTest, AnAnswerInSingleBytesIsTheSameAnswer) {
  HttpFetchLimits limits = ShortLimits();
  limits.fetch = std::chrono::seconds(20);
  // The reference answer is fetched before the mode changes; the second fetch must equal it byte
  // for byte.
  const auto whole = HttpGet("127.0.0.1", server->Port(), kPath, limits);
  server->SetMode(AnswerMode::kByteWise);
  const auto pieces = HttpGet("127.0.0.1", server->Port(), kPath, limits);
  ASSERT_EQ(pieces.status, HttpFetchStatus::kOk) << pieces.error;
  EXPECT_EQ(pieces.response, whole.response);
}

TEST_F(HttpGetTest, BrokenServersEndInTheirOwnResult) {
  struct Case {
    AnswerMode mode;
    HttpFetchStatus status;
    // Whether the response is empty: a stalled or oversized answer keeps the bytes that came
    // first, while a silent close is kOk with nothing in it, so kOk alone does not promise
    // content.
    bool empty;
  } cases[] = {
      {AnswerMode::kStall, HttpFetchStatus::kTimedOut, false},
      {AnswerMode::kOversized, HttpFetchStatus::kTooLarge, false},
      {AnswerMode::kSilentClose, HttpFetchStatus::kOk, true},
  };
  for (const Case& c : cases) {
    server->SetMode(c.mode);
    const auto started = std::chrono::steady_clock::now();
    const auto result = HttpGet("127.0.0.1", server->Port(), kPath, ShortLimits());
    EXPECT_EQ(result.status, c.status) << int(c.mode) << " " << result.error;
    EXPECT_EQ(result.response.empty(), c.empty) << int(c.mode);
    EXPECT_LE(result.response.size(), ShortLimits().maxBytes);
    // A loose bound, far above the 5 s and 800 ms limits, that only catches a wait that does not
    // end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  }
}

TEST(HttpGet, NoServerAndNoAddressAreUnreachable) {
  ReportServer closed;
  std::string error;
  ASSERT_TRUE(closed.Start(error)) << error;
  const uint16_t port = closed.Port();
  // Starting and stopping a server yields a port that was usable a moment ago and now has no
  // listener, so the connection is refused.
  closed.Stop();
  EXPECT_EQ(HttpGet("127.0.0.1", port, kPath, ShortLimits()).status, HttpFetchStatus::kUnreachable);
  // The slash makes the host not plain, so this ends before any connection.
  EXPECT_EQ(HttpGet("127.0.0.1/evil", 3000, kPath, ShortLimits()).status, HttpFetchStatus::kUnreachable);
  EXPECT_EQ(HttpGet("127.0.0.1", 0, kPath, ShortLimits()).status, HttpFetchStatus::kUnreachable);
}

// Tests the host check directly, without a connection. "trailing." fails because the part after
// its last dot is empty, "-rm" because a part may not start with '-'.
TEST(HttpGet, OnlyPlainHostAddressesPass) {
  struct Case {
    const char* host;
    bool plain;
  } cases[] = {
      {"127.0.0.1", true},      {"reports.example-exchange.in", true}, {"localhost", true},
      {"", false},              {"http://127.0.0.1", false},           {"127.0.0.1:3000", false},
      {"a b", false},           {"host/path", false},                   {"-rm", false},
      {"a..b", false},          {"user@host", false},                   {"$(reboot)", false},
      {"trailing.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsPlainHostAddress(c.host), c.plain) << c.host;
}

}  // namespace
