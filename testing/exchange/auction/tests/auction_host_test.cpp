// The auction host's answers, read with the gateway's own splitter, and its
// TCP server cutting answers across sends and refusing connections.
#include <gtest/gtest.h>

#include "gaqd/hosts/auction_link.h"
#include "platform/net/tcp.h"
#include "testing/exchange/auction/auction_host.h"

namespace {

using testexchange::AuctionEngine;

// The records of an answer, as owned texts.
std::vector<std::vector<std::string>> Records(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  for (const AuctionRecord& r : SplitAuctionUnit(text)) out.emplace_back(r.begin(), r.end());
  return out;
}

TEST(AuctionEngine, AnswersEachRequestAsTheGatewayReadsIt) {
  AuctionEngine engine;
  // Log-on: the sample trader, then a stranger.
  auto logon = Records(engine.Answer("10000|101||1001|1.01|1\n"));
  ASSERT_EQ(logon.size(), 2u);
  EXPECT_EQ(logon[0].size(), 6u);
  EXPECT_EQ(logon[0][1], "0");
  EXPECT_EQ(AuctionNumber(logon[0][3]), 77);
  EXPECT_EQ(logon[0][5], "1");
  EXPECT_EQ(logon[1][0], "&");
  EXPECT_EQ(Records(engine.Answer("10000|102||1001|1.01|2\n"))[0][1], "1");

  // The scrip master: 30 records, a page end after 14 and 28, the answer end.
  const auto master = Records(engine.Answer("10011|5|00000077|3\n"));
  int records = 0, pages = 0;
  for (const auto& r : master) {
    if (r[0] == "10011") {
      ++records;
      EXPECT_EQ(r.size(), 20u);
      EXPECT_EQ(r[19], "3");
    }
    if (r[0] == "*") ++pages;
  }
  EXPECT_EQ(records, 30);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(master.back()[0], "&");

  // An offer, then the pending offers carry it; a cancel removes it.
  const std::string scrip = std::to_string(engine.Scrips()[0].code);
  const auto added = Records(engine.Answer("10001|" + scrip + "|1|100|10500||CLIENT1|A000012|C|00000077|4\n"));
  ASSERT_EQ(added[0].size(), 12u);
  EXPECT_EQ(added[0][2], "0");
  EXPECT_EQ(added[0][11], "4");
  EXPECT_EQ(added[0][1], "1");  // the slot word echoed
  const std::string offer = added[0][3];
  const auto pending = Records(engine.Answer("10008|1|12|A000012|00000077|5\n"));
  ASSERT_EQ(pending[0].size(), 17u);
  EXPECT_EQ(pending[0][3], scrip);
  EXPECT_EQ(pending[0][4], offer);
  EXPECT_EQ(pending[0][15], "CLIENT1");
  EXPECT_EQ(Records(engine.Answer("10003|" + scrip + "|1|" + offer + "|A000012|00000077|6\n"))[0][2], "0");
  EXPECT_EQ(Records(engine.Answer("10008|1|12|A000012|00000077|7\n"))[0][1], "0");

  // Market pictures: known scrip (28 fields, key last), unknown scrip (failed, key f5).
  const auto good = Records(engine.Answer("2222|12|2026|" + scrip + "|0|00000077|8\n"));
  ASSERT_EQ(good[0].size(), 28u);
  EXPECT_EQ(good[0][1], "1");
  EXPECT_EQ(good[0][27], "8");
  const auto failed = Records(engine.Answer("2222|12|2026|1|0|00000077|9\n"));
  ASSERT_GE(failed[0].size(), 6u);
  EXPECT_EQ(failed[0][1], "0");
  EXPECT_EQ(failed[0][5], "9");

  // Polls need no answer; unknown lines are counted.
  EXPECT_EQ(engine.Answer("90102\n"), "");
  EXPECT_EQ(engine.Answer("4711|x\n"), "");
  EXPECT_EQ(engine.Counters().polls, 1);
  EXPECT_EQ(engine.Counters().badLines, 1);
}

TEST(AuctionEngine, StandingOffersComeInPagesAndRefusalsTakeAnyRequest) {
  AuctionEngine engine;
  engine.AddStandingOffers(13);
  // Thirteen offers: a page of eleven, a page end, a page of two, the answer end.
  const auto pending = Records(engine.Answer("10008|1|12|A000012|00000077|5\n"));
  std::vector<std::string> heads;
  int ends = 0;
  for (const auto& r : pending) {
    if (r[0] == "10008") heads.push_back(r[1]);
    if (r[0] == "*") ++ends;
  }
  std::vector<std::string> expected(11, "11");
  expected.insert(expected.end(), 2, "2");
  EXPECT_EQ(heads, expected);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(pending[0][15], "ST1");
  const std::string offer = pending[0][4], scrip = pending[0][3];

  // A scripted refusal answers the next request of any kind, once.
  struct Case {
    int32_t status;
    std::string line;
    const char* answer;  // the status the host gives
  } cases[] = {
      {-265, "10002|" + scrip + "|0|20|10500|" + offer + "|ST1|A000012|C|00000077|6", "-265"},
      {0, "10002|" + scrip + "|0|20|10500|" + offer + "|ST1|A000012|C|00000077|7", "0"},
      {536, "10003|" + scrip + "|0|" + offer + "|A000012|00000077|8", "536"},
      {536, "10001|" + scrip + "|1|10|10500||CL01|A000012|C|00000077|9", "536"},
  };
  for (const Case& c : cases) {
    engine.Settings().refuseNextStatus = c.status;
    engine.Settings().refuseNextText = "Auction Session Changed";
    const auto answer = Records(engine.Answer(c.line));
    ASSERT_EQ(answer[0].size(), 12u) << c.line;
    EXPECT_EQ(answer[0][2], c.answer) << c.line;
    EXPECT_EQ(engine.Settings().refuseNextStatus, 0);
  }
  // The log-on answers the session the host is in.
  engine.Settings().sessionState = 43;
  EXPECT_EQ(Records(engine.Answer("10000|101||1001|1.01|10\n"))[0][4], "43");
}

platform::Socket ConnectTo(uint16_t port) {
  const platform::Socket s = platform::OpenTcpSocket();
  if (s == platform::INVALID_SOCKET) return s;
  if (platform::Connect(s, {platform::kInaddrLoopback, port}) != 0) {
    platform::CloseSocket(s);
    return platform::INVALID_SOCKET;
  }
  return s;
}

TEST(AuctionHost, CutsAnswersAcrossSendsAndRefusesWhenAsked) {
  testexchange::AuctionHostOptions options;
  options.cutBytes = 50;
  testexchange::AuctionHost host(options);
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  EXPECT_EQ(host.PortLine(), "MAP " + std::to_string(host.Port()) + "\n");
  const platform::Socket s = ConnectTo(host.Port());
  ASSERT_NE(s, platform::INVALID_SOCKET);
  const std::string lines = "10000|101||1001|1.01|1\n10011|5|00000077|2\n";
  ASSERT_EQ(platform::Send(s, lines.data(), int(lines.size())), int(lines.size()));
  std::string got;
  int receives = 0;
  const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(10);
  // The log-on answer and the scrip master's answer end: two "~&".
  while (platform::Now() < deadline) {
    size_t ends = 0;
    for (size_t p = got.find("~&"); p != std::string::npos; p = got.find("~&", p + 2)) ++ends;
    if (ends == 2) break;
    char chunk[4096];
    const int n = platform::Receive(s, chunk, int(sizeof chunk));
    if (n <= 0) break;
    got.append(chunk, size_t(n));
    ++receives;
  }
  EXPECT_GT(receives, 2);  // cut into pieces of at most 50 bytes
  EXPECT_EQ(host.Journal(), lines);
  EXPECT_EQ(host.Counters().logons, 1);
  int masterRecords = 0;
  // Each record names the number of records on its page: 14, 14 and 2.
  for (const char* head : {"10011|14|", "10011|2|"})
    for (size_t p = got.find(head); p != std::string::npos; p = got.find(head, p + 1)) ++masterRecords;
  EXPECT_EQ(masterRecords, 30);
  platform::CloseSocket(s);
  host.Stop();

  testexchange::AuctionHostOptions refusing;
  refusing.refuse = true;
  testexchange::AuctionHost closed(refusing);
  ASSERT_TRUE(closed.Start(error)) << error;
  EXPECT_EQ(ConnectTo(closed.Port()), platform::INVALID_SOCKET);
  closed.Stop();
}

TEST(AuctionHost, CommandsReachLoggedOnLinksOnly) {
  testexchange::AuctionHost host;
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  EXPECT_EQ(testexchange::AuctionCommand(host, "map notice 10521 500100"), "ok notice 10521");
  EXPECT_EQ(testexchange::AuctionCommand(host, "map notice 1 2").rfind("error", 0), 0u);
  EXPECT_EQ(testexchange::AuctionCommand(host, "map fail-pictures on"), "ok fail-pictures on");
  EXPECT_EQ(testexchange::AuctionCommand(host, "map bogus").rfind("error", 0), 0u);
  EXPECT_EQ(testexchange::AuctionCommand(host, "map status").rfind("ok logons 0", 0), 0u);
  for (const char* bad : {"map session 40", "map session 46", "map standing 0", "map standing"})
    EXPECT_EQ(testexchange::AuctionCommand(host, bad).rfind("error", 0), 0u) << bad;
  EXPECT_EQ(testexchange::AuctionCommand(host, "map session 45"), "ok session 45");
  EXPECT_EQ(testexchange::AuctionCommand(host, "map standing 12"), "ok standing 12");
  host.Stop();
}

}  // namespace
